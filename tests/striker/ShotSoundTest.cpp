// The striker's rolling sound as the sound output hears it, step by step: from the release on it plays at the
// striker's speed / 100 x the settings volume, for the person's shot and the computer's, and it ends with the turn.
#include <algorithm>

#include "tests/striker/ShotFixture.h"

namespace carrom::testing {
namespace {

// The striker's speed when the striker's own step reads it to set its sounds' level: right after that step, before
// the board's friction takes its share.
struct SpeedProbe : Component {
    Rigidbody* rb = nullptr;
    float speed = 0;
    void FixedUpdate() override { speed = rb->velocity().magnitude(); }
};

class RollingSound : public ShotTest {
protected:
    static constexpr float kSettingsVolume = 0.6f;

    RollingSound() {
        VoumeUpdater::SoundVol->volume = kSettingsVolume;
        roll_ = push()->audio.at(0);
        probe_ = striker()->AddComponent<SpeedProbe>();
        probe_->executionOrder = scene::kOrderStriker + 1;
        probe_->rb = striker()->GetComponent<Rigidbody>();
        AudioOutput::play = [this](const AudioSource& s, const AudioClip&, float v) {
            if (&s != roll_) return;
            playing_ = true;
            level_ = v;
            ++plays_;
        };
        AudioOutput::volume = [this](const AudioSource& s, float v) {
            if (&s == roll_) level_ = v;
        };
        AudioOutput::stop = [this](const AudioSource& s) {
            if (&s == roll_) playing_ = false;
        };
        engine().afterPhysicsStep = [this] { CheckStep(); };
    }
    ~RollingSound() override {
        AudioOutput::play = nullptr;
        AudioOutput::volume = nullptr;
        AudioOutput::stop = nullptr;
    }

    static float Expected(float speed) { return std::min(1.0f, speed / 100 * kSettingsVolume); }

    // During every step the rolling sound plays, its level is the one the striker's speed gave at the step's start.
    void CheckStep() {
        if (!playing_) return;
        ++playingSteps_;
        EXPECT_NEAR(level_, Expected(probe_->speed), 1e-4f) << "step " << playingSteps_ << " at " << probe_->speed;
        if (probe_->speed > 1.0f) {
            ++rollingSteps_;
            if (level_ <= 0) ++silentRollingSteps_;
        }
    }

    AudioSource* roll_ = nullptr;
    SpeedProbe* probe_ = nullptr;
    bool playing_ = false;
    float level_ = 0;
    int plays_ = 0, playingSteps_ = 0, rollingSteps_ = 0, silentRollingSteps_ = 0;
};

TEST_F(RollingSound, FollowsTheStrikersSpeedFromTheReleaseForThePersonAndTheComputer) {
    auto* rb = striker()->GetComponent<Rigidbody>();
    ASSERT_TRUE(roll_->loop) << "the roll lasts as long as the striker moves, longer than its clip";
    EXPECT_FALSE(playing_);

    // The person's shot: a pull of 2.84 sends the striker off at about 42 units/s into the left rail.
    Tap();
    PullAndRelease(PullFor(2.84f));
    ASSERT_FALSE(rb->isKinematic);
    const float released = rb->velocity().magnitude();
    EXPECT_NEAR(released, 42.0f, 0.5f);
    ASSERT_TRUE(playing_) << "the rolling sound starts in the frame of the release";
    EXPECT_EQ(plays_, 1);
    EXPECT_NEAR(level_, Expected(released), 1e-4f) << "it starts at the speed the shot gave, not at rest's 0";

    Seconds(2.6);  // the turn is judged and the striker frozen: the roll ends with it
    EXPECT_FALSE(playing_);
    EXPECT_GT(rollingSteps_, 10);
    EXPECT_EQ(silentRollingSteps_, 0);
    ASSERT_EQ(Rules::currentplayer->playername, "AI");

    // The computer's shot: its firing starts the same sound, at the speed its impulse gave.
    const int personSteps = rollingSteps_;
    for (int i = 0; i < 60 * 12 && plays_ < 2; ++i) Frames(1);
    ASSERT_EQ(plays_, 2) << "the computer has not shot within 12 seconds";
    EXPECT_GT(level_, 0.0f);
    Seconds(2.6);
    EXPECT_FALSE(playing_);
    EXPECT_GT(rollingSteps_ - personSteps, 5);
    EXPECT_EQ(silentRollingSteps_, 0);
}

}  // namespace
}  // namespace carrom::testing
