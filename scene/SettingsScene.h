// The settings part of the standard scene: the settings controller and the controls its components drive (volume
// sliders, room, board-style, game-mode and difficulty dropdowns, the hints toggle, the rating text and the rate
// prompt).
#pragma once
#include "engine/core/Scene.h"

namespace carrom::scene {

// Builds first, into an empty scene. The controls are moved under "Canvas" (and the pause-menu ones under
// "ingamemenu") and joined to the lights, board designs, the pause volume slider "VolumeSlider2" and the hint text
// "controlText" when the scene wakes, since those are built after it.
void BuildSettings(engine::Scene& s);

}  // namespace carrom::scene
