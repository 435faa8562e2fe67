// Physics semantics: triggers, kinematic bodies, casts, collision-begin events.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

struct Hits : Component {
    std::vector<Collision> seen;
    void OnCollisionEnter(const Collision& c) override { seen.push_back(c); }
};

GameObject* Box(Scene& s, const std::string& name, Vector3 pos, Vector3 size) {
    auto* go = s.CreateObject(name);
    go->transform.SetPosition(pos);
    go->AddComponent<BoxCollider>()->size = size;
    return go;
}

GameObject* Ball(Scene& s, const std::string& name, Vector3 pos, float r = 0.5f) {
    auto* go = s.CreateObject(name);
    go->transform.SetPosition(pos);
    go->AddComponent<SphereCollider>()->radius = r;
    go->AddComponent<Rigidbody>();
    return go;
}

void Steps(Engine& e, int steps) {
    for (int i = 0; i < steps; ++i) e.Frame(0.02f);
}

TEST(Physics, KinematicBodiesMoveOnlyWhenPlaced) {
    Engine e([](Scene& s) {
        Ball(s, "k", {0, 5, 0})->GetComponent<Rigidbody>()->isKinematic = true;
        Ball(s, "d", {3, 5, 0});
    });
    Steps(e, 25);
    EXPECT_EQ(e.scene().Find("k")->transform.position(), Vector3(0, 5, 0));
    EXPECT_LT(e.scene().Find("d")->transform.position().y, 4.0f);
    auto* k = e.scene().Find("k");
    k->transform.SetPosition(Vector3(0, 1, 0));
    Steps(e, 1);
    EXPECT_EQ(k->transform.position(), Vector3(0, 1, 0));
    // Released, it falls.
    k->GetComponent<Rigidbody>()->isKinematic = false;
    Steps(e, 10);
    EXPECT_LT(k->transform.position().y, 0.9f);
}

TEST(Physics, TriggersMakeNoCollisionsButAreSeenByCasts) {
    Engine e([](Scene& s) {
        Box(s, "floor", {0, -0.5f, 0}, {20, 1, 20});
        Box(s, "ghost", {0, 2, 0}, {4, 0.2f, 4})->GetComponent<BoxCollider>()->isTrigger = true;
        Ball(s, "ball", {0, 4, 0})->AddComponent<Hits>();
    });
    Steps(e, 100);
    auto* ball = e.scene().Find("ball");
    EXPECT_NEAR(ball->transform.position().y, 0.5f, 0.05f);  // fell through the trigger onto the floor
    for (auto& c : ball->GetComponent<Hits>()->seen) EXPECT_NE(c.gameObject->name, "ghost");
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vector3::down(), hit));
    EXPECT_EQ(hit.gameObject->name, "ghost");
    EXPECT_NEAR(hit.distance, 2.9f, 1e-3);
}

TEST(Physics, CastsIgnoreCollidersOverlappingAtTheStart) {
    Engine e([](Scene& s) {
        Box(s, "slab", {0, 0, 0}, {10, 1, 10});
        Box(s, "below", {0, -3, 0}, {1, 1, 1});
    });
    RaycastHit hit;
    // A sphere starting inside the slab reports what lies below it, not the slab.
    ASSERT_TRUE(Physics::SphereCast(Vector3(0, 0, 0), 0.3f, Vector3::down(), hit));
    EXPECT_EQ(hit.gameObject->name, "below");
    EXPECT_NEAR(hit.distance, 2.2f, 1e-2);
    // A ray starting inside the slab too.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3::down(), hit));
    EXPECT_EQ(hit.gameObject->name, "below");
    // From above, the slab is the first hit.
    ASSERT_TRUE(Physics::SphereCast(Vector3(0, 3, 0), 0.3f, Vector3::down(), hit));
    EXPECT_EQ(hit.gameObject->name, "slab");
    EXPECT_NEAR(hit.distance, 2.2f, 1e-2);
    // Nothing there.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 3, 0), Vector3::up(), hit));
}

TEST(Physics, CastsSeeObjectsMovedWithoutAStepAndHonourLayers) {
    Engine e([](Scene& s) {
        Box(s, "mover", {50, 0, 0}, {1, 1, 1});
        auto* ignored = Box(s, "ignored", {0, 0, 2}, {1, 1, 1});
        ignored->layer = Layers::IgnoreRaycast;
    });
    e.scene().Find("mover")->transform.SetPosition(Vector3(0, 0, 5));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit));
    EXPECT_EQ(hit.gameObject->name, "mover");
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit, Physics::Infinity, Layers::AllLayers));
    EXPECT_EQ(hit.gameObject->name, "ignored");
    EXPECT_FALSE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit, 3.0f));
}

TEST(Physics, CollisionBeginEventsCarryTheRelativeVelocityOnce) {
    Engine e([](Scene& s) {
        s.physics().settings.gravity = Vector3::zero();
        auto* a = Ball(s, "a", {0, 0, 0});
        a->AddComponent<Hits>();
        auto* b = Ball(s, "b", {3, 0, 0});
        b->AddComponent<Hits>();
    });
    e.Frame(0.0f);
    auto* a = e.scene().Find("a");
    auto* b = e.scene().Find("b");
    a->GetComponent<Rigidbody>()->SetVelocity(Vector3(10, 0, 0));
    Steps(e, 30);
    auto& seenA = a->GetComponent<Hits>()->seen;
    auto& seenB = b->GetComponent<Hits>()->seen;
    ASSERT_EQ(seenA.size(), 1u);
    ASSERT_EQ(seenB.size(), 1u);
    EXPECT_EQ(seenA[0].gameObject, b);
    EXPECT_NEAR(seenA[0].relativeVelocity.magnitude(), 10.0f, 0.2f);
    EXPECT_NEAR(seenB[0].relativeVelocity.x, -seenA[0].relativeVelocity.x, 1e-4);
}

TEST(Physics, IgnoredPairsPassThroughEachOther) {
    Engine e([](Scene& s) {
        Box(s, "floor", {0, -0.5f, 0}, {20, 1, 20});
        Ball(s, "ball", {0, 3, 0});
    });
    Physics::IgnoreCollision(e.scene().Find("floor")->GetComponent<Collider>(),
                             e.scene().Find("ball")->GetComponent<Collider>());
    Steps(e, 60);
    EXPECT_LT(e.scene().Find("ball")->transform.position().y, -1.0f);
}

TEST(Physics, ImpulseIsAnInstantChangeOfMomentum) {
    Engine e([](Scene& s) {
        s.physics().settings.gravity = Vector3::zero();
        Ball(s, "ball", {0, 0, 0})->GetComponent<Rigidbody>()->mass = 2.0f;
    });
    auto* rb = e.scene().Find("ball")->GetComponent<Rigidbody>();
    rb->AddForce(Vector3(8, 0, 0), ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().x, 4.0f, 1e-4);
    rb->isKinematic = true;
    rb->AddForce(Vector3(8, 0, 0), ForceMode::Impulse);  // a kinematic body takes no impulse
    Steps(e, 1);
    EXPECT_EQ(e.scene().Find("ball")->transform.position(), Vector3::zero());
}

}  // namespace
