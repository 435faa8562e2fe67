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
    audios[index]->volume = speed / 100.0f;  // the output stops at full volume
    audios[index]->Play();
}

}  // namespace carrom
