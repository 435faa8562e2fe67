// The settings part of the standard scene: the settings controller and the controls its components drive (volume
// sliders, room, board-style, game-mode and difficulty dropdowns, the hints toggle, the rating text and the rate
// prompt).
#pragma once
#include "engine/core/Scene.h"

namespace carrom::scene {

// Builds first, into an empty scene. When the scene wakes, the controls are moved under "Canvas" (the in-game
// menu's copies beside its volume slider "VolumeSlider2") and joined to the lights, the board designs, that slider,
// the in-game menu button "ios_button" and the hint text "controlText", all of which are built after them.
void BuildSettings(engine::Scene& s);

}  // namespace carrom::scene
