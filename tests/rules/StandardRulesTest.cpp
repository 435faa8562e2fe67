// The standard judgement, one board per row: fouls and their message, pieces put back, owed pieces, board scores,
// the queen, who moves next and the board-end menus.
#include <cmath>

#include "RulesFixture.h"

namespace carrom::testing {
namespace {

// Judges one prepared board per table row and compares everything the judgement changes. A row's
// Board goes through Judge, which lays it out and calls Assess_Turn_NewStandard; the returned
// player and the static state of Rules, Pocket and Push are then checked against the rest of the
// row. The fixture records which pieces are pocketed just before judging, and that record is what
// the expected returned pieces are measured against. Rows depend on the Board defaults: standard
// mode, white shooting as player 1, the computer opposing, and one earlier turn.
struct StandardCase {
    const char* name;
    Board board;
    const char* foul;                  // "" for no foul
    std::set<std::string> back;        // pieces put back on the board
    int owedWhite, owedBlack;
    int whiteScore, blackScore;
    const char* queen;                 // "board", "pocketed" or "covered"
    bool shooterAgain;
    const char* menu = "";             // "", "nextboardmenu" or "gameovermenu"
};

// GoogleTest finds this through the argument's namespace and prints the row's name on failure.
// Without it the row would be dumped as bytes.
void PrintTo(const StandardCase& c, std::ostream* os) { *os << c.name; }


// Lets a row set just the fields that differ from the defaults. A row that leaves turnsBefore
// alone is therefore not a first turn, and pocketing an opponent's piece is a foul in it.
Board B(std::function<void(Board&)> f) {
    Board b;
    f(b);
    return b;
}

const StandardCase kCases[] = {
    {"FirstTurnOpponentPieceIsNoFoulAndPasses", B([](Board& b) { b.turnsBefore = 0; b.inTurn = {"Black1"}; }),
     "", {}, 0, 0, 0, 1, "board", false},
    {"FirstTurnOpponentAndOwnPieceKeepsTurn",
     B([](Board& b) { b.turnsBefore = 0; b.inTurn = {"Black1", "White1"}; }), "", {}, 0, 0, 1, 1, "board", true},
    {"FirstTurnQueenAloneWithNoScoreComesBackAndKeepsTurn",
     B([](Board& b) { b.turnsBefore = 0; b.inTurn = {"Queen"}; }), "", {"Queen"}, 0, 0, 0, 0, "board", true},
    {"FirstTurnStrikerAloneOwesNothing", B([](Board& b) { b.turnsBefore = 0; b.strikerIn = true; }),
     "Foul - Striker pocketed", {}, 0, 0, 0, 0, "board", false},
    {"StrikerWithTwoOwnPiecesReturnsThemAndOneEarlierPiece", B([](Board& b) {
         // Both pieces of the turn go back, and White1 follows as the penalty: 3 + 2 - 3 leaves a
         // score of 2. Pocketing an own piece still keeps the turn.
         b.mineBefore = {"White1", "White2", "White3"};
         b.whiteScore = 3;
         b.strikerIn = true;
         b.inTurn = {"White4", "White5"};
     }),
     "Foul - Striker pocketed", {"White1", "White4", "White5"}, 0, 0, 2, 0, "board", true},
    // The piece the foul puts back is not also the payment of the foul's own debt.
    {"StrikerWithFirstOwnPieceReturnsItAndOwesOne", B([](Board& b) {
         // White1 goes back as the turn's piece, which leaves no other white piece for the
         // penalty. One is owed and the score falls to -1.
         b.strikerIn = true;
         b.inTurn = {"White1"};
     }),
     "Foul - Striker pocketed", {"White1"}, 1, 0, -1, 0, "board", true},
    {"StrikerWithOwnPieceWhileOwingAddsToTheDebt", B([](Board& b) {
         // White2 goes back without settling anything, and the penalty adds to the old debt: 1
         // becomes 2.
         b.owedWhite = 1;
         b.whiteScore = -1;
         b.strikerIn = true;
         b.inTurn = {"White2"};
     }),
     "Foul - Striker pocketed", {"White2"}, 2, 0, -2, 0, "board", true},
    {"NoFreePointFoulPieceStaysPocketedAndPaysNoDebt", B([](Board& b) {
         b.owedWhite = 1;
         b.whiteScore = -1;
         b.strikerIn = true;
         b.inTurn = {"White1"};
         // With an empty grid White1 cannot return. The debt ends at one, where it began, while
         // the row before went from one to two.
         b.noFreePoint = true;
     }),
     "Foul - Striker pocketed", {}, 1, 0, 1, 0, "board", true},
    {"StrikerAloneReturnsFirstOwnPieceInBoardOrder", B([](Board& b) {
         // White3 is listed first but White2 comes back, so the penalty follows the order of the
         // board's pieces and not the order of pocketing.
         b.mineBefore = {"White3", "White2"};
         b.whiteScore = 2;
         b.strikerIn = true;
     }),
     "Foul - Striker pocketed", {"White2"}, 0, 0, 1, 0, "board", false},
    {"StrikerAloneWithNoOwnPieceOwesOne", B([](Board& b) { b.strikerIn = true; }), "Foul - Striker pocketed", {}, 1,
     0, -1, 0, "board", false},
    {"StrikerAndOpponentPieceGivesTheStrikerMessage", B([](Board& b) {
         // Two offences in one turn give one message and one owed piece, not two. Black1 stays
         // down and counts for black.
         b.strikerIn = true;
         b.inTurn = {"Black1"};
     }),
     "Foul - Striker pocketed", {}, 1, 0, -1, 1, "board", false},
    {"BlackShooterStrikerAloneOwesABlackPiece", B([](Board& b) {
         // Black is player 2 here, as player 1 keeps the default white. The debt must follow the
         // shooter's colour and not the player's number.
         b.shooter = "black";
         b.strikerIn = true;
     }),
     "Foul - Striker pocketed", {}, 0, 1, 0, -1, "board", false},
    {"QueenAloneWithNoScoreComesBackAndKeepsTurn", B([](Board& b) { b.inTurn = {"Queen"}; }), "", {"Queen"}, 0, 0, 0,
     0, "board", true},
    {"QueenAloneWithScoreAwaitsCover", B([](Board& b) {
         b.mineBefore = {"White1", "White2"};
         b.whiteScore = 2;
         b.inTurn = {"Queen"};
     }),
     "", {}, 0, 0, 2, 0, "pocketed", true},
    {"OwnPieceNextTurnCoversTheQueen", B([](Board& b) {
         // Lay writes the queen into the last saved turn, which is how the judgement knows that a
         // cover is due. White3 supplies it and raises the score to 3.
         b.mineBefore = {"White1", "White2"};
         b.whiteScore = 2;
         b.queenAwaitingCover = true;
         b.inTurn = {"White3"};
     }),
     "", {}, 0, 0, 3, 0, "covered", true},
    {"NothingNextTurnReturnsTheQueenAndPasses", B([](Board& b) {
         // An empty turn is no foul, but it loses the queen. The score stays 2, since the queen
         // adds nothing to it.
         b.mineBefore = {"White1", "White2"};
         b.whiteScore = 2;
         b.queenAwaitingCover = true;
     }),
     "", {"Queen"}, 0, 0, 2, 0, "board", false},
    {"OwnAndOpponentPieceNextTurnIsAFoulAndTheQueenComesBack", B([](Board& b) {
         b.mineBefore = {"White1", "White2"};
         b.whiteScore = 2;
         b.queenAwaitingCover = true;
         // White3 alone would have covered the queen. Black1 makes the turn a foul, so White3 goes
         // back with White1 as the penalty: 2 + 1 - 2 gives 1. Unlike a striker foul with an own
         // piece, this one passes the turn.
         b.inTurn = {"White3", "Black1"};
     }),
     "Foul - Opponent piece pocketed", {"Queen", "White1", "White3"}, 0, 0, 1, 1, "board", false},
    {"OnlyAnOpponentPieceNextTurnReturnsTheQueen", B([](Board& b) {
         b.turnsBefore = 1;
         b.mineBefore = {"White1"};
         b.whiteScore = 1;
         b.queenAwaitingCover = true;
         b.inTurn = {"Black1"};
     }),
     "Foul - Opponent piece pocketed", {"Queen", "White1"}, 0, 0, 0, 1, "board", false},
    {"QueenAndOwnPieceWithScoreCoverInTheSameTurn", B([](Board& b) {
         // One earlier piece is enough score for queen and cover to fall in the same turn. The row
         // after this has no score and gets the queen back.
         b.mineBefore = {"White1"};
         b.whiteScore = 1;
         b.inTurn = {"Queen", "White2"};
     }),
     "", {}, 0, 0, 2, 0, "covered", true},
    {"QueenAndOwnPieceWithoutScoreReturnTheQueen", B([](Board& b) { b.inTurn = {"White2", "Queen"}; }), "",
     {"Queen"}, 0, 0, 1, 0, "board", true},
    {"QueenAndOwnPieceOnTheFirstTurnWithOpponentPieceIsNoCover", B([](Board& b) {
         // Black2 is no foul on the first turn, but the shooter has no score, so White2 does not
         // count as a cover.
         b.turnsBefore = 0;
         b.inTurn = {"Queen", "White2", "Black2"};
     }),
     "", {"Queen"}, 0, 0, 1, 1, "board", true},
    {"StrikerWithQueenAndOwnPieceReturnsBoth", B([](Board& b) {
         b.mineBefore = {"White1"};
         b.whiteScore = 1;
         b.strikerIn = true;
         b.inTurn = {"Queen", "White2"};
     }),
     "Foul - Striker pocketed", {"Queen", "White1", "White2"}, 0, 0, 0, 0, "board", true},
    {"OpponentPiecePaysTheOpponentsDebtAndPasses", B([](Board& b) {
         b.mineBefore = {"White1"};
         b.whiteScore = 1;
         // Black1 goes back to pay one of black's two owed pieces, leaving one owed and a score of
         // -1. White separately loses White1 for the foul.
         b.owedBlack = 2;
         b.blackScore = -2;
         b.inTurn = {"Black1"};
     }),
     "Foul - Opponent piece pocketed", {"Black1", "White1"}, 0, 1, 0, -1, "board", false},
    {"OpponentPieceWithNoOwnPieceOwesOne", B([](Board& b) { b.inTurn = {"Black3"}; }),
     "Foul - Opponent piece pocketed", {}, 1, 0, -1, 1, "board", false},
    {"OwnPieceWithoutFoulPaysTheDebt", B([](Board& b) {
         // The piece goes straight back as payment, which lifts the score from -1 to 0. The
         // shooter still keeps the turn for having pocketed it.
         b.owedWhite = 1;
         b.whiteScore = -1;
         b.inTurn = {"White4"};
     }),
     "", {"White4"}, 0, 0, 0, 0, "board", true},
    {"DebtIsPaidInPocketingOrderUntilSettled", B([](Board& b) {
         b.owedWhite = 1;
         b.whiteScore = -1;
         // White4 fell first and pays the single owed piece. White5 then stays down and scores 1.
         b.inTurn = {"White4", "White5"};
     }),
     "", {"White4"}, 0, 0, 1, 0, "board", true},
    {"FirstTurnOpponentPiecePaysTheOpponentsDebt", B([](Board& b) {
         b.turnsBefore = 0;
         b.owedBlack = 1;
         b.inTurn = {"Black5"};
     }),
     "", {"Black5"}, 0, 0, 0, 0, "board", false},
    {"NinthOwnPieceWithQueenOnBoardIsTheLastPieceFoul", B([](Board& b) {
         // White9 is the ninth white piece while the queen is still on the board. It goes back
         // together with White1 as the penalty, so 9 - 2 leaves 7.
         b.mineBefore = Pieces("White", 1, 8);
         b.whiteScore = 8;
         b.inTurn = {"White9"};
     }),
     "Foul - last piece pocketed", {"White1", "White9"}, 0, 0, 7, 0, "board", false},
    {"OpponentsNinthPieceWithQueenOnBoardReturnsOneOfIt", B([](Board& b) {
         b.shooter = "black";
         b.mineBefore = {"Black1"};
         b.theirsBefore = Pieces("White", 1, 8);
         b.whiteScore = 8;
         b.blackScore = 1;
         // The shooter is black, so the foul is named after the opponent's piece and not the last
         // piece. White keeps eight, and black pays with Black1.
         b.inTurn = {"White9"};
     }),
     "Foul - Opponent piece pocketed", {"White9", "Black1"}, 0, 0, 8, 0, "board", false},
    {"NinthPieceWithTheQueenAwaitingCoverCoversAndWinsTheBoard", B([](Board& b) {
         b.mineBefore = Pieces("White", 1, 8);
         b.theirsBefore = {"Black1", "Black2", "Black3", "Black4"};
         b.whiteScore = 8;
         b.blackScore = 4;
         // The cover has to count before the nine pieces are tested. Otherwise this turn would be
         // the last piece foul shown above.
         b.queenAwaitingCover = true;
         b.inTurn = {"White9"};
     }),
     "", {}, 0, 0, 9, 4, "covered", true, "nextboardmenu"},
    {"NinthPieceWithTheQueenCoveredWinsTheBoard", B([](Board& b) {
         b.mineBefore = Pieces("White", 1, 8);
         b.theirsBefore = {"Black1", "Black2", "Black3", "Black4"};
         b.whiteScore = 8;
         b.blackScore = 4;
         // Lay marks the queen as covered before the judgement, so the test skips its checks on
         // who covered it and on the owner markers for this row.
         b.queenCoveredBy = "white";
         b.inTurn = {"White9"};
     }),
     "", {}, 0, 0, 9, 4, "covered", true, "nextboardmenu"},
    {"QueenAndLastPiecesInOneTurnWinTheBoard", B([](Board& b) {
         b.mineBefore = Pieces("White", 1, 7);
         b.whiteScore = 7;
         b.inTurn = {"White8", "Queen", "White9"};
     }),
     "", {}, 0, 0, 9, 0, "covered", true, "nextboardmenu"},
    {"NoFreePointLeavesThePenaltyPiecePocketed", B([](Board& b) {
         b.mineBefore = {"White1"};
         b.whiteScore = 1;
         b.strikerIn = true;
         // The penalty piece cannot be placed, so it stays down and keeps its point. The foul does
         // not turn into a debt either.
         b.noFreePoint = true;
     }),
     "Foul - Striker pocketed", {}, 0, 0, 1, 0, "board", false},
    {"NoFreePointLeavesTheTurnsPiecesPocketedAndTheDebtPaid", B([](Board& b) {
         b.owedWhite = 1;
         b.whiteScore = -1;
         b.inTurn = {"White4"};
         // The debt is settled even though White4 has nowhere to go. The piece stays pocketed and
         // the score ends at 1.
         b.noFreePoint = true;
     }),
     "", {}, 0, 0, 1, 0, "board", true},
};

// GoogleTest builds a new fixture for each row, so every board starts from a newly built engine
// and scene.
class StandardJudgement : public RulesTest, public ::testing::WithParamInterface<StandardCase> {};

TEST_P(StandardJudgement, Judges) {
    const StandardCase& c = GetParam();
    PlayerRef next = Judge(c.board);

    // Converted to a string because comparing two char pointers would compare addresses and not
    // the text.
    EXPECT_EQ(Rules::fouled, std::string(c.foul) != "");
    EXPECT_EQ(rules_->foulMessage, c.foul);
    if (*c.foul) {
        EXPECT_TRUE(Active("FoulPanel"));
        EXPECT_EQ(TextOf("FoulText"), c.foul);
    } else {
        EXPECT_FALSE(Active("FoulPanel"));
    }
    // The record behind PutBack is taken after the turn's own pieces were pocketed, so those count
    // as put back too. Comparing whole sets also catches a piece returned by mistake.
    EXPECT_EQ(PutBack(), c.back);
    for (auto& n : c.back) ExpectOnFreeGridPoint(n);
    EXPECT_EQ(Pocket::owedwhitepieces, c.owedWhite);
    EXPECT_EQ(Pocket::owedblackpieces, c.owedBlack);
    EXPECT_EQ(Pocket::whitescore, c.whiteScore);
    EXPECT_EQ(Pocket::blackscore, c.blackScore);
    EXPECT_EQ(QueenState(), c.queen);
    // Only a cover made by this judgement is checked here: the flag on the queen, the saved match
    // and the marker for the shooter's colour must agree.
    if (std::string(c.queen) == "covered" && c.board.queenCoveredBy.empty()) {
        EXPECT_EQ(Flags("Queen")->who_covered, c.board.shooter);
        EXPECT_EQ(Push::stored_data->who_covered.value_or(""), c.board.shooter);
        EXPECT_TRUE(Active(c.board.shooter == "white" ? "WhiteOwnsPink" : "BlackOwnsPink"));
    } else if (c.board.queenCoveredBy.empty()) {
        EXPECT_FALSE(Active("WhiteOwnsPink"));
        EXPECT_FALSE(Active("BlackOwnsPink"));
    }
    // Compares player pointers. The judgement only returns who moves next, so the current player
    // must still be the shooter when this line runs.
    EXPECT_EQ(next, c.shooterAgain ? Rules::currentplayer : Rules::opponentplayer);
    EXPECT_EQ(Active("nextboardmenu"), std::string(c.menu) == "nextboardmenu");
    EXPECT_EQ(Active("gameovermenu"), std::string(c.menu) == "gameovermenu");
    EXPECT_EQ(Rules::board_winner, *c.menu != 0);
}

// The row's name becomes part of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Board, StandardJudgement, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace carrom::testing
