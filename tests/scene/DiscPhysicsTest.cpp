// Discs on the real board: flat, never sunk, never through a rail at any speed the game gives, and into a hole
// when they reach one.
#include <cmath>

#include "core/striker_collision.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "rules/Pocket.h"
#include "scene/DiscContact.h"
#include "tests/scene/SceneFixture.h"

namespace carrom::testing {
namespace {

using namespace scene;

// Largest speeds in play: the strongest impulse on the striker, and what a piece can take from it head-on.
const float kStrikerTop = 400.0f / kStrikerMass;
const float kPieceTop = kStrikerTop * 2 * kStrikerMass / (kStrikerMass + kPieceMass);

struct Body {
    GameObject* go;
    Rigidbody* rb;
};

class DiscPhysics : public SceneTest {
protected:
    std::vector<Body> Discs() {
        std::vector<Body> out;
        for (auto* p : AIControl::allgeeties) out.push_back({p, p->GetComponent<Rigidbody>()});
        out.push_back({AIControl::playerdisc, AIControl::playerdisc->GetComponent<Rigidbody>()});
        return out;
    }
    static bool InHole(const Vector3& p) {
        for (float sx : {-1.f, 1.f})
            for (float sz : {-1.f, 1.f}) {
                float dx = p.x - sx * kHoleCentre, dz = p.z - sz * kHoleCentre;
                if (dx * dx + dz * dz < (kHoleRadius + 0.5f) * (kHoleRadius + 0.5f)) return true;
            }
        return false;
    }
    // Every step: flat, at rest height unless dropping into a hole, inside the rails.
    void RunChecked(int steps, std::string* fault) {
        for (int i = 0; i < steps && fault->empty(); ++i) {
            Steps(1);
            for (auto& d : Discs()) {
                if (d.rb->isKinematic) continue;  // parked out of play
                Vector3 p = d.go->transform.position();
                float rest = d.go->GetComponent<DiscContact>()->restY;
                float limit = kSurfaceHalf - d.go->transform.localScale().x / 2 + 0.05f;  // touching, not through
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) *fault = d.go->name + " not a number";
                else if ((std::fabs(p.x) > limit || std::fabs(p.z) > limit) && !InHole(p))
                    *fault = d.go->name + " left the board at x=" + std::to_string(p.x) + " z=" + std::to_string(p.z);
                else if (p.y < rest - 1e-3f && !InHole(p) && !d.go->GetComponent<DiscContact>()->falling())
                    *fault = d.go->name + " sank to y=" + std::to_string(p.y);
                else if (Vector3::Angle(d.go->transform.up(), Vector3::up()) > 0.01f) *fault = d.go->name + " tipped";
            }
        }
    }
    void Launch(GameObject* go, const Vector3& at, const Vector3& velocity) {
        go->transform.SetPosition(Vector3(at.x, go->GetComponent<DiscContact>()->restY, at.z));
        go->GetComponent<Rigidbody>()->SetVelocity(velocity);
    }
    void ClearBoardExcept(GameObject* keep) {
        // Park the rest far from play, out of the way.
        int i = 0;
        for (auto& d : Discs()) {
            if (d.go == keep) continue;
            d.rb->isKinematic = true;
            d.go->transform.SetPosition(Vector3(-40.0f - 2.0f * i++, -10, 0));
        }
    }
};

TEST_F(DiscPhysics, ARackStaysFlatAndStillOnItsOwn) {
    std::vector<Vector3> start;
    for (auto& d : Discs()) start.push_back(d.go->transform.position());
    std::string fault;
    RunChecked(100, &fault);
    EXPECT_EQ(fault, "");
    auto discs = Discs();
    for (size_t i = 0; i < discs.size(); ++i) EXPECT_EQ(discs[i].go->transform.position(), start[i]) << discs[i].go->name;
}

TEST_F(DiscPhysics, HardBreakKeepsEveryDiscFlatOnTheBoardAndInside) {
    struct Shot {
        float x, angle, impulse;
    } shots[] = {{0, 0, 400}, {-3, 12, 400}, {5, -25, 400}, {2, 5, 250}, {-6, 40, 400}};
    for (const Shot& s : shots) {
        SCOPED_TRACE(std::to_string(s.x) + " " + std::to_string(s.angle));
        SceneManager::LoadScene(0);
        engine().Frame(0.0f);
        GameObject* striker = AIControl::playerdisc;
        Launch(striker, Vector3(s.x, 0, kStrikerHomeZ), Vector3::zero());
        float a = s.angle * Mathf::Deg2Rad;
        striker->GetComponent<Rigidbody>()->AddForce(Vector3(std::sin(a), 0, std::cos(a)) * s.impulse, ForceMode::Impulse);
        std::string fault;
        RunChecked(250, &fault);
        EXPECT_EQ(fault, "");
    }
}

// One disc fired at every angle and speed up to the game's largest: it never gets through a rail.
TEST_F(DiscPhysics, NoSpeedTakesADiscThroughARail) {
    const float speeds[] = {20, 60, kStrikerTop, kPieceTop, 1.5f * kPieceTop};
    int launches = 0;
    for (bool useStriker : {false, true}) {
        for (float speed : speeds) {
            for (int k = 0; k < 24; ++k) {
                SceneManager::LoadScene(0);
                engine().Frame(0.0f);
                GameObject* disc = useStriker ? AIControl::playerdisc : AIControl::WhiteGeeties[0];
                ClearBoardExcept(disc);
                float a = (k * 15.0f + 7.0f) * Mathf::Deg2Rad;  // avoid the exact diagonals to the holes
                Vector3 from(std::sin(a * 3) * 4, 0, std::cos(a * 5) * 4);
                Launch(disc, from, Vector3(std::sin(a), 0, std::cos(a)) * speed);
                std::string fault;
                RunChecked(60, &fault);
                ASSERT_EQ(fault, "") << disc->name << " at " << speed << " u/s, bearing " << k * 15 + 7;
                ++launches;
            }
        }
    }
    EXPECT_EQ(launches, 2 * 5 * 24);
}

// Pieces packed against a rail and driven into it by a full-power striker stay on the board.
TEST_F(DiscPhysics, APackedClusterDrivenIntoARailStaysIn) {
    auto discs = Discs();
    GameObject* striker = AIControl::playerdisc;
    for (int i = 0; i < 19; ++i) {
        int row = i / 5, col = i % 5;
        Launch(discs[i].go, Vector3(-2.0f + col * 0.9f, 0, kSurfaceHalf - 0.45f - row * 0.9f), Vector3::zero());
    }
    Launch(striker, Vector3(0, 0, 0), Vector3::zero());
    striker->GetComponent<Rigidbody>()->AddForce(Vector3(0, 0, 400), ForceMode::Impulse);
    std::string fault;
    RunChecked(200, &fault);
    EXPECT_EQ(fault, "");
}

TEST_F(DiscPhysics, ADiscReachingAHoleDropsIntoItAndThePocketTakesIt) {
    GameObject* piece = AIControl::BlackGeeties[0];
    ClearBoardExcept(piece);
    // Toward the bottom-right hole, along the diagonal.
    Vector3 hole(kHoleCentre, 0, -kHoleCentre);
    Vector3 from(hole.x - 3, 0, hole.z + 3);
    Launch(piece, from, (hole - from).normalized() * 25);
    float lowest = piece->transform.position().y;
    int step = 0;
    auto* sc = piece->GetComponent<striker_collision>();
    while (!sc->pocketed && step++ < 150) {
        Steps(1);
        if (!sc->pocketed) lowest = std::min(lowest, piece->transform.position().y);
    }
    ASSERT_TRUE(sc->pocketed);
    EXPECT_LT(lowest, kPocketObjectY - Pocket::kSweepRadius);  // it fell below the sweep's start first
    EXPECT_EQ(piece->transform.position(), sc->original_location - Vector3(0, 3, 0));
    ASSERT_EQ(Pocket::pocketed_in_turn->pocketed_gotis.size(), 1u);
    EXPECT_EQ(Pocket::pocketed_in_turn->pocketed_gotis[0], piece);
}

TEST_F(DiscPhysics, ADiscBesideAHoleIsNotFoundByThePocketSweep) {
    GameObject* piece = AIControl::BlackGeeties[0];
    ClearBoardExcept(piece);
    Launch(piece, Vector3(kHoleCentre - 1.1f, 0, -kHoleCentre), Vector3::zero());
    Steps(5);
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast(Find("Pocket1")->transform.position(), 0.5f, Vector3::down(), hit));
    EXPECT_NE(hit.gameObject, piece);
    EXPECT_NEAR(piece->transform.position().y, kPieceY, 1e-5);
}

TEST_F(DiscPhysics, ASlidingDiscComesToRestLikeOnAPowderedBoard) {
    GameObject* piece = AIControl::WhiteGeeties[3];
    ClearBoardExcept(piece);
    Launch(piece, Vector3(0, 0, -5), Vector3(0, 0, 20));
    Steps(100);  // two seconds
    Vector3 v = piece->GetComponent<Rigidbody>()->velocity();
    EXPECT_EQ(v, Vector3::zero());
    float travelled = piece->transform.position().z + 5;
    EXPECT_GT(travelled, 1.0f);
    EXPECT_LT(travelled, 10.0f);
}

// One friction for slide and spin, as for a flat disc: spin alone stops at (4/3) mu g / R, slide alone at mu g, and
// a disc that does both slides farther than one that only slides and stops turning when it stops sliding.
TEST_F(DiscPhysics, SlideAndSpinShareTheBoardsFriction) {
    const float muG = kSlidingFriction * kGravity;
    struct Case {
        const char* what;
        bool striker;
        float speed, spin;
    } cases[] = {
        {"a man spinning in place at 66 rad/s", false, 0, 66},
        {"a striker spinning in place at 30 rad/s", true, 0, -30},
        {"a man sliding at 20", false, 20, 0},
        {"a man sliding at 20, spinning at 40", false, 20, 40},
        {"a striker sliding at 25, spinning at 66", true, 25, 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneManager::LoadScene(0);
        engine().Frame(0.0f);
        GameObject* disc = c.striker ? AIControl::playerdisc : AIControl::WhiteGeeties[3];
        ClearBoardExcept(disc);
        auto* rb = disc->GetComponent<Rigidbody>();
        Launch(disc, Vector3(0, 0, -8), Vector3(0, 0, c.speed));
        rb->SetAngularVelocity(Vector3(0, c.spin, 0));
        const float radius = disc->GetComponent<DiscContact>()->radius;
        float slideStop = 0, spinStop = 0;
        for (int step = 1; step <= 200 && (slideStop == 0 || spinStop == 0); ++step) {
            Steps(1);
            if (slideStop == 0 && rb->velocity().magnitude() == 0) slideStop = step * Time::kFixedStep;
            if (spinStop == 0 && rb->angularVelocity().y == 0) spinStop = step * Time::kFixedStep;
        }
        ASSERT_GT(slideStop, 0);
        ASSERT_GT(spinStop, 0);
        float travelled = disc->transform.position().z + 8;
        // Sliding only: friction is taken at the start of each step, so half a step's travel short of the closed
        // form; air drag takes a little more, and stops it a step early at most.
        const float plain = c.speed * c.speed / (2 * muG) - c.speed * Time::kFixedStep / 2;
        if (c.spin == 0) {
            EXPECT_NEAR(slideStop, c.speed / muG, 2 * Time::kFixedStep);
            EXPECT_NEAR(travelled, plain, 0.04f * plain);
        } else if (c.speed == 0) {
            EXPECT_NEAR(spinStop, std::fabs(c.spin) * radius / (4.0f / 3 * muG), 2 * Time::kFixedStep);
            EXPECT_NEAR(travelled, 0, 1e-4);
        } else {
            EXPECT_NEAR(slideStop, spinStop, 2 * Time::kFixedStep) << "slide and spin stop together";
            EXPECT_GT(travelled, 1.1f * plain) << "the spin eases the slide";
            EXPECT_NEAR(disc->transform.position().x, 0, 1e-3) << "and the path stays straight";
        }
    }
}

// Across a hole's rim at any speed and line: a disc either drops where its path meets the hole or rides out, never
// jumps, never lies below the surface over solid board, and never falls past a net.
TEST_F(DiscPhysics, ADiscCrossingAHoleDropsWhereItsPathMeetsItOrRidesOut) {
    GameObject* piece = AIControl::WhiteGeeties[1];
    auto* rb = piece->GetComponent<Rigidbody>();
    auto* contact = piece->GetComponent<DiscContact>();
    auto* sc = piece->GetComponent<striker_collision>();
    const Vector3 hole(kHoleCentre, 0, -kHoleCentre);
    int dropped = 0, rodeOut = 0;
    for (float speed : {30.0f, 80.0f, 150.0f, kPieceTop}) {
        for (float miss : {0.0f, 0.3f, 0.5f, 0.58f}) {  // how far the line passes from the hole's centre
            SCOPED_TRACE("speed " + std::to_string(speed) + " miss " + std::to_string(miss));
            ClearBoardExcept(piece);
            rb->isKinematic = false;
            sc->pocketed = false;
            piece->GetComponent<Collider>()->isTrigger = false;
            // Along the bottom rail toward the hole, then on into the side rail beyond it.
            Launch(piece, Vector3(hole.x - 6, 0, hole.z + miss), Vector3(speed, 0, 0));
            Vector3 last = piece->transform.position();
            float lastSpeed = speed;
            for (int i = 0; i < 100 && !sc->pocketed; ++i) {
                Steps(1);
                if (sc->pocketed) break;
                Vector3 p = piece->transform.position();
                float fromHole = std::hypot(std::fabs(p.x) - kHoleCentre, std::fabs(p.z) - kHoleCentre);  // nearest
                float v = rb->velocity().magnitude();
                ASSERT_FALSE(p.y < kPieceY - 1e-3f && fromHole >= kHoleRadius) << "below the surface at step " << i;
                ASSERT_GE(p.y, contact->netY - 1e-3f);
                ASSERT_LE(std::hypot(p.x - last.x, p.z - last.z), std::max(v, lastSpeed) * Time::kFixedStep + 0.1f)
                    << "jumped at step " << i;
                last = p;
                lastSpeed = v;
            }
            if (sc->pocketed) {
                ++dropped;
            } else {
                ++rodeOut;
                EXPECT_NEAR(piece->transform.position().y, kPieceY, 1e-5);
                EXPECT_FALSE(contact->falling());
            }
            Pocket::pocketed_in_turn->pocketed_gotis.clear();
        }
    }
    EXPECT_GT(dropped, 0);
    EXPECT_GT(rodeOut, 0);  // a fast disc that only clips the rim crosses it
}

// A piece lined up with a corner hole and struck straight drops at every power from firm to full.
TEST_F(DiscPhysics, ALinedUpPieceDropsAtEveryPowerFromFirmToFull) {
    GameObject* piece = AIControl::BlackGeeties[2];
    GameObject* striker = AIControl::playerdisc;
    for (float impulse : {120.0f, 200.0f, 300.0f, 400.0f}) {
        for (float along : {3.0f, 8.0f}) {
            SCOPED_TRACE("impulse " + std::to_string(impulse) + " along " + std::to_string(along));
            ClearBoardExcept(piece);
            auto* sc = piece->GetComponent<striker_collision>();
            sc->pocketed = false;
            piece->GetComponent<Rigidbody>()->isKinematic = false;
            piece->GetComponent<Collider>()->isTrigger = false;
            Vector3 from(-2.0f, 0, kStrikerHomeZ), hole(kHoleCentre, 0, kHoleCentre);
            Vector3 dir = (hole - from).normalized();
            Launch(piece, from + dir * along, Vector3::zero());
            auto* rb = striker->GetComponent<Rigidbody>();
            rb->isKinematic = false;
            striker->GetComponent<Collider>()->isTrigger = false;
            Launch(striker, from, Vector3::zero());
            rb->AddForce(dir * impulse, ForceMode::Impulse);
            for (int i = 0; i < 125 && !sc->pocketed; ++i) Steps(1);
            EXPECT_TRUE(sc->pocketed);
            Pocket::pocketed_in_turn->pocketed_gotis.clear();
        }
    }
}

// The caught striker no longer collides, but its hole still holds it: it lies in the net, not below it.
TEST_F(DiscPhysics, ACaughtStrikerLiesInItsHolesNet) {
    GameObject* striker = AIControl::playerdisc;
    ClearBoardExcept(striker);
    auto* rb = striker->GetComponent<Rigidbody>();
    rb->isKinematic = false;
    striker->GetComponent<Collider>()->isTrigger = false;
    Vector3 hole(-kHoleCentre, 0, -kHoleCentre);
    Vector3 from(hole.x + 4, 0, hole.z + 4);
    Launch(striker, from, (hole - from).normalized() * 60);
    Steps(100);
    EXPECT_TRUE(Pocket::pocketed_in_turn->discpotted);
    EXPECT_TRUE(striker->GetComponent<Collider>()->isTrigger);
    Vector3 p = striker->transform.position();
    EXPECT_NEAR(p.y, striker->GetComponent<DiscContact>()->netY, 1e-4);
    EXPECT_LT(std::hypot(p.x - hole.x, p.z - hole.z), kHoleRadius);
}

}  // namespace
}  // namespace carrom::testing
