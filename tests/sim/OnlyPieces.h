// Test set-up for the sim's players: every piece off the board except the listed ones, placed where given.
#pragma once

#include <utility>
#include <vector>

#include "core/AIControl.h"
#include "core/striker_collision.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "scene/SceneConstants.h"

namespace carrom::testing {

inline void OnlyPieces(engine::Scene& scene, const std::vector<std::pair<const char*, engine::Vector3>>& placed) {
    for (engine::GameObject* g : AIControl::allgeeties) {
        auto* sc = g->GetComponent<striker_collision>();
        sc->pocketed = true;
        g->GetComponent<engine::Rigidbody>()->isKinematic = true;
        g->transform.SetPosition(sc->original_location - engine::Vector3(0, 3, 0));
    }
    for (const auto& [name, at] : placed) {
        engine::GameObject* g = scene.FindAny(name);
        g->GetComponent<striker_collision>()->pocketed = false;
        g->GetComponent<engine::Rigidbody>()->isKinematic = false;
        g->transform.SetPosition(engine::Vector3(at.x, scene::kPieceY, at.z));
    }
}

}  // namespace carrom::testing
