// Audio source plays, handed to the front end's output when there is one, and the volume of playing sources
// passed on as it changes.
#include "engine/audio/Audio.h"

#include <algorithm>

namespace engine {

namespace {
float Level(float volume) { return std::clamp(volume, 0.0f, 1.0f); }
}  // namespace

std::vector<AudioSource*>& AudioSource::Playing() {
    static std::vector<AudioSource*> playing;
    return playing;
}

void AudioSource::Forget() {
    auto& p = Playing();
    p.erase(std::remove(p.begin(), p.end(), this), p.end());
}

AudioSource::~AudioSource() { Forget(); }

void AudioSource::Play() {
    if (!playing_) Playing().push_back(this);
    playing_ = true;
    heard_ = Level(volume);
    ++playCount_;
    ++AudioOutput::plays;
    if (AudioOutput::play) AudioOutput::play(*this, clip, heard_);
}

void AudioSource::PlayOneShot(const AudioClip& c, float volumeScale) {
    // A one-shot is layered over the source's own sound and keeps the level it started with.
    ++playCount_;
    ++AudioOutput::plays;
    if (AudioOutput::play) AudioOutput::play(*this, c, Level(volume * volumeScale));
}

void AudioSource::Stop() {
    playing_ = false;
    Forget();
    if (AudioOutput::stop) AudioOutput::stop(*this);
}

void AudioOutput::FollowVolumes() {
    // The model does not know how long a clip lasts: a sound that does not loop counts as playing until stopped,
    // and the output ignores levels for sounds whose samples have run out.
    for (AudioSource* s : AudioSource::Playing()) {
        float level = Level(s->volume);
        if (level == s->heard_) continue;
        s->heard_ = level;
        if (volume) volume(*s, level);
    }
}

}  // namespace engine
