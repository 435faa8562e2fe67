// The interface objects the rules component shows: the foul panel, the score texts, the queen indicators and the
// board-end menus.
#pragma once
#include "engine/core/Scene.h"

namespace carrom::scene {

// Builds under the existing "Canvas"; objects that start hidden are inactive.
void BuildRulesUi(engine::Scene& s);

}  // namespace carrom::scene
