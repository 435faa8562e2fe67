// The menus of the standard scene: main menu, colour choice, name entry, pause and quit menus, next board, game over,
// resume offer, rate prompt, rules and controls, in one theme; the menu controller and its references.
#pragma once
#include "engine/core/Scene.h"

namespace carrom::scene {

// Builds into a scene that already has the canvas with the in-game panel, the settings controls and the rules'
// panels; restyles those it finds and joins them to the menu controller.
void BuildMenus(engine::Scene& s);

}  // namespace carrom::scene
