// Putting pieces back: the free points of the centre grid, the random choice among them, pieces off the board,
// and the turn records the judgement keeps.
#include "RulesFixture.h"

namespace carrom::testing {
namespace {

// Drives the piece-returning and bookkeeping calls of the rules object directly and checks the
// pieces and the shared static state afterwards. The fixture starts a scene and spreads the pieces
// on a ring. A grid test then overwrites Push::centregrid, pockets or moves a piece, and calls
// Returnpiece, which sorts the grid into Push::validplacements and draws from it. The later tests
// lay a Board or fill Pocket::pocketed_in_turn by hand before judging, so what they set up must be
// complete before the call.
class ReturnPiece : public RulesTest {
protected:
    // A distance between piece centres. The factor 1.05 is the one ExpectOnFreeGridPoint uses, so
    // the two must change together.
    float Clearance() { return 1.05f * Find("AIController")->GetComponent<AIControl>()->goti_collider_radius; }
    Vector3 PosOf(const std::string& n) { return Find(n)->transform.position(); }
    // Shifts along x alone, so the distance to p is exactly the size of d, and a negative d lands
    // on the opposite side.
    Vector3 Away(const Vector3& p, float d) { return Vector3(p.x + d, p.y, p.z); }
};

// Grid points set by the test: an occupied point (a piece within the clearance), free ones, the piece's own.
TEST_F(ReturnPiece, ChoosesAmongFreePointsOnly) {
    struct Row {
        const char* name;
        int occupied, free;
        bool ownPoint;     // one more point where the returned piece itself lies
        int expectedIndex; // into the free points; -1: stays pocketed
    };
    const Row rows[] = {
        {"NoFreePointStaysPocketed", 3, 0, false, -1},
        {"OneFreePointIsAlwaysTaken", 3, 1, false, 0},
        {"TwoFreePointsTakeTheFirst", 2, 2, false, 0},
        {"ThePieceItselfDoesNotBlockAPoint", 2, 0, true, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<Vector3> grid, freePoints;
        const char* blockers[] = {"Black1", "Black2", "Black3"};
        // At 0.95 of the clearance from a piece on the ring, the point counts as occupied,
        // whichever piece is being returned.
        for (int i = 0; i < r.occupied; ++i) grid.push_back(Away(PosOf(blockers[i]), 0.95f * Clearance()));
        for (int i = 0; i < r.free; ++i) {
            // The points are (-8, -8.5) and (-5, -8.5), both more than three units outside the
            // ring of radius 6.5, so no scattered piece comes near them.
            Vector3 p(-8.0f + 3.0f * i, Flags("White1")->original_location.y, -8.5f);
            grid.push_back(p);
            freePoints.push_back(p);
        }
        if (r.ownPoint) {
            // The piece lies on this point itself (on the board, as when it is knocked off and comes back).
            Vector3 p(6.0f, Flags("White1")->original_location.y, 6.0f);
            grid.push_back(p);
            freePoints.push_back(p);
        }
        Push::centregrid = grid;
        // The point is drawn at random, so one pass could succeed by luck. Twenty passes must all
        // give the same index.
        for (int attempt = 0; attempt < 20; ++attempt) {
            // The piece is set on its own grid point before the call. It is at distance zero from
            // that point, which would count as occupied if the piece were compared with itself.
            if (r.ownPoint) {
                Flags("White1")->pocketed = false;
                Find("White1")->transform.SetPosition(freePoints[0]);
            } else {
                // A successful return clears the pocketed state, so the piece has to be pocketed
                // again for each attempt.
                Pocketed("White1", "player1");
            }
            rules_->Returnpiece(Find("White1"));
            // Checked after every attempt, this also shows that the list is rebuilt by each call.
            // A list that kept growing would hold two entries after the second pass of the
            // one-point row.
            EXPECT_EQ(Push::validplacements.size(), freePoints.size());
            if (r.expectedIndex < 0) {
                // With nothing free the call must leave the pocketed state whole: the flag, who
                // pocketed it and the kinematic body.
                EXPECT_TRUE(Flags("White1")->pocketed);
                EXPECT_EQ(Flags("White1")->pocketer, "player1");
                EXPECT_TRUE(Find("White1")->GetComponent<Rigidbody>()->isKinematic);
            } else {
                const Vector3& want = freePoints[r.expectedIndex];
                EXPECT_FALSE(Flags("White1")->pocketed);
                EXPECT_FLOAT_EQ(PosOf("White1").x, want.x);
                EXPECT_FLOAT_EQ(PosOf("White1").z, want.z);
            }
        }
    }
}

TEST_F(ReturnPiece, PointJustOutsideTheClearanceIsFree) {
    Pocketed("White1", "player1");
    Vector3 inside = Away(PosOf("Black1"), 0.99f * Clearance());
    // The two points lie on opposite sides of Black1, at 0.99 and 1.01 of the clearance. Only the
    // second is free, so the result does not depend on the draw.
    Vector3 outside = Away(PosOf("Black1"), -1.01f * Clearance());
    Push::centregrid = {inside, outside};
    rules_->Returnpiece(Find("White1"));
    // Stops here if the piece is still pocketed, because its position would then say nothing about
    // the chosen point.
    ASSERT_FALSE(Flags("White1")->pocketed);
    EXPECT_FLOAT_EQ(PosOf("White1").x, outside.x);
}

TEST_F(ReturnPiece, ManyDrawsCoverAllButTheLastFreePoint) {
    std::vector<Vector3> grid;
    // The x values are -8, -5.5, -3 and -0.5. They are far enough apart for the 1e-4 match below
    // to fit one index at most.
    for (int i = 0; i < 4; ++i) grid.push_back(Vector3(-8.0f + 2.5f * i, Flags("White1")->original_location.y, -8.5f));
    Push::centregrid = grid;
    std::set<int> chosen;
    // Two hundred draws make it practically certain that each reachable index turns up, and the
    // fixture seeds Random with 7, which makes the run repeatable.
    for (int k = 0; k < 200; ++k) {
        Pocketed("White1", "player1");
        rules_->Returnpiece(Find("White1"));
        for (int i = 0; i < 4; ++i)
            if (std::fabs(PosOf("White1").x - grid[i].x) < 1e-4f) chosen.insert(i);
    }
    // Index 3 is left out because the draw stops one short of the last free point. The same rule
    // makes two free points always give the first.
    EXPECT_EQ(chosen, (std::set<int>{0, 1, 2}));
}

// Height away from the resting height, as a share of it: 60 % or less stays, more comes back.
TEST_F(ReturnPiece, OffBoardPiecesComeBack) {
    struct Row {
        const char* name;
        float share;  // of the resting height, added to it
        bool back;
    };
    // Shares of 0.5 and 0.7 are tried in both directions, so the limit must apply to the size of
    // the difference and not only to pieces that sank.
    const Row rows[] = {{"Resting", 0.0f, false},   {"HalfUp", 0.5f, false},  {"HalfDown", -0.5f, false},
                        {"LiftedAbove", 0.7f, true}, {"SunkBelow", -0.7f, true}, {"FallenToTheFloor", -150.0f, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GameObject* go = Find("Black5");
        float y0 = Flags("Black5")->original_location.y;
        // A share of 0.7 puts the piece at 1.7 times its resting height, and -150 at -149 times.
        // The corner at x -7.5, z 7.5 is outside the ring, so a piece left alone is easy to tell
        // from one that was moved.
        Vector3 start(-7.5f, y0 + r.share * y0, 7.5f);
        go->transform.SetPosition(start);
        rules_->CheckOffBoardPieces();
        Vector3 p = go->transform.position();
        if (r.back) {
            ExpectOnFreeGridPoint("Black5");
        } else {
            EXPECT_FLOAT_EQ(p.x, start.x);
            EXPECT_FLOAT_EQ(p.y, start.y);
        }
    }
}

TEST_F(ReturnPiece, PocketedPiecesAreNotOffBoard) {
    Pocketed("Black5", "player1");
    // Read after pocketing, so the height is compared with where the pocket left the piece, not
    // with its place on the board.
    Vector3 under = PosOf("Black5");
    rules_->CheckOffBoardPieces();
    EXPECT_TRUE(Flags("Black5")->pocketed);
    EXPECT_EQ(PosOf("Black5").y, under.y);
}

TEST_F(RulesTest, UnderboardCountsByColourAndPocketer) {
    Board b;
    // White1, White2 and White3 make three white pieces, and Black1, Black2 and Black3 three black
    // ones. The shooter holds two white and one black. The queen is in neither count, though the
    // shooter pocketed it.
    b.mineBefore = {"White1", "White2", "Black1", "Queen"};
    b.theirsBefore = {"White3", "Black2", "Black3"};
    Lay(b);
    rules_->Check_Underboard();
    EXPECT_EQ(rules_->white_underboardcount, 3);
    EXPECT_EQ(rules_->black_underboardcount, 3);
    EXPECT_EQ(rules_->currentplayer_whitepieces, 2);
    EXPECT_EQ(rules_->currentplayer_blackpieces, 1);
}

// Each judged turn is kept on its own, in memory and in the saved match.
TEST_F(RulesTest, JudgedTurnsAreKeptSeparately) {
    Board first;
    // With no earlier turns both trackers start empty, so a size of two further down means one
    // record per judgement.
    first.turnsBefore = 0;
    first.inTurn = {"White1", "White2"};
    Judge(first);
    Pocket::pocketed_in_turn->pocketed_gotis.clear();  // what the turn cycle does at the end of a turn
    Pocket::pocketed_in_turn->discpotted = false;
    Pocketed("White3", "player1");
    Pocket::pocketed_in_turn->pocketed_gotis.push_back(Find("White3"));
    Pocket::pocketed_in_turn->discpotted = true;
    rules_->Assess_Turn_NewStandard();

    ASSERT_EQ(Pocket::CurrentGameTracker.size(), 2u);
    // The live turn was cleared after the first judgement, yet two pieces remain here. The record
    // must therefore be a copy and not a reference to the live turn.
    EXPECT_EQ(Pocket::CurrentGameTracker[0]->pocketed_gotis.size(), 2u);
    EXPECT_FALSE(Pocket::CurrentGameTracker[0]->discpotted);
    EXPECT_EQ(Pocket::CurrentGameTracker[1]->pocketed_gotis, std::vector<GameObject*>{Find("White3")});
    EXPECT_TRUE(Pocket::CurrentGameTracker[1]->discpotted);

    auto& saved = *Push::stored_data->CurrentGameTracker;
    ASSERT_EQ(saved.size(), 2u);
    // Compares the pointers: two entries sharing one object would both show the latest turn.
    EXPECT_NE(saved[0], saved[1]);
    EXPECT_EQ(*saved[0]->pocketed_gotis, (std::vector<NullableString>{"White1", "White2"}));
    EXPECT_EQ(*saved[1]->pocketed_gotis, (std::vector<NullableString>{"White3"}));
    EXPECT_TRUE(saved[1]->discpotted);
    EXPECT_FALSE(saved[1]->shot_taker.has_value());
    // The newest saved record is one shared object, reached through the match data and through
    // Rules, so a change made through one is seen by the other.
    EXPECT_EQ(Push::stored_data->pocketed_in_turn, saved[1]);
    EXPECT_EQ(Rules::stored_pocketed_in_turn, saved[1]);
}

// A queen pocketed two turns ago and returned is not "pocketed recently": only the turn before counts.
TEST_F(RulesTest, QueenTwoTurnsAgoDoesNotCover) {
    Board b;
    // Lay makes two saved turns, and the queen is then written into the older one, index 0. The
    // turn just before this one stays empty.
    b.turnsBefore = 2;
    b.mineBefore = {"White1"};
    b.whiteScore = 1;
    Lay(b);
    (*Push::stored_data->CurrentGameTracker)[0]->pocketed_gotis->push_back("Queen");
    Pocketed("Queen", "player1");  // still down, as if nothing returned it
    Pocketed("White2", "player1");
    Pocket::pocketed_in_turn->pocketed_gotis.push_back(Find("White2"));
    rules_->Assess_Turn_NewStandard();
    // White2 would cover the queen if older turns counted. Instead the queen ends up uncovered and
    // back on the board.
    EXPECT_FALSE(Flags("Queen")->covered);
    EXPECT_FALSE(Flags("Queen")->pocketed);
}

TEST_F(RulesTest, FoulMessageShowsForTwoSeconds) {
    rules_->StartCoroutine(rules_->Set_Foul_Text("Foul - Striker pocketed"));
    // The panel must be up as soon as the coroutine starts, before any frame has run.
    EXPECT_TRUE(Active("FoulPanel"));
    EXPECT_EQ(TextOf("FoulText"), "Foul - Striker pocketed");
    for (int i = 0; i < 90; ++i) engine().Frame(0.02f);  // 1.8 s
    EXPECT_TRUE(Active("FoulPanel"));
    for (int i = 0; i < 20; ++i) engine().Frame(0.02f);  // 2.2 s
    EXPECT_FALSE(Active("FoulPanel"));
}

TEST_F(RulesTest, ScoreDisplayFollowsTheScoresUntilTheBoardIsWon) {
    Pocket::whitescore = 4;
    Pocket::blackscore = -1;
    Pocket::whitegamescore = 12;
    Pocket::blackgamescore = 7;
    engine().Frame(0.02f);
    EXPECT_EQ(TextOf("WhiteBoardScore"), "4");
    EXPECT_EQ(TextOf("BlackBoardScore"), "-1");
    EXPECT_EQ(TextOf("WhiteGameScore"), "12");
    EXPECT_EQ(TextOf("BlackGameScore"), "7");
    // Once the round is finished the texts are frozen, so the new score of 9 must not replace the
    // 4 already shown.
    rules_->round_finished = true;
    Pocket::whitescore = 9;
    engine().Frame(0.02f);
    EXPECT_EQ(TextOf("WhiteBoardScore"), "4");
}

TEST_F(RulesTest, UiStartsHiddenAndIsWired) {
    for (const char* n : {"FoulPanel", "WhiteOwnsPink", "BlackOwnsPink", "nextboardmenu", "gameovermenu"})
        EXPECT_FALSE(Active(n)) << n;
    EXPECT_EQ(rules_->foul_Info_GO, Find("FoulPanel"));
    EXPECT_EQ(rules_->foul_info, Find("FoulText")->GetComponent<Text>());
    EXPECT_EQ(rules_->gamewinnertext, Find("GameWinnerText")->GetComponent<Text>());
    EXPECT_EQ(rules_->boardwinnertext, Find("BoardWinnerText")->GetComponent<Text>());
    EXPECT_EQ(Rules::queen, Find("Queen"));
    EXPECT_EQ(Find("FoulPanel")->transform.parent(), &Find("Canvas")->transform);
}

}  // namespace
}  // namespace carrom::testing
