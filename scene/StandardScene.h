// The standard scene: board, frame, holes and pockets, the rack of nineteen pieces, the striker, the camera rig,
// lights, the room and the interface canvas, with every component and reference wired.
#pragma once
#include "engine/core/Scene.h"

namespace carrom::scene {

// Builds the whole scene into an empty one.
void BuildStandardScene(engine::Scene& scene);

// Scene names of the pieces in creation order: nine black, nine white, then "Queen".
const char* PieceName(int index);

}  // namespace carrom::scene
