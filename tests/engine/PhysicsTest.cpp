// Physics semantics: triggers, kinematic bodies, casts, collision-begin events; plane-locked bodies in the plane
// solver.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

// Builds small scenes in the callback handed to the engine, runs them in frames of 0.02 s, and
// judges the physics by positions, velocities, casts and recorded collision events. The first
// tests use boxes and free balls; the later ones use discs locked to the x-z plane, which the
// plane solver moves. Objects are found again by name once the engine exists, and many tests run a
// frame of zero length before setting velocities. Two probe components sit on the bodies under
// test and gather what the engine's callbacks report, for the test to read after the frames have
// run.
struct Hits : Component {
    std::vector<Collision> seen;
    void OnCollisionEnter(const Collision& c) override { seen.push_back(c); }
};

// The position is the box's centre and the size goes on the collider, so a floor at y = -0.5 with
// height 1 has its top at y = 0. Without a Rigidbody it stays where it is placed.
GameObject* Box(Scene& s, const std::string& name, Vector3 pos, Vector3 size) {
    auto* go = s.CreateObject(name);
    go->transform.SetPosition(pos);
    go->AddComponent<BoxCollider>()->size = size;
    return go;
}

// The body keeps its default settings, so it falls unless the test turns gravity off or makes it
// kinematic.
GameObject* Ball(Scene& s, const std::string& name, Vector3 pos, float r = 0.5f) {
    auto* go = s.CreateObject(name);
    go->transform.SetPosition(pos);
    go->AddComponent<SphereCollider>()->radius = r;
    go->AddComponent<Rigidbody>();
    return go;
}

// Each frame lasts one fixed step of 0.02 s, so the count is also simulated time: 25 steps are
// half a second.
void Steps(Engine& e, int steps) {
    for (int i = 0; i < steps; ++i) e.Frame(0.02f);
}

TEST(Physics, KinematicBodiesMoveOnlyWhenPlaced) {
    Engine e([](Scene& s) {
        // Both balls start at the same height; the free one is the control that shows gravity is
        // at work while the kinematic one hangs still.
        Ball(s, "k", {0, 5, 0})->GetComponent<Rigidbody>()->isKinematic = true;
        Ball(s, "d", {3, 5, 0});
    });
    Steps(e, 25);
    // Vector equality accepts a distance below about 1e-5, so this allows rounding but no drift
    // over the 25 steps.
    EXPECT_EQ(e.scene().Find("k")->transform.position(), Vector3(0, 5, 0));
    // Falling more than 1 in half a second takes an acceleration above about 8.
    EXPECT_LT(e.scene().Find("d")->transform.position().y, 4.0f);
    auto* k = e.scene().Find("k");
    k->transform.SetPosition(Vector3(0, 1, 0));
    Steps(e, 1);
    // The step must leave a kinematic body exactly where the test put it, not pull it back to its
    // old place.
    EXPECT_EQ(k->transform.position(), Vector3(0, 1, 0));
    // Released, it falls.
    k->GetComponent<Rigidbody>()->isKinematic = false;
    Steps(e, 10);
    EXPECT_LT(k->transform.position().y, 0.9f);
}

TEST(Physics, TriggersMakeNoCollisionsButAreSeenByCasts) {
    Engine e([](Scene& s) {
        Box(s, "floor", {0, -0.5f, 0}, {20, 1, 20});
        // The trigger spans y = 1.9 to 2.1, straight across the ball's fall from 4 to the floor.
        Box(s, "ghost", {0, 2, 0}, {4, 0.2f, 4})->GetComponent<BoxCollider>()->isTrigger = true;
        Ball(s, "ball", {0, 4, 0})->AddComponent<Hits>();
    });
    // Two seconds let the ball land and settle, which also takes it out of the way of the ray cast
    // from above.
    Steps(e, 100);
    auto* ball = e.scene().Find("ball");
    // At rest the centre lies one radius, 0.5, above the floor's top at 0; a solid trigger would
    // have held it at 2.6.
    EXPECT_NEAR(ball->transform.position().y, 0.5f, 0.05f);  // fell through the trigger onto the floor
    for (auto& c : ball->GetComponent<Hits>()->seen) EXPECT_NE(c.gameObject->name, "ghost");
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vector3::down(), hit));
    EXPECT_EQ(hit.gameObject->name, "ghost");
    // The ray starts at y = 5 and meets the trigger's top at 2.1, hence 2.9.
    EXPECT_NEAR(hit.distance, 2.9f, 1e-3);
}

TEST(Physics, CastsIgnoreCollidersOverlappingAtTheStart) {
    Engine e([](Scene& s) {
        // The slab fills y = -0.5 to 0.5, so the casts from the origin begin inside it; the lower
        // box has its top at -2.5.
        Box(s, "slab", {0, 0, 0}, {10, 1, 10});
        Box(s, "below", {0, -3, 0}, {1, 1, 1});
    });
    RaycastHit hit;
    // A sphere starting inside the slab reports what lies below it, not the slab.
    ASSERT_TRUE(Physics::SphereCast(Vector3(0, 0, 0), 0.3f, Vector3::down(), hit));
    EXPECT_EQ(hit.gameObject->name, "below");
    // A sphere cast's distance is the travel of its centre: the sphere touches the top at -2.5
    // when its centre is at -2.2.
    EXPECT_NEAR(hit.distance, 2.2f, 1e-2);
    // A ray starting inside the slab too.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3::down(), hit));
    EXPECT_EQ(hit.gameObject->name, "below");
    // From above, the slab is the first hit.
    ASSERT_TRUE(Physics::SphereCast(Vector3(0, 3, 0), 0.3f, Vector3::down(), hit));
    EXPECT_EQ(hit.gameObject->name, "slab");
    // Again 2.2, by another sum: the centre goes from 3 to 0.8, the slab's top at 0.5 plus the
    // radius 0.3.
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
    // No frame runs between this move and the casts, so the cast itself has to take up the new
    // transform; otherwise the box would still be off the ray at x = 50.
    e.scene().Find("mover")->transform.SetPosition(Vector3(0, 0, 5));
    RaycastHit hit;
    // The box on the ignored layer is nearer, its face at z = 1.5 against 4.5, yet the default
    // mask looks past it.
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit));
    EXPECT_EQ(hit.gameObject->name, "mover");
    // With every layer in the mask the nearer box wins.
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit, Physics::Infinity, Layers::AllLayers));
    EXPECT_EQ(hit.gameObject->name, "ignored");
    // The limit of 3 ends short of the mover's face at 4.5, and the ignored box within reach still
    // does not count.
    EXPECT_FALSE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit, 3.0f));
}

// The same cast asked again (as the pockets do every step) answers for the world as it is now: after each kind of
// change to what it can meet, and after changes elsewhere that leave its answer as it was.
TEST(Physics, ARepeatedCastSeesEveryChangeToWhatItMeets) {
    Engine e([](Scene& s) {
        Box(s, "floor", {0, -0.5f, 0}, {20, 1, 20});
        Box(s, "target", {0, 2, 0}, {1, 1, 1});
        Box(s, "elsewhere", {8, 2, 8}, {1, 1, 1});
    });
    e.Frame(0.0f);
    GameObject* target = e.scene().Find("target");
    GameObject* elsewhere = e.scene().Find("elsewhere");
    // Asks a ray and a sphere cast down the same line and requires the same answer from both, so
    // each row covers both kinds of cast. A miss is returned as "-".
    auto first = [&] {
        RaycastHit ray, sphere;
        std::string r = Physics::Raycast(Vector3(0, 6, 0), Vector3::down(), ray) ? ray.gameObject->name : "-";
        std::string s = Physics::SphereCast(Vector3(0, 6, 0), 0.3f, Vector3::down(), sphere) ? sphere.gameObject->name : "-";
        EXPECT_EQ(r, s);
        return r;
    };
    // The rows build on each other: each change applies to the world the rows before it left, so
    // their order matters. For example, the floor is seen after deactivation only because the
    // target was moved away earlier. The last row runs a frame because a destroyed object goes at
    // the frame's end.
    struct Change {
        const char* what;
        std::function<void()> apply;
        const char* seen;
    } changes[] = {
        {"nothing", [] {}, "target"},
        {"an object elsewhere moves", [&] { elsewhere->transform.SetPosition(Vector3(-8, 2, 8)); }, "target"},
        {"the target moves away", [&] { target->transform.SetPosition(Vector3(5, 2, 0)); }, "floor"},
        {"an object moves in", [&] { elsewhere->transform.SetPosition(Vector3(0, 3, 0)); }, "elsewhere"},
        {"it turns to a layer casts ignore", [&] { elsewhere->layer = Layers::IgnoreRaycast; }, "floor"},
        {"and back", [&] { elsewhere->layer = 0; }, "elsewhere"},
        {"its collider is switched off", [&] { elsewhere->GetComponent<Collider>()->enabled = false; }, "floor"},
        {"and on", [&] { elsewhere->GetComponent<Collider>()->enabled = true; }, "elsewhere"},
        {"it is deactivated", [&] { elsewhere->SetActive(false); }, "floor"},
        {"the target comes back", [&] { target->transform.SetPosition(Vector3(0, 2, 0)); }, "target"},
        {"the target grows", [&] { target->GetComponent<BoxCollider>()->size = Vector3(1, 6, 1); }, "target"},
        {"the target is destroyed", [&] { e.scene().Destroy(target); e.Frame(0.02f); }, "floor"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        first();  // remembered from before the change
        // Apart from the row that destroys the target, no frame follows the change, so the next
        // cast has to notice it by itself.
        c.apply();
        EXPECT_EQ(first(), c.seen);
        EXPECT_EQ(first(), c.seen);  // and from memory
    }
    // The grown target's top is nearer: the hit's distance follows the shape.
    RaycastHit hit;
    // This box still stands at (0, 3, 0), where an earlier row put it. Its top is at 3.5, so the
    // ray from y = 6 travels 2.5.
    elsewhere->SetActive(true);
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 6, 0), Vector3::down(), hit));
    EXPECT_EQ(hit.gameObject->name, "elsewhere");
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3);
}

TEST(Physics, CollisionBeginEventsCarryTheRelativeVelocityOnce) {
    Engine e([](Scene& s) {
        // Without gravity the balls stay on one line and can touch nothing but each other.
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
    // The surfaces are 2 apart and close at 10 a second, so they meet after about 10 of the 30
    // steps; the rest would show a repeated event.
    Steps(e, 30);
    auto& seenA = a->GetComponent<Hits>()->seen;
    auto& seenB = b->GetComponent<Hits>()->seen;
    ASSERT_EQ(seenA.size(), 1u);
    ASSERT_EQ(seenB.size(), 1u);
    EXPECT_EQ(seenA[0].gameObject, b);
    // The event carries the speed of approach from before the bounce, not what is left after it.
    EXPECT_NEAR(seenA[0].relativeVelocity.magnitude(), 10.0f, 0.2f);
    // Each side gets the velocity from its own point of view, so the two have opposite signs.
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
    // The floor's underside is at y = -1, so the ball's centre has gone right through it.
    EXPECT_LT(e.scene().Find("ball")->transform.position().y, -1.0f);
}

TEST(Physics, ImpulseIsAnInstantChangeOfMomentum) {
    Engine e([](Scene& s) {
        s.physics().settings.gravity = Vector3::zero();
        Ball(s, "ball", {0, 0, 0})->GetComponent<Rigidbody>()->mass = 2.0f;
    });
    auto* rb = e.scene().Find("ball")->GetComponent<Rigidbody>();
    rb->AddForce(Vector3(8, 0, 0), ForceMode::Impulse);
    // 8 / 2 = 4, read before any step has run: the impulse must show in the velocity at once.
    EXPECT_NEAR(rb->velocity().x, 4.0f, 1e-4);
    rb->isKinematic = true;
    rb->AddForce(Vector3(8, 0, 0), ForceMode::Impulse);  // a kinematic body takes no impulse
    Steps(e, 1);
    // Neither the refused impulse nor the speed of 4 gained earlier may move the body; that speed
    // alone would carry it 0.08 in one step.
    EXPECT_EQ(e.scene().Find("ball")->transform.position(), Vector3::zero());
}

// Plane-locked discs: flat cylinders that move only in the x-z plane and turn only about y.
constexpr unsigned kPlaneLocked = FreezePositionY | FreezeRotationX | FreezeRotationZ;

// The scale makes a disc of radius 0.425, so two discs touch when their centres are 0.85 apart.
// The rotation and height locks set here are what hand the body to the plane solver; the
// bounciness is a parameter because a pair's restitution is the product of both.
GameObject* Disc(Scene& s, const std::string& name, Vector3 pos, float bounciness = 0.9f) {
    auto* go = s.CreateObject(name);
    go->transform.SetPosition(pos);
    go->transform.SetLocalScale(Vector3(0.85f, 0.2f, 0.85f));
    auto* c = go->AddComponent<CylinderCollider>();
    c->bounciness = bounciness;
    c->friction = 0.3f;
    auto* rb = go->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->constraints = kPlaneLocked;
    rb->continuousCollision = true;
    return go;
}

// Counts the sub-steps of a frame and adds up their lengths, so a test can check both how finely a
// step was cut and that the pieces fill it.
struct Substeps : Component {
    int count = 0;
    float time = 0;
    GameObject* other = nullptr;  // when set: the longest travel of either in a sub-step that ends near it
    float longestNear = 0;
    void OnPhysicsSubstep(float dt) override {
        ++count;
        time += dt;
        if (!other) return;
        // The gap between the rims: the centre distance less two radii of 0.425.
        float gap = (other->transform.position() - transform().position()).magnitude() - 0.85f;
        // The faster of the two counts, since a hit passes most of the speed to the struck disc.
        float fastest = std::max(gameObject->GetComponent<Rigidbody>()->velocity().magnitude(),
                                 other->GetComponent<Rigidbody>()->velocity().magnitude());
        if (gap < 0.1f) longestNear = std::max(longestNear, fastest * dt);
    }
};

// Two discs closing head-on (or off centre) at any speed meet, and never pass through each other; head-on they
// part with the product of their bouncinesses.
TEST(PlanePhysics, DiscsNeverPassThroughEachOtherAndBounceWithTheirRestitution) {
    struct Case {
        // The closing speed is shared equally between the discs. At 600 they approach by 12 in a
        // single step, many times their width, so checking only at the ends of steps would miss
        // the contact.
        float closing, offset;
    } cases[] = {{20, 0}, {100, 0}, {300, 0}, {600, 0}, {100, 0.2f}, {300, 0.2f}, {600, 0.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("closing " + std::to_string(c.closing) + " offset " + std::to_string(c.offset));
        Engine e([&](Scene& s) {
            Disc(s, "a", {-3.3f, 0.1f, 0});
            Disc(s, "b", {3.3f, 0.1f, c.offset});
        });
        e.Frame(0.0f);
        auto* a = e.scene().Find("a");
        auto* b = e.scene().Find("b");
        a->GetComponent<Rigidbody>()->SetVelocity(Vector3(c.closing / 2, 0, 0));
        b->GetComponent<Rigidbody>()->SetVelocity(Vector3(-c.closing / 2, 0, 0));
        float closest = 100;
        for (int i = 0; i < 40; ++i) {
            e.Frame(0.02f);
            Vector3 d = a->transform.position() - b->transform.position();
            closest = std::min(closest, d.magnitude());
            // Head-on, the first disc must stay on its own side. Off centre the discs may slide
            // past each other, so the allowance of 100 leaves their order open and the distance
            // check below decides.
            EXPECT_LT(a->transform.position().x, b->transform.position().x + (c.offset > 0 ? 100.0f : 0.0f));
        }
        EXPECT_GT(closest, 0.85f * 0.95f);  // never deeper than a twentieth of a radius
        if (c.offset == 0) {
            float parting = b->GetComponent<Rigidbody>()->velocity().x - a->GetComponent<Rigidbody>()->velocity().x;
            // 0.9 times 0.9 is 0.81: discs closing at 20 part at about 16.2.
            EXPECT_NEAR(parting / c.closing, 0.81f, 0.02f);
            EXPECT_NEAR(a->transform.position().y, 0.1f, 1e-6);
        }
    }
}

// At 800 a disc covers 16 in one step, while the wall is only 0.3 thick.
TEST(PlanePhysics, ADiscStopsAtAThinWallAtAnySpeed) {
    for (float speed : {50.0f, 200.0f, 800.0f}) {
        SCOPED_TRACE(speed);
        Engine e([](Scene& s) {
            Box(s, "wall", {5, 0, 0}, {0.3f, 1, 10})->GetComponent<BoxCollider>()->bounciness = 1.0f;
            Disc(s, "d", {0, 0.1f, 0}, 0.5f);
        });
        e.Frame(0.0f);
        auto* d = e.scene().Find("d");
        d->GetComponent<Rigidbody>()->SetVelocity(Vector3(speed, 0, 0));
        for (int i = 0; i < 10; ++i) {
            e.Frame(0.02f);
            // The wall's face is at 4.85, so the centre may come no nearer than 4.425, with 0.02
            // allowed for overlap.
            EXPECT_LT(d->transform.position().x, 5 - 0.15f - 0.425f + 0.02f);
        }
        // The wall's bounciness of 1 times the disc's 0.5 returns half the speed: 50 comes back as
        // -25.
        EXPECT_NEAR(d->GetComponent<Rigidbody>()->velocity().x, -0.5f * speed, 0.01f * speed);  // back off the wall
    }
}

TEST(PlanePhysics, BodiesMeetOnlyWhereTheirHeightsOverlap) {
    Engine e([](Scene& s) {
        Box(s, "low wall", {3, -1, 0}, {0.3f, 1, 10});  // top at -0.5: under the discs
        Disc(s, "a", {0, 0.1f, 0});
        Disc(s, "b", {6, 2.0f, 0});  // well above a
    });
    e.Frame(0.0f);
    auto* a = e.scene().Find("a");
    a->GetComponent<Rigidbody>()->SetVelocity(Vector3(50, 0, 0));
    // Ten frames at 50 carry the disc about 10 along x, past the wall at 3 and the other disc at
    // 6; any contact would leave it short of 8.
    for (int i = 0; i < 10; ++i) e.Frame(0.02f);
    EXPECT_GT(a->transform.position().x, 8.0f);  // over the wall and under b
    // Lowered to a's height, b is met.
    auto* b = e.scene().Find("b");
    // Placed about 4 ahead of the moving disc, at a height that now overlaps it. The solver has to
    // take up a height changed from outside between frames.
    b->transform.SetPosition(Vector3(14, 0.15f, 0));
    for (int i = 0; i < 20; ++i) e.Frame(0.02f);
    EXPECT_LT(a->transform.position().x, b->transform.position().x);
    EXPECT_GT(b->GetComponent<Rigidbody>()->velocity().x, 0.0f);
}

TEST(PlanePhysics, IgnoredPairsPassThroughEachOther) {
    Engine e([](Scene& s) {
        Disc(s, "a", {0, 0.1f, 0});
        Disc(s, "b", {1.0f, 0.1f, 0});
    });
    e.Frame(0.0f);
    auto* a = e.scene().Find("a");
    auto* b = e.scene().Find("b");
    a->GetComponent<Rigidbody>()->SetVelocity(Vector3(5, 0, 0));
    e.Frame(0.02f);  // the pair is known to the solver before it is ignored
    // The first frame moved the disc by 0.1 of the 0.15 between the rims, so the pair is ignored
    // while close but before it has touched.
    Physics::IgnoreCollision(a->GetComponent<Collider>(), b->GetComponent<Collider>());
    for (int i = 0; i < 30; ++i) e.Frame(0.02f);
    EXPECT_GT(a->transform.position().x, b->transform.position().x + 1);
    // The other disc must not have been pushed at all, even while the two overlapped.
    EXPECT_EQ(b->GetComponent<Rigidbody>()->velocity(), Vector3::zero());
}

// Sub-steps always fill the step. They are short (0.1 of travel) only where a disc can meet something or reach a
// zone within one; crossing open board a disc takes long ones, at most maxFreeTravel.
TEST(PlanePhysics, SubstepsFillTheStepAndShortenOnlyNearWhatTheDiscCanMeet) {
    struct Case {
        const char* name;
        float speed;
        bool neighbour, zone;
        int least, most;
    } cases[] = {
        {"at rest", 0, false, false, 4, 4},
        {"alone at 100", 100, false, false, 4, 4},         // 0.5 a sub-step
        {"alone at 300", 300, false, false, 6, 7},         // no farther than 1 in one
        {"at 100 into a disc", 100, true, false, 5, 64},   // 0.65 of gap, then 0.1 a sub-step at the touch
        {"at 100 over a zone", 100, false, true, 13, 64},  // across a zone and the margin around it at 0.1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e([&](Scene& s) {
            // Four sub-steps are the minimum. At 100 the disc travels 2 in the step, 0.5 in each,
            // within the free limit of 1; at 300 it travels 6, so at least six are needed.
            s.physics().settings.substeps = 4;
            s.physics().settings.maxSubstepTravel = 0.1f;
            s.physics().settings.maxFreeTravel = 1.0f;
            if (c.zone) s.physics().settings.zones.push_back({1.0f, 0.0f, 0.3f});
            Disc(s, "d", {0, 0.1f, 0})->AddComponent<Substeps>();
            if (c.neighbour) Disc(s, "n", {1.5f, 0.1f, 0});
        });
        e.Frame(0.0f);
        auto* d = e.scene().Find("d");
        auto* sub = d->GetComponent<Substeps>();
        d->GetComponent<Rigidbody>()->SetVelocity(Vector3(c.speed, 0, 0));
        // Cleared so that only the sub-steps of the next frame are counted.
        sub->count = 0;
        sub->time = 0;
        sub->other = e.scene().Find("n");
        e.Frame(0.02f);
        EXPECT_GE(sub->count, c.least);
        EXPECT_LE(sub->count, c.most);
        // However the step is cut, the pieces must add up to 0.02 s, or the disc would gain or
        // lose time.
        EXPECT_NEAR(sub->time, 0.02f, 1e-6);
        if (c.neighbour) {
            EXPECT_GT(sub->longestNear, 0.0f);  // they met in this step
            EXPECT_LE(sub->longestNear, 0.1f + 1e-4f);
            // With equal masses and a restitution of 0.81 the struck disc leaves with (1 + 0.81) /
            // 2 of the speed, about 90.
            EXPECT_GT(e.scene().Find("n")->GetComponent<Rigidbody>()->velocity().x, 50.0f);
        }
    }
}

TEST(PlanePhysics, VelocityCarriesAcrossLockingAndUnlocking) {
    Engine e([](Scene& s) {
        // Gravity is off so that the disc does not start to fall while its height is unlocked.
        s.physics().settings.gravity = Vector3::zero();
        Disc(s, "d", {0, 0.1f, 0});
    });
    e.Frame(0.0f);
    auto* rb = e.scene().Find("d")->GetComponent<Rigidbody>();
    rb->SetVelocity(Vector3(3, 0, 4));
    rb->SetAngularVelocity(Vector3(0, 2, 0));
    rb->constraints = FreezeRotationX | FreezeRotationZ;  // free to move up and down: Bullet moves it
    e.Frame(0.02f);
    EXPECT_NEAR(rb->velocity().x, 3, 1e-3);
    EXPECT_NEAR(rb->velocity().z, 4, 1e-3);
    rb->constraints = kPlaneLocked;
    // Locking the height again returns the disc to the plane solver, which has to start from the
    // velocity the other solver left, spin included.
    e.Frame(0.02f);
    EXPECT_NEAR(rb->velocity().x, 3, 1e-3);
    EXPECT_NEAR(rb->velocity().z, 4, 1e-3);
    EXPECT_NEAR(rb->angularVelocity().y, 2, 0.05);
    rb->AddForce(Vector3(2, 0, 0), ForceMode::Impulse);  // mass 1
    // The impulse adds to the carried velocity, 3 + 2 = 5, without waiting for a step.
    EXPECT_NEAR(rb->velocity().x, 5, 1e-3);
}

TEST(PlanePhysics, CollisionBeginEventsCarryTheApproachOnceAndCastsSeeTheDiscs) {
    Engine e([](Scene& s) {
        Disc(s, "a", {0, 0.1f, 0})->AddComponent<Hits>();
        Disc(s, "b", {3, 0.1f, 0})->AddComponent<Hits>();
    });
    e.Frame(0.0f);
    auto* a = e.scene().Find("a");
    auto* b = e.scene().Find("b");
    a->GetComponent<Rigidbody>()->SetVelocity(Vector3(40, 0, 0));
    // The rims are 2.15 apart, so at 40 the discs meet in the third frame; the remaining frames
    // would show a second event.
    for (int i = 0; i < 30; ++i) e.Frame(0.02f);
    auto& seenA = a->GetComponent<Hits>()->seen;
    ASSERT_EQ(seenA.size(), 1u);
    ASSERT_EQ(b->GetComponent<Hits>()->seen.size(), 1u);
    EXPECT_EQ(seenA[0].gameObject, b);
    EXPECT_NEAR(seenA[0].relativeVelocity.x, 40.0f, 0.5f);
    EXPECT_NEAR(seenA[0].contactNormal.x, -1.0f, 1e-3);  // from b toward a
    EXPECT_NEAR(b->GetComponent<Hits>()->seen[0].relativeVelocity.x, -seenA[0].relativeVelocity.x, 1e-4);
    // Where the plane solver left b, a ray finds it.
    RaycastHit hit;
    Vector3 at = b->transform.position();
    ASSERT_TRUE(Physics::Raycast(at + Vector3(0, 5, 0), Vector3::down(), hit));
    EXPECT_EQ(hit.gameObject, b);
}

// A disc the plane solver moves into a remembered cast's path is found there, and one it moves out is no longer.
TEST(PlanePhysics, ARepeatedCastSeesDiscsTheSolverMoves) {
    // The disc is the only object in the scene, so the cast finds either the disc or nothing.
    Engine e([](Scene& s) { Disc(s, "d", {-3, 0.1f, 0}); });
    e.Frame(0.0f);
    GameObject* d = e.scene().Find("d");
    d->GetComponent<Rigidbody>()->SetVelocity(Vector3(10, 0, 0));
    std::string seen;
    for (int i = 0; i < 60; ++i) {
        e.Frame(0.02f);
        RaycastHit hit;
        bool over = std::fabs(d->transform.position().x) < 0.425f;  // its radius
        // The same ray every frame, straight down through the origin. The disc moves 0.2 a frame
        // and is under it for only a few frames, so both an outdated miss and an outdated hit
        // would break the comparison below.
        bool found = Physics::Raycast(Vector3(0, 5, 0), Vector3::down(), hit, 10.0f);
        EXPECT_EQ(found, over) << "at x = " << d->transform.position().x;
        if (found) seen = hit.gameObject->name;
    }
    // Shows that the disc really was found on its way, so the loop did not pass on misses alone.
    EXPECT_EQ(seen, "d");
    EXPECT_GT(d->transform.position().x, 1.0f);
}

}  // namespace
