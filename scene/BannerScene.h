// The banner advert's scene objects: the components that start the advertising service and show the banner, and the
// house banner itself on a canvas of its own.
#pragma once
#include "engine/core/Scene.h"

namespace carrom::scene {

void BuildBanner(engine::Scene& s);

}  // namespace carrom::scene
