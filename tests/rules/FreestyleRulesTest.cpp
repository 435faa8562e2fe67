// The freestyle judgement, one board per row: player 1 scores as white, player 2 as black, any piece counts.
#include "RulesFixture.h"

namespace carrom::testing {
namespace {

// One board and its expected judgement. An empty foul text means no foul is expected; back names
// exactly the pieces returned to the board; queen is "board", "pocketed" (awaiting its cover) or
// "covered".
struct FreestyleCase {
    const char* name;
    Board board;
    const char* foul;
    std::set<std::string> back;
    int whiteScore, blackScore;
    const char* queen;
    bool shooterAgain;
};

// GoogleTest finds this by argument lookup and prints the row's name in failures instead of the
// bytes of the struct.
void PrintTo(const FreestyleCase& c, std::ostream* os) { *os << c.name; }


// Builds a board inside the table's initializer. The mode is set before the row's function runs,
// so a row lists only what differs from a default freestyle board.
Board F(std::function<void(Board&)> f) {
    Board b;
    b.mode = "freestyle";
    f(b);
    return b;
}

// The rows fix the values: a white piece gives 20, a black one 10 and the queen 50, whichever
// player pockets them. White1 and Black1 together make the 30 of the first row.
const FreestyleCase kCases[] = {
    {"WhiteAndBlackPieceScoreThirty", F([](Board& b) { b.inTurn = {"White1", "Black1"}; }), "", {}, 30, 0, "board",
     true},
    {"PlayerTwoScoresAsBlack", F([](Board& b) {
         b.shooter = "black";
         b.inTurn = {"White1"};
     }),
     "", {}, 0, 20, "board", true},
    {"NothingPocketedPasses", F([](Board& b) {}), "", {}, 0, 0, "board", false},
    {"FirstShotQueenAloneIsAFoul", F([](Board& b) {
         b.turnsBefore = 0;
         b.inTurn = {"Queen"};
     }),
     "Foul - Queen pocketed before scoring any points", {"Queen"}, 0, 0, "board", false},
    {"QueenWithAPieceBeforeScoringIsAFoul", F([](Board& b) { b.inTurn = {"Queen", "White1"}; }),
     "Foul - Queen pocketed before scoring any points", {"Queen"}, 0, 0, "board", false},
    {"QueenAndBlackWithTwentyCoversForEighty", F([](Board& b) {
         // 20 held before, 50 for the queen and 10 for Black1 make 80. The piece falling in the
         // same shot serves as the cover.
         b.mineBefore = {"White1"};
         b.whiteScore = 20;
         b.inTurn = {"Queen", "Black1"};
     }),
     "", {}, 80, 0, "covered", true},
    {"QueenAloneWithTwentyAwaitsCover", F([](Board& b) {
         // The score stays at 20: the queen's 50 points are not given until she is covered.
         b.mineBefore = {"White1"};
         b.whiteScore = 20;
         b.inTurn = {"Queen"};
     }),
     "", {}, 20, 0, "pocketed", true},
    {"AnyPieceNextShotCoversTheQueen", F([](Board& b) {
         // The cover pays for both: 20 before, 20 for White2 and 50 for the queen make 90.
         b.mineBefore = {"White1"};
         b.whiteScore = 20;
         b.queenAwaitingCover = true;
         b.inTurn = {"White2"};
     }),
     "", {}, 90, 0, "covered", true},
    {"NothingNextShotReturnsTheQueen", F([](Board& b) {
         b.mineBefore = {"White1"};
         b.whiteScore = 20;
         b.queenAwaitingCover = true;
     }),
     "", {"Queen"}, 20, 0, "board", false},
    {"StrikerReturnsOwnColourKeepsOpponentsAndTakesTen", F([](Board& b) {
         // White2 goes back as the shooter's own colour and Black2 stays down without scoring. The
         // penalty then returns Black1 from earlier and takes its 10 points, so 10 falls to 0.
         b.mineBefore = {"Black1"};
         b.whiteScore = 10;
         b.strikerIn = true;
         b.inTurn = {"White2", "Black2"};
     }),
     "Foul - Striker Pocketed", {"White2", "Black1"}, 0, 0, "board", false},
    {"StrikerWithOwnWhiteOnlyTakesTwentyOfAnEarlierPiece", F([](Board& b) {
         // White5 goes back before it has earned anything; the 20 points lost are those of White3,
         // the earlier piece returned as the penalty.
         b.mineBefore = {"White3"};
         b.whiteScore = 20;
         b.strikerIn = true;
         b.inTurn = {"White5"};
     }),
     "Foul - Striker Pocketed", {"White3", "White5"}, 0, 0, "board", false},
    {"StrikerWithNothingLeftToReturnTakesNoPoints", F([](Board& b) {
         b.whiteScore = 0;
         b.strikerIn = true;
         b.inTurn = {"White5"};
     }),
     "Foul - Striker Pocketed", {"White5"}, 0, 0, "board", false},
    {"StrikerAloneWithNothingPocketed", F([](Board& b) { b.strikerIn = true; }), "Foul - Striker Pocketed", {}, 0, 0,
     "board", false},
    {"StrikerReturnsTheQueenPocketedWithIt", F([](Board& b) {
         // Two pieces were held but only one is returned, so 40 drops by 20. The queen goes back
         // too and gives no points.
         b.whiteScore = 40;
         b.mineBefore = {"White1", "White2"};
         b.strikerIn = true;
         b.inTurn = {"Queen"};
     }),
     "Foul - Striker Pocketed", {"Queen", "White1"}, 20, 0, "board", false},
    {"StrikerReturnsTheQueenAwaitingCover", F([](Board& b) {
         b.whiteScore = 40;
         b.mineBefore = {"White1", "White2"};
         b.queenAwaitingCover = true;
         b.strikerIn = true;
     }),
     "Foul - Striker Pocketed", {"Queen", "White1"}, 20, 0, "board", false},
    {"LastPiecesBeforeTheQueenAreAFoul", F([](Board& b) {
         // Eight pieces each, worth 8 x 20 = 160 and 8 x 10 = 80, are down and the queen is still
         // on the board. Both last pieces come back and neither score moves.
         b.mineBefore = Pieces("White", 1, 8);
         b.theirsBefore = Pieces("Black", 1, 8);
         b.whiteScore = 160;
         b.blackScore = 80;
         b.inTurn = {"White9", "Black9"};
     }),
     "Foul - last piece pocketed before covering the Queen", {"White9", "Black9"}, 160, 80, "board", false},
};

class FreestyleJudgement : public RulesTest, public ::testing::WithParamInterface<FreestyleCase> {};

TEST_P(FreestyleJudgement, Judges) {
    const FreestyleCase& c = GetParam();
    PlayerRef next = Judge(c.board);
    // A non-zero first character means the row expects a foul; the flag, the message and the panel
    // must all agree with it.
    EXPECT_EQ(Rules::fouled, *c.foul != 0);
    EXPECT_EQ(rules_->foulMessage, c.foul);
    EXPECT_EQ(Active("FoulPanel"), *c.foul != 0);
    if (*c.foul) {
        EXPECT_EQ(TextOf("FoulText"), c.foul);
    }
    // Compared as whole sets, so a piece returned without being expected fails as surely as one
    // that is missing.
    EXPECT_EQ(PutBack(), c.back);
    for (auto& n : c.back) ExpectOnFreeGridPoint(n);
    EXPECT_EQ(Pocket::whitescore, c.whiteScore);
    EXPECT_EQ(Pocket::blackscore, c.blackScore);
    EXPECT_EQ(QueenState(), c.queen);
    if (std::string(c.queen) == "covered") {
        // In the scene the queen names the covering player, while the record below keeps that
        // player's colour.
        EXPECT_EQ(Flags("Queen")->who_covered, *Rules::currentplayer->playername);
        // The saved match keeps the colour, as the standard cover does, for the resumed indicator.
        EXPECT_EQ(Push::stored_data->who_covered.value_or(""), c.board.shooter);
        EXPECT_TRUE(Active(c.board.shooter == "white" ? "WhiteOwnsPink" : "BlackOwnsPink"));
    }
    // Judge() returns the player to move, compared as an object with the shooter or the opponent.
    EXPECT_EQ(next, c.shooterAgain ? Rules::currentplayer : Rules::opponentplayer);
    EXPECT_FALSE(Rules::board_winner);
}

INSTANTIATE_TEST_SUITE_P(Board, FreestyleJudgement, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The shot that pockets the last piece ends the board with its points counted.
TEST_F(RulesTest, FreestyleLastPieceEndsTheBoard) {
    Board b;
    b.mode = "freestyle";
    b.mineBefore = Pieces("White", 1, 8);
    b.theirsBefore = Pieces("Black", 1, 9);
    b.queenCoveredBy = "player1";
    // The starting scores match the pieces down: 8 x 20 + 50 for the covered queen is 210, and 9 x
    // 10 is 90. White9 adds 20 for 230, which then becomes white's game total.
    b.whiteScore = 210;
    b.blackScore = 90;
    b.inTurn = {"White9"};
    PlayerRef next = Judge(b);
    EXPECT_FALSE(Rules::fouled);
    EXPECT_EQ(Pocket::whitescore, 230);
    EXPECT_TRUE(Rules::board_winner);
    EXPECT_EQ(Pocket::whitegamescore, 230);
    EXPECT_TRUE(Active("nextboardmenu"));
    EXPECT_EQ(next, Rules::currentplayer);
}

}  // namespace
}  // namespace carrom::testing
