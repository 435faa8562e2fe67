// The audio model: sources with a clip and a volume. The desktop front end plays them through its mixer;
// headless, plays are counted so that tests can see them.
#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"

namespace engine {

class AudioSource;

// A named sound; front ends synthesise the samples for the names they know.
struct AudioClip {
    std::string name;
};

struct AudioOutput {
    // Set by a front end that makes sound; called for every play with the source's clip and volume.
    static inline std::function<void(const AudioSource&, const AudioClip&, float volume)> play;
    static inline std::function<void(const AudioSource&)> stop;
    static inline int plays = 0;  // every play since start, headless or not
};

class AudioSource : public Component {
public:
    AudioClip clip;
    float volume = 1.0f;  // 0 to 1
    bool loop = false;
    bool playOnAwake = false;
    bool WantsUpdates() const override { return false; }

    void Play();
    void PlayOneShot(const AudioClip& c, float volumeScale = 1.0f);
    void Stop();
    bool isPlaying() const { return playing_; }
    int playCount() const { return playCount_; }

    void Awake() override {
        if (playOnAwake) Play();
    }

private:
    bool playing_ = false;
    int playCount_ = 0;
};

}  // namespace engine
