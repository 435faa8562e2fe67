// Collision shapes attached to objects. A collider on an object with a Rigidbody shapes that body; one without
// is static. Sizes are in the object's local units and scale with it.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace engine {

class Rigidbody;

class Collider : public Component {
public:
    bool isTrigger = false;  // reports overlaps in casts, makes no collisions
    Vector3 center;
    float friction = 0.4f;    // combined with the other collider's by product
    float bounciness = 0.0f;  // restitution, combined by product

    Rigidbody* attachedRigidbody() const;
    bool WantsUpdates() const override { return false; }
    // Number that changes whenever a shape parameter changes (the world rebuilds the shape then).
    virtual float ShapeKey() const = 0;
};

class BoxCollider : public Collider {
public:
    Vector3 size = Vector3::one();
    float ShapeKey() const override { return size.x * 3.1f + size.y * 7.3f + size.z * 11.7f + center.x + center.y * 2 + center.z * 3; }
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    float ShapeKey() const override { return radius + center.x + center.y * 2 + center.z * 3; }
};

// Vertical capsule (along local y).
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    float ShapeKey() const override { return radius * 3.1f + height * 7.3f + center.x + center.y * 2 + center.z * 3; }
};

// Vertical cylinder (along local y): a disc when flat.
class CylinderCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 1.0f;
    float ShapeKey() const override { return radius * 3.1f + height * 7.3f + center.x + center.y * 2 + center.z * 3; }
};

// Static triangle mesh in local coordinates (three vertices a triangle).
class MeshCollider : public Collider {
public:
    std::vector<Vector3> triangles;
    float ShapeKey() const override { return static_cast<float>(triangles.size()); }
};

}  // namespace engine
