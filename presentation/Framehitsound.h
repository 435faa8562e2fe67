// The board frame's hit sounds: the first source for the striker, the second for pieces, louder for harder hits and
// scaled by the settings' volume.
// Collisions reach the object whose collider was hit, so this sits on each rail and plays the frame's sources.
#pragma once
#include "core/Common.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"

namespace carrom {

class Framehitsound : public Component {
public:
    std::vector<AudioSource*> audios;  // the frame's sources: striker hits, piece hits

    static constexpr float kQuietestHit = 2.0f;  // relative speeds up to this make no sound

    void Start() override;
    void OnCollisionEnter(const Collision& collision) override;
};

}  // namespace carrom
