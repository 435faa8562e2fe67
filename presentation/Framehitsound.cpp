// Frame hit sounds.
#include "presentation/Framehitsound.h"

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
    // A source's volume runs from 0 to 1: hits above speed 100 are as loud as a hit can be.
    audios[index]->volume = Mathf::Clamp01(speed / 100.0f);
    audios[index]->Play();
}

}  // namespace carrom
