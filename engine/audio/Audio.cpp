// Audio source plays, handed to the front end's output when there is one.
#include "engine/audio/Audio.h"

#include <algorithm>

namespace engine {

void AudioSource::Play() {
    playing_ = true;
    ++playCount_;
    ++AudioOutput::plays;
    if (AudioOutput::play) AudioOutput::play(*this, clip, std::clamp(volume, 0.0f, 1.0f));
}

void AudioSource::PlayOneShot(const AudioClip& c, float volumeScale) {
    ++playCount_;
    ++AudioOutput::plays;
    if (AudioOutput::play) AudioOutput::play(*this, c, std::clamp(volume * volumeScale, 0.0f, 1.0f));
}

void AudioSource::Stop() {
    playing_ = false;
    if (AudioOutput::stop) AudioOutput::stop(*this);
}

}  // namespace engine
