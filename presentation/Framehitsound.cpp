// Frame hit sounds.
#include "presentation/Framehitsound.h"

#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "menus/VoumeUpdater.h"

namespace carrom {

void Framehitsound::Start() {
    if (audios.empty()) audios = gameObject->GetComponents<AudioSource>();
}

void Framehitsound::OnCollisionEnter(const Collision& collision) {
    float speed = collision.relativeVelocity.magnitude();
    if (speed <= kQuietestHit) return;
    bool striker = collision.gameObject && collision.gameObject->name == "CueDisk";
    size_t index = striker ? 0 : 1;
    if (index >= audios.size() || !audios[index]) return;
    // Louder for harder hits, and scaled by the settings' volume like every other sound: muting the game mutes
    // the frame too. The output stops at full volume.
    float settings = VoumeUpdater::SoundVol ? VoumeUpdater::SoundVol->volume : 0.0f;
    audios[index]->volume = speed / 100.0f * settings;
    audios[index]->Play();
}

}  // namespace carrom
