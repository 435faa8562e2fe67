// The opponent's tables, geometry, clearance, images and turn driver on small boards built for each case.
#include <cmath>

#include "core/Push.h"
#include "core/SupportFunctions.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Random.h"
#include "opponent/ShotForce.h"
#include "opponent/ShotScoring.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"
#include "tests/opponent/OpponentFixture.h"

namespace carrom::testing {
namespace {

// Checks the computer opponent from the bottom up: pure table look-ups and score terms first, then
// geometry, obstruction tests, shot records, and finally whole turns. The plain tests call static
// or free functions, while the fixture tests lay out a board, run one stage of the search and read
// what it left on the pieces. Much of the state is static, such as the pocket array, the current
// player and the shot list, so a case sets what it depends on before acting. A turn runs in a
// fixed order: visibility, striker positions, search, choice, then a delayed strike.
constexpr float kY = scene::kPieceY;
// Dereferences the shared table pointer at each call. The plain tests below have no fixture, so
// the tables must exist before any board is built.
const Haarp& H() { return *AIControl::Haaarp_matrix; }

// ---- Tables and score terms ----

TEST(OpponentTables, CanonAngleHoldsTheListedValues) {
    // Index i stands for a shot angle of 120 + i degrees, so entry 30 is 150 degrees and entry 60
    // is 180. Entries mirror about the middle, for example 0.0139 at 10 and 0.9861 at 50, except
    // that the last is exactly 1 rather than 0.9995.
    const float listed[61] = {0.0005f, 0.0007f, 0.0010f, 0.0015f, 0.0021f, 0.0030f, 0.0041f, 0.0057f, 0.0078f, 0.0105f,
                              0.0139f, 0.0183f, 0.0239f, 0.0308f, 0.0392f, 0.0495f, 0.0618f, 0.0764f, 0.0934f, 0.1132f,
                              0.1357f, 0.1611f, 0.1895f, 0.2207f, 0.2547f, 0.2912f, 0.3300f, 0.3707f, 0.4129f, 0.4562f,
                              0.5000f, 0.5438f, 0.5871f, 0.6293f, 0.6700f, 0.7088f, 0.7453f, 0.7793f, 0.8105f, 0.8389f,
                              0.8643f, 0.8868f, 0.9066f, 0.9236f, 0.9382f, 0.9505f, 0.9608f, 0.9692f, 0.9761f, 0.9817f,
                              0.9861f, 0.9895f, 0.9922f, 0.9943f, 0.9959f, 0.9970f, 0.9979f, 0.9985f, 0.9990f, 0.9993f,
                              1.0000f};
    // The tolerance is far below the fourth decimal, so the table must hold the rounded values
    // themselves. An unrounded curve could differ by up to 0.00005 and would fail.
    for (int i = 0; i < 61; ++i) EXPECT_NEAR(H().canon_angle[i], listed[i], 1e-6) << i;
}

TEST(OpponentTables, BellsAndDistanceTablesMeetTheirStatedPoints) {
    // The points pin the ends and middles of the curves. The canon distance falls through one half
    // between entries 112 and 113, and the pocket-to-goti table has its end values swapped. The
    // cue-to-pocket bell has a double peak at 93 and 94, slightly above 1, and its two ends
    // differ.
    struct Case { const float* table; int i; float value; } cases[] = {
        {H().pocket_angle.data(), 30, 1.0f},          {H().pocket_angle.data(), 0, 0.2398f},
        {H().pocket_angle.data(), 60, 0.2398f},       {H().canon_distance.data(), 0, 0.9573f},
        {H().canon_distance.data(), 7, 0.9467f},      {H().canon_distance.data(), 112, 0.5031f},
        {H().canon_distance.data(), 113, 0.4969f},    {H().canon_distance.data(), 225, 0.0427f},
        {H().pocket_to_goti_distance.data(), 0, 0.0427f}, {H().pocket_to_goti_distance.data(), 225, 0.9573f},
        {H().cue_to_pocket_distance.data(), 0, 0.2286f},  {H().cue_to_pocket_distance.data(), 93, 1.0003f},
        {H().cue_to_pocket_distance.data(), 94, 1.0003f}, {H().cue_to_pocket_distance.data(), 188, 0.2214f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.table[c.i], c.value, 1e-6) << c.i;
    // The bell rises to its peak and falls after it.
    for (int i = 1; i <= 93; ++i) EXPECT_GE(H().cue_to_pocket_distance[i], H().cue_to_pocket_distance[i - 1]);
    // Starts at 95 because entries 93 and 94 form the flat top, which the point checks above
    // already hold.
    for (int i = 95; i < 189; ++i) EXPECT_LE(H().cue_to_pocket_distance[i], H().cue_to_pocket_distance[i - 1]);
}

TEST(OpponentScoring, DistanceIndicesAreBoundedToTheTable) {
    // These cases fit an index of ten per whole unit of length, less 43 for a rail shot and less 5
    // for a canon, held to 0..225. A length of 22.9 counts as 22 and gives 177 and 215; 4.9 counts
    // as 4, giving -3, raised to 0, and 35; 30 runs past the end and gives 225 for both.
    struct Case { float length; int railIndex; int canonIndex; } cases[] = {
        {4.9f, 0, 35}, {5.0f, 7, 45}, {30.0f, 225, 225}, {0.3f, 0, 0}, {0.0f, 0, 0}, {22.9f, 177, 215},
    };
    for (const Case& c : cases) {
        // Both functions read the same canon distance table and differ just in the index, so exact
        // equality is the right test.
        EXPECT_EQ(scoring::RailDistanceValue(H(), c.length), H().canon_distance[c.railIndex]) << c.length;
        EXPECT_EQ(scoring::CanonDistanceValue(H(), c.length), H().canon_distance[c.canonIndex]) << c.length;
    }
}

TEST(OpponentScoring, KindScoresFromTheirTerms) {
    EXPECT_FLOAT_EQ(scoring::AngleTerm(H(), 150) * 8, 4.0f);    // straight at 150
    EXPECT_FLOAT_EQ(scoring::AngleTerm(H(), 180) * 8, 8.0f);    // straight at 180
    // 140 degrees is entry 20, which is 0.1357, and eight times that is 1.0856.
    EXPECT_NEAR(scoring::AngleTerm(H(), 140) * 8, 1.0856f, 1e-4);
    EXPECT_FLOAT_EQ(scoring::AngleTerm(H(), 150) * 3.5f, 1.75f);  // rebound at 150
    // A fraction of a degree past 120 still reads entry 0.
    EXPECT_FLOAT_EQ(scoring::AngleTerm(H(), 120.5f), 0.0005f);
    // The mean of 0.5 for the angle and 0.9467 for entry 7 of the distance table is 0.72335.
    EXPECT_NEAR(scoring::Mean(scoring::AngleTerm(H(), 150), scoring::RailDistanceValue(H(), 5.0f)), 0.7234f, 1e-4);
    // A canon record at 170 with a striker cut of 160 takes the mean angle 165 and the cut 160.
    EXPECT_FLOAT_EQ(scoring::MeanAngleTerm(H(), 170, 160), H().canon_angle[45]);
    EXPECT_FLOAT_EQ(scoring::AngleTerm(H(), 160), H().canon_angle[40]);
}

// A later candidate must score strictly higher to replace the current best, so of the scores 1, 3,
// 2, 3 index 1 wins over index 3. An empty list gives -1, which callers must test before indexing.
TEST(OpponentChoice, TheEarliestOfEqualScoresWins) {
    std::vector<std::shared_ptr<ShotOptions>> options;
    for (float s : {1.0f, 3.0f, 2.0f, 3.0f}) {
        options.push_back(std::make_shared<ShotOptions>());
        options.back()->shot_difficulty = s;
    }
    EXPECT_EQ(AIControl::BestCandidate(options), 1);
    EXPECT_EQ(AIControl::BestCandidate({}), -1);
}

// ---- Geometry ----

TEST(OpponentGeometry, NearestPointAndEquality) {
    // The arguments are a point on the line, its direction and the point to project. A zero
    // direction returns the line's own point instead of dividing by zero.
    EXPECT_TRUE(AIControl::NearestPointOnLine(Vector3(1, 2, 3), Vector3(), Vector3(5, 5, 5)) == Vector3(1, 2, 3));
    // The direction need not have unit length. Without normalising, the dot product 6 times the
    // direction (2, 0, 0) would land at x = 12 instead of 3.
    EXPECT_TRUE(AIControl::NearestPointOnLine(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 4)) == Vector3(3, 0, 0));
    // Vector equality has a tolerance of about 0.00001, so the == checks in these tests, and
    // look-ups that use it, accept tiny rounding differences.
    EXPECT_TRUE(Vector3(1, 0, 0) == Vector3(1.000009f, 0, 0));
    EXPECT_FALSE(Vector3(1, 0, 0) == Vector3(1.00002f, 0, 0));
}

using OpponentBoard = OpponentTest;

// The piece stands at x = 1 and the goal at x = 5, so the aim point lies one unit further from the
// goal, at x = 0. The kind does not change the offset.
TEST_F(OpponentBoard, GhostPointIsOneUnitBehindWhateverTheKind) {
    for (const char* kind : {"striker", "goti"})
        EXPECT_TRUE(ai().GetGhostPoint(Vector3(5, kY, 0), Vector3(1, kY, 0), kind) == Vector3(0, kY, 0)) << kind;
}

TEST_F(OpponentBoard, RegionsAndPocketLookUps) {
    EmptyBoard();
    GameObject* g = Piece(0);
    Place(g, 1, 2);
    ai().PreparePocketImages();
    auto* sc = Sc(g);
    // A null region means the real board, for pieces and pockets alike, so callers must allow for
    // null before treating the result as text.
    EXPECT_EQ(ai().CheckWhichBoard(g->transform.position(), "piece"), nullptr);
    EXPECT_STREQ(ai().CheckWhichBoard(sc->topboard_position, "piece"), "top_board");
    EXPECT_STREQ(ai().CheckWhichBoard(sc->hyperleft_position, "piece"), "hyperleft_board");
    EXPECT_EQ(ai().CheckWhichBoard(AIControl::pocket1, "pocket"), nullptr);
    // Images of every pocket resolve to their own pocket.
    for (int i = 0; i < 4; ++i) {
        const Pocket& m = *AIControl::PocketImagesOf(i);
        EXPECT_EQ(AIControl::PocketIndexOf(m.topleft_cornerboard_position), i);
        EXPECT_STREQ(ai().CheckWhichBoard(m.bottomboard_position, "pocket"), "bottom_board");
    }
    // A point that matches no pocket or pocket image falls back to pocket4 rather than to null, so
    // the result alone does not prove a match.
    EXPECT_EQ(AIControl::GetRealPocket(Vector3(0, 0, 0))->tag, "pocket4");
    EXPECT_EQ(AIControl::GetRealPocket(AIControl::pocket2)->tag, "pocket2");
    EXPECT_FALSE(ai().VectorIsPhantom(g->transform.position()));
    EXPECT_TRUE(ai().VectorIsPhantom(sc->topboard_position));
    EXPECT_TRUE(ai().CheckPiece_Pocket_SameBoard(sc->leftboard_position, AIControl::PocketImagesOf(0)->leftboard_position, "phantom"));
    EXPECT_FALSE(ai().CheckPiece_Pocket_SameBoard(sc->leftboard_position, AIControl::PocketImagesOf(0)->topboard_position, "phantom"));
}

TEST_F(OpponentBoard, PiecesImagesMirrorAcrossEachRail) {
    EmptyBoard();
    GameObject* g = Piece(3);
    Place(g, 0, 0);
    auto* sc = Sc(g);
    // The rebound points lie on the mirror lines, so their coordinates give the distance from the
    // centre to a rail.
    float top = AIControl::reboundpocket3.z, left = -AIControl::reboundpocket3.x;
    ASSERT_NEAR(top, left, 1e-4);  // the standard board is square about its centre
    // A piece at the centre is d from each rail, so a single reflection lands at 2d, a corner
    // image at 2d on both axes, and a hyper image at 4d on one axis.
    float d = top;
    EXPECT_NEAR(sc->topboard_position.z, 2 * d, 1e-3);
    EXPECT_NEAR(sc->leftboard_position.x, -2 * d, 1e-3);
    EXPECT_NEAR(sc->topright_cornerboard_position.x, 2 * d, 1e-3);
    EXPECT_NEAR(sc->topright_cornerboard_position.z, 2 * d, 1e-3);
    EXPECT_NEAR(sc->hypertop_position.z, 4 * d, 1e-3);
    EXPECT_NEAR(sc->hyperleft_position.x, -4 * d, 1e-3);
    // The lists have a fixed order that other code may index: hyperbottom comes first among the
    // hyper images and bottomleft last among the corner images.
    EXPECT_EQ(sc->hyperphantompositions[0].z, sc->hyperbottom_position.z);
    EXPECT_EQ(sc->cornerphantompositions[3].x, sc->bottomleft_cornerboard_position.x);
    // The piece's height is ignored.
    auto images = sc->phantompositions;
    g->transform.SetPosition(Vector3(0, kY + 3, 0));
    sc->place_phantom_positions();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(images[i] == sc->phantompositions[i]);
}

TEST_F(OpponentBoard, PruningKeepsTheUsefulImagesOfEachCorner) {
    ai().PreparePocketImages();
    // Each pocket keeps the two single images across its own rails, the one diagonal image beyond
    // its corner, and the hyper images on the two opposite sides. Pocket 0 at the top left thus
    // keeps left, top, topleft, hyperbottom and hyperright.
    struct Keep { int pocket; std::vector<const char*> singles, corners, hypers; } keeps[] = {
        {0, {"left_board", "top_board"}, {"topleft_board"}, {"hyperbottom_board", "hyperright_board"}},
        {1, {"right_board", "top_board"}, {"topright_board"}, {"hyperbottom_board", "hyperleft_board"}},
        {2, {"right_board", "bottom_board"}, {"bottomright_board"}, {"hypertop_board", "hyperleft_board"}},
        {3, {"left_board", "bottom_board"}, {"bottomleft_board"}, {"hypertop_board", "hyperright_board"}},
    };
    // Turns image positions into region names and sorts them, so the check covers which images
    // remain and not their order.
    auto regions = [&](const std::vector<Vector3>& l) {
        std::vector<std::string> out;
        for (const Vector3& v : l) out.push_back(ai().CheckWhichBoard(v, "pocket"));
        std::sort(out.begin(), out.end());
        return out;
    };
    // Copies into strings before sorting, because sorting the raw character pointers would order
    // them by address instead of by text.
    auto sorted = [](std::vector<const char*> v) {
        std::vector<std::string> out(v.begin(), v.end());
        std::sort(out.begin(), out.end());
        return out;
    };
    // The first pass sees the result of PreparePocketImages, the second the result of calling the
    // removal again on lists already pruned.
    for (int run = 0; run < 2; ++run) {  // the second run removes nothing more
        for (const Keep& k : keeps) {
            const Pocket& m = *AIControl::PocketImagesOf(k.pocket);
            EXPECT_EQ(regions(m.phantompositions), sorted(k.singles)) << k.pocket;
            EXPECT_EQ(regions(m.cornerphantompositions), sorted(k.corners)) << k.pocket;
            EXPECT_EQ(regions(m.hyperphantompositions), sorted(k.hypers)) << k.pocket;
        }
        SupportFunctions::Remove_Local_Phatom();
    }
}

// ---- Clearance ----

TEST_F(OpponentBoard, ClearanceDistancesAndStrictness) {
    EmptyBoard();
    GameObject* blocker = Piece(1);
    const float c = ai().goti_collider_radius;
    const Vector3 from(0, kY, 0), to(5, kY, 0);
    // The limit itself counts as blocking. A piece whose nearest point on the line falls outside
    // the stretch between the two ends does not count, and neither does one at the end point, so a
    // target never obstructs its own shot.
    struct Case { Vector3 at; bool blocks; const char* why; } cases[] = {
        {Vector3(2.5f, kY, c), true, "at the clearance distance"},
        {Vector3(2.5f, kY, c + 0.001f), false, "just beyond it"},
        {Vector3(6.0f, kY, 0), false, "beyond the target"},
        {Vector3(-1.0f, kY, 0), false, "behind the origin"},
        {Vector3(5.0f, kY, 0), false, "on the target"},
    };
    for (const Case& k : cases) {
        Place(blocker, k.at.x, k.at.z);
        EXPECT_EQ(!ai().CheckIfClear(from, to, "", "main_board").empty(), k.blocks) << k.why;
    }
    // A pocketed piece never obstructs.
    Place(blocker, 2.5f, 0);
    // The piece stands in the middle of the line again, so the flag alone decides the result.
    Sc(blocker)->pocketed = true;
    EXPECT_TRUE(ai().CheckIfClear(from, to, "", "main_board").empty());
}

TEST_F(OpponentBoard, StrikerLinesUseTheStrikersClearance) {
    EmptyBoard();
    GameObject* blocker = Piece(1);
    ASSERT_GT(ai().cuecollider_radius, ai().goti_collider_radius);
    // A gap halfway between the two radii blocks the wider striker but lets a piece through, which
    // is why the striker's radius must be the larger one.
    const float between = (ai().cuecollider_radius + ai().goti_collider_radius) / 2;
    // The origin decides which clearance applies: a line that starts exactly at the striker's
    // position uses the striker's radius. The second call below starts at the same x and z but at
    // the piece height, so it counts as a piece's line.
    Vector3 s(0, scene::kStrikerY, -7.1f);
    AIControl::playerdisc->transform.SetPosition(s);
    Place(blocker, between, -3);
    EXPECT_FALSE(ai().CheckIfClear(s, Vector3(0, kY, 0), "", "main_board").empty());  // from the striker
    EXPECT_TRUE(ai().CheckIfClear(Vector3(0, kY, -7.1f), Vector3(0, kY, 0), "", "main_board").empty());  // from a piece
}

TEST_F(OpponentBoard, ImagesObstructOnlyInTheirScopeAndRegion) {
    EmptyBoard();
    GameObject* x = Piece(2);
    Place(x, 2.5f, 5);
    float z = Sc(x)->topboard_position.z;
    Vector3 from(0, kY, z), to(5, kY, z);
    // The line runs through the image of the piece above the top rail. The same line is then tried
    // with other scopes and regions, so just those arguments change the answer.
    EXPECT_FALSE(ai().CheckIfClear(from, to, "all", "top_board").empty());
    EXPECT_TRUE(ai().CheckIfClear(from, to, "all", nullptr).empty());
    EXPECT_TRUE(ai().CheckIfClear(from, to, "all", "main_board").empty());
    EXPECT_TRUE(ai().CheckIfClear(from, to, "", "top_board").empty());
    // The piece's topright image lies beyond the end of this line, so what blocks here is its top
    // image: the corner scope also covers the board that a corner shot crosses.
    EXPECT_FALSE(ai().CheckIfClear(from, to, "corner", "topright_board").empty());
    float hz = Sc(x)->hypertop_position.z;
    EXPECT_FALSE(ai().CheckIfClear(Vector3(0, kY, hz), Vector3(5, kY, hz), "hyper", "hypertop_board").empty());
    // Despite its name, the "all" scope leaves out the hyper images, which need the "hyper" scope.
    EXPECT_TRUE(ai().CheckIfClear(Vector3(0, kY, hz), Vector3(5, kY, hz), "all", "hypertop_board").empty());
}

TEST_F(OpponentBoard, PocketInTheWayAlongTheWholeLine) {
    // The pocket array is static and shared with later tests, so the changed entry must be put
    // back.
    Vector3 saved = AIControl::pocketarray[0];
    Vector3 s(0, kY, 7), image(0, kY, -30);
    EXPECT_FALSE(AIControl::Pocketinway(s, image));  // the pockets lie well off x = 0
    // The pocket is 2.5 to the side of the line and 15 units along its 37, which still counts as
    // in the way.
    AIControl::pocketarray[0] = Vector3(2.5f, kY, -8);
    EXPECT_TRUE(AIControl::Pocketinway(s, image));
    AIControl::pocketarray[0] = saved;
    // A pocket at the end of the line counts too, so a caller cannot pass the line to the target
    // pocket itself and expect false.
    EXPECT_TRUE(AIControl::Pocketinway(s, AIControl::pocketarray[2]));
}

// ---- Visibility and combinations ----

TEST_F(OpponentBoard, CanonGeometryAndTheCutAngleRule) {
    EmptyBoard();
    GameObject* target = Piece(0);
    GameObject* canon = Piece(1);
    Place(target, 0, 0);
    Vector3 T = target->transform.position(), goal(5, kY, 0);
    // Seen from the target, the angles between the canon piece and the goal are 180, 90 and about
    // 121.5 degrees. The last is just above 120, where the angle table starts; without the 0.3 it
    // would be exactly 120.
    struct Case { float x, z; bool recorded; } cases[] = {{-3, 0, true}, {0, -3, false}, {-3, 3 * std::sqrt(3.0f) - 0.3f, true}};
    for (const Case& k : cases) {
        Place(canon, k.x, k.z);
        // Both lists are emptied so that the sizes below describe this call alone. The aim point
        // is recorded even when the combination is refused.
        Sc(target)->ghostpoint.clear();
        Sc(target)->Canons.clear();
        ai().Ghosts_and_Canons(goal, target, "direct", T);
        ASSERT_EQ(Sc(target)->ghostpoint.size(), 1u);
        EXPECT_TRUE(Sc(target)->ghostpoint[0].ghostpoint == Vector3(-1, kY, 0));
        ASSERT_EQ(Sc(target)->Canons.size(), k.recorded ? 1u : 0u) << k.x << "," << k.z;
    }
    Place(canon, -3, 0);
    Sc(target)->Canons.clear();
    ai().Ghosts_and_Canons(goal, target, "direct", T);
    // This reference points into the list, so it must not be used after the clear further down.
    const Canons& C = Sc(target)->Canons.at(0);
    EXPECT_FLOAT_EQ(C.shotangle, 180);
    // The canon piece at x = -3 must be sent towards the target's aim point at -1, so the striker
    // aims one unit behind it, at -4.
    EXPECT_TRUE(C.ghostpoint == Vector3(-4, kY, 0));
    EXPECT_EQ(C.canontype, "bank or direct");
    // A third piece between the canon piece and the aim point blocks the combination; pocketed pieces never play.
    Place(Piece(2), -2, 0);
    Sc(target)->Canons.clear();
    ai().Ghosts_and_Canons(goal, target, "direct", T);
    EXPECT_EQ(Sc(target)->Canons.size(), 1u);  // only the blocker itself, now nearest, is recorded
    EXPECT_EQ(Sc(target)->Canons[0].canonpiece, Piece(2));
    Sc(target)->Canons.clear();
    // The same board with the kind "corner" records no combination.
    ai().Ghosts_and_Canons(goal, target, "corner", Sc(target)->cornerphantompositions[0]);
    EXPECT_TRUE(Sc(target)->Canons.empty());
}

TEST_F(OpponentBoard, DirectStageSkippedForTheQueenAtTheOpeningAndForTheLastPieceBeforeTheQueen) {
    // Opening of a standard game: nine own pieces and the queen.
    BoardState s = RandomState(7, Phase::Opening, 0, 1, 0);
    ApplyState(ai(), s);
    ASSERT_EQ(AIControl::AIpiecearray.size(), 10u);
    ai().visiblepockets();
    auto* q = Sc(AIControl::queengeetie);
    EXPECT_TRUE(q->visisblepockets.empty());
    // The queen may still have aim points from rail shots at this stage, but each must belong to
    // one of her images and not to her real position.
    for (const Ghostpoint& g : q->ghostpoint) EXPECT_TRUE(ai().VectorIsPhantom(g.piecevector));

    // One own piece and the queen: the piece waits for the queen unless she is covered or pocketed.
    for (bool queenCovered : {false, true}) {
        EmptyBoard();
        GameObject* own = AIControl::BlackGeeties[0];
        Place(own, 0, 2);
        Place(AIControl::queengeetie, 3, -2);
        q->covered = queenCovered;
        // Rebuilds the computer's candidate list from the flags, so it has to follow the placing
        // and the covered flag.
        AIControl::UpdateGeetiCount();
        ASSERT_EQ(AIControl::AIpiecearray.size(), 2u);
        ai().visiblepockets();
        EXPECT_EQ(Sc(own)->visisblepockets.empty(), !queenCovered) << queenCovered;
        EXPECT_FALSE(q->visisblepockets.empty());
    }
}

TEST_F(OpponentBoard, PiecesBeyondTheTenthAreNotExaminedAndKeepNoOldAimPoints) {
    BoardState s = RandomState(11, Phase::Opening, 0, 0, 0);  // freestyle, all nineteen on the board
    ApplyState(ai(), s);
    ASSERT_EQ(AIControl::AIpiecearray.size(), 19u);
    GameObject* eleventh = AIControl::AIpiecearray[10];
    // Stale entries are planted first, so finding the lists empty afterwards shows that the pass
    // clears even pieces it does not examine.
    Sc(eleventh)->ghostpoint.push_back(Ghostpoint{});
    Sc(eleventh)->visisblepockets.push_back(Vector3());
    ai().visiblepockets();
    EXPECT_TRUE(Sc(eleventh)->ghostpoint.empty());
    EXPECT_TRUE(Sc(eleventh)->visisblepockets.empty());
    EXPECT_FALSE(Sc(AIControl::AIpiecearray[0])->ghostpoint.empty());
}

TEST_F(OpponentBoard, AdvancedStagesFollowScoreAndQueen) {
    // With the queen uncovered, or covered by the other player, 5 is enough. When the computer
    // covered her the bar is higher: 7 is still too low and 9 passes.
    struct Case { int score; bool covered; const char* pocketer; bool advanced; } cases[] = {
        {4, false, "", false}, {5, false, "", true}, {6, true, "AI", false}, {7, true, "AI", false},
        {9, true, "AI", true}, {6, true, "player1", true},
    };
    for (const Case& k : cases) {
        ai().AIScore = k.score;
        Sc(AIControl::queengeetie)->covered = k.covered;
        Sc(AIControl::queengeetie)->pocketer = k.pocketer;
        EXPECT_EQ(ai().AdvancedStage(), k.advanced) << k.score << " " << k.covered << " " << k.pocketer;
    }
}

// ---- Turn driver ----

TEST_F(OpponentBoard, BaselineScanStepsByTheStrikerAndKeepsClearOfPieces) {
    EmptyBoard();
    ai().cuecollider_radius = 1.0f;
    ai().FindCandidatePositions();
    // With a radius of 1 the scan runs from 5 down to -4 in steps of 1, then adds the two ends of
    // the baseline, -5.91 first and 5.91 last.
    std::vector<float> expected = {5, 4, 3, 2, 1, 0, -1, -2, -3, -4, -5.91f, 5.91f};
    ASSERT_EQ(ai().list.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(ai().list[i].x, expected[i], 1e-3) << i;

    // A piece 1.09 from a scanned position removes it; at 1.1 it does not.
    for (auto [gap, kept] : {std::pair{1.09f, false}, std::pair{1.1001f, true}}) {
        EmptyBoard();
        ai().cuecollider_radius = 1.0f;
        GameObject* g = Piece(0);
        // This case sets the position directly, at the striker's height so that the distance is
        // exactly the gap, and therefore has to clear the pocketed flag itself.
        Sc(g)->pocketed = false;
        g->transform.SetPosition(Vector3(2, scene::kStrikerY, 7.1f - gap));
        ai().FindCandidatePositions();
        bool has2 = false;
        for (const Vector3& p : ai().list) has2 = has2 || std::fabs(p.x - 2) < 1e-3;
        EXPECT_EQ(has2, kept) << gap;
    }
}

class OpponentTurn : public OpponentTest {
protected:
    void MakeAITurn() {
        auto cur = std::make_shared<PlayerObject>();
        cur->playername = "AI";
        cur->playertype = "AI";
        cur->playerColour = "black";
        Rules::currentplayer = cur;
    }
    // The force limits of a planned shot, as the turn computes them.
    ForceBounds Bounds(const ShotOptions& o) {
        BoardFeel f = ai().feel;
        f.ghostOffset = ai().cuecollider_radius;
        return PlanForceBounds(f, o);
    }
    // Runs frames until the strike (2 seconds after the decision) and returns the striker's speed right after it.
    float StrikerSpeedAfterStrike() {
        // 200 frames of 1/60 second cover about 3.3 seconds, enough for the 2-second wait. The
        // loop ends on the frame of the strike, before friction has slowed the striker much.
        for (int i = 0; i < 200 && ai().fired == 1; ++i) engine().Frame(1.0f / 60);
        return AIControl::playerdisc->GetComponent<Rigidbody>()->velocity().magnitude();
    }
};

TEST_F(OpponentTurn, TheBreakDrawsPositionRackTurnAndForce) {
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        Random::InitState(seed);
        ApplyState(ai(), RandomState(3, Phase::Opening, 0, 1, 0));
        MakeAITurn();
        AIControl::breakshot = true;
        GameObject* geeties = Find("geeties");
        // Starting from no rotation makes the measured angle equal to the turn given to the rack.
        geeties->transform.SetRotation(Quaternion::identity());
        ai().TakeTurn();
        EXPECT_FALSE(AIControl::breakshot);
        ASSERT_GE(ai().list.size(), 2u);
        Vector3 at = AIControl::playerdisc->transform.position();
        // The last scanned position is left out of the draw, so the list needs at least two
        // entries.
        EXPECT_FALSE(at == ai().list.back());
        bool among = false;
        for (const Vector3& p : ai().list) among = among || p == at;
        EXPECT_TRUE(among);
        float angle = Quaternion::Angle(Quaternion::identity(), geeties->transform.rotation());
        EXPECT_GE(angle, 0);
        EXPECT_LE(angle, 179.01f);
        EXPECT_TRUE(AIControl::CurrentShotOptions.empty());
        EXPECT_EQ(ai().fired, 1);
        // The strike is still waiting at this point; stopping it keeps it from firing into the
        // next seed's board.
        ai().StopAllCoroutines();
    }
}

TEST_F(OpponentTurn, NoCandidateFiresAtTheCentreWithForce150AfterTwoSeconds) {
    EmptyBoard();  // nothing to play
    MakeAITurn();
    AIControl::breakshot = false;
    ai().TakeTurn();
    EXPECT_TRUE(AIControl::CurrentShotOptions.empty());
    EXPECT_EQ(ai().fired, 1);
    EXPECT_FALSE(AIControl::shot_selection_in_progress);
    engine().Frame(1.0f);
    EXPECT_EQ(ai().fired, 1);  // not yet struck
    float mass = AIControl::playerdisc->GetComponent<Rigidbody>()->mass;
    float speed = StrikerSpeedAfterStrike();
    EXPECT_EQ(ai().fired, 0);
    EXPECT_FALSE(ai().moved);
    // An impulse of 150 on a body at rest gives a speed of 150 divided by its mass; the 5 percent
    // allows for slowing within the step.
    EXPECT_NEAR(speed, 150 / mass, 0.05f * 150 / mass);
    EXPECT_GE(Time::time, 2.0);
}

TEST_F(OpponentTurn, ChosenStraightShotIsBlurredByDifficultyAndForcedByDistance) {
    // The spread is the largest relative change of the aim: difficulty 0 scales it by a factor
    // between 0.8 and 1.2, 1 by 0.96 to 1.04, and 2 not at all.
    struct Case { int difficulty; float spread; } cases[] = {{0, 0.2f}, {1, 0.04f}, {2, 0.0f}};
    for (const Case& k : cases) {
        EmptyBoard();
        Place(Piece(0), 7.0f, 7.0f);  // straight into the top-right pocket from the baseline
        AIControl::UpdateGeetiCount();
        MakeAITurn();
        AIControl::breakshot = false;
        AIControl::ai_difficulty = k.difficulty;
        // The exact choice first, without the strike.
        ai().visiblepockets();
        ai().FindCandidatePositions();
        ai().SearchCandidatePositions();
        int best = AIControl::BestCandidate(AIControl::CurrentShotOptions);
        ASSERT_GE(best, 0);
        // Taken as a copy, because the turn below searches again and blurs the record it chooses.
        ShotOptions exact = *AIControl::CurrentShotOptions[best];
        ApplyState(ai(), [&] { BoardState s; s.at.assign(19, Vector3()); s.pocketed.assign(19, true);
            // Parks the other pieces in the four corners below the board, each shifted by 0.01 per
            // index so that no two share a position, which would confuse look-ups by position.
            // Piece 5, for example, goes to x = 9.35, z = 9.3.
            for (int i = 0; i < 19; ++i) s.at[i] = Vector3((i % 2 ? 9.3f : -9.3f) + 0.01f * i, -2.0f, (i % 4 < 2 ? 9.3f : -9.3f));
            s.pocketed[0] = false; s.at[0] = Vector3(7, 0, 7); return s; }());
        ai().TakeTurn();
        // Reuses the earlier index, which holds as long as the same board yields the same
        // candidates in the same order.
        const ShotOptions& chosen = *AIControl::CurrentShotOptions[best];
        ASSERT_EQ(chosen.shot_type, exact.shot_type);
        float rx = chosen.target_vector.x / exact.target_vector.x, rz = chosen.target_vector.z / exact.target_vector.z;
        // One factor scales both x and z, so the two ratios must agree, while the height stays
        // untouched.
        EXPECT_NEAR(rx, rz, 1e-5);
        EXPECT_LE(std::fabs(rx - 1), k.spread + 1e-6);
        EXPECT_EQ(chosen.target_vector.y, exact.target_vector.y);
        if (exact.shot_type == "straight" || exact.shot_type == "canon") {
            float a = (chosen.cueposition - chosen.target_vector).magnitude();
            float b = (chosen.target_vector - chosen.targetpocket).magnitude();
            float m = std::clamp(a + b, 2.0f, 21.0f);
            // A path longer than 21 is treated as 20, not 21, so the force drops slightly just
            // past the limit.
            if (a + b > 21) m = 20;
            float f = 8.4139f * m - 0.0982f * m * m + 15.378f;
            // With m = 10 and a = 6 the base force is about 89.7 and the added share 0.3944,
            // giving about 125.1. A cut below 168 degrees then raises it to about 162.6.
            if (a < 12) f = f + f * (0.0034f * m * m - 0.0827f * a + 0.5506f);
            if (chosen.shotangle < 168) f *= 1.3f;
            // The calculation as written, then kept within what the planned path needs on this board.
            EXPECT_FLOAT_EQ(ai().shotforce, BoundForce(std::min(f, 400.0f), Bounds(exact)));
        } else {
            EXPECT_EQ(ai().shotforce, BoundForce(350.0f, Bounds(exact)));
        }
        EXPECT_TRUE(AIControl::playerdisc->transform.position() == chosen.cueposition);
        ai().StopAllCoroutines();
    }
}

TEST_F(OpponentTurn, RailShotsAreStruckWith350WithinThePathsLimits) {
    // Over seeded boards, every chosen shot that is not a straight or canon shot gets the fixed force, kept
    // within what its planned path needs.
    int railChoices = 0;
    for (std::uint32_t seed = 0; seed < 60 && railChoices < 3; ++seed) {
        ApplyState(ai(), RandomState(seed, Phase::End));
        MakeAITurn();
        AIControl::breakshot = false;
        AIControl::ai_difficulty = 2;  // no blur: the chosen record is the planned path
        ai().TakeTurn();
        int best = AIControl::BestCandidate(AIControl::CurrentShotOptions);
        // A board without a candidate takes the fixed centre shot and has no record to compare.
        if (best < 0) continue;
        const std::string& kind = AIControl::CurrentShotOptions[best]->shot_type;
        if (kind != "straight" && kind != "canon") {
            EXPECT_EQ(ai().shotforce, BoundForce(350.0f, Bounds(*AIControl::CurrentShotOptions[best]))) << kind;
            ++railChoices;
        }
        ai().StopAllCoroutines();
    }
    // Keeps the test from passing without having checked a single rail shot.
    EXPECT_GT(railChoices, 0);
}

TEST_F(OpponentTurn, NotTheComputersTurnLeavesNoSearchRunning) {
    auto cur = std::make_shared<PlayerObject>();
    cur->playername = "player1";
    cur->playertype = "player";
    Rules::currentplayer = cur;
    ai().TakeTurn();
    EXPECT_FALSE(AIControl::shot_selection_in_progress);
    EXPECT_EQ(ai().fired, 0);
}

TEST_F(OpponentTurn, TriggerRunsOnceWhenItIsTheComputersTurn) {
    ApplyState(ai(), RandomState(5, Phase::Mid));
    MakeAITurn();
    // The trigger needs all of these together: the computer's turn, a chosen colour, no main menu
    // and a turn not yet taken. With the break flag off, the turn goes through the search and
    // fills the shot list.
    AIControl::colorselected = true;
    AIControl::mainmenuactive = false;
    AIControl::turntaken = false;
    AIControl::breakshot = false;
    ai().Update();
    EXPECT_TRUE(AIControl::turntaken);
    EXPECT_EQ(ai().fired, 1);
    size_t n = AIControl::CurrentShotOptions.size();
    ai().Update();  // taken: nothing more this turn
    EXPECT_EQ(AIControl::CurrentShotOptions.size(), n);
    ai().StopAllCoroutines();
}

}  // namespace
}  // namespace carrom::testing
