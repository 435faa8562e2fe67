// The scene's rigid-body world. Each object with colliders or a Rigidbody is one Bullet object, which serves the
// casts and moves free bodies in three dimensions. Bodies locked to a horizontal plane (no vertical motion, turning
// only about y) are moved by a plane solver on Box2D instead, with contacts at their time of impact, beside the
// static and kinematic footprints they can meet; their Bullet objects follow them for the casts. Transforms changed
// by the game are pushed in before every step and query; moving bodies write their pose back after each step.
// Collision-begin events are gathered during the step and handed out after it.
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
class b2Body;

namespace engine {

class Scene;
class Component;
class GameObject;
class Rigidbody;
class Collider;

// A place in the board plane where the game moves bodies itself between sub-steps (an opening they drop
// through): a plane body that can reach it takes short sub-steps, as near another body.
struct PlaneZone {
    float x = 0, z = 0, radius = 0;
};

struct PhysicsSettings {
    Vector3 gravity{0, -9.81f, 0};
    int substeps = 4;                    // solver steps per fixed step, at the least
    float maxSubstepTravel = 0.1f;       // the plane solver takes more steps so no body that can meet another (or
                                         // reach a zone) in a sub-step moves farther in it
    float maxFreeTravel = 1.0f;          // nor any body farther than this (Box2D moves none more than 2 a step)
    int maxSubsteps = 64;                // and never more than these per fixed step
    std::vector<PlaneZone> zones;
    float restitutionThreshold = 0.2f;   // slower approaches in the plane do not bounce, so resting contacts stay calm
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
    // The plane solver's body of a plane-locked Rigidbody, or null when Bullet moves it.
    b2Body* PlaneBodyOf(const Rigidbody* rb);
    int stepsTaken() const { return steps_; }
    int substepsTaken() const { return substeps_; }  // plane solver steps in all, for benchmarks

    // Called from Bullet's tick callback.
    void PostTick();

private:
    void Sync(Record& r);
    void SyncChanged(Record& r);
    bool Unchanged(const Record& r) const;
    void BuildShape(Record& r);
    void AddToWorld(Record& r);
    void RemoveFromWorld(Record& r);
    void WriteBack();
    Record* ObjectRecord(const btCollisionObject* o) const;
    void SnapshotVelocities();
    bool Moves(const Record* r) const;

    // The plane solver.
    int PlaneKind(Record& r, bool dynamic, bool trigger) const;
    void BuildPlane(Record& r, int kind);
    void DestroyPlane(Record& r);
    void PushToPlane(Record& r);
    void PlaneWriteBack(Record& r);
    void PlaneWriteTurn(Record& r);
    void FollowForCasts(Record& r);
    void PlaneStep(float dt);
    float PlaneSubstepBound(float h, float travel);
    bool PlaneCanMeet(Record& a, Record& b);
    void PlaneEvents();

public:
    struct CastCandidate;  // one object a cast touched, with where

private:
    // The nearest hit of a cast that the cast's shape (a sphere of probeRadius at start) does not overlap.
    bool RaycastNow(const Vector3& origin, const Vector3& dir, RaycastHit& hit, float length, unsigned layerMask);
    bool SphereCastNow(const Vector3& origin, float radius, const Vector3& dir, RaycastHit& hit, float length,
                       unsigned layerMask);
    bool PickCastHit(std::vector<CastCandidate>& hits, const Vector3& start, float probeRadius, float overlapDepth,
                     float length, RaycastHit& hit);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    Scene* scene_;
    int steps_ = 0;
    int substeps_ = 0;
};

}  // namespace engine
