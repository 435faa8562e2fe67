// Bullet integration: bodies made from components, transform sync, queries, collision-begin events; and the plane
// solver on Box2D that moves plane-locked bodies.
// Sections: records and the swept world (Bullet) · the plane solver (Box2D) · components and shapes · sync ·
// step and events · casts.
#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <initializer_list>  // box2d's headers brace-iterate without it under g++ 12
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

// Box2D times the phases of every step for its profile (b2World::GetProfile), with two clock reads per phase and
// per island: a good part of a sub-step's cost with a board of single-disc islands. Nothing here reads the profile,
// so these definitions, which the dynamic linker prefers to the library's own, leave the clock alone; the profile
// reads zero.
b2Timer::b2Timer() { Reset(); }
void b2Timer::Reset() {
    m_start_sec = 0;
    m_start_usec = 0;
}
float b2Timer::GetMilliseconds() const { return 0.0f; }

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
        int planeKind = -1;
        float mass = 0, drag = 0, angularDrag = 0, sweptRadius = 0, friction = 0, bounciness = 0;
        unsigned constraints = 0;
        bool operator==(const Signature&) const = default;
    } signature;
    bool configured = false;
    // What a sync last read that is cheap to read again: while it and the transform's version (which changes with
    // the object's, or an ancestor's, pose, scale, parent or activation) stay the same, a sync would do nothing.
    struct Quick {
        bool destroyed = false, rigidbody = false, kinematic = false, gravity = false, ccd = false;
        int layer = 0;
        float mass = 0, drag = 0, angularDrag = 0, sweptRadius = 0;
        unsigned constraints = 0;
        bool operator==(const Quick&) const = default;
    } quick;
    struct QuickCollider {
        bool enabled = false, trigger = false;
        float friction = 0, bounciness = 0, key = 0;
        bool operator==(const QuickCollider&) const = default;
    };
    std::vector<QuickCollider> quickColliders;
    std::uint64_t quickVersion = 0;  // 0: no sync yet

    // Its footprint in the plane solver, when it has one (a plane-locked body, or a static or kinematic one that
    // such bodies can meet).
    struct Footprint {
        Record* record;
        Collider* collider;
        float low, high;  // vertical extent relative to the object's y
    };
    std::uint64_t serial = 0;  // creation order
    b2Body* plane = nullptr;
    int planeKind = -1;  // the b2BodyType it was made as, -1 for none
    float planeKey = -1;
    Vector3 planeScale{-1, -1, -1};
    Quaternion planeBase;  // the rotation apart from its turn about y
    float planeY = 0;      // the object's y the vertical extents were last checked at
    float planeAngle = 0;  // the plane body's turn the object's rotation was last written for
    std::uint64_t planeVersion = 0;
    bool castsBehind = false;  // moved by the plane solver since its Bullet object last followed
    bool turnBehind = false;   // turned by the plane solver since its rotation was last written
    Quaternion writtenRotation;  // the object's rotation when the plane solver last wrote or read it
    std::vector<std::unique_ptr<Footprint>> footprints;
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
    std::vector<Record*> order;  // creation order of records, for deterministic sync
    std::set<std::pair<const void*, const void*>> touching;      // pairs in contact during the last step
    std::set<std::pair<const void*, const void*>> stepTouching;  // pairs in contact in any sub-step of this one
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

    // Casts are remembered while nothing they could meet changes: the pockets sweep the same space below
    // themselves every step, and casts of the same step often repeat. Every change to an object in Bullet's world
    // leaves its bounds before and after in a list, and a remembered cast holds while no later entry reaches into
    // the space it swept. Adding or removing an object forgets every cast (candidates tie-break on the world's
    // order of objects).
    struct Bounds {
        btVector3 lo, hi;
    };
    std::vector<Bounds> changes;
    std::uint64_t changesBefore = 0;  // entries dropped from the front of the list
    struct RememberedCast {
        bool sphere = false;
        Vector3 origin, direction;
        float radius = 0, length = 0;
        unsigned mask = 0;
        Bounds swept;
        std::uint64_t checked = 0;  // changes up to here do not reach it
        bool result = false;
        RaycastHit hit;
    };
    std::vector<RememberedCast> casts;
    static constexpr size_t kRememberedCasts = 16, kChangesKept = 4096;

    void Forget() {
        casts.clear();
        changesBefore += changes.size();
        changes.clear();
    }
    void Changed(const btCollisionObject* o) {
        if (casts.empty()) return;  // nothing to check against, and the next cast starts afresh
        const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
        if (!proxy) return;
        if (changes.size() >= kChangesKept) return Forget();
        changes.push_back({proxy->m_aabbMin, proxy->m_aabbMax});
    }
    RememberedCast* Remembered(bool sphere, const Vector3& origin, const Vector3& direction, float radius,
                               float length, unsigned mask) {
        for (RememberedCast& c : casts) {
            if (c.sphere != sphere || !(c.origin == origin) || !(c.direction == direction) || c.radius != radius ||
                c.length != length || c.mask != mask)
                continue;
            for (size_t i = static_cast<size_t>(c.checked - changesBefore); i < changes.size(); ++i) {
                const Bounds& b = changes[i];
                bool apart = b.hi.x() < c.swept.lo.x() || b.lo.x() > c.swept.hi.x() || b.hi.y() < c.swept.lo.y() ||
                             b.lo.y() > c.swept.hi.y() || b.hi.z() < c.swept.lo.z() || b.lo.z() > c.swept.hi.z();
                if (!apart) return nullptr;
            }
            c.checked = changesBefore + changes.size();
            return &c;
        }
        return nullptr;
    }
    void Remember(bool sphere, const Vector3& origin, const Vector3& direction, float radius, float length,
                  unsigned mask, bool result, const RaycastHit& hit) {
        if (casts.empty()) {  // nothing was watching the changes so far
            changesBefore += changes.size();
            changes.clear();
        }
        for (size_t i = 0; i < casts.size(); ++i) {
            const RememberedCast& c = casts[i];
            if (c.sphere == sphere && c.origin == origin && c.direction == direction && c.radius == radius &&
                c.length == length && c.mask == mask) {
                casts.erase(casts.begin() + static_cast<long>(i));
                break;
            }
        }
        if (casts.size() >= kRememberedCasts) casts.erase(casts.begin());
        RememberedCast c;
        c.sphere = sphere;
        c.origin = origin;
        c.direction = direction;
        c.radius = radius;
        c.length = length;
        c.mask = mask;
        Vector3 end = origin + direction * length;
        const float reach = radius + 0.1f;  // the shape, and more than Bullet's margins
        c.swept.lo = btVector3(std::min(origin.x, end.x) - reach, std::min(origin.y, end.y) - reach,
                               std::min(origin.z, end.z) - reach);
        c.swept.hi = btVector3(std::max(origin.x, end.x) + reach, std::max(origin.y, end.y) + reach,
                               std::max(origin.z, end.z) + reach);
        c.checked = changesBefore + changes.size();
        c.result = result;
        c.hit = hit;
        casts.push_back(c);
    }

    // The plane solver. Box2D's (x, y) are the world's (x, z); a turn by a in Box2D is a turn by -a about +y.
    struct PlaneContacts : b2ContactFilter, b2ContactListener {
        Impl* impl = nullptr;
        float restitutionThreshold = 0.2f;
        static Record::Footprint* Of(b2Fixture* f) { return reinterpret_cast<Record::Footprint*>(f->GetUserData().pointer); }
        // Footprints meet only where their vertical extents overlap and the pair is not ignored.
        bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
            Record::Footprint* a = Of(fa);
            Record::Footprint* b = Of(fb);
            if (!a || !b || a->record == b->record) return false;
            float ya = a->record->planeY, yb = b->record->planeY;
            float overlap = std::min(ya + a->high, yb + b->high) - std::max(ya + a->low, yb + b->low);
            if (overlap <= 1e-3f) return false;
            auto key = a->collider < b->collider ? std::make_pair(a->collider, b->collider) : std::make_pair(b->collider, a->collider);
            return impl->ignored.count(key) == 0;
        }
        void BeginContact(b2Contact* c) override { impl->NotePlaneContact(c); }
        // The colliders' own materials, combined by product as everywhere else.
        void PreSolve(b2Contact* c, const b2Manifold*) override {
            Collider* a = Of(c->GetFixtureA())->collider;
            Collider* b = Of(c->GetFixtureB())->collider;
            c->SetFriction(a->friction * b->friction);
            c->SetRestitution(a->bounciness * b->bounciness);
            c->SetRestitutionThreshold(restitutionThreshold);
        }
    };
    b2World plane{b2Vec2(0, 0)};
    PlaneContacts planeContacts;
    // Plane pairs by the records' serials, so that events come out in the same order on every run.
    using PlanePair = std::pair<std::uint64_t, std::uint64_t>;
    struct PlaneTouch {
        Record* a;
        Record* b;
        Vector3 point, normal;
    };
    std::set<PlanePair> planeTouching;                // plane pairs in contact during the last step
    std::map<PlanePair, PlaneTouch> planeStepTouching;  // in any sub-step of this one, with the first point and normal
    std::vector<Record*> planeMovers;                 // plane-locked bodies, in creation order
    bool moversChanged = true;
    std::vector<Record*> substepMoved;        // buffers reused by every sub-step
    struct PlaneBox {
        Record* record;
        b2AABB box;
        b2Vec2 velocity;
        float speed, slack;
        b2AABB reach;  // what it can cover within the sub-step, padded (PlaneSubstepBound)
    };
    std::vector<PlaneBox> planeStill;   // static and kinematic footprints, gathered once a step
    std::vector<PlaneBox> planeMoving;  // the plane-locked bodies where they are, with their speeds
    std::vector<b2AABB> zoneBoxes, zoneReach;
    std::vector<std::uint32_t> planeSweep;  // planeMoving's entries by the left edge of their reach
    std::vector<Component*> substepTargets;
    std::uint64_t nextSerial = 0;

    void NotePlaneContact(b2Contact* c) {
        if (!c->IsTouching() || !c->IsEnabled()) return;
        Record* a = PlaneContacts::Of(c->GetFixtureA())->record;
        Record* b = PlaneContacts::Of(c->GetFixtureB())->record;
        if (planeStepTouching.count(PlanePair(std::min(a->serial, b->serial), std::max(a->serial, b->serial)))) return;
        b2WorldManifold m;
        c->GetWorldManifold(&m);
        int points = std::max(1, c->GetManifold()->pointCount);
        b2Vec2 p = m.points[0];
        if (points > 1) p = 0.5f * (m.points[0] + m.points[1]);
        // The event's normal points from its second body to its first, as Bullet's normal on B does.
        Vector3 n(-m.normal.x, 0, -m.normal.y);
        if (b->serial < a->serial) {
            std::swap(a, b);
            n = -n;
        }
        float y = 0.5f * (a->planeY + b->planeY);
        planeStepTouching.emplace(PlanePair(a->serial, b->serial), PlaneTouch{a, b, Vector3(p.x, y, p.y), n});
    }
};

static void PostTickCallback(btDynamicsWorld* w, btScalar) {
    static_cast<PhysicsWorld*>(w->getWorldUserInfo())->PostTick();
}

PhysicsWorld::PhysicsWorld(Scene* scene) : impl_(std::make_unique<Impl>()), scene_(scene) {
    // Overlaps are pushed apart without adding speed (split impulse), so a packed cluster never explodes.
    impl_->world.getSolverInfo().m_splitImpulse = 1;
    impl_->world.getSolverInfo().m_splitImpulsePenetrationThreshold = -0.001f;
    impl_->world.setInternalTickCallback(PostTickCallback, this, false);
    impl_->probe.setCollisionShape(&impl_->probeShape);
    impl_->planeContacts.impl = impl_.get();
    impl_->plane.SetContactFilter(&impl_->planeContacts);
    impl_->plane.SetContactListener(&impl_->planeContacts);
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& [go, r] : impl_->records) {
        RemoveFromWorld(*r);
        DestroyPlane(*r);
    }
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

// ---- The plane solver ----------------------------------------------------------------------------------------
// Plane-locked bodies move in Box2D, as bullets when they ask for swept collision, among the footprints of the
// static and kinematic objects around them. A fixed step is cut into sub-steps short enough that no body moves
// farther than maxSubstepTravel in one, so contacts resolve with the colliders' restitution at any speed; after
// every sub-step the bodies' components may add motion of their own (OnPhysicsSubstep).

namespace {
float YawOf(const Quaternion& q) {
    Vector3 f = q * Vector3(0, 0, 1);
    return std::atan2(f.x, f.z);
}
Quaternion YawRotation(float radians) { return Quaternion::AngleAxis(radians * 57.29578f, Vector3::up()); }
bool SameBits(const Quaternion& a, const Quaternion& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
}  // namespace

b2Body* PhysicsWorld::PlaneBodyOf(const Rigidbody* rb) {
    auto* r = static_cast<Record*>(rb->handle);
    return r && r->plane && r->planeKind == b2_dynamicBody ? r->plane : nullptr;
}

int PhysicsWorld::PlaneKind(Record& r, bool dynamic, bool trigger) const {
    if (trigger || !r.body) return -1;
    if (dynamic) {
        constexpr unsigned kLocked = FreezePositionY | FreezeRotationX | FreezeRotationZ;
        unsigned k = r.rb->constraints;
        if ((k & kLocked) != kLocked || (k & (FreezePositionX | FreezePositionZ))) return -1;
    }
    // Boxes keep their footprint only while they stand upright; meshes have none. A plane-locked body needs one
    // for every collider, a fixed object only for those it has.
    bool upright = (r.go->transform.rotation() * Vector3::up()).y > 0.9999f;
    bool any = false;
    for (Collider* c : r.colliders) {
        if (!c->enabled || c->isTrigger) continue;
        bool flat = dynamic_cast<MeshCollider*>(c) == nullptr && (upright || dynamic_cast<BoxCollider*>(c) == nullptr);
        if (!flat && dynamic) return -1;
        any = any || flat;
    }
    if (!any) return -1;
    return dynamic ? b2_dynamicBody : (r.rb ? b2_kinematicBody : b2_staticBody);
}

void PhysicsWorld::DestroyPlane(Record& r) {
    if (!r.plane) return;
    impl_->plane.DestroyBody(r.plane);
    r.plane = nullptr;
    r.planeKind = -1;
    r.footprints.clear();
    impl_->moversChanged = true;
    auto involves = [&](const Impl::PlanePair& k) { return k.first == r.serial || k.second == r.serial; };
    std::erase_if(impl_->planeTouching, involves);
    std::erase_if(impl_->planeStepTouching, [&](const auto& kv) { return involves(kv.first); });
}

void PhysicsWorld::BuildPlane(Record& r, int kind) {
    b2Vec2 v(0, 0);
    float w = 0;
    bool carry = r.plane && r.planeKind == b2_dynamicBody && kind == b2_dynamicBody;
    if (carry) {
        v = r.plane->GetLinearVelocity();
        w = r.plane->GetAngularVelocity();
    }
    DestroyPlane(r);
    if (kind < 0) return;
    Transform& t = r.go->transform;
    Vector3 p = t.position();
    Quaternion q = t.rotation();
    float yaw = YawOf(q);
    b2BodyDef def;
    def.type = static_cast<b2BodyType>(kind);
    def.position.Set(p.x, p.z);
    def.angle = -yaw;
    if (kind == b2_dynamicBody) {
        def.bullet = r.rb->continuousCollision;
        def.fixedRotation = (r.rb->constraints & FreezeRotationY) != 0;
    }
    r.plane = impl_->plane.CreateBody(&def);
    r.planeKind = kind;
    r.planeAngle = def.angle;
    r.planeBase = Quaternion::Inverse(YawRotation(yaw)) * q;
    r.writtenRotation = q;
    r.turnBehind = false;
    r.planeY = p.y;
    r.planeVersion = t.version();
    r.planeKey = r.builtKey;
    r.planeScale = r.builtScale;
    Vector3 s = t.lossyScale();
    Vector3 a(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z));
    bool upright = (q * Vector3::up()).y > 0.9999f;
    for (Collider* c : r.colliders) {
        if (!c->enabled || c->isTrigger) continue;
        b2CircleShape circle;
        b2PolygonShape polygon;
        b2Shape* shape = &circle;
        b2Vec2 centre(c->center.x * s.x, c->center.z * s.z);
        circle.m_p = centre;
        float half = 0;
        if (auto* cy = dynamic_cast<CylinderCollider*>(c)) {
            circle.m_radius = cy->radius * std::max(a.x, a.z);
            half = cy->height * a.y * 0.5f;
        } else if (auto* sp = dynamic_cast<SphereCollider*>(c)) {
            circle.m_radius = sp->radius * std::max({a.x, a.y, a.z});
            half = circle.m_radius;
        } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
            circle.m_radius = cap->radius * std::max(a.x, a.z);
            half = std::max(cap->height * a.y * 0.5f, circle.m_radius);
        } else if (auto* box = dynamic_cast<BoxCollider*>(c); box && upright) {
            polygon.SetAsBox(box->size.x * a.x * 0.5f, box->size.z * a.z * 0.5f, centre, 0);
            shape = &polygon;
            half = box->size.y * a.y * 0.5f;
        } else {
            continue;
        }
        float mid = c->center.y * s.y;
        auto footprint = std::make_unique<Record::Footprint>(Record::Footprint{&r, c, mid - half, mid + half});
        b2FixtureDef fd;
        fd.shape = shape;
        fd.density = 1;
        fd.friction = c->friction;
        fd.restitution = c->bounciness;
        fd.restitutionThreshold = settings.restitutionThreshold;
        fd.userData.pointer = reinterpret_cast<std::uintptr_t>(footprint.get());
        r.plane->CreateFixture(&fd);
        r.footprints.push_back(std::move(footprint));
    }
    if (kind == b2_dynamicBody) {
        btVector3 inertia(0, 0, 0);
        r.shape->calculateLocalInertia(r.rb->mass, inertia);
        b2MassData mass;
        mass.mass = r.rb->mass;
        mass.center.SetZero();
        mass.I = std::max(1e-6f, static_cast<float>(inertia.y()));
        r.plane->SetMassData(&mass);
        r.plane->SetLinearVelocity(v);
        r.plane->SetAngularVelocity(w);
        impl_->moversChanged = true;
    }
}

// The game moved the object: the plane follows, and its vertical extent is checked again.
void PhysicsWorld::PushToPlane(Record& r) {
    Transform& t = r.go->transform;
    Vector3 p = t.position();
    Quaternion q = t.rotation();
    float yaw = YawOf(q);
    r.plane->SetTransform(b2Vec2(p.x, p.z), -yaw);
    r.planeAngle = -yaw;
    r.planeBase = Quaternion::Inverse(YawRotation(yaw)) * q;
    r.writtenRotation = q;
    r.turnBehind = false;
    if (r.planeKind == b2_kinematicBody) {
        r.plane->SetLinearVelocity(b2Vec2(0, 0));
        r.plane->SetAngularVelocity(0);
    }
    if (r.planeKind == b2_dynamicBody) r.plane->SetAwake(true);
    if (std::fabs(p.y - r.planeY) > 1e-6f) {
        r.planeY = p.y;
        for (b2Fixture* f = r.plane->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
    }
    r.planeVersion = t.version();
}

// The position after every sub-step (the hooks see it); the turn only once a step (PlaneWriteTurn), since a
// rotation costs a sine and a cosine and a quaternion product, and only the end of the step reads it.
void PhysicsWorld::PlaneWriteBack(Record& r) {
    b2Vec2 x = r.plane->GetPosition();
    Transform& t = r.go->transform;
    t.SetPosition(Vector3(x.x, r.planeY, x.y));
    if (r.plane->GetAngle() != r.planeAngle) r.turnBehind = true;  // most discs slide without turning
    r.planeVersion = r.syncedVersion = t.version();
    r.castsBehind = true;
}

void PhysicsWorld::PlaneWriteTurn(Record& r) {
    r.turnBehind = false;
    Transform& t = r.go->transform;
    r.planeAngle = r.plane->GetAngle();
    t.SetRotation(YawRotation(-r.planeAngle) * r.planeBase);
    r.writtenRotation = t.rotation();
    r.planeVersion = r.syncedVersion = t.version();
}

// Its Bullet object goes where the plane solver left it, for the casts.
void PhysicsWorld::FollowForCasts(Record& r) {
    r.castsBehind = false;
    Transform& t = r.go->transform;
    if (r.body) {
        if (r.inWorld) impl_->Changed(r.body.get());
        btTransform bt;
        bt.setOrigin(ToBt(t.position()));
        bt.setRotation(ToBt(t.rotation()));
        r.body->setWorldTransform(bt);
        r.body->setInterpolationWorldTransform(bt);
        if (r.inWorld) {
            impl_->world.updateSingleAabb(r.body.get());
            impl_->Changed(r.body.get());
        }
    }
}

namespace {
bool BoxOf(b2Body* b, b2AABB& box) {
    bool any = false;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        b2AABB a;
        f->GetShape()->ComputeAABB(&a, b->GetTransform(), 0);
        if (any) box.Combine(a);
        else box = a;
        any = true;
    }
    return any;
}

// Whether two records have footprints whose vertical extents overlap, as the contact filter asks.
bool HeightsMeet(const PhysicsWorld::Record& a, const PhysicsWorld::Record& b) {
    for (const auto& fa : a.footprints) {
        for (const auto& fb : b.footprints) {
            float overlap = std::min(a.planeY + fa->high, b.planeY + fb->high) - std::max(a.planeY + fa->low, b.planeY + fb->low);
            if (overlap > 1e-3f) return true;
        }
    }
    return false;
}

// The earliest time, before `within`, at which box a moving at velocity w comes nearer than margin to box b
// (at rest), or `within` if it does not.
float Meeting(const b2AABB& a, const b2AABB& b, b2Vec2 w, float margin, float within) {
    float from = 0, to = within;
    auto axis = [&](float al, float au, float bl, float bu, float v) {
        float lo = bl - margin - au, hi = bu + margin - al;  // a's shift along the axis that overlaps b
        if (v == 0) {
            if (lo > 0 || hi < 0) to = -1;
            return;
        }
        float t0 = lo / v, t1 = hi / v;
        if (t0 > t1) std::swap(t0, t1);
        from = std::max(from, t0);
        to = std::min(to, t1);
    };
    axis(a.lowerBound.x, a.upperBound.x, b.lowerBound.x, b.upperBound.x, w.x);
    axis(a.lowerBound.y, a.upperBound.y, b.lowerBound.y, b.upperBound.y, w.y);
    return from <= to ? from : within;
}
}  // namespace

// Whether two plane bodies can touch at all (heights, ignored pairs): the contact filter's answer for any pair
// of their footprints.
bool PhysicsWorld::PlaneCanMeet(Record& a, Record& b) {
    for (b2Fixture* fa = a.plane->GetFixtureList(); fa; fa = fa->GetNext()) {
        for (b2Fixture* fb = b.plane->GetFixtureList(); fb; fb = fb->GetNext()) {
            if (impl_->planeContacts.ShouldCollide(fa, fb)) return true;
        }
    }
    return false;
}

// The longest sub-step, up to h, in which no plane body that can meet another body or reach a zone moves
// farther than `travel`, and none farther than maxFreeTravel. Two bodies whose bounding boxes, moving as their
// velocities say, come no nearer than `travel` within a sub-step cannot touch in it; once nearer, the sub-step is
// short for them. So a fast disc crossing open board takes long sub-steps and short ones only as it nears
// something. A contact inside a sub-step changes speeds, but only in a sub-step already short for that pair.
float PhysicsWorld::PlaneSubstepBound(float h, float travel) {
    auto& moving = impl_->planeMoving;
    moving.clear();
    float fastest = 0;
    for (Record* r : impl_->planeMovers) {
        Impl::PlaneBox m{r, {}, b2Vec2(0, 0), 0.0f, 0.0f, {}};
        if (!BoxOf(r->plane, m.box)) continue;
        if (r->plane->IsAwake()) {
            Rigidbody* rb = r->rb;
            Vector3 accel = rb->pendingForce_ / rb->mass + (rb->useGravity ? settings.gravity : Vector3::zero());
            float a = std::sqrt(accel.x * accel.x + accel.z * accel.z);
            m.velocity = r->plane->GetLinearVelocity();
            m.speed = m.velocity.Length() + h * a;
            m.slack = h * h * a;  // how far the sub-step's forces may take it off its straight line
        }
        fastest = std::max(fastest, m.speed);
        moving.push_back(m);
    }
    float bound = h;
    if (fastest > 0) bound = std::min(bound, std::max(1e-4f, settings.maxFreeTravel) / fastest);
    auto limit = [&](const Impl::PlaneBox& a, const b2AABB& box, b2Vec2 velocity, float slack, float speed) {
        float t = Meeting(a.box, box, a.velocity - velocity, travel + a.slack + slack, bound);
        return t >= bound ? bound : std::max(t, travel / speed);
    };
    // A pair is measured only where what each can cover within `bound`, widened by its share of the margin
    // (half of travel, plus its own slack), meets the other's: a pair apart on either axis cannot come within the
    // margin in time, so Meeting would give `bound` and change nothing. The widening is padded well beyond
    // rounding, so the pairs left out are only those, and the bound is the same as measuring every pair (the
    // least of the pairs' limits does not depend on their order).
    constexpr float kPad = 1e-3f;
    auto reach = [&](const b2AABB& box, b2Vec2 velocity, float widen) {
        b2Vec2 d = (bound * (1 + kPad)) * velocity;
        b2AABB r;
        r.lowerBound.Set(box.lowerBound.x + std::min(0.0f, d.x) - widen, box.lowerBound.y + std::min(0.0f, d.y) - widen);
        r.upperBound.Set(box.upperBound.x + std::max(0.0f, d.x) + widen, box.upperBound.y + std::max(0.0f, d.y) + widen);
        return r;
    };
    const float half = travel / 2 + kPad;
    for (Impl::PlaneBox& m : moving) m.reach = reach(m.box, m.velocity, half + m.slack);
    for (Impl::PlaneBox& b : impl_->planeStill) b.reach = reach(b.box, b2Vec2(0, 0), half);
    auto& zones = impl_->zoneBoxes;
    auto& zoneReach = impl_->zoneReach;
    zones.clear();
    zoneReach.clear();
    for (const PlaneZone& z : settings.zones) {
        b2AABB zone;
        zone.lowerBound.Set(z.x - z.radius, z.z - z.radius);
        zone.upperBound.Set(z.x + z.radius, z.z + z.radius);
        zones.push_back(zone);
        zoneReach.push_back(reach(zone, b2Vec2(0, 0), half));
    }
    auto near = [](const b2AABB& a, const b2AABB& b) {
        return a.lowerBound.x <= b.upperBound.x && b.lowerBound.x <= a.upperBound.x &&
               a.lowerBound.y <= b.upperBound.y && b.lowerBound.y <= a.upperBound.y;
    };
    // No pair's limit is below travel / fastest: once the bound is there, the rest cannot shorten it.
    const float floor = fastest > 0 ? travel / fastest : 0.0f;
    for (size_t i = 0; i < moving.size() && bound > floor; ++i) {
        const Impl::PlaneBox& a = moving[i];
        if (a.speed <= 0) continue;
        for (const Impl::PlaneBox& b : impl_->planeStill) {
            if (!near(a.reach, b.reach)) continue;
            float l = limit(a, b.box, b2Vec2(0, 0), 0.0f, a.speed);
            if (l < bound && PlaneCanMeet(*a.record, *b.record)) bound = l;
        }
        for (size_t k = 0; k < zones.size(); ++k) {
            if (!near(a.reach, zoneReach[k])) continue;
            bound = std::min(bound, limit(a, zones[k], b2Vec2(0, 0), 0.0f, a.speed));
        }
    }
    // The plane bodies among themselves, swept along x: only pairs whose reaches overlap there are looked at.
    // Each pair is measured as a loop over every pair would: by its moving body, the first in creation order
    // if both move. The last sub-step's order, nearly right still, is the start of this one's (a list of another
    // length starts afresh).
    auto& sweep = impl_->planeSweep;
    if (sweep.size() != moving.size()) {
        sweep.resize(moving.size());
        for (std::uint32_t i = 0; i < sweep.size(); ++i) sweep[i] = i;
    }
    for (size_t p = 1; p < sweep.size(); ++p) {
        std::uint32_t e = sweep[p];
        float x = moving[e].reach.lowerBound.x;
        size_t at = p;
        for (; at > 0 && moving[sweep[at - 1]].reach.lowerBound.x > x; --at) sweep[at] = sweep[at - 1];
        sweep[at] = e;
    }
    for (size_t p = 0; p < sweep.size() && bound > floor; ++p) {
        const b2AABB& left = moving[sweep[p]].reach;
        for (size_t q = p + 1; q < sweep.size(); ++q) {
            std::uint32_t i = sweep[p], j = sweep[q];
            if (moving[j].reach.lowerBound.x > left.upperBound.x) break;
            if (moving[i].speed <= 0 && moving[j].speed <= 0) continue;
            if (!near(left, moving[j].reach)) continue;
            if (moving[i].speed <= 0 || (moving[j].speed > 0 && j < i)) std::swap(i, j);
            const Impl::PlaneBox& a = moving[i];
            const Impl::PlaneBox& b = moving[j];
            float l = limit(a, b.box, b.velocity, b.slack, std::max(a.speed, b.speed));
            if (l < bound && PlaneCanMeet(*a.record, *b.record)) bound = l;
        }
    }
    return bound;
}

void PhysicsWorld::PlaneStep(float dt) {
    auto& movers = impl_->planeMovers;
    auto refresh = [&] {
        if (!impl_->moversChanged) return;
        movers.clear();
        for (Record* each : impl_->order) {
            Record& r = *each;
            if (r.plane && r.planeKind == b2_dynamicBody) movers.push_back(&r);
        }
        impl_->moversChanged = false;
    };
    refresh();
    if (movers.empty()) return;
    // What the moving bodies can meet that does not move itself.
    auto& still = impl_->planeStill;
    still.clear();
    for (Record* each : impl_->order) {
        Record& r = *each;
        if (!r.plane || r.planeKind == b2_dynamicBody) continue;
        Impl::PlaneBox b{&r, {}, b2Vec2(0, 0), 0.0f, 0.0f, {}};
        // Only what stands at the height of some moving body (a rail, not the board under the discs).
        bool level = std::any_of(movers.begin(), movers.end(), [&](Record* m) { return HeightsMeet(*m, r); });
        if (level && BoxOf(r.plane, b.box)) still.push_back(b);
    }
    const int least = std::max(1, settings.substeps);
    const float travel = std::max(1e-4f, settings.maxSubstepTravel);
    // Drag's decay over a sub-step: the bodies mostly share their drags, so the last two exponents asked are
    // remembered (the same exponent gives the same bits).
    float seen[2] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()}, seenExp[2] = {1, 1};
    auto decay = [&](float exponent) {
        for (int k = 0; k < 2; ++k) {
            if (exponent == seen[k]) return seenExp[k];
        }
        seen[1] = seen[0];
        seenExp[1] = seenExp[0];
        seen[0] = exponent;
        seenExp[0] = std::exp(exponent);
        return seenExp[0];
    };
    float remaining = dt;
    for (int taken = 0; remaining > 0 && !movers.empty(); ++taken) {
        int left = std::max(1, static_cast<int>(std::ceil(remaining * least / dt - 1e-3f)));
        float longest = PlaneSubstepBound(remaining / static_cast<float>(left), travel);
        if (longest < remaining / static_cast<float>(left))
            left = std::max(left, static_cast<int>(std::ceil(remaining / longest)));
        left = std::clamp(left, 1, std::max(1, settings.maxSubsteps - taken));
        float h = left == 1 ? remaining : remaining / static_cast<float>(left);
        remaining = left == 1 ? 0.0f : remaining - h;
        for (Record* r : movers) {
            Rigidbody* rb = r->rb;
            b2Body* b = r->plane;
            if (!b->IsAwake()) continue;  // at rest, and a force or a new velocity wakes it
            Vector3 accel = rb->pendingForce_ / rb->mass + (rb->useGravity ? settings.gravity : Vector3::zero());
            b2Vec2 v = decay(-std::max(0.0f, rb->drag) * h) * b->GetLinearVelocity() + h * b2Vec2(accel.x, accel.z);
            if (v.x != b->GetLinearVelocity().x || v.y != b->GetLinearVelocity().y) b->SetLinearVelocity(v);
            float w = b->GetAngularVelocity();
            if (w != 0) b->SetAngularVelocity(w * decay(-std::max(0.0f, rb->angularDrag) * h));
        }
        impl_->plane.Step(h, 8, 3);
        ++substeps_;
        for (b2Contact* c = impl_->plane.GetContactList(); c; c = c->GetNext()) impl_->NotePlaneContact(c);
        // Only awake bodies moved; a sleeping one's hooks would see it where it was (its drop keeps it awake).
        auto& moved = impl_->substepMoved;
        moved.clear();
        for (Record* r : movers) {
            if (r->plane->IsAwake()) {
                PlaneWriteBack(*r);
                moved.push_back(r);
            }
        }
        // The game's own motion on top of the solver's; whatever it changed goes back in before the next sub-step.
        // The lists are copied (into reused buffers): a hook may add components or bodies.
        auto& targets = impl_->substepTargets;
        for (Record* r : moved) {
            targets.clear();
            for (auto& comp : r->go->components()) targets.push_back(comp.get());
            for (Component* comp : targets) {
                if (comp->started && comp->isActiveAndEnabled()) comp->OnPhysicsSubstep(h);
            }
        }
        for (Record* r : movers) {  // Sync leaves the list as it is until refresh()
            if (r->go->transform.version() == r->planeVersion) continue;
            // A hook moved it: its turn goes in first, unless the hook set a rotation of its own.
            if (r->turnBehind) {
                if (SameBits(r->go->transform.rotation(), r->writtenRotation)) {
                    std::uint64_t version = r->go->transform.version();
                    PlaneWriteTurn(*r);
                    r->planeVersion = r->syncedVersion = version;  // what the hook changed is still to go in
                } else {
                    r->turnBehind = false;
                }
            }
            Sync(*r);
        }
        refresh();
    }
    // Turns and casts wait for the end of the step: the rotations are written and the Bullet objects follow
    // only then.
    for (Record* r : movers) {
        if (r->turnBehind) PlaneWriteTurn(*r);
        if (r->castsBehind) FollowForCasts(*r);
    }
}

void PhysicsWorld::PlaneEvents() {
    for (auto& [key, touch] : impl_->planeStepTouching) {
        if (impl_->planeTouching.count(key)) continue;
        Vector3 va = Moves(touch.a) ? touch.a->preTickVelocity : Vector3::zero();
        Vector3 vb = Moves(touch.b) ? touch.b->preTickVelocity : Vector3::zero();
        impl_->events.push_back({touch.a->go, touch.b->go, va - vb, touch.point, touch.normal});
    }
    impl_->planeTouching.clear();
    for (auto& [key, touch] : impl_->planeStepTouching) impl_->planeTouching.insert(key);
    impl_->planeStepTouching.clear();
}

bool PhysicsWorld::Moves(const Record* r) const {
    if (r->plane && r->planeKind == b2_dynamicBody) return true;
    return r->body && r->inWorld && !r->body->isStaticOrKinematicObject();
}

void PhysicsWorld::SnapshotVelocities() {
    // Impact speeds are the approach speeds at the start of the step, before any sub-step resolved them.
    for (auto& [go, r] : impl_->records) {
        if (r->plane && r->planeKind == b2_dynamicBody) {
            b2Vec2 v = r->plane->GetLinearVelocity();
            r->preTickVelocity = Vector3(v.x, 0, v.y);
        } else if (r->inWorld && r->body) {
            r->preTickVelocity = FromBt(r->body->getLinearVelocity());
        }
    }
}

void PhysicsWorld::OnComponentAdded(Component* c) {
    auto* col = dynamic_cast<Collider*>(c);
    auto* rb = dynamic_cast<Rigidbody*>(c);
    if (!col && !rb) return;
    auto& slot = impl_->records[c->gameObject];
    if (!slot) {
        slot = std::make_unique<Record>();
        slot->go = c->gameObject;
        slot->serial = impl_->nextSerial++;
        impl_->order.push_back(slot.get());
    }
    if (col) slot->colliders.push_back(col);
    if (rb) {
        slot->rb = rb;
        rb->world = this;
        rb->handle = slot.get();
    }
    slot->builtKey = -1;  // rebuild the shape at the next sync
    slot->quickVersion = 0;
    impl_->Forget();  // a remembered hit names the object's first collider and its body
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
    r.quickVersion = 0;
    impl_->Forget();
    if (r.colliders.empty() && !r.rb) {
        RemoveFromWorld(r);
        DestroyPlane(r);
        // From the back: a scene is torn down newest first.
        auto& order = impl_->order;
        if (auto at = std::find(order.rbegin(), order.rend(), &r); at != order.rend()) order.erase(std::next(at).base());
        impl_->records.erase(it);
    }
}

void PhysicsWorld::RemoveFromWorld(Record& r) {
    if (r.inWorld && r.body) {
        impl_->Forget();
        impl_->world.removeRigidBody(r.body.get());
        r.inWorld = false;
    }
}

void PhysicsWorld::AddToWorld(Record& r) {
    if (r.inWorld || !r.body) return;
    impl_->Forget();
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

namespace {
PhysicsWorld::Record::Quick QuickOf(const GameObject* go, const Rigidbody* rb) {
    PhysicsWorld::Record::Quick q;
    q.destroyed = go->destroyed;
    q.layer = go->layer;
    if (rb) {
        q.rigidbody = true;
        q.kinematic = rb->isKinematic;
        q.gravity = rb->useGravity;
        q.ccd = rb->continuousCollision;
        q.mass = rb->mass;
        q.drag = rb->drag;
        q.angularDrag = rb->angularDrag;
        q.sweptRadius = rb->sweptRadius;
        q.constraints = rb->constraints;
    }
    return q;
}

PhysicsWorld::Record::QuickCollider QuickOf(const Collider* c) {
    return {c->enabled, c->isTrigger, c->friction, c->bounciness, c->ShapeKey()};
}
}  // namespace

bool PhysicsWorld::Unchanged(const Record& r) const {
    if (r.quickVersion != r.go->transform.version() || r.quickColliders.size() != r.colliders.size()) return false;
    if (r.rb && r.rb->pendingForce_.sqrMagnitude() > 0) return false;  // a force is applied at every sync
    if (!(QuickOf(r.go, r.rb) == r.quick)) return false;
    for (size_t i = 0; i < r.colliders.size(); ++i) {
        if (!(QuickOf(r.colliders[i]) == r.quickColliders[i])) return false;
    }
    return true;
}

void PhysicsWorld::Sync(Record& r) {
    // Most objects, most of the time, are as they were at the last sync (every cast syncs the whole world).
    if (Unchanged(r)) return;
    struct Remember {
        Record& r;
        ~Remember() {
            r.quick = QuickOf(r.go, r.rb);
            r.quickColliders.resize(r.colliders.size());
            for (size_t i = 0; i < r.colliders.size(); ++i) r.quickColliders[i] = QuickOf(r.colliders[i]);
            r.quickVersion = r.go->transform.version();
        }
    } remember{r};
    if (r.inWorld && r.body) impl_->Changed(r.body.get());
    SyncChanged(r);
    if (r.inWorld && r.body) impl_->Changed(r.body.get());
}

void PhysicsWorld::SyncChanged(Record& r) {
    GameObject* go = r.go;
    bool anyEnabled = std::any_of(r.colliders.begin(), r.colliders.end(), [](Collider* c) { return c->enabled; });
    bool alive = !go->destroyed && go->activeInHierarchy() && anyEnabled;
    if (!alive) {
        RemoveFromWorld(r);
        DestroyPlane(r);
        return;
    }
    float key = 0;
    for (Collider* c : r.colliders) key += c->ShapeKey() + (c->enabled ? 1000.0f : 0.0f);
    Vector3 scale = go->transform.lossyScale();
    if (!r.shape || key != r.builtKey || !(scale == r.builtScale)) BuildShape(r);
    if (!r.body) {
        DestroyPlane(r);
        return;
    }
    btRigidBody* b = r.body.get();

    Rigidbody* rb = r.rb;
    bool moving = rb && !rb->isKinematic && rb->mass > 0;
    bool trigger = std::all_of(r.colliders.begin(), r.colliders.end(), [](Collider* c) { return !c->enabled || c->isTrigger; });
    // A plane-locked body moves in the plane solver; its Bullet object then follows it as a kinematic one.
    int planeKind = PlaneKind(r, moving, trigger);
    bool dynamic = moving && planeKind != b2_dynamicBody;

    Collider* first = nullptr;
    for (Collider* c : r.colliders) {
        if (c->enabled) { first = c; break; }
    }
    Record::Signature sig;
    sig.dynamic = dynamic;
    sig.trigger = trigger;
    sig.planeKind = planeKind;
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
    if (r.inWorld && r.configured && sig == r.signature && go->transform.version() == r.syncedVersion &&
        (!r.plane || go->transform.version() == r.planeVersion) && !pending)
        return;
    // What the plane body is made from (its materials are read at every contact).
    bool changed = !r.configured || sig.mass != r.signature.mass || sig.ccd != r.signature.ccd ||
                   sig.constraints != r.signature.constraints;
    r.signature = sig;
    r.configured = true;

    // A body that starts or stops being plane-locked keeps its velocity.
    bool carry = false;
    btVector3 carriedV(0, 0, 0), carriedW(0, 0, 0);
    if (r.plane && r.planeKind == b2_dynamicBody && planeKind != b2_dynamicBody && dynamic) {
        b2Vec2 v = r.plane->GetLinearVelocity();
        carriedV = btVector3(v.x, 0, v.y);
        carriedW = btVector3(0, -r.plane->GetAngularVelocity(), 0);
        carry = true;
    } else if (r.inWorld && r.dynamicInWorld && planeKind == b2_dynamicBody) {
        carriedV = b->getLinearVelocity();
        carriedW = b->getAngularVelocity();
        carry = true;
    }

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

    if (planeKind != r.planeKind || (r.plane && (changed || r.planeKey != r.builtKey || !(r.planeScale == r.builtScale)))) {
        BuildPlane(r, planeKind);
    } else if (r.plane && go->transform.version() != r.planeVersion) {
        PushToPlane(r);
    }
    if (carry && r.plane && r.planeKind == b2_dynamicBody) {
        r.plane->SetLinearVelocity(b2Vec2(carriedV.x(), carriedV.z()));
        r.plane->SetAngularVelocity(-carriedW.y());
    } else if (carry && dynamic) {
        b->setLinearVelocity(carriedV * b->getLinearFactor());
        b->setAngularVelocity(carriedW * b->getAngularFactor());
        b->activate(true);
    }
}

void PhysicsWorld::SyncAll() {
    for (size_t i = 0; i < impl_->order.size(); ++i) Sync(*impl_->order[i]);
}

void PhysicsWorld::SyncBody(Rigidbody* rb) {
    if (auto* r = static_cast<Record*>(rb->handle)) Sync(*r);
}

void PhysicsWorld::Step(float dt) {
    SyncAll();
    SnapshotVelocities();
    int n = std::max(1, settings.substeps);
    impl_->stepTouching.clear();
    // Bullet has work only when it moves something: a body that is not plane-locked.
    bool bulletMoves = std::any_of(impl_->records.begin(), impl_->records.end(),
                                   [](const auto& kv) { return kv.second->inWorld && kv.second->dynamicInWorld; });
    if (bulletMoves) {
        impl_->world.stepSimulation(dt, n + 1, dt / n);
        impl_->Forget();  // its bodies moved
    }
    // A contact begins when a pair touches in this step and did not in the previous one, however often it
    // touched and parted between the sub-steps.
    impl_->touching = std::move(impl_->stepTouching);
    impl_->stepTouching.clear();
    PlaneStep(dt);
    PlaneEvents();
    for (auto& [go, r] : impl_->records) {
        if (r->rb) r->rb->pendingForce_ = Vector3::zero();
    }
    impl_->world.clearForces();
    WriteBack();
    ++steps_;
}

void PhysicsWorld::WriteBack() {
    for (Record* each : impl_->order) {
        Record& r = *each;
        GameObject* go = r.go;
        if (!r.inWorld || !r.body || !r.dynamicInWorld) continue;
        const btTransform& t = r.body->getWorldTransform();
        go->transform.SetPosition(FromBt(t.getOrigin()));
        go->transform.SetRotation(FromBt(t.getRotation()));
        r.syncedVersion = go->transform.version();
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
        Vector3 va = Moves(ra) ? ra->preTickVelocity : Vector3::zero();
        Vector3 vb = Moves(rb) ? rb->preTickVelocity : Vector3::zero();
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
    if (auto* seen = impl_->Remembered(false, origin, dir, 0, length, layerMask)) {
        if (seen->result) hit = seen->hit;
        return seen->result;
    }
    RaycastHit found;
    bool result = RaycastNow(origin, dir, found, length, layerMask);
    impl_->Remember(false, origin, dir, 0, length, layerMask, result, found);
    if (result) hit = found;
    return result;
}

bool PhysicsWorld::RaycastNow(const Vector3& origin, const Vector3& dir, RaycastHit& hit, float length,
                              unsigned layerMask) {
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
    if (auto* seen = impl_->Remembered(true, origin, dir, radius, length, layerMask)) {
        if (seen->result) hit = seen->hit;
        return seen->result;
    }
    RaycastHit found;
    bool result = SphereCastNow(origin, radius, dir, found, length, layerMask);
    impl_->Remember(true, origin, dir, radius, length, layerMask, result, found);
    if (result) hit = found;
    return result;
}

bool PhysicsWorld::SphereCastNow(const Vector3& origin, float radius, const Vector3& dir, RaycastHit& hit,
                                 float length, unsigned layerMask) {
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
    // The plane solver asks its filter again for every pair of these two.
    for (Record* r : {ra, rb}) {
        if (!r->plane) continue;
        for (b2Fixture* f = r->plane->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
    }
    // Drop the pair's cached contacts so that stale points push no more.
    for (Record* r : {ra, rb}) {
        if (r->inWorld && r->body->getBroadphaseHandle()) {
            impl_->world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(r->body->getBroadphaseHandle(),
                                                                                          &impl_->dispatcher);
        }
    }
}

}  // namespace engine
