// What a pocket does to a piece that falls in: the piece is held still under the board, flagged with its pocketer.
#pragma once
#include <string>

#include "core/striker_collision.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace carrom::testing {

inline void PutInPocket(engine::GameObject* piece, const std::string& pocketer) {
    auto* rb = piece->GetComponent<engine::Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    piece->GetComponent<engine::Collider>()->isTrigger = true;
    auto* f = piece->GetComponent<striker_collision>();
    f->pocketed = true;
    f->pocketer = pocketer;
    piece->transform.SetPosition(f->original_location - engine::Vector3(0, 3, 0));
}

}  // namespace carrom::testing
