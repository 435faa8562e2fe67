// Shared includes of the game code: the engine's vocabulary inside the game's namespace.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/StateRegistry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Render.h"
#include "engine/services/Application.h"
#include "engine/services/Random.h"
#include "engine/ui/UI.h"

namespace carrom {
using namespace engine;
}  // namespace carrom
