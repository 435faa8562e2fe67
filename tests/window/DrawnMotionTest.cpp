// Motion drawn between physics steps: while a body moves, every 60 Hz frame draws it somewhere new (the 50 Hz
// steps alone repeat one frame in six), always between its poses around the last step; a body put somewhere by a
// script is drawn where it is; and nothing of it reaches the physics.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/window/DrawnMotion.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

using namespace carrom::window;
using namespace engine;

namespace {

void Build(Scene& s) {
    auto* go = s.CreateObject("ball");
    go->transform.SetPosition({0, 5, 0});
    go->AddComponent<SphereCollider>()->radius = 0.5f;
    auto* rb = go->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->drag = 0;
}

Transform& Ball(Engine& e) { return e.scene().Find("ball")->transform; }

// The ball's drawn x: its world x moved by its correction, if it has one.
float DrawnX(Engine& e, const DrawnMotion& m) {
    Transform& t = Ball(e);
    glm::vec4 p(t.position().x, t.position().y, t.position().z, 1);
    if (auto c = m.corrections().find(&t); c != m.corrections().end()) p = c->second * p;
    return p.x;
}

}  // namespace

TEST(DrawnMotion, EveryFrameOfAMotionDiffersAndLiesBetweenTheSteps) {
    Engine e(Build);
    DrawnMotion motion;
    motion.Attach(e);
    e.Frame(1.0f / 60);
    e.scene().Find("ball")->GetComponent<Rigidbody>()->SetVelocity({3, 0, 0});
    float drawnBefore = DrawnX(e, motion), actualBefore = Ball(e).position().x;
    int actualRepeats = 0;
    for (int frame = 0; frame < 120; ++frame) {
        SCOPED_TRACE(frame);
        e.Frame(1.0f / 60);
        motion.Frame(e);
        const float actual = Ball(e).position().x, drawn = DrawnX(e, motion);
        if (actual == actualBefore) ++actualRepeats;
        EXPECT_GT(drawn, drawnBefore);       // never a repeated frame
        EXPECT_LE(drawn, actual + 1e-5f);     // never ahead of the physics
        EXPECT_GE(drawn, actual - 3.0f * 0.02f - 1e-5f);  // at most one step behind
        drawnBefore = drawn;
        actualBefore = actual;
    }
    EXPECT_GE(actualRepeats, 15);  // what the steps alone would show: one frame in six the same
}

TEST(DrawnMotion, ABodyPutSomewhereIsDrawnWhereItIs) {
    struct Case {
        const char* what;
        Vector3 put;
    };
    const Case cases[] = {
        {"placed by an update, near", {1, 5, 1}},
        {"placed by an update, far", {-8, 5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e(Build);
        DrawnMotion motion;
        motion.Attach(e);
        e.Frame(1.0f / 60);
        e.scene().Find("ball")->GetComponent<Rigidbody>()->SetVelocity({3, 0, 0});
        for (int i = 0; i < 10; ++i) e.Frame(1.0f / 60);
        Ball(e).SetPosition(c.put);
        motion.Frame(e);
        EXPECT_FLOAT_EQ(DrawnX(e, motion), c.put.x);
    }
}

// As a piece that meets a pocket is put into its keeping place from the collision's handler, within the step.
TEST(DrawnMotion, ALeapWithinAStepIsNotSwept) {
    struct Leaper : Component {
        void OnCollisionEnter(const Collision&) override { gameObject->transform.SetPosition({9, -3, 9}); }
    };
    Engine e([](Scene& s) {
        Build(s);
        s.Find("ball")->AddComponent<Leaper>();
        auto* wall = s.CreateObject("wall");
        wall->transform.SetPosition({2, 5, 0});
        wall->AddComponent<BoxCollider>()->size = {0.2f, 4, 4};
    });
    DrawnMotion motion;
    motion.Attach(e);
    e.Frame(1.0f / 60);
    e.scene().Find("ball")->GetComponent<Rigidbody>()->SetVelocity({3, 0, 0});
    int leapt = 0;
    for (int i = 0; i < 60; ++i) {
        e.Frame(1.0f / 60);
        motion.Frame(e);
        if (Ball(e).position().x > 8) {
            ++leapt;
            EXPECT_FLOAT_EQ(DrawnX(e, motion), Ball(e).position().x);
        }
    }
    EXPECT_GT(leapt, 0);
}

TEST(DrawnMotion, PhysicsRunsTheSameWithOrWithoutIt) {
    auto run = [](bool drawn) {
        Engine e(Build);
        DrawnMotion motion;
        if (drawn) motion.Attach(e);
        e.Frame(1.0f / 60);
        e.scene().Find("ball")->GetComponent<Rigidbody>()->SetVelocity({3, 1, -2});
        std::vector<float> xs;
        for (int i = 0; i < 90; ++i) {
            e.Frame(1.0f / 60);
            if (drawn) motion.Frame(e);
            const Vector3 p = Ball(e).position();
            xs.insert(xs.end(), {p.x, p.y, p.z});
        }
        return xs;
    };
    const std::vector<float> with = run(true), without = run(false);
    ASSERT_EQ(with.size(), without.size());
    EXPECT_EQ(0, std::memcmp(with.data(), without.data(), with.size() * sizeof(float)));
}
