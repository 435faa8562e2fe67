// The opponent component's start-up: pieces, pockets, mirror lines, baseline points, the rack and the grid.
#include <cmath>

#include <set>

#include "core/Push.h"
#include "core/SupportFunctions.h"
#include "core/striker_collision.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "rules/Pocket.h"
#include "tests/scene/SceneFixture.h"

namespace carrom::testing {
namespace {

using scene::kSurfaceHalf;

// Checks what start-up leaves behind: the order of the piece lists, the pocket and mirror
// geometry, the rack layout and the grid of centre points. Most of that state is static on
// AIControl, Push and Pocket, so the tests read it directly once the scene is up instead of
// calling getters. Some then disturb it, by turning pieces or reloading the scene, and check what
// is rebuilt and what survives. The rack check is shared by the state after start-up and the state
// after a second layout. The last test builds small engines of its own with hand-placed rails and
// calls fix_pockets directly.
TEST_F(SceneTest, PieceListsHoldNineteenInBlackWhiteQueenOrder) {
    ASSERT_EQ(AIControl::allgeeties.size(), 19u);
    ASSERT_EQ(AIControl::BlackGeeties.size(), 9u);
    ASSERT_EQ(AIControl::WhiteGeeties.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        // One index covers both colours: i = 3 compares entry 3 with the fourth black piece and
        // entry 12 with the fourth white. Entry 18 is left for the queen.
        EXPECT_EQ(AIControl::allgeeties[i], AIControl::BlackGeeties[i]);
        EXPECT_EQ(AIControl::allgeeties[9 + i], AIControl::WhiteGeeties[i]);
        EXPECT_EQ(AIControl::allgeeties[i]->tag, "black");
    }
    EXPECT_EQ(AIControl::allgeeties[18], AIControl::queengeetie);
    EXPECT_EQ(AIControl::queengeetie->name, "Queen");
    // A list of its own: changing the colour lists leaves it alone.
    AIControl::WhiteGeeties.pop_back();
    EXPECT_EQ(AIControl::allgeeties.size(), 19u);
    // Names are unique: they identify pieces in the saved match.
    std::set<std::string> names;
    for (auto* p : AIControl::allgeeties) names.insert(p->name);
    EXPECT_EQ(names.size(), 19u);
}

TEST_F(SceneTest, PocketsSitAFixedDistanceFromBothRails) {
    const Vector3 pockets[4] = {AIControl::pocket1, AIControl::pocket2, AIControl::pocket3, AIControl::pocket4};
    // The signs of each pocket's corner, in pocket order: pocket1 is at +x, -z and pocket3 at -x,
    // +z. Multiplying a coordinate by its sign folds all four corners onto the positive one, so a
    // single distance formula serves them all.
    const float sx[4] = {1, -1, -1, 1}, sz[4] = {-1, -1, 1, 1};
    float strikerY = AIControl::playerdisc->transform.position().y;
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(kSurfaceHalf - pockets[i].x * sx[i], 0.625f, 1e-4) << i;
        EXPECT_NEAR(kSurfaceHalf - pockets[i].z * sz[i], 0.625f, 1e-4) << i;
        EXPECT_FLOAT_EQ(pockets[i].y, strikerY);
        EXPECT_EQ(AIControl::pocketarray[i], pockets[i]);
    }
}

TEST_F(SceneTest, MirrorLinesRunWhereTheStrikersCentreTurnsAtTheRails) {
    // Despite its name this field holds the striker's full diameter, as the next check pins down,
    // so the expected positions below use s / 2.
    float s = Find("AIController")->GetComponent<AIControl>()->cuecollider_radius;
    EXPECT_FLOAT_EQ(s, scene::kStrikerDiameter);
    EXPECT_NEAR(AIControl::reboundpocket3.x, -kSurfaceHalf + s / 2, 1e-4);
    EXPECT_NEAR(AIControl::reboundpocket3.z, kSurfaceHalf - s / 2, 1e-4);
    EXPECT_NEAR(AIControl::reboundpocket2.z, -kSurfaceHalf + s / 2, 1e-4);
    EXPECT_NEAR(AIControl::reboundpocket4.x, kSurfaceHalf - s / 2, 1e-4);
    // Directions parallel to the rails, at the disc level.
    EXPECT_NEAR(AIControl::LeftMirror.x, 0, 1e-4);
    // The sign matters as well as the axis: the left line must point toward +z and the top line
    // toward -x. For the right and bottom lines only the axis is checked.
    EXPECT_GT(AIControl::LeftMirror.z, 0);
    EXPECT_NEAR(AIControl::TopMirror.z, 0, 1e-4);
    EXPECT_LT(AIControl::TopMirror.x, 0);
    EXPECT_NEAR(AIControl::RightMirror.x, 0, 1e-4);
    EXPECT_NEAR(AIControl::BottomMirror.z, 0, 1e-4);
    EXPECT_FLOAT_EQ(AIControl::LeftMirror.y, 0);
    EXPECT_FLOAT_EQ(AIControl::disclevelYaxis, scene::kPieceY);
}

TEST_F(SceneTest, StartUpSetsBaselinePointsWeightingsAndSizes) {
    auto* ai = Find("AIController")->GetComponent<AIControl>();
    float y = scene::kStrikerY;
    EXPECT_EQ(ai->AIStartVector, Vector3(-6.1f, y, 7.1f));
    EXPECT_EQ(ai->AIEndVector, Vector3(5, y, 7.1f));
    EXPECT_EQ(ai->reddotpositiona, Vector3(5.91f, y, 7.1f));
    EXPECT_EQ(ai->reddotpositionb, Vector3(-5.91f, y, 7.1f));
    EXPECT_FLOAT_EQ(ai->straightweighting, 8);
    EXPECT_FLOAT_EQ(ai->reboundweighting, 3.5f);
    EXPECT_FLOAT_EQ(ai->cornerreboundweighting, 1);
    EXPECT_FLOAT_EQ(ai->goti_collider_radius, scene::kPieceDiameter);
    EXPECT_EQ(ai->versioninfo->version_code, 2);
    EXPECT_FALSE(AIControl::rotating);
    EXPECT_EQ(AIControl::originalposition, Find("CueDisk")->transform.position());
}

// The rack, relative to the queen: (x, z) for B0..B8 then W0..W8.
struct RackEntry {
    const char* piece;
    bool black;
    int index;
    float x, z;
};
// Offsets lie on a hexagonal lattice with a 0.88 spacing: 0.762 is 0.88 times sin 60. The first
// six entries form the inner ring, 0.88 from the queen, with colours alternating. In the outer
// ring the whites take the corners at 1.76 and the blacks the midpoints between them at 1.524.
const RackEntry kRack[] = {
    {"B0", true, 0, 0.000f, 0.880f},   {"W0", false, 0, -0.762f, 0.440f}, {"B1", true, 1, -0.762f, -0.440f},
    {"W1", false, 1, 0.000f, -0.880f}, {"B2", true, 2, 0.762f, -0.440f},  {"W2", false, 2, 0.762f, 0.440f},
    {"B3", true, 3, 0.762f, 1.320f},   {"W3", false, 3, 0.000f, 1.760f},  {"B4", true, 4, -0.762f, 1.320f},
    {"B5", true, 5, -1.524f, 0.000f},  {"W4", false, 4, -1.524f, -0.880f}, {"B6", true, 6, -0.762f, -1.320f},
    {"B7", true, 7, 0.762f, -1.320f},  {"W5", false, 5, 1.524f, -0.880f}, {"B8", true, 8, 1.524f, 0.000f},
    {"W6", false, 6, 0.000f, -1.760f}, {"W7", false, 7, 1.524f, 0.880f},  {"W8", false, 8, -1.524f, 0.880f},
};

// Measures each piece from the queen's actual position, after checking that she stands at the
// centre. It also requires original_location to equal the current position, so a layout that moves
// pieces without recording their new home fails here.
void ExpectRack() {
    Vector3 q = AIControl::queengeetie->transform.position();
    EXPECT_NEAR(q.x, 0, 1e-5);
    EXPECT_NEAR(q.z, 0, 1e-5);
    for (const RackEntry& r : kRack) {
        GameObject* p = (r.black ? AIControl::BlackGeeties : AIControl::WhiteGeeties)[r.index];
        Vector3 pos = p->transform.position();
        EXPECT_NEAR(pos.x - q.x, r.x, 1e-3) << r.piece;
        EXPECT_NEAR(pos.z - q.z, r.z, 1e-3) << r.piece;
        EXPECT_FLOAT_EQ(pos.y, q.y) << r.piece;
        EXPECT_EQ(p->GetComponent<striker_collision>()->original_location, pos) << r.piece;
        EXPECT_FALSE(p->GetComponent<Rigidbody>()->isKinematic) << r.piece;
    }
}

TEST_F(SceneTest, RackMatchesTheTableAndRepeats) {
    // Checks the layout made at start-up first, so a failure here is separate from one caused by
    // the second layout below.
    ExpectRack();
    // A centre left turned by an earlier layout is faced forward first: the result does not change.
    AIControl::BlackGeeties[0]->transform.SetRotation(Quaternion::Euler(0, 77, 0));
    AIControl::queengeetie->transform.SetRotation(Quaternion::Euler(0, -33, 0));
    SupportFunctions::ArrangeGeeties();
    ExpectRack();
}

TEST_F(SceneTest, RackPiecesDoNotOverlap) {
    for (size_t i = 0; i < AIControl::allgeeties.size(); ++i) {
        // Starting at i + 1 visits each pair once, 19 * 18 / 2 = 171 pairs, and never compares a
        // piece with itself.
        for (size_t j = i + 1; j < AIControl::allgeeties.size(); ++j) {
            float d = Vector3::Distance(AIControl::allgeeties[i]->transform.position(),
                                        AIControl::allgeeties[j]->transform.position());
            // Neighbours may touch, so the small tolerance only absorbs rounding in the computed
            // positions.
            EXPECT_GE(d, scene::kPieceDiameter - 1e-4f) << i << "," << j;
        }
    }
}

TEST_F(SceneTest, CentreGridHasEightyPointsAndIsRebuiltTheSameAfterReload) {
    // The order of the points is part of the check: the rotated ones are read from index 4 on, and
    // the pieces fill 61 to 79, which ends the list at 61 + 19 = 80.
    ASSERT_EQ(Push::centregrid.size(), 80u);
    float s = scene::kPieceDiameter;
    EXPECT_EQ(Push::centregrid[0], Vector3(0, scene::kPieceY, 0));
    EXPECT_EQ(Push::centregrid[3], Vector3(0, scene::kPieceY, 2 * s));
    // One of the rotated points: k = s, j = 5 (90 degrees about x first): (0, y0, 0) after the height is replaced.
    float q = scene::kPieceY * Mathf::Deg2Rad;
    // The angle q is the piece height read as degrees. With j = 5 the cosine of 90 degrees makes
    // the expected x practically zero; the formula is kept in full to show where the value comes
    // from.
    Vector3 p = Push::centregrid[4 + 5];
    EXPECT_NEAR(p.x, s * std::cos(90 * Mathf::Deg2Rad) * std::sin(q), 1e-5);
    EXPECT_FLOAT_EQ(p.y, scene::kPieceY);
    Vector3 p0 = Push::centregrid[4];
    // With j = 0 the point is at distance s from the centre, turned by q away from the z axis,
    // hence sine for x and cosine for z.
    EXPECT_NEAR(p0.x, s * std::sin(q), 1e-5);
    EXPECT_NEAR(p0.z, s * std::cos(q), 1e-5);
    // The last 19 are the pieces where they stand.
    for (int i = 0; i < 19; ++i) EXPECT_EQ(Push::centregrid[61 + i], AIControl::allgeeties[i]->transform.position());
    // A copy, not a reference, because the reload rebuilds the static list that it is compared
    // with.
    auto before = Push::centregrid;
    SceneManager::LoadScene(0);
    engine().Frame(0.0f);
    ASSERT_EQ(Push::centregrid.size(), 80u);
    for (size_t i = 0; i < 80; ++i) EXPECT_EQ(Push::centregrid[i], before[i]) << i;
}

TEST_F(SceneTest, ReloadKeepsTheMatchRecordButRenewsTurnFields) {
    auto record = Push::stored_data;
    record->whitescore = 7;
    Push::board_flipped = true;
    // The two Pocket scores get different values because they must fare differently: the game
    // score of 12 outlives the reload, while whitescore goes from 3 to 0. The field of the same
    // name in the stored record is separate and keeps its 7.
    Pocket::whitegamescore = 12;
    Pocket::whitescore = 3;
    SceneManager::LoadScene(0);
    engine().Frame(0.0f);
    EXPECT_EQ(Push::stored_data, record);
    EXPECT_EQ(Push::stored_data->whitescore, 7);
    EXPECT_FALSE(Push::board_flipped);
    EXPECT_EQ(Push::PlayersTurn, "player1");
    EXPECT_EQ(Pocket::whitegamescore, 12);
    EXPECT_EQ(Pocket::whitescore, 0);
    EXPECT_TRUE(Push::stored_data->CurrentGameTracker->empty());
}

}  // namespace
}  // namespace carrom::testing

namespace carrom::testing {
namespace {

// Compares by the distance between the points, so the tolerance covers all three axes together,
// and prints the actual point on failure.
void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_LT(Vector3::Distance(a, b), 1e-4f) << what << ": " << a.x << "," << a.y << "," << a.z;
}

// fix_pockets on boards of our own: rails 1.0 from the pockets, and no rails at all.
TEST(FixPockets, MovesPocketsToAFixedDistanceFromTheRailsOrAwayWhenNoRailIsHit) {
    struct Case {
        bool rails;
        // The pockets start at 5 and the rail faces are at 6, a gap of 1.0. Ending 0.625 from the
        // face means moving 1.0 - 0.625 = 0.375 outward; with no rail the gap counts as 0, giving
        // -0.625.
        float expectedOffset;  // pocket3's move toward the rails (negative: away)
    } cases[] = {{true, 0.375f}, {false, -0.625f}};
    for (const Case& c : cases) {
        Engine e([&](Scene& s) {
            if (!c.rails) return;
            auto* top = s.CreateObject("top");
            // The box is 1 thick, so its centre goes half a unit beyond 6 to put the inner face
            // exactly at 6. Its length of 20 carries it past both corners.
            top->transform.SetPosition(Vector3(0, 0, 6 + 0.5f));
            top->AddComponent<BoxCollider>()->size = Vector3(20, 2, 1);
            auto* left = s.CreateObject("left");
            left->transform.SetPosition(Vector3(-6 - 0.5f, 0, 0));
            left->AddComponent<BoxCollider>()->size = Vector3(1, 2, 20);
            auto* bottom = s.CreateObject("bottom");
            bottom->transform.SetPosition(Vector3(0, 0, -6 - 0.5f));
            bottom->AddComponent<BoxCollider>()->size = Vector3(20, 2, 1);
            auto* right = s.CreateObject("right");
            right->transform.SetPosition(Vector3(6 + 0.5f, 0, 0));
            right->AddComponent<BoxCollider>()->size = Vector3(1, 2, 20);
        });
        auto* ai = e.scene().CreateObject("AIController")->AddComponent<AIControl>();
        ai->cuecollider_radius = 1.0f;
        // The pockets are set by hand after the component is added and before fix_pockets runs,
        // since that call adjusts the positions it finds here.
        AIControl::pocket1 = Vector3(5, 0.1f, -5);
        AIControl::pocket2 = Vector3(-5, 0.1f, -5);
        AIControl::pocket3 = Vector3(-5, 0.1f, 5);
        AIControl::pocket4 = Vector3(5, 0.1f, 5);
        ai->fix_pockets();
        // The distance from the centre on both axes after the move: 5.375 with rails, 4.375
        // without.
        float m = 5 + c.expectedOffset;
        ExpectNear(AIControl::pocket3, Vector3(-m, 0.1f, m), "AIControl::pocket3");
        ExpectNear(AIControl::pocket2, Vector3(-m, 0.1f, -m), "AIControl::pocket2");
        ExpectNear(AIControl::pocket1, Vector3(m, 0.1f, -m), "AIControl::pocket1");
        ExpectNear(AIControl::pocket4, Vector3(m, 0.1f, m), "AIControl::pocket4");
        // With rails the mirror points come out at 5.375 + 0.625 - 0.5 = 5.5, and without them at
        // 4.375 - 0.5 = 3.875.
        if (c.rails) {
            // 0.625 from both rails; the mirror points sit where a striker's centre turns: half its scale
            // inside the rail faces.
            ExpectNear(AIControl::reboundpocket3, Vector3(-5.5f, 0.1f, 5.5f), "AIControl::reboundpocket3");
            ExpectNear(AIControl::reboundpocket2, Vector3(-5.5f, 0.1f, -5.5f), "AIControl::reboundpocket2");
            ExpectNear(AIControl::reboundpocket4, Vector3(5.5f, 0.1f, 5.5f), "AIControl::reboundpocket4");
        } else {
            // Nothing hit twice: both distances stay 0, the points sit half the scale in from the pockets.
            ExpectNear(AIControl::reboundpocket3, Vector3(-m + 0.5f, 0.1f, m - 0.5f), "AIControl::reboundpocket3");
        }
    }
}

}  // namespace
}  // namespace carrom::testing
