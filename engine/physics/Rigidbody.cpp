// Rigidbody state that lives in Bullet.
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
btRigidBody* BodyOf(const Rigidbody* rb) {
    if (!rb->world) return nullptr;
    auto* r = rb->world->RecordOf(rb->gameObject);
    return r ? PhysicsWorld::BodyOfRecord(r) : nullptr;
}
}  // namespace

Vector3 Rigidbody::velocity() const {
    if (btRigidBody* b = BodyOf(this)) {
        const btVector3& v = b->getLinearVelocity();
        return {v.x(), v.y(), v.z()};
    }
    return cachedVelocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
    cachedVelocity_ = v;
    if (world) world->SyncBody(this);
    if (btRigidBody* b = BodyOf(this)) {
        if (!b->isStaticOrKinematicObject()) {
            b->setLinearVelocity(btVector3(v.x, v.y, v.z) * b->getLinearFactor());
            b->activate(true);
        }
    }
}

Vector3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = BodyOf(this)) {
        const btVector3& v = b->getAngularVelocity();
        return {v.x(), v.y(), v.z()};
    }
    return cachedAngular_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    cachedAngular_ = w;
    if (world) world->SyncBody(this);
    if (btRigidBody* b = BodyOf(this)) {
        if (!b->isStaticOrKinematicObject()) {
            b->setAngularVelocity(btVector3(w.x, w.y, w.z) * b->getAngularFactor());
            b->activate(true);
        }
    }
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (isKinematic) return;
    if (world) world->SyncBody(this);  // flags set just before (e.g. no longer kinematic) take effect first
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
    btRigidBody* b = BodyOf(this);
    return b && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (btRigidBody* b = BodyOf(this)) b->activate(true);
}

Rigidbody* Collider::attachedRigidbody() const { return gameObject->GetComponent<Rigidbody>(); }

}  // namespace engine
