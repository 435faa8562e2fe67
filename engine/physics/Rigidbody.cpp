// Rigidbody state that lives in Bullet, or in the plane solver for a plane-locked body.
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <initializer_list>
#include <box2d/box2d.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
// Routes each read and write to whatever moves the body: the Box2D plane body if there is one,
// otherwise the Bullet body. Velocity reads fall back to cached values when neither exists.
// Setters and AddForce sync the body with the world before looking it up, so the solver is chosen
// from the current flags. Continuous forces only gather in pendingForce_, while impulses and
// velocity changes act at once.
btRigidBody* BodyOf(const Rigidbody* rb) {
    if (!rb->world) return nullptr;
    auto* r = rb->world->RecordOf(rb->gameObject);
    return r ? PhysicsWorld::BodyOfRecord(r) : nullptr;
}
b2Body* PlaneOf(const Rigidbody* rb) { return rb->world ? rb->world->PlaneBodyOf(rb) : nullptr; }
}  // namespace

Vector3 Rigidbody::velocity() const {
    // Box2D's second axis is world z, so its y goes in the third slot; the vertical speed of a
    // plane body is zero.
    if (b2Body* p = PlaneOf(this)) return {p->GetLinearVelocity().x, 0, p->GetLinearVelocity().y};
    if (btRigidBody* b = BodyOf(this)) {
        const btVector3& v = b->getLinearVelocity();
        return {v.x(), v.y(), v.z()};
    }
    return cachedVelocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
    // Cached even without a world, so a velocity set early can still be read back.
    cachedVelocity_ = v;
    if (world) world->SyncBody(this);
    if (b2Body* p = PlaneOf(this)) {
        p->SetLinearVelocity(b2Vec2(v.x, v.z));
        p->SetAwake(true);
    } else if (btRigidBody* b = BodyOf(this)) {
        if (!b->isStaticOrKinematicObject()) {
            // The linear factor is per axis, so a zero there drops that part of v and keeps a
            // frozen axis still.
            b->setLinearVelocity(btVector3(v.x, v.y, v.z) * b->getLinearFactor());
            b->activate(true);
        }
    }
}

Vector3 Rigidbody::angularVelocity() const {
    // A positive Box2D turn takes x towards z, which is negative about world y. Hence the minus
    // here and in SetAngularVelocity: 2 is stored as -2 and read back as 2.
    if (b2Body* p = PlaneOf(this)) return {0, -p->GetAngularVelocity(), 0};
    if (btRigidBody* b = BodyOf(this)) {
        const btVector3& v = b->getAngularVelocity();
        return {v.x(), v.y(), v.z()};
    }
    return cachedAngular_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    cachedAngular_ = w;
    if (world) world->SyncBody(this);
    if (b2Body* p = PlaneOf(this)) {
        p->SetAngularVelocity(-w.y);
        p->SetAwake(true);
    } else if (btRigidBody* b = BodyOf(this)) {
        if (!b->isStaticOrKinematicObject()) {
            b->setAngularVelocity(btVector3(w.x, w.y, w.z) * b->getAngularFactor());
            b->activate(true);
        }
    }
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    // Forces on a kinematic body are dropped, not kept for when it becomes dynamic.
    if (isKinematic) return;
    if (world) world->SyncBody(this);  // flags set just before (e.g. no longer kinematic) take effect first
    if (b2Body* p = PlaneOf(this)) {
        b2Vec2 f(force.x, force.z);
        switch (mode) {
            // An impulse is divided by mass: 6 on a mass of 3 adds 2 to the speed.
            case ForceMode::Impulse: p->SetLinearVelocity(p->GetLinearVelocity() + (1.0f / p->GetMass()) * f); break;
            case ForceMode::VelocityChange: p->SetLinearVelocity(p->GetLinearVelocity() + f); break;
            case ForceMode::Force: pendingForce_ += force; break;
            // Stored as a force, so both modes share one sum: an acceleration of 5 on a mass of 2
            // adds 10.
            case ForceMode::Acceleration: pendingForce_ += force * mass; break;
        }
        p->SetAwake(true);
        return;
    }
    btRigidBody* b = BodyOf(this);
    if (!b || b->isStaticOrKinematicObject()) return;
    btVector3 f(force.x, force.y, force.z);
    switch (mode) {
        case ForceMode::Impulse: b->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor()); break;
        case ForceMode::Force: pendingForce_ += force; break;
        case ForceMode::Acceleration: pendingForce_ += force * mass; break;
    }
    b->activate(true);
}

Vector3 Rigidbody::position() const { return gameObject->transform.position(); }

bool Rigidbody::IsSleeping() const {
    if (b2Body* p = PlaneOf(this)) return !p->IsAwake();
    btRigidBody* b = BodyOf(this);
    return b && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (b2Body* p = PlaneOf(this)) p->SetAwake(true);
    // No else here: a plane-locked body also has a Bullet object, and both are woken.
    if (btRigidBody* b = BodyOf(this)) b->activate(true);
}

Rigidbody* Collider::attachedRigidbody() const { return gameObject->GetComponent<Rigidbody>(); }

}  // namespace engine
