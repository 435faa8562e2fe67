// Static query façade over the running scene's physics world.
#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Forwards the casts and the ignore switch to the physics world of the current engine's scene and
// keeps no state of its own, so Engine::current must be set before a call.
Transform* RaycastHit::transform() const { return gameObject ? &gameObject->transform : nullptr; }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      unsigned layerMask) {
    // hit is written only when the result is true; otherwise it keeps its old content.
    return Engine::current->scene().physics().Raycast(origin, direction, hit, maxDistance, layerMask);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, unsigned layerMask) {
    return Engine::current->scene().physics().SphereCast(origin, radius, direction, hit, maxDistance, layerMask);
}

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    Engine::current->scene().physics().IgnoreCollision(a, b, ignore);
}

}  // namespace engine
