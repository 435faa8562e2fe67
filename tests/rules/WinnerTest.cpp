// The end of a board and of a game: board results into the game totals, the menus and their texts, the save for
// the next board and the player's statistics.
#include "RulesFixture.h"
#include "engine/services/Application.h"
#include "presentation/CameraPan.h"

namespace carrom::testing {
namespace {

// Calls CheckForWinner on boards that are already finished, without judging a turn first, and
// checks what the end of a board or a game leaves behind. Standard rows keep their game totals in
// Push::stored_data and freestyle rows keep them in Pocket, so each test must fill the right place
// after Lay and before the call. A board end shows a menu and saves the match for the next board.
// A game end shows the other menu, resets the match and counts the game in the player's
// statistics.
struct WinnerCase {
    const char* name;
    Board board;
    int whiteTotal, blackTotal;  // game totals before this board
    const char* menu;            // "", "nextboardmenu" or "gameovermenu"
    const char* text;            // the shown menu's winner text
    int whiteTotalAfter, blackTotalAfter;
    // Compared only when the next-board menu is expected. It is true where the computer wins a
    // standard board, and stays false in the freestyle rows even when black scores higher.
    bool aiBreak = false;
};

void PrintTo(const WinnerCase& c, std::ostream* os) { *os << c.name; }


Board B(std::function<void(Board&)> f) {
    Board b;
    f(b);
    return b;
}

// The shooter has all nine of its colour pocketed.
Board Standard(const std::string& shooter, const std::string& coveredBy, int loserPocketed, bool vsComputer = true) {
    // The winner gains the loser's pieces left on the board, plus five if the queen was covered in
    // the winner's colour. With four of the loser's pocketed that is 9 - 4 + 5 = 10, so a total of
    // 3 becomes 13.
    return B([&](Board& b) {
        b.shooter = shooter;
        b.vsComputer = vsComputer;
        std::string cap = shooter == "white" ? "White" : "Black";
        std::string other = shooter == "white" ? "Black" : "White";
        b.mineBefore = Pieces(cap, 1, 9);
        b.theirsBefore = Pieces(other, 1, loserPocketed);
        // An empty name leaves the queen on the board, which gives the row where nine pieces do
        // not end the board.
        b.queenCoveredBy = coveredBy;
    });
}

// Every piece pocketed, the queen covered by player 1, the given board scores.
Board Freestyle(int white, int black, bool vsComputer = true) {
    return B([&](Board& b) {
        b.mode = "freestyle";
        b.vsComputer = vsComputer;
        b.mineBefore = Pieces("White", 1, 9);
        b.theirsBefore = Pieces("Black", 1, 9);
        // Freestyle names the player who covered the queen, where the standard rows name the
        // colour.
        b.queenCoveredBy = "player1";
        // Scores are given directly and do not follow from the pieces. The side with more adds its
        // whole score, so 200 against 150 gives white 200 and black nothing, while a tie adds
        // both.
        b.whiteScore = white;
        b.blackScore = black;
    });
}

// Totals are chosen around the limits, 29 for standard and 400 for freestyle. In the row where
// black is tested first, white already has 30, yet black wins by reaching 20 + 4 + 5 = 29.
const WinnerCase kCases[] = {
    {"WhiteWithOwnCoverGainsLeftPiecesAndFive", Standard("white", "white", 4), 3, 0, "nextboardmenu",
     "WHITE WINS ROUND", 13, 0},
    {"WhiteWithOpponentsCoverGainsLeftPiecesOnly", Standard("white", "black", 4), 3, 0, "nextboardmenu",
     "WHITE WINS ROUND", 8, 0},
    {"ComputerWinningTheBoardBreaksTheNext", Standard("black", "black", 0), 0, 0, "nextboardmenu",
     "BLACK WINS ROUND", 0, 14, true},
    {"TwentyEightIsNotTheGame", Standard("white", "white", 9), 23, 0, "nextboardmenu", "WHITE WINS ROUND", 28, 0},
    {"ExactlyTwentyNineEndsTheGame", Standard("white", "white", 8), 23, 0, "gameovermenu", "WHITE WINS GAME", 29, 0},
    {"BlackIsTestedFirst", Standard("black", "black", 5), 30, 20, "gameovermenu", "BLACK WINS GAME", 30, 29},
    {"NinthPieceWithTheQueenUncoveredIsNoBoardEnd", Standard("white", "", 4), 3, 0, "", "", 3, 0},
    {"FreestyleHigherBoardScoreCounts", Freestyle(200, 150), 0, 0, "nextboardmenu", "", 200, 0},
    {"FreestyleBlackHigherBoardScoreCounts", Freestyle(60, 130), 10, 20, "nextboardmenu", "", 10, 150},
    {"FreestyleTieAddsBoth", Freestyle(150, 150), 10, 20, "nextboardmenu", "", 160, 170},
    {"FreestyleExactly400EndsTheGame", Freestyle(200, 150), 200, 0, "gameovermenu", "Player Wins Game", 400, 0},
    {"FreestyleComputerWins", Freestyle(100, 250), 0, 150, "gameovermenu", "AI Wins Game", 0, 400},
    {"FreestyleBothAt400WhiteWins", Freestyle(200, 200), 200, 200, "gameovermenu", "Player Wins Game", 400, 400},
    // Both past 400 after one board: the higher total wins, white only on equal totals.
    {"FreestyleBothPast400HigherTotalWins", Freestyle(150, 150), 250, 310, "gameovermenu", "AI Wins Game", 400, 460},
    {"FreestyleBothPast400WhiteHigherWins", Freestyle(150, 150), 300, 260, "gameovermenu", "Player Wins Game", 450,
     410},
    {"FreestyleTwoPlayersWhiteNamed", Freestyle(250, 0, false), 200, 0, "gameovermenu", "Ann Wins Game", 450, 0},
    {"FreestyleTwoPlayersBlackNamed", Freestyle(0, 250, false), 0, 390, "gameovermenu", "Bob Wins Game", 0, 640},
};

class BoardEnd : public RulesTest, public ::testing::WithParamInterface<WinnerCase> {};

TEST_P(BoardEnd, ScoresAndShowsTheMenu) {
    const WinnerCase& c = GetParam();
    // These names appear only in the freestyle rows with two people. Against the computer the text
    // says Player or AI.
    VoumeUpdater::SoundVol->player1_displayname = "Ann";
    VoumeUpdater::SoundVol->player2_displayname = "Bob";
    Lay(c.board);
    const bool freestyle = c.board.mode == "freestyle";
    if (freestyle) {
        Pocket::whitegamescore = c.whiteTotal;
        Pocket::blackgamescore = c.blackTotal;
    } else {
        Push::stored_data->white_gamescore = c.whiteTotal;
        Push::stored_data->black_gamescore = c.blackTotal;
    }
    // Both are switched on first, so that finding them hidden afterwards proves the call did it.
    Find("ios_button")->SetActive(true);
    Find("pausemenu")->SetActive(true);
    // Held from before the call, so the later checks read the match that was played even if
    // Push::stored_data points elsewhere by then.
    auto record = Push::stored_data;
    rules_->CheckForWinner();

    const std::string menu = c.menu;
    const bool gameOver = menu == "gameovermenu";
    // A game over ends with the match reset: totals, scores and the board's winner flag go back to nothing.
    EXPECT_EQ(Rules::board_winner, menu == "nextboardmenu");
    // Unlike the winner flag, this stays set after a game over, so both kinds of ending are
    // expected to leave it true.
    EXPECT_EQ(rules_->round_finished, !menu.empty());
    EXPECT_EQ(Active("nextboardmenu"), menu == "nextboardmenu");
    EXPECT_EQ(Active("gameovermenu"), menu == "gameovermenu");
    // No board end means no side effects: the button stays visible and no match file is written.
    if (menu.empty()) {
        EXPECT_TRUE(Active("ios_button"));
        EXPECT_FALSE(std::filesystem::exists(DataDir() / "PlayerInfo.dat"));
        return;
    }
    EXPECT_FALSE(Active("ios_button"));
    EXPECT_EQ(TextOf(menu == "gameovermenu" ? "GameWinnerText" : "BoardWinnerText"), c.text);
    EXPECT_EQ(TextOf("WhiteBoardScore"), "");
    EXPECT_EQ(TextOf("BlackBoardScore"), "");
    if (freestyle) {
        EXPECT_EQ(Pocket::whitegamescore, gameOver ? 0 : c.whiteTotalAfter);
        EXPECT_EQ(Pocket::blackgamescore, gameOver ? 0 : c.blackTotalAfter);
        // The text must keep the final total even when the game over has already set the number
        // behind it to 0.
        EXPECT_EQ(TextOf("WhiteGameScore"), std::to_string(c.whiteTotalAfter));
        EXPECT_EQ(TextOf("BlackGameScore"), std::to_string(c.blackTotalAfter));
    } else {
        EXPECT_EQ(record->white_gamescore, gameOver ? 0 : c.whiteTotalAfter);
        EXPECT_EQ(record->black_gamescore, gameOver ? 0 : c.blackTotalAfter);
        // In the standard rows the shooter is the one who has all nine pieces, so its colour tells
        // which total display to read.
        const bool whiteWon = c.board.shooter == "white";
        EXPECT_EQ(TextOf(whiteWon ? "WhiteGameScore" : "BlackGameScore"),
                  std::to_string(whiteWon ? c.whiteTotalAfter : c.blackTotalAfter));
        EXPECT_FALSE(Active("pausemenu"));
        EXPECT_TRUE(CameraPan::cameralock);
    }
    if (menu == "nextboardmenu") {
        EXPECT_TRUE(record->loadnextgame);
        EXPECT_TRUE(record->nextboardmenu);
        EXPECT_FALSE(record->extra_reset);
        EXPECT_EQ(record->ai_break, c.aiBreak);
        // Freestyle totals live in Pocket during play and must be copied into the match record, or
        // the next board would load without them.
        if (freestyle) {
            EXPECT_EQ(record->white_gamescore, c.whiteTotalAfter);
            EXPECT_EQ(record->black_gamescore, c.blackTotalAfter);
        }
        // Saved for the next board with the player who ended this one to move.
        ASSERT_TRUE(std::filesystem::exists(DataDir() / "PlayerInfo.dat"));
        auto saved = Push::Load(Application::persistentDataPath + "/PlayerInfo.dat");
        ASSERT_TRUE(saved);
        EXPECT_TRUE(saved->loadnextgame);
        ASSERT_TRUE(saved->currentplayer);
        // Loading creates new player objects, so the colours are compared and not the pointers.
        EXPECT_EQ(saved->currentplayer->playerColour, Rules::currentplayer->playerColour);
    } else {
        EXPECT_TRUE(Push::stored_data->extra_reset);
        EXPECT_EQ(VoumeUpdater::SoundVol->games_played, 1);
        EXPECT_EQ(Pocket::whitegamescore + Pocket::blackgamescore, 0);
        EXPECT_FALSE(std::filesystem::exists(DataDir() / "PlayerInfo.dat"));  // the finished match is not kept
        // Accepts a name that is unset as well as one that is empty, as either means the player
        // was cleared.
        EXPECT_FALSE(Rules::player1->playername.has_value() && !Rules::player1->playername->empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Board, BoardEnd, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(RulesTest, FreestyleBoardGoesOnWhileAPieceIsLeft) {
    Board b;
    b.mode = "freestyle";
    b.mineBefore = Pieces("White", 1, 9);
    // Black9 is the one piece still on the board. Despite a board score of 230, nothing may be
    // added to the game total yet.
    b.theirsBefore = Pieces("Black", 1, 8);
    b.queenCoveredBy = "player1";
    b.whiteScore = 230;
    Lay(b);
    rules_->CheckForWinner();
    EXPECT_FALSE(Rules::board_winner);
    EXPECT_FALSE(Active("nextboardmenu"));
    EXPECT_EQ(Pocket::whitegamescore, 0);
}

// Game over under the standard rules, by who won and who played.
struct StatsCase {
    const char* name;
    bool vsComputer;
    std::string player1Colour, winner;
    // 0 is beginner, 1 medium and 2 expert. It picks which of the three win counters goes up.
    int difficulty;
    int won, beginner, medium, expert;
};

void PrintTo(const StatsCase& c, std::ostream* os) { *os << c.name; }


// Only a win by the human against the computer counts as won. A lost game and a game between two
// people still count as played.
const StatsCase kStats[] = {
    {"HumanWinsAtMedium", true, "white", "white", 1, 1, 0, 1, 0},
    {"HumanWinsAtBeginner", true, "white", "white", 0, 1, 1, 0, 0},
    {"HumanWinsAtExpert", true, "white", "white", 2, 1, 0, 0, 1},
    {"HumanPlayingBlackWins", true, "black", "black", 1, 1, 0, 1, 0},
    {"HumanLoses", true, "white", "black", 1, 0, 0, 0, 0},
    {"TwoPlayers", false, "white", "white", 1, 0, 0, 0, 0},
};

class GameOverStatistics : public RulesTest, public ::testing::WithParamInterface<StatsCase> {};

TEST_P(GameOverStatistics, CountsTheGame) {
    const StatsCase& c = GetParam();
    VolumeMemory& s = *VoumeUpdater::SoundVol;
    s.ai_difficulty = c.difficulty;
    // Starting from 4 shows that the count is raised by one and not simply set.
    s.games_played = 4;
    // The loser has nothing pocketed, so the winner gains 9 + 5 = 14. On top of the 20 set below
    // that makes 34, which is past 29 and ends the game.
    Board b = Standard(c.winner, c.winner, 0, c.vsComputer);
    // The winner's colour is always the shooter, so this decides whether the human or the other
    // side won. It must be set before Lay, which builds the players from it.
    b.player1Colour = c.player1Colour;
    Lay(b);
    (c.winner == "white" ? Push::stored_data->white_gamescore : Push::stored_data->black_gamescore) = 20;
    rules_->CheckForWinner();
    ASSERT_TRUE(Active("gameovermenu"));
    EXPECT_EQ(s.games_played, 5);
    EXPECT_EQ(s.games_won, c.won);
    EXPECT_EQ(s.beginner_games_won, c.beginner);
    EXPECT_EQ(s.medium_games_won, c.medium);
    EXPECT_EQ(s.expert_games_won, c.expert);
    // The statistics must reach the disk at game over, even though the match file is not kept.
    EXPECT_TRUE(std::filesystem::exists(DataDir() / "Sound.dat"));
}

INSTANTIATE_TEST_SUITE_P(Game, GameOverStatistics, ::testing::ValuesIn(kStats),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace carrom::testing
