// Bullet integration: bodies made from components, transform sync, queries, collision-begin events.
#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
constexpr float kFarAway = 10000.0f;  // length used for unbounded casts
}  // namespace

struct PhysicsWorld::Record {
    GameObject* go = nullptr;
    Rigidbody* rb = nullptr;
    std::vector<Collider*> colliders;
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> parts;
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btRigidBody> body;
    std::uint64_t syncedVersion = 0;
    Vector3 builtScale{-1, -1, -1};
    float builtKey = -1;
    bool inWorld = false;
    bool dynamicInWorld = false;  // whether it was added as a dynamic body
    Vector3 preTickVelocity;
    // What the body was last configured from; an unchanged signature and transform make a sync free.
    struct Signature {
        bool dynamic = false, trigger = false, gravity = false, ccd = false;
        float mass = 0, drag = 0, angularDrag = 0, sweptRadius = 0, friction = 0, bounciness = 0;
        unsigned constraints = 0;
        bool operator==(const Signature&) const = default;
    } signature;
    bool configured = false;
};

// The dynamics world with our own swept motion. A fast body is stopped where its swept sphere first meets a
// surface it moves into, and keeps its velocity: the next sub-step's contact then bounces it with the colliders'
// restitution. (The stock swept step also applies an inelastic impulse at that point, which takes the life out of
// every fast collision, and adds speculative contacts that do the same.)
class SweptWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    struct FirstSurface : btCollisionWorld::ConvexResultCallback {
        btRigidBody* me;
        btVector3 motion;
        btScalar fraction = 1;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (other == me || !other->hasContactResponse()) return false;
            return me->checkCollideWith(other) && other->checkCollideWith(me);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            // Only surfaces it moves into, and not ones it already overlaps (there the contacts push it out).
            if (r.m_hitFraction <= 0 || motion.dot(n) >= 0) return fraction;
            if (r.m_hitFraction < fraction) fraction = r.m_hitFraction;
            return fraction;
        }
    };

    void integrateTransforms(btScalar timeStep) override {
        btTransform predicted;
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            body->setHitFraction(1);
            if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
            body->predictIntegratedTransform(timeStep, predicted);
            btVector3 motion = predicted.getOrigin() - body->getWorldTransform().getOrigin();
            btScalar threshold = body->getCcdSquareMotionThreshold();
            if (threshold > 0 && threshold < motion.length2()) {
                btSphereShape sphere(body->getCcdSweptSphereRadius());
                FirstSurface hit;
                hit.me = body;
                hit.motion = motion;
                hit.m_collisionFilterGroup = body->getBroadphaseHandle()->m_collisionFilterGroup;
                hit.m_collisionFilterMask = body->getBroadphaseHandle()->m_collisionFilterMask;
                btTransform to = body->getWorldTransform();
                to.setOrigin(predicted.getOrigin());
                convexSweepTest(&sphere, body->getWorldTransform(), to, hit, 0);
                if (hit.fraction < 1) {
                    body->setHitFraction(hit.fraction);
                    body->predictIntegratedTransform(timeStep * hit.fraction, predicted);
                }
            }
            body->proceedToTransform(predicted);
        }
    }

    void createPredictiveContacts(btScalar) override { releasePredictiveContacts(); }
};

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    SweptWorld world{&dispatcher, &broadphase, &solver, &config};
    std::unordered_map<GameObject*, std::unique_ptr<Record>> records;
    std::vector<GameObject*> order;  // creation order of records, for deterministic sync
    std::set<std::pair<const void*, const void*>> touching;      // pairs in contact during the last step
    std::set<std::pair<const void*, const void*>> stepTouching;  // pairs in contact in any sub-step of this one
    bool firstTick = false;
    struct Event {
        GameObject* a;
        GameObject* b;
        Vector3 relative;
        Vector3 point;
        Vector3 normal;
    };
    std::vector<Event> events;
    std::set<std::pair<Collider*, Collider*>> ignored;
    btSphereShape probeShape{0.5f};
    btCollisionObject probe;
};

static void PreTickCallback(btDynamicsWorld* w, btScalar) {
    static_cast<PhysicsWorld*>(w->getWorldUserInfo())->PreTick();
}
static void PostTickCallback(btDynamicsWorld* w, btScalar) {
    static_cast<PhysicsWorld*>(w->getWorldUserInfo())->PostTick();
}

PhysicsWorld::PhysicsWorld(Scene* scene) : impl_(std::make_unique<Impl>()), scene_(scene) {
    // Overlaps are pushed apart without adding speed (split impulse), so a packed cluster never explodes.
    impl_->world.getSolverInfo().m_splitImpulse = 1;
    impl_->world.getSolverInfo().m_splitImpulsePenetrationThreshold = -0.001f;
    impl_->world.setInternalTickCallback(PreTickCallback, this, true);
    impl_->world.setInternalTickCallback(PostTickCallback, this, false);
    impl_->probe.setCollisionShape(&impl_->probeShape);
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& [go, r] : impl_->records) RemoveFromWorld(*r);
}

btDynamicsWorld* PhysicsWorld::bullet() { return &impl_->world; }

btRigidBody* PhysicsWorld::BodyOfRecord(Record* r) { return r->body.get(); }

PhysicsWorld::Record* PhysicsWorld::RecordOf(GameObject* go) {
    auto it = impl_->records.find(go);
    return it == impl_->records.end() ? nullptr : it->second.get();
}

PhysicsWorld::Record* PhysicsWorld::ObjectRecord(const btCollisionObject* o) const {
    return o ? static_cast<Record*>(o->getUserPointer()) : nullptr;
}

void PhysicsWorld::OnComponentAdded(Component* c) {
    auto* col = dynamic_cast<Collider*>(c);
    auto* rb = dynamic_cast<Rigidbody*>(c);
    if (!col && !rb) return;
    auto& slot = impl_->records[c->gameObject];
    if (!slot) {
        slot = std::make_unique<Record>();
        slot->go = c->gameObject;
        impl_->order.push_back(c->gameObject);
    }
    if (col) slot->colliders.push_back(col);
    if (rb) {
        slot->rb = rb;
        rb->world = this;
        rb->handle = slot.get();
    }
    slot->builtKey = -1;  // rebuild the shape at the next sync
}

void PhysicsWorld::OnComponentRemoved(Component* c) {
    auto* col = dynamic_cast<Collider*>(c);
    auto* rb = dynamic_cast<Rigidbody*>(c);
    if (!col && !rb) return;
    auto it = impl_->records.find(c->gameObject);
    if (it == impl_->records.end()) return;
    Record& r = *it->second;
    if (col) {
        r.colliders.erase(std::remove(r.colliders.begin(), r.colliders.end(), col), r.colliders.end());
        for (auto p = impl_->ignored.begin(); p != impl_->ignored.end();) {
            p = (p->first == col || p->second == col) ? impl_->ignored.erase(p) : std::next(p);
        }
    }
    if (rb) r.rb = nullptr;
    r.builtKey = -1;
    if (r.colliders.empty() && !r.rb) {
        RemoveFromWorld(r);
        impl_->order.erase(std::remove(impl_->order.begin(), impl_->order.end(), c->gameObject), impl_->order.end());
        impl_->records.erase(it);
    }
}

void PhysicsWorld::RemoveFromWorld(Record& r) {
    if (r.inWorld && r.body) {
        impl_->world.removeRigidBody(r.body.get());
        r.inWorld = false;
    }
}

void PhysicsWorld::AddToWorld(Record& r) {
    if (r.inWorld || !r.body) return;
    impl_->world.addRigidBody(r.body.get());
    r.inWorld = true;
    r.dynamicInWorld = !r.body->isStaticOrKinematicObject();
    // Gravity is per body (the world's would be reset on add).
    bool gravity = r.rb && r.rb->useGravity;
    r.body->setGravity(gravity ? ToBt(settings.gravity) : btVector3(0, 0, 0));
}

void PhysicsWorld::BuildShape(Record& r) {
    Vector3 s = r.go->transform.lossyScale();
    Vector3 a(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z));
    r.parts.clear();
    r.mesh.reset();
    auto make = [&](Collider* c) -> std::unique_ptr<btCollisionShape> {
        if (auto* b = dynamic_cast<BoxCollider*>(c)) {
            return std::make_unique<btBoxShape>(ToBt(Vector3::Scale(b->size, a) * 0.5f));
        }
        if (auto* sp = dynamic_cast<SphereCollider*>(c)) {
            return std::make_unique<btSphereShape>(sp->radius * std::max({a.x, a.y, a.z}));
        }
        if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
            float radius = cap->radius * std::max(a.x, a.z);
            float straight = std::max(0.0f, cap->height * a.y - 2 * radius);
            if (straight <= 0) return std::make_unique<btSphereShape>(radius);
            return std::make_unique<btCapsuleShape>(radius, straight);
        }
        if (auto* cy = dynamic_cast<CylinderCollider*>(c)) {
            auto shape = std::make_unique<btCylinderShape>(
                btVector3(cy->radius * a.x, cy->height * a.y * 0.5f, cy->radius * a.z));
            shape->setMargin(std::min(0.04f, cy->height * a.y * 0.2f));
            return shape;
        }
        if (auto* m = dynamic_cast<MeshCollider*>(c)) {
            r.mesh = std::make_unique<btTriangleMesh>();
            for (size_t i = 0; i + 2 < m->triangles.size(); i += 3) {
                r.mesh->addTriangle(ToBt(Vector3::Scale(m->triangles[i], s)),
                                    ToBt(Vector3::Scale(m->triangles[i + 1], s)),
                                    ToBt(Vector3::Scale(m->triangles[i + 2], s)));
            }
            if (r.mesh->getNumTriangles() == 0) return nullptr;
            return std::make_unique<btBvhTriangleMeshShape>(r.mesh.get(), true);
        }
        return nullptr;
    };
    std::vector<Collider*> enabled;
    for (Collider* c : r.colliders) {
        if (c->enabled) enabled.push_back(c);
    }
    std::unique_ptr<btCollisionShape> shape;
    if (enabled.size() == 1 && enabled[0]->center == Vector3::zero()) {
        shape = make(enabled[0]);
    } else if (!enabled.empty()) {
        auto compound = std::make_unique<btCompoundShape>();
        for (Collider* c : enabled) {
            auto part = make(c);
            if (!part) continue;
            btTransform t;
            t.setIdentity();
            t.setOrigin(ToBt(Vector3::Scale(c->center, s)));
            compound->addChildShape(t, part.get());
            r.parts.push_back(std::move(part));
        }
        shape = std::move(compound);
    }
    r.builtScale = s;
    r.configured = false;
    float key = 0;
    for (Collider* c : r.colliders) key += c->ShapeKey() + (c->enabled ? 1000.0f : 0.0f);
    r.builtKey = key;
    bool wasIn = r.inWorld;
    RemoveFromWorld(r);
    if (!shape) {
        r.body.reset();
        r.shape.reset();
        return;
    }
    if (!r.body) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape.get());
        r.body = std::make_unique<btRigidBody>(info);
        r.body->setUserPointer(&r);
        r.body->setFlags(r.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        r.syncedVersion = 0;
        // Re-apply ignore pairs that name this object.
        for (auto& [c1, c2] : impl_->ignored) {
            Record* r1 = RecordOf(c1->gameObject);
            Record* r2 = RecordOf(c2->gameObject);
            if (r1 && r2 && r1->body && r2->body) {
                r1->body->setIgnoreCollisionCheck(r2->body.get(), true);
                r2->body->setIgnoreCollisionCheck(r1->body.get(), true);
            }
        }
    } else {
        r.body->setCollisionShape(shape.get());
    }
    r.shape = std::move(shape);
    (void)wasIn;
}

void PhysicsWorld::Sync(Record& r) {
    GameObject* go = r.go;
    bool anyEnabled = std::any_of(r.colliders.begin(), r.colliders.end(), [](Collider* c) { return c->enabled; });
    bool alive = !go->destroyed && go->activeInHierarchy() && anyEnabled;
    if (!alive) {
        RemoveFromWorld(r);
        return;
    }
    float key = 0;
    for (Collider* c : r.colliders) key += c->ShapeKey() + (c->enabled ? 1000.0f : 0.0f);
    Vector3 scale = go->transform.lossyScale();
    if (!r.shape || key != r.builtKey || !(scale == r.builtScale)) BuildShape(r);
    if (!r.body) return;
    btRigidBody* b = r.body.get();

    Rigidbody* rb = r.rb;
    bool dynamic = rb && !rb->isKinematic && rb->mass > 0;
    bool trigger = std::all_of(r.colliders.begin(), r.colliders.end(), [](Collider* c) { return !c->enabled || c->isTrigger; });

    Collider* first = nullptr;
    for (Collider* c : r.colliders) {
        if (c->enabled) { first = c; break; }
    }
    Record::Signature sig;
    sig.dynamic = dynamic;
    sig.trigger = trigger;
    if (rb) {
        sig.gravity = rb->useGravity;
        sig.ccd = rb->continuousCollision;
        sig.mass = rb->mass;
        sig.drag = rb->drag;
        sig.angularDrag = rb->angularDrag;
        sig.sweptRadius = rb->sweptRadius;
        sig.constraints = rb->constraints;
    }
    if (first) {
        sig.friction = first->friction;
        sig.bounciness = first->bounciness;
    }
    bool pending = rb && rb->pendingForce_.sqrMagnitude() > 0;
    if (r.inWorld && r.configured && sig == r.signature && go->transform.version() == r.syncedVersion && !pending) return;
    r.signature = sig;
    r.configured = true;

    int flags = b->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                                           btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (!rb) flags |= btCollisionObject::CF_STATIC_OBJECT;
    else if (!dynamic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    bool kindChanged = r.inWorld && (r.dynamicInWorld != dynamic);
    if (kindChanged) RemoveFromWorld(r);
    b->setCollisionFlags(flags);

    if (dynamic) {
        btVector3 inertia(0, 0, 0);
        r.shape->calculateLocalInertia(rb->mass, inertia);
        b->setMassProps(rb->mass, inertia);
        b->updateInertiaTensor();
        unsigned k = rb->constraints;
        b->setLinearFactor(btVector3(k & FreezePositionX ? 0 : 1, k & FreezePositionY ? 0 : 1, k & FreezePositionZ ? 0 : 1));
        b->setAngularFactor(btVector3(k & FreezeRotationX ? 0 : 1, k & FreezeRotationY ? 0 : 1, k & FreezeRotationZ ? 0 : 1));
        float lin = 1.0f - std::exp(-std::max(0.0f, rb->drag));
        float ang = 1.0f - std::exp(-std::max(0.0f, rb->angularDrag));
        b->setDamping(lin, ang);
        b->setActivationState(b->getActivationState() == ISLAND_SLEEPING ? ISLAND_SLEEPING : ACTIVE_TAG);
        if (rb->continuousCollision) {
            // By default sweep the largest sphere inside the shape: it never reaches past the body, so it meets
            // nothing the body itself would not. A flat body may ask for a larger one (its footprint).
            btVector3 mn, mx;
            btTransform id;
            id.setIdentity();
            r.shape->getAabb(id, mn, mx);
            btVector3 half = (mx - mn) * 0.5f;
            float inner = rb->sweptRadius > 0 ? rb->sweptRadius : 0.95f * std::min({half.x(), half.y(), half.z()});
            b->setCcdSweptSphereRadius(inner);
            b->setCcdMotionThreshold(0.01f * inner);  // sweep whenever it moves: resting contacts alone are late
        } else {
            b->setCcdMotionThreshold(0);
        }
    } else {
        b->setMassProps(0, btVector3(0, 0, 0));
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        if (rb) b->setActivationState(DISABLE_DEACTIVATION);
    }
    if (first) {
        b->setFriction(first->friction);
        b->setRestitution(first->bounciness);
    }

    if (go->transform.version() != r.syncedVersion) {
        btTransform t;
        t.setOrigin(ToBt(go->transform.position()));
        t.setRotation(ToBt(go->transform.rotation()));
        b->setWorldTransform(t);
        b->setInterpolationWorldTransform(t);
        if (dynamic) b->activate(true);
        r.syncedVersion = go->transform.version();
        if (r.inWorld) impl_->world.updateSingleAabb(b);
    }
    if (!r.inWorld) AddToWorld(r);
    else if (rb) b->setGravity(rb->useGravity && dynamic ? ToBt(settings.gravity) : btVector3(0, 0, 0));
    if (dynamic && rb->pendingForce_.sqrMagnitude() > 0) {
        b->applyCentralForce(ToBt(rb->pendingForce_));
    }
}

void PhysicsWorld::SyncAll() {
    for (GameObject* go : impl_->order) {
        auto it = impl_->records.find(go);
        if (it != impl_->records.end()) Sync(*it->second);
    }
}

void PhysicsWorld::SyncBody(Rigidbody* rb) {
    if (auto* r = static_cast<Record*>(rb->handle)) Sync(*r);
}

void PhysicsWorld::Step(float dt) {
    SyncAll();
    int n = std::max(1, settings.substeps);
    impl_->firstTick = true;
    impl_->stepTouching.clear();
    impl_->world.stepSimulation(dt, n + 1, dt / n);
    // A contact begins when a pair touches in this step and did not in the previous one, however often it
    // touched and parted between the sub-steps.
    impl_->touching = std::move(impl_->stepTouching);
    impl_->stepTouching.clear();
    for (auto& [go, r] : impl_->records) {
        if (r->rb) r->rb->pendingForce_ = Vector3::zero();
    }
    impl_->world.clearForces();
    WriteBack();
    ++steps_;
}

void PhysicsWorld::WriteBack() {
    for (GameObject* go : impl_->order) {
        Record& r = *impl_->records[go];
        if (!r.inWorld || !r.body || !r.dynamicInWorld) continue;
        const btTransform& t = r.body->getWorldTransform();
        go->transform.SetPosition(FromBt(t.getOrigin()));
        go->transform.SetRotation(FromBt(t.getRotation()));
        r.syncedVersion = go->transform.version();
    }
}

void PhysicsWorld::PreTick() {
    // Impact speeds are the approach speeds at the start of the step, before any sub-step resolved them.
    if (!impl_->firstTick) return;
    impl_->firstTick = false;
    for (auto& [go, r] : impl_->records) {
        if (r->inWorld && r->body) r->preTickVelocity = FromBt(r->body->getLinearVelocity());
    }
}

void PhysicsWorld::PostTick() {
    int manifolds = impl_->dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = impl_->dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (!a->hasContactResponse() || !b->hasContactResponse()) continue;
        int best = -1;
        for (int p = 0; p < m->getNumContacts(); ++p) {
            if (m->getContactPoint(p).getDistance() <= 0.0f) { best = p; break; }
        }
        if (best < 0) continue;
        auto key = a < b ? std::make_pair<const void*, const void*>(a, b) : std::make_pair<const void*, const void*>(b, a);
        if (!impl_->stepTouching.insert(key).second) continue;  // already seen in this step
        if (impl_->touching.count(key)) continue;
        Record* ra = ObjectRecord(a);
        Record* rb = ObjectRecord(b);
        if (!ra || !rb) continue;
        const btManifoldPoint& cp = m->getContactPoint(best);
        Vector3 va = ra->body->isStaticOrKinematicObject() ? Vector3::zero() : ra->preTickVelocity;
        Vector3 vb = rb->body->isStaticOrKinematicObject() ? Vector3::zero() : rb->preTickVelocity;
        impl_->events.push_back({ra->go, rb->go, va - vb, FromBt(cp.getPositionWorldOnB()), FromBt(cp.m_normalWorldOnB)});
    }
}

void PhysicsWorld::DispatchCollisions() {
    auto events = std::move(impl_->events);
    impl_->events.clear();
    for (auto& e : events) {
        if (e.a->destroyed || e.b->destroyed) continue;
        auto send = [](GameObject* self, GameObject* other, const Vector3& rel, const Vector3& point, const Vector3& normal) {
            Collision c;
            c.gameObject = other;
            c.collider = other->GetComponent<Collider>();
            c.rigidbody = other->GetComponent<Rigidbody>();
            c.relativeVelocity = rel;
            c.contactPoint = point;
            c.contactNormal = normal;
            // Copy the list: a handler may add components.
            std::vector<Component*> targets;
            for (auto& comp : self->components()) targets.push_back(comp.get());
            for (Component* comp : targets) {
                if (comp->isActiveAndEnabled() && comp->started) comp->OnCollisionEnter(c);
            }
        };
        send(e.a, e.b, e.relative, e.point, e.normal);
        send(e.b, e.a, -e.relative, e.point, -e.normal);
    }
}

namespace {
unsigned LayerBit(const btCollisionObject* o) {
    auto* r = static_cast<PhysicsWorld::Record*>(o->getUserPointer());
    return r ? 1u << (r->go->layer & 31) : 0u;
}

}  // namespace

struct PhysicsWorld::CastCandidate {
    const btCollisionObject* object;
    float fraction;
    Vector3 point;
    Vector3 normal;
};
using Candidate = PhysicsWorld::CastCandidate;

bool PhysicsWorld::PickCastHit(std::vector<CastCandidate>& hits, const Vector3& start, float probeRadius,
                               float overlapDepth, float length, RaycastHit& hit) {
    std::sort(hits.begin(), hits.end(), [](const Candidate& a, const Candidate& b) {
        if (a.fraction != b.fraction) return a.fraction < b.fraction;
        return a.object->getWorldArrayIndex() < b.object->getWorldArrayIndex();
    });
    impl_->probeShape.setUnscaledRadius(probeRadius);
    btTransform t;
    t.setIdentity();
    t.setOrigin(ToBt(start));
    impl_->probe.setWorldTransform(t);
    for (const Candidate& c : hits) {
        struct Overlap : btCollisionWorld::ContactResultCallback {
            float depth;
            bool inside = false;
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                     const btCollisionObjectWrapper*, int, int) override {
                if (cp.getDistance() < -depth) inside = true;
                return 0;
            }
        } overlap;
        overlap.depth = overlapDepth;
        impl_->world.contactPairTest(&impl_->probe, const_cast<btCollisionObject*>(c.object), overlap);
        if (overlap.inside) continue;  // overlapping at the start: not reported
        Record* r = ObjectRecord(c.object);
        hit = RaycastHit{};
        hit.point = c.point;
        hit.normal = c.normal.normalized();
        hit.distance = c.fraction * length;
        hit.gameObject = r->go;
        hit.collider = r->colliders.empty() ? nullptr : r->colliders.front();
        hit.rigidbody = r->rb;
        return true;
    }
    return false;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           unsigned layerMask) {
    SyncAll();
    Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() == 0) return false;
    float length = std::isfinite(maxDistance) ? maxDistance : kFarAway;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);

    struct AllHits : btCollisionWorld::RayResultCallback {
        unsigned mask;
        std::vector<Candidate> hits;
        btVector3 from, to;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return (LayerBit(o) & mask) != 0;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            btVector3 p = from.lerp(to, r.m_hitFraction);
            hits.push_back({r.m_collisionObject, static_cast<float>(r.m_hitFraction), FromBt(p), FromBt(n)});
            return 1.0f;
        }
    } cb;
    cb.mask = layerMask;
    cb.from = from;
    cb.to = to;
    impl_->world.rayTest(from, to, cb);
    // A collider that contains the origin is not reported.
    return PickCastHit(cb.hits, origin, 1e-4f, 1e-5f, length, hit);
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                              float maxDistance, unsigned layerMask) {
    SyncAll();
    Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() == 0) return false;
    float length = std::isfinite(maxDistance) ? maxDistance : kFarAway;
    btSphereShape sphere(radius);
    btTransform from, to;
    from.setIdentity();
    to.setIdentity();
    from.setOrigin(ToBt(origin));
    to.setOrigin(ToBt(origin + dir * length));

    struct AllHits : btCollisionWorld::ConvexResultCallback {
        unsigned mask;
        std::map<const btCollisionObject*, Candidate> best;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return (LayerBit(o) & mask) != 0;
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            auto it = best.find(r.m_hitCollisionObject);
            if (it == best.end() || r.m_hitFraction < it->second.fraction) {
                best[r.m_hitCollisionObject] = {r.m_hitCollisionObject, static_cast<float>(r.m_hitFraction),
                                                FromBt(r.m_hitPointLocal), FromBt(n)};
            }
            return 1.0f;
        }
    } cb;
    cb.mask = layerMask;
    impl_->world.convexSweepTest(&sphere, from, to, cb, 0.0f);
    std::vector<Candidate> hits;
    for (auto& [o, c] : cb.best) hits.push_back(c);
    return PickCastHit(hits, origin, radius, 1e-4f, length, hit);
}

void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b) return;
    auto key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    if (ignore) impl_->ignored.insert(key);
    else impl_->ignored.erase(key);
    Record* ra = RecordOf(a->gameObject);
    Record* rb = RecordOf(b->gameObject);
    if (!ra || !rb) return;
    if (!ra->body) Sync(*ra);
    if (!rb->body) Sync(*rb);
    if (!ra->body || !rb->body) return;
    ra->body->setIgnoreCollisionCheck(rb->body.get(), ignore);
    rb->body->setIgnoreCollisionCheck(ra->body.get(), ignore);
    // Drop the pair's cached contacts so that stale points push no more.
    for (Record* r : {ra, rb}) {
        if (r->inWorld && r->body->getBroadphaseHandle()) {
            impl_->world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(r->body->getBroadphaseHandle(),
                                                                                          &impl_->dispatcher);
        }
    }
}

}  // namespace engine
