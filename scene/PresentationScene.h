// The presentation part of the standard scene: lights, the furnished room and the zen backdrop, the two board
// designs, the wall clock, and the camera, light and frame-sound components.
#pragma once
#include "engine/core/Scene.h"
#include "engine/ui/UI.h"

namespace carrom {
class DifficultyUpdater;
}

namespace carrom::scene {

// Builds into a scene that already has the board ("Board", "Frame" with its rails) and the camera rig
// ("Sphere" with "Main Camera").
void BuildPresentation(engine::Scene& s);

// Puts a room (or board-style) choice on a menu's dropdown: the component with the lights, room and board designs
// it drives, bound to the dropdown's change event. The menu fills in the other copies and the pause menu.
carrom::DifficultyUpdater* AddRoomChoice(engine::Scene& s, engine::Dropdown* dropdown);
carrom::DifficultyUpdater* AddBoardChoice(engine::Scene& s, engine::Dropdown* dropdown);

}  // namespace carrom::scene
