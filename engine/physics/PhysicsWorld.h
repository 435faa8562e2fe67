// The scene's rigid-body world on Bullet. Each object with colliders or a Rigidbody is one Bullet object.
// Transforms changed by the game are pushed into Bullet before every step and query; dynamic bodies write
// their pose back after each step. Collision-begin events are gathered during the step and handed out after it.
#pragma once
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/physics/Physics.h"

class btCollisionObject;
class btDynamicsWorld;
class btRigidBody;

namespace engine {

class Scene;
class Component;
class GameObject;
class Rigidbody;
class Collider;

struct PhysicsSettings {
    Vector3 gravity{0, -9.81f, 0};
    int substeps = 4;  // solver steps per fixed step
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(Scene* scene);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    PhysicsSettings settings;

    void Step(float dt);
    void DispatchCollisions();
    // Pushes every changed transform and flag into Bullet.
    void SyncAll();
    void SyncBody(Rigidbody* rb);

    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                 unsigned layerMask);
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                    float maxDistance, unsigned layerMask);
    void IgnoreCollision(Collider* a, Collider* b, bool ignore);

    void OnComponentAdded(Component* c);
    void OnComponentRemoved(Component* c);

    // Bullet access for the body component and tests.
    struct Record;
    Record* RecordOf(GameObject* go);
    btDynamicsWorld* bullet();
    static btRigidBody* BodyOfRecord(Record* r);
    int stepsTaken() const { return steps_; }

    // Called from Bullet's tick callbacks.
    void PreTick();
    void PostTick();

private:
    void Sync(Record& r);
    void BuildShape(Record& r);
    void AddToWorld(Record& r);
    void RemoveFromWorld(Record& r);
    void WriteBack();
    Record* ObjectRecord(const btCollisionObject* o) const;

public:
    struct CastCandidate;  // one object a cast touched, with where

private:
    // The nearest hit of a cast that the cast's shape (a sphere of probeRadius at start) does not overlap.
    bool PickCastHit(std::vector<CastCandidate>& hits, const Vector3& start, float probeRadius, float overlapDepth,
                     float length, RaycastHit& hit);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    Scene* scene_;
    int steps_ = 0;
};

}  // namespace engine
