// A body the physics moves: mass, drag, kinematic and gravity flags, constraints, velocities and impulses.
// Flags are plain fields; the physics world reads them before every step and before every query.
#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace engine {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Which motions the physics may not make.
enum RigidbodyConstraints : unsigned {
    None = 0,
    FreezePositionX = 1u << 0,
    FreezePositionY = 1u << 1,
    FreezePositionZ = 1u << 2,
    FreezeRotationX = 1u << 3,
    FreezeRotationY = 1u << 4,
    FreezeRotationZ = 1u << 5,
};

class PhysicsWorld;

class Rigidbody : public Component {
public:
    float mass = 1.0f;
    float drag = 0.0f;         // linear velocity lost per second, as a rate
    float angularDrag = 0.05f;
    bool isKinematic = false;
    bool useGravity = true;
    unsigned constraints = RigidbodyConstraints::None;
    // Swept collision detection: a fast body never passes through a thin static collider within one step.
    bool continuousCollision = false;
    // Radius of the swept sphere; 0 takes the largest sphere inside the shape.
    float sweptRadius = 0.0f;

    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& w);
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // World-space centre of the body (the object's position for our shapes).
    Vector3 position() const;
    bool IsSleeping() const;
    void WakeUp();

    bool WantsUpdates() const override { return false; }

    // Set by the physics world.
    PhysicsWorld* world = nullptr;
    void* handle = nullptr;  // the world's record of this body

private:
    friend class PhysicsWorld;
    Vector3 cachedVelocity_;
    Vector3 cachedAngular_;
    Vector3 pendingForce_;  // forces (not impulses) accumulate until the next step
};

}  // namespace engine
