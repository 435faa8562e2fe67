// Shared includes of the game code: the engine's scene vocabulary (objects, components, vectors) inside the game's
// namespace. Each file includes the other engine headers it uses itself (physics, input, interface, audio, the
// state dump's JSON), so that they reach only the files that use them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/Vector3.h"

namespace carrom {
using namespace engine;
}  // namespace carrom
