// The placement warning light, the frame's hit sounds and the light-angle aid.
#include "core/Push.h"
#include "engine/audio/Audio.h"
#include "engine/math/Color.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "presentation/Framehitsound.h"
#include "presentation/light_angle.h"
#include "presentation/lightchanger.h"
#include "rules/Rules.h"
#include "tests/presentation/PresentationFixture.h"

namespace carrom::testing {
namespace {

class WarningLightTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        Boot();
        light_ = Obj("Area Light")->GetComponent<Light>();
        // The colour after the boot, before a test sets an overlap; the cases without a warning
        // must show it again.
        normal_ = light_->color;
    }
    Light* light_ = nullptr;
    Color normal_;
};

// The order matters, since each case starts from the light the last one left: the second shows the
// red going off when the overlap ends, the fifth when the turn passes to the computer. The third
// shows that an overlap in the computer's turn does not raise it.
TEST_F(WarningLightTest, TurnsRedOnlyWhileTheHumansStrikerOverlapsAPiece) {
    struct Case {
        const char* type;
        int touching;
        bool red;
    };
    // If the two colours were the same, the loop would prove nothing.
    ASSERT_NE(normal_, lightchanger::kWarning);
    for (Case c : {Case{"player", 1, true}, Case{"player", 0, false}, Case{"AI", 1, false}, Case{"player", 1, true},
                   Case{"AI", 0, false}}) {
        Rules::currentplayer->playertype = c.type;
        Push::touching_geeti = c.touching;
        Frame(0.0f);  // a frame without a physics step: the overlap flag stays as set
        EXPECT_EQ(light_->color, c.red ? lightchanger::kWarning : normal_) << c.type << " " << c.touching;
    }
}

// Listens beside the rail's sound: the hits the rail was told about.
struct HitSpy : Component {
    // Borrowed from the fixture, not owned; it must be set before the first hit, as it is right
    // after the spy is added.
    std::vector<Collision>* hits = nullptr;
    void OnCollisionEnter(const Collision& c) override { hits->push_back(c); }
};

// Each rail hears its own hits and plays the frame's two sources; every play is heard at the output.
class FrameSoundTest : public PresentationTest {
protected:
    struct Heard {
        // Index into sources_: 0 sounds for the striker, 1 for the pieces.
        int source;
        float volume;
    };
    void SetUp() override {
        PresentationTest::SetUp();
        Boot([this](Scene& s) {
            for (const char* rail : {"RailTop", "RailBottom", "RailLeft", "RailRight"})
                s.FindAny(rail)->AddComponent<HitSpy>()->hits = &hits_;
        });
        sources_ = Obj("Frame")->GetComponents<AudioSource>();
        ASSERT_EQ(sources_.size(), 2u);
        // Takes the place of the sound output. A source is recognised by its address, and plays
        // from sources other than the frame's two are left out of heard_.
        AudioOutput::play = [this](const AudioSource& a, const AudioClip&, float volume) {
            for (int i = 0; i < 2; ++i) {
                if (&a == sources_[i]) heard_.push_back({i, volume});
            }
        };
    }
    void TearDown() override {
        // The callback holds a pointer to this fixture, so it must be gone before the fixture is.
        AudioOutput::play = nullptr;
        PresentationTest::TearDown();
    }
    std::vector<AudioSource*> sources_;
    std::vector<Heard> heard_;
    std::vector<Collision> hits_;
};

// Calls the rail's handler directly, with no physics step. The volume is speed / 100 x setting,
// held to 1 only after the setting is applied: 150 at half volume gives 0.75, not 0.5. A speed of
// 2 makes no play, while a muted knock still makes one at volume 0.
TEST_F(FrameSoundTest, HarderHitsAreLouderGentleOnesSilentAndAllFollowTheVolumeSetting) {
    struct Case {
        const char* other;
        float speed;
        float settings;  // the settings' volume
        int source;      // -1: nothing plays
        float volume;
    };
    const Case cases[] = {{"CueDisk", 50, 1, 0, 0.5f},    {"Black1", 2.0f, 1, -1, 0},  {"CueDisk", 2.0f, 1, -1, 0},
                          {"White3", 2.5f, 1, 1, 0.025f}, {"Queen", 80, 1, 1, 0.8f},   {"CueDisk", 150, 1, 0, 1.0f},
                          // Muted, the frame is silent like every other sound; half volume halves a knock.
                          {"Black1", 32, 0, 1, 0.0f},     {"CueDisk", 32, 0, 0, 0.0f}, {"Queen", 80, 0.5f, 1, 0.4f},
                          {"CueDisk", 150, 0.5f, 0, 0.75f}};
    auto* rail = Obj("RailBottom")->GetComponent<Framehitsound>();
    ASSERT_NE(rail, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.other) + " at " + std::to_string(c.speed) + ", volume " + std::to_string(c.settings));
        VoumeUpdater::SoundVol->volume = c.settings;
        heard_.clear();
        Collision hit;
        hit.gameObject = Obj(c.other);
        // The direction has length 1 (0.36 + 0.64 = 1), so the speed in the table is the magnitude
        // the handler sees.
        hit.relativeVelocity = Vector3(0.6f, 0, -0.8f) * c.speed;
        rail->OnCollisionEnter(hit);
        if (c.source < 0) {
            EXPECT_TRUE(heard_.empty());
            continue;
        }
        ASSERT_EQ(heard_.size(), 1u);
        EXPECT_EQ(heard_[0].source, c.source);
        EXPECT_NEAR(heard_[0].volume, c.volume, 1e-5f);
    }
}

// Here the hits come from the physics, so the speed at contact is not known in advance. The spies
// record it, and the expected volumes are worked out from those records.
TEST_F(FrameSoundTest, DiscsDrivenIntoTheRailsPlayTheirSources) {
    struct Case {
        const char* disc;
        Vector3 from;
        Vector3 velocity;
        int source;
    };
    // The striker into the near rail; a piece into the left rail, clear of the rack.
    for (Case c : {Case{"CueDisk", {0, 0, -7.1f}, {0, 0, -50}, 0}, Case{"Black1", {-7.5f, 0, 4}, {-40, 0, 0}, 1}}) {
        SCOPED_TRACE(c.disc);
        heard_.clear();
        hits_.clear();
        GameObject* disc = Obj(c.disc);
        disc->transform.SetPosition(Vector3(c.from.x, disc->transform.position().y, c.from.z));
        disc->GetComponent<Rigidbody>()->SetVelocity(c.velocity);
        for (int i = 0; i < 10; ++i) Frame();
        // Every hit the rails were told about above the quiet limit is heard from the disc's source, at its speed
        // scaled by the settings' volume.
        std::vector<float> loud;
        for (const Collision& h : hits_) {
            EXPECT_EQ(h.gameObject, disc);
            if (h.relativeVelocity.magnitude() > Framehitsound::kQuietestHit)
                loud.push_back(h.relativeVelocity.magnitude() / 100 * VoumeUpdater::SoundVol->volume);
        }
        // With no loud hit, the comparison below would pass on two empty lists.
        ASSERT_FALSE(loud.empty());
        ASSERT_EQ(heard_.size(), loud.size());
        for (size_t i = 0; i < loud.size(); ++i) {
            EXPECT_EQ(heard_[i].source, c.source);
            EXPECT_NEAR(heard_[i].volume, loud[i], 1e-5f);
        }
    }
}

class LightAngleTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        RememberRoomChoice();
        Boot([this](Scene& s) {
            GameObject* go = s.CreateObject("TestLightAngle");
            slider_ = go->AddComponent<Slider>();
            slider_->minValue = 0;
            slider_->maxValue = 360;
            auto* aid = go->AddComponent<light_angle>();
            aid->directionallight1 = s.FindAny("Directional Light")->GetComponent<Light>();
            aid->lightangle_display = go->AddComponent<Text>();
            // Connects the slider to the aid, so that SetValue alone turns the light and rewrites
            // the text.
            slider_->onValueChanged.AddListener("light_angle.Update_light_angle", [aid] { aid->Update_light_angle(); });
        });
        sun_ = Obj("Directional Light");
    }
    Slider* slider_ = nullptr;
    GameObject* sun_ = nullptr;
};

// The slider takes over the light's pitch of 25. The slider is wired to turn the light, so taking
// that value must not send the light to another angle.
TEST_F(LightAngleTest, StartsAtTheLightsAngleWithoutTurningIt) {
    EXPECT_NEAR(slider_->value(), 25, 1e-3f);
    EXPECT_EQ(sun_->transform.rotation(), Quaternion::Euler(25, 0, 0));
}

// A pitch past 90 can be written a second way, and that is the one shown: 100 appears as 180 - 100
// = 80 with yaw and roll at 180, which is the same rotation. 300 is the same as -60, within 90
// either way, so its yaw and roll stay 0.
TEST_F(LightAngleTest, SliderSetsTheAngleAndShowsTheResultingEulerAngles) {
    struct Case {
        float value;
        const char* shown;
    };
    for (Case c : {Case{40, "(40.0, 0.0, 0.0)"}, Case{100, "(80.0, 180.0, 180.0)"}, Case{300, "(300.0, 0.0, 0.0)"}}) {
        ASSERT_TRUE(slider_->SetValue(c.value));
        EXPECT_EQ(sun_->transform.rotation(), Quaternion::Euler(c.value, 0, 0));
        EXPECT_EQ(Obj("TestLightAngle")->GetComponent<Text>()->text, c.shown);
    }
}

}  // namespace
}  // namespace carrom::testing
