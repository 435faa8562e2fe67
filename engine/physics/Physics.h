// Scene queries and collision data: ray casts, downward or any-direction sphere sweeps, collision events.
#pragma once
#include <limits>

#include "engine/math/Vector3.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    GameObject* gameObject = nullptr;
    Transform* transform() const;
};

struct Collision {
    GameObject* gameObject = nullptr;  // the other object
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vector3 relativeVelocity;          // velocity of this body minus the other's, just before they met
    Vector3 contactPoint;
    Vector3 contactNormal;
};

struct Layers {
    static constexpr int Default = 0;
    static constexpr int IgnoreRaycast = 2;
    static constexpr int UI = 5;
    static constexpr unsigned AllLayers = ~0u;
    static constexpr unsigned DefaultRaycastLayers = ~(1u << IgnoreRaycast);
};

struct Physics {
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    // First collider hit along the ray; colliders containing the origin are not reported.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Infinity, unsigned layerMask = Layers::DefaultRaycastLayers);
    // First collider touched by a sphere moved along the direction; colliders it overlaps at the start are not
    // reported.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = Infinity, unsigned layerMask = Layers::DefaultRaycastLayers);
    // Stops or restores collisions between two colliders.
    static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
};

}  // namespace engine
