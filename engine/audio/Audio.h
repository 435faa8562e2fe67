// The audio model: sources with a clip and a volume. The desktop front end plays them through its mixer;
// headless, plays are counted so that tests can see them. A source's own sound (Play) follows its volume while it
// plays, as an engine's sources do: a rolling sound set from a speed every step gets louder and softer with it.
#pragma once
#include <functional>
#include <string>
#include <vector>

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
    // Called when a playing source's volume has changed: the sound it plays takes the new level (0 to 1).
    static inline std::function<void(const AudioSource&, float volume)> volume;
    static inline int plays = 0;  // every play since start, headless or not

    // Hands the volume of every playing source to the output when it has changed since the output last heard it.
    // The frame loop calls this after each fixed step's updates and once a frame after the game's updates.
    static void FollowVolumes();
};

class AudioSource : public Component {
public:
    AudioClip clip;
    float volume = 1.0f;  // 0 to 1
    bool loop = false;
    bool playOnAwake = false;
    bool WantsUpdates() const override { return false; }
    ~AudioSource() override;

    void Play();
    void PlayOneShot(const AudioClip& c, float volumeScale = 1.0f);
    void Stop();
    bool isPlaying() const { return playing_; }
    int playCount() const { return playCount_; }
    // The level the output was last given for this source's own sound (0 to 1).
    float heardVolume() const { return heard_; }

    void Awake() override {
        if (playOnAwake) Play();
    }

private:
    friend struct AudioOutput;
    static std::vector<AudioSource*>& Playing();  // sources whose own sound was started and not stopped
    void Forget();

    bool playing_ = false;
    int playCount_ = 0;
    float heard_ = 0.0f;
};

}  // namespace engine
