// The notice line's scene objects: a canvas of its own with the component that shows the game's notices.
#pragma once
#include "engine/core/Scene.h"

namespace carrom::scene {

void BuildNotice(engine::Scene& s);

}  // namespace carrom::scene
