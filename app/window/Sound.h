// Sound through SDL_mixer: the synthesised clips loaded once, and the audio model's plays and stops routed to
// mixer channels. With no sound device the game runs silently.
#pragma once
#include <map>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine {
class AudioSource;
class Scene;
}

namespace carrom::window {

class Sound {
public:
    Sound() = default;
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Opens the mixer (falling back to SDL's silent driver), makes the clips and sets AudioOutput's hooks.
    // Returns false, with the reason, only when even the silent driver fails; the game then runs without sound.
    bool Start(std::string& why);
    bool running() const { return open_; }
    // Once a frame: a looping sound ends with its source (or the scene).
    void Sync(engine::Scene& scene);
    const std::string& driver() const { return driver_; }

private:
    void Play(const engine::AudioSource& source, const std::string& clip, float volume);
    void Stop(const engine::AudioSource& source);
    // A playing source's new volume reaches its sound, while the sound still plays on its channel.
    void Follow(const engine::AudioSource& source, float volume);

    bool open_ = false;
    bool initedAudio_ = false;
    std::string driver_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, std::vector<unsigned char>> pcm_;  // the chunks' samples (the mixer does not own them)
    struct Channel {
        int channel;
        Mix_Chunk* chunk;
    };
    std::map<const engine::AudioSource*, Channel> loops_;  // each source's own sound (Play) and its channel
};

}  // namespace carrom::window
