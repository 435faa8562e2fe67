// SDL_mixer playback of the synthesised clips. A source's Play restarts that source's sound (a looping source
// keeps one channel) and the sound takes every later volume the audio model hands over while it plays;
// PlayOneShot layers at the level it starts with.
#include "app/window/Sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "app/window/Synth.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace carrom::window {

namespace {
int MixerLevel(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

Sound::~Sound() {
    engine::AudioOutput::play = nullptr;
    engine::AudioOutput::stop = nullptr;
    engine::AudioOutput::volume = nullptr;
    if (open_) {
        Mix_HaltChannel(-1);
        for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
    }
    if (initedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Sound::Start(std::string& why) {
    auto open = [this]() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        initedAudio_ = true;
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) return true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initedAudio_ = false;
        return false;
    };
    if (!open()) {
        why = Mix_GetError();
        // No sound card (as on a build machine): SDL's silent driver keeps the game's timing and code paths.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (!open()) {
            why += std::string("; the silent driver failed too: ") + Mix_GetError();
            return false;
        }
    }
    open_ = true;
    const char* d = SDL_GetCurrentAudioDriver();
    driver_ = d ? d : "";
    Mix_AllocateChannels(24);

    int rate = 44100, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    Mix_QuerySpec(&rate, &format, &channels);
    channels = std::max(channels, 1);
    for (const char* name : kClipNames) {
        std::vector<std::int16_t> mono = SynthesiseClip(name, rate);
        std::vector<std::int16_t> frames(mono.size() * static_cast<size_t>(channels));
        for (size_t i = 0; i < mono.size(); ++i) {
            for (int c = 0; c < channels; ++c) frames[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = mono[i];
        }
        auto& bytes = pcm_[name];
        bytes.resize(frames.size() * sizeof(std::int16_t));
        std::copy_n(reinterpret_cast<const unsigned char*>(frames.data()), bytes.size(), bytes.data());
        Mix_Chunk* chunk = Mix_QuickLoad_RAW(bytes.data(), static_cast<Uint32>(bytes.size()));
        if (chunk) chunks_[name] = chunk;
    }

    engine::AudioOutput::play = [this](const engine::AudioSource& s, const engine::AudioClip& c, float volume) {
        Play(s, c.name, volume);
    };
    engine::AudioOutput::stop = [this](const engine::AudioSource& s) { Stop(s); };
    engine::AudioOutput::volume = [this](const engine::AudioSource& s, float volume) { Follow(s, volume); };
    return true;
}

void Sound::Play(const engine::AudioSource& source, const std::string& clip, float volume) {
    auto it = chunks_.find(clip);
    if (it == chunks_.end()) it = chunks_.find("piece_hit");  // unknown names click
    if (it == chunks_.end()) return;
    Mix_Chunk* chunk = it->second;
    int level = MixerLevel(volume);
    bool own = clip == source.clip.name;  // Play, not a one-shot of another clip
    if (own) {
        auto prev = loops_.find(&source);
        if (prev != loops_.end() && Mix_Playing(prev->second.channel) && Mix_GetChunk(prev->second.channel) == chunk) {
            if (source.loop) {  // already looping: only the volume changes
                Mix_Volume(prev->second.channel, level);
                return;
            }
            Mix_HaltChannel(prev->second.channel);
        }
    }
    int channel = Mix_PlayChannel(-1, chunk, own && source.loop ? -1 : 0);
    if (channel < 0) return;  // every channel busy: this knock is lost in the others
    Mix_Volume(channel, level);
    // A channel whose sound has ended is handed out again: the source that played there before lets go of it,
    // so that its volume changes do not reach the new sound.
    for (auto loop = loops_.begin(); loop != loops_.end();) {
        loop = loop->second.channel == channel && loop->first != &source ? loops_.erase(loop) : std::next(loop);
    }
    if (own) loops_[&source] = {channel, chunk};
}

void Sound::Follow(const engine::AudioSource& source, float volume) {
    auto it = loops_.find(&source);
    if (it == loops_.end()) return;
    if (!Mix_Playing(it->second.channel) || Mix_GetChunk(it->second.channel) != it->second.chunk) return;
    Mix_Volume(it->second.channel, MixerLevel(volume));
}

void Sound::Sync(engine::Scene& scene) {
    if (!open_ || loops_.empty()) return;
    std::set<const engine::AudioSource*> alive;
    for (const auto& go : scene.objects()) {
        if (go->destroyed) continue;
        for (auto* s : go->GetComponents<engine::AudioSource>()) alive.insert(s);
    }
    for (auto it = loops_.begin(); it != loops_.end();) {
        const engine::AudioSource* s = it->first;
        bool gone = !alive.count(s);
        if (gone || !s->isPlaying()) {
            bool ours = Mix_Playing(it->second.channel) && Mix_GetChunk(it->second.channel) == it->second.chunk;
            if (ours && (gone || s->loop)) Mix_HaltChannel(it->second.channel);
            it = loops_.erase(it);
            continue;
        }
        ++it;
    }
}

void Sound::Stop(const engine::AudioSource& source) {
    auto it = loops_.find(&source);
    if (it == loops_.end()) return;
    if (Mix_Playing(it->second.channel) && Mix_GetChunk(it->second.channel) == it->second.chunk) {
        Mix_HaltChannel(it->second.channel);
    }
    loops_.erase(it);
}

}  // namespace carrom::window
