// The audio model as an output hears it: plays with their level, and a playing source's later volumes passed on
// within the step or frame that set them.
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

using namespace engine;

namespace {

// Sets its source's volume from a script, one value per fixed step, as a speed-driven sound does.
struct VolumeScript : Component {
    AudioSource* source = nullptr;
    std::vector<float> perStep;
    size_t next = 0;
    void FixedUpdate() override {
        if (next < perStep.size()) source->volume = perStep[next++];
    }
};

// What an output was told, in order: "play", "volume" or "stop" with the source and its level.
struct Heard {
    std::string what;
    const AudioSource* source;
    float level;
};

class AudioModel : public ::testing::Test {
protected:
    AudioModel() {
        AudioOutput::play = [this](const AudioSource& s, const AudioClip&, float v) { heard.push_back({"play", &s, v}); };
        AudioOutput::volume = [this](const AudioSource& s, float v) { heard.push_back({"volume", &s, v}); };
        AudioOutput::stop = [this](const AudioSource& s) { heard.push_back({"stop", &s, 0}); };
    }
    ~AudioModel() override {
        AudioOutput::play = nullptr;
        AudioOutput::volume = nullptr;
        AudioOutput::stop = nullptr;
    }
    std::vector<Heard> heard;
};

TEST_F(AudioModel, APlayingSourceFollowsItsVolumeEveryStepUntilStopped) {
    AudioSource* source = nullptr;
    VolumeScript* script = nullptr;
    Engine e([&](Scene& s) {
        GameObject* go = s.CreateObject("disc");
        source = go->AddComponent<AudioSource>();
        source->loop = true;
        source->volume = 0;
        script = go->AddComponent<VolumeScript>();
        script->source = source;
    });
    e.Frame(0.0f);
    script->perStep = {0.42f, 0.42f, 0.3f, 1.7f, 0.0f, 0.5f};
    source->Play();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].what, "play");
    EXPECT_FLOAT_EQ(heard[0].level, 0.0f);
    heard.clear();

    // Each frame holds one fixed step: the level set in the step reaches the output in that frame, unchanged
    // levels are not repeated and a level above full volume is heard at full volume.
    const std::vector<float> expected = {0.42f, -1, 0.3f, 1.0f, 0.0f};
    for (float want : expected) {
        heard.clear();
        e.Frame(0.02f);
        if (want < 0) {
            EXPECT_TRUE(heard.empty());
            continue;
        }
        ASSERT_EQ(heard.size(), 1u) << "level " << want;
        EXPECT_EQ(heard[0].what, "volume");
        EXPECT_EQ(heard[0].source, source);
        EXPECT_FLOAT_EQ(heard[0].level, want);
        EXPECT_FLOAT_EQ(source->heardVolume(), want);
    }
    // Stopped, it is no longer followed.
    source->Stop();
    heard.clear();
    e.Frame(0.02f);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioModel, AVolumeSetOutsideTheStepsIsHeardByTheFramesEnd) {
    AudioSource* source = nullptr;
    Engine e([&](Scene& s) { source = s.CreateObject("frame")->AddComponent<AudioSource>(); });
    e.Frame(0.0f);
    source->volume = 0.25f;
    source->Play();
    source->volume = 0.6f;  // as a game's update would, after the play
    heard.clear();
    e.Frame(0.0f);  // a frame with no fixed step
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].what, "volume");
    EXPECT_FLOAT_EQ(heard[0].level, 0.6f);
}

TEST_F(AudioModel, OneShotsKeepTheirLevelAndQuietSourcesAreNotFollowed) {
    AudioSource *layered = nullptr, *idle = nullptr;
    Engine e([&](Scene& s) {
        layered = s.CreateObject("a")->AddComponent<AudioSource>();
        idle = s.CreateObject("b")->AddComponent<AudioSource>();
    });
    e.Frame(0.0f);
    layered->volume = 0.5f;
    layered->PlayOneShot(AudioClip{"click"}, 0.5f);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FLOAT_EQ(heard[0].level, 0.25f);
    heard.clear();
    layered->volume = 0.9f;
    idle->volume = 0.3f;
    e.Frame(0.02f);
    EXPECT_TRUE(heard.empty()) << "only a source's own sound follows its volume";
}

TEST_F(AudioModel, ASourceThatIsDestroyedWhilePlayingIsForgotten) {
    GameObject* go = nullptr;
    AudioSource* source = nullptr;
    Engine e([&](Scene& s) {
        go = s.CreateObject("gone");
        source = go->AddComponent<AudioSource>();
    });
    e.Frame(0.0f);
    source->Play();
    e.scene().Destroy(go);
    e.Frame(0.02f);  // destroyed at the end of this frame
    heard.clear();
    AudioSource* other = nullptr;
    other = e.scene().CreateObject("other")->AddComponent<AudioSource>();
    other->Play();
    other->volume = 0.7f;
    e.Frame(0.02f);
    ASSERT_EQ(heard.size(), 2u);  // the new play and its new level; nothing for the destroyed source
    EXPECT_EQ(heard[1].source, other);
}

}  // namespace
