// Whole boards played to their end through the menus and the pointer: the board-end and game-over menus with their
// texts and totals, the saved match and the settings file read back from disk, the next board, and a new run of the
// program after each end.
#include <filesystem>

#include "core/AIControl.h"
#include "core/Push.h"
#include "core/striker_collision.h"
#include "presentation/CameraPan.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"
#include "tests/boards/BoardsFixture.h"

namespace carrom::testing {
namespace {

namespace fs = std::filesystem;

std::string Name(const std::shared_ptr<PlayerObject>& p) { return p && p->playername ? *p->playername : ""; }
std::string Colour(const std::shared_ptr<PlayerObject>& p) { return p && p->playerColour ? *p->playerColour : ""; }

MatchStart Standard() { return {}; }
MatchStart Freestyle(bool vsComputer) {
    MatchStart m;
    m.mode = "freestyle";
    m.vsComputer = vsComputer;
    return m;
}
MatchStart StandardTwoPlayers() {
    MatchStart m;
    m.vsComputer = false;
    return m;
}
MatchStart AtDifficulty(MatchStart m, int difficulty) {
    m.difficulty = difficulty;
    return m;
}

// A board that player 1's deciding shot ends, and what the board-end menu then shows.
struct NextBoardCase {
    const char* name;
    MatchStart start;
    unsigned seed;          // a run whose toss (freestyle) lets player 1 break
    int whiteIn, blackIn;   // game totals going into the board
    const char* winnerText; // the board winner's text
    int whiteOut, blackOut; // game totals after it
};

void PrintTo(const NextBoardCase& c, std::ostream* os) { *os << c.name; }

const NextBoardCase kNextBoard[] = {
    {"StandardAgainstTheComputer", Standard(), 11, 3, 4, "WHITE WINS ROUND", 3 + kStandardBoardGain, 4},
    {"StandardJustShortOfTheGame", Standard(), 11, 16, 20, "WHITE WINS ROUND", 16 + kStandardBoardGain, 20},
    {"FreestyleAgainstTheComputer", Freestyle(true), 12, 40, 60, "", 40 + kFreestyleBoardPoints, 60},
    {"FreestyleTwoPlayers", Freestyle(false), 12, 0, 70, "", kFreestyleBoardPoints, 70},
};

class NextBoard : public BoardsTest, public ::testing::WithParamInterface<NextBoardCase> {
protected:
    NearEnd Board() const {
        const NextBoardCase& c = GetParam();
        return c.start.mode == "freestyle" ? FreestyleNearEnd(c.whiteIn, c.blackIn)
                                           : StandardNearEnd(c.whiteIn, c.blackIn);
    }
    void PlayToTheBoardEnd() {
        Start(GetParam().seed);
        StartMatchOrFail(GetParam().start);
        LayOrFail(Board());
        Shoot();
    }
    // A fresh board of the same game with player 1 to break, the totals shown and nothing of the last board left.
    void ExpectTheNextBoard() {
        const NextBoardCase& c = GetParam();
        EXPECT_FALSE(player().Shown("nextboardmenu"));
        EXPECT_FALSE(player().Shown("gameovermenu"));
        EXPECT_FALSE(player().Shown("mainmenu"));
        EXPECT_TRUE(player().Shown("ingamemenu"));
        EXPECT_FALSE(Rules::board_winner);
        for (GameObject* piece : AIControl::allgeeties) {
            auto* flags = piece->GetComponent<striker_collision>();
            EXPECT_FALSE(flags->pocketed) << piece->name;
            EXPECT_LT((piece->transform.position() - flags->original_location).magnitude(), 0.05f) << piece->name;
        }
        EXPECT_FALSE(Flags("Queen")->covered);
        EXPECT_EQ(TextOf("WhiteGameScore"), std::to_string(c.whiteOut));
        EXPECT_EQ(TextOf("BlackGameScore"), std::to_string(c.blackOut));
        EXPECT_EQ(TextOf("WhiteBoardScore"), "0");
        EXPECT_EQ(TextOf("BlackBoardScore"), "0");
        EXPECT_EQ(Name(Rules::currentplayer), "player1");
        EXPECT_EQ(Push::flipturncolour, "white");
        EXPECT_FALSE(AIControl::breakshot);
        EXPECT_TRUE(player().Shown("arrow")) << "the breaker may turn the rack first";
    }
    striker_collision* Flags(const std::string& piece) { return Find(piece)->GetComponent<striker_collision>(); }
};

TEST_P(NextBoard, TheWinnerAndTotalsAreShownAndSaved) {
    const NextBoardCase& c = GetParam();
    PlayToTheBoardEnd();

    ASSERT_TRUE(player().Shown("nextboardmenu"));
    EXPECT_FALSE(player().Shown("gameovermenu"));
    EXPECT_FALSE(player().Shown("ios_button"));
    EXPECT_EQ(TextOf("BoardWinnerText"), c.winnerText);
    EXPECT_EQ(TextOf("WhiteGameScore"), std::to_string(c.whiteOut));
    EXPECT_EQ(TextOf("BlackGameScore"), std::to_string(c.blackOut));
    EXPECT_EQ(TextOf("WhiteBoardScore"), "");
    EXPECT_EQ(TextOf("BlackBoardScore"), "");

    auto saved = SavedMatchOnDisk();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->white_gamescore, c.whiteOut);
    EXPECT_EQ(saved->black_gamescore, c.blackOut);
    EXPECT_TRUE(saved->loadnextgame);
    EXPECT_TRUE(saved->nextboardmenu);
    EXPECT_FALSE(saved->extra_reset);
    EXPECT_FALSE(saved->ai_break);
    EXPECT_EQ(Name(saved->currentplayer), "player1");
    EXPECT_EQ(Colour(saved->currentplayer), "white");
    EXPECT_EQ(Name(saved->player2), c.start.vsComputer ? "AI" : "player2");
    EXPECT_EQ(saved->two_player, !c.start.vsComputer);
}

TEST_P(NextBoard, NextBoardStartsAFreshRackOfTheSameGame) {
    PlayToTheBoardEnd();
    ClickOrFail("Next Board");
    Seconds(2.5);
    ExpectTheNextBoard();

    // The next board is saved as started: a restart now goes straight on with it.
    auto saved = SavedMatchOnDisk();
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->nextboardmenu);
    EXPECT_EQ(saved->white_gamescore, GetParam().whiteOut);
    EXPECT_EQ(saved->black_gamescore, GetParam().blackOut);
}

// A data folder that takes no more writes (a full disk, a removed folder): the match record in memory carries the
// game on to its next board instead of the main menu.
TEST_P(NextBoard, NextBoardGoesOnWhenTheMatchCannotBeSaved) {
    PlayToTheBoardEnd();
    ASSERT_TRUE(player().Shown("nextboardmenu"));
    fs::remove(MatchFile());
    fs::create_directories(fs::path(MatchFile()) / "in-the-way");  // neither written nor read back
    ClickOrFail("Next Board");
    Seconds(2.5);
    ExpectTheNextBoard();
}

TEST_P(NextBoard, ARestartAtTheBoardEndShowsItsMenuAgain) {
    PlayToTheBoardEnd();
    ASSERT_TRUE(player().Shown("nextboardmenu"));
    Start();
    Frames(2);
    EXPECT_TRUE(player().Shown("nextgamemenu_"));
    EXPECT_FALSE(player().Shown("mainmenu"));
    EXPECT_FALSE(player().Shown("reloadgamemenu"));
    ClickOrFail("Next Board");
    Seconds(2.5);
    ExpectTheNextBoard();
}

INSTANTIATE_TEST_SUITE_P(Boards, NextBoard, ::testing::ValuesIn(kNextBoard),
                         [](const auto& test) { return std::string(test.param.name); });

// The settings counters a game end moves.
struct Counts {
    int played = 0, won = 0, beginner = 0, medium = 0, expert = 0;
};

Counts CountsOf(const VolumeMemory& v) {
    return {v.games_played, v.games_won, v.beginner_games_won, v.medium_games_won, v.expert_games_won};
}

// A board whose end takes player 1 past the game target.
struct GameOverCase {
    const char* name;
    MatchStart start;
    unsigned seed;
    int whiteIn, blackIn;
    const char* winnerText;
    int whiteOut, blackOut;  // the totals the game-over screen shows
    Counts added;            // what the game end adds to the statistics
};

void PrintTo(const GameOverCase& c, std::ostream* os) { *os << c.name; }

const GameOverCase kGameOver[] = {
    {"StandardWinAtBeginner", AtDifficulty(Standard(), 0), 11, 20, 9, "WHITE WINS GAME", 20 + kStandardBoardGain, 9,
     {1, 1, 1, 0, 0}},
    {"StandardWinAtMediumReachingExactly29", AtDifficulty(Standard(), 1), 11, 29 - kStandardBoardGain, 28,
     "WHITE WINS GAME", 29, 28, {1, 1, 0, 1, 0}},
    {"StandardWinAtExpert", AtDifficulty(Standard(), 2), 11, 25, 0, "WHITE WINS GAME", 25 + kStandardBoardGain, 0,
     {1, 1, 0, 0, 1}},
    {"StandardTwoPlayers", StandardTwoPlayers(), 11, 20, 0, "WHITE WINS GAME", 20 + kStandardBoardGain, 0,
     {1, 0, 0, 0, 0}},
    {"FreestyleAgainstTheComputerReachingExactly400", AtDifficulty(Freestyle(true), 1), 12,
     400 - kFreestyleBoardPoints, 390, "Player Wins Game", 400, 390, {1, 1, 0, 1, 0}},
    {"FreestyleTwoPlayers", Freestyle(false), 12, 200, 0, "Ann Wins Game", 200 + kFreestyleBoardPoints, 0,
     {1, 0, 0, 0, 0}},
};

class GameOver : public BoardsTest, public ::testing::WithParamInterface<GameOverCase> {
protected:
    // Statistics of earlier games, in the settings file before the first run.
    static constexpr Counts kBefore{5, 3, 1, 1, 1};

    void SetUp() override {
        auto earlier = std::make_shared<VolumeMemory>();
        earlier->game_mode = "standard";
        earlier->controls_reminder = 1;
        earlier->player1_displayname = "player1";
        earlier->player2_displayname = "player2";
        earlier->games_played = kBefore.played;
        earlier->games_won = kBefore.won;
        earlier->beginner_games_won = kBefore.beginner;
        earlier->medium_games_won = kBefore.medium;
        earlier->expert_games_won = kBefore.expert;
        ASSERT_TRUE(VoumeUpdater::Save(VoumeUpdater::SettingsPath(), earlier));
    }
    void PlayToTheGameEnd() {
        const GameOverCase& c = GetParam();
        Start(c.seed);
        StartMatchOrFail(c.start);
        LayOrFail(c.start.mode == "freestyle" ? FreestyleNearEnd(c.whiteIn, c.blackIn)
                                              : StandardNearEnd(c.whiteIn, c.blackIn));
        Shoot();
    }
};

TEST_P(GameOver, TheWinnerIsShownAndTheGameCounted) {
    const GameOverCase& c = GetParam();
    PlayToTheGameEnd();

    ASSERT_TRUE(player().Shown("gameovermenu"));
    EXPECT_FALSE(player().Shown("nextboardmenu"));
    EXPECT_FALSE(player().Shown("ios_button"));
    EXPECT_EQ(TextOf("GameWinnerText"), c.winnerText);
    EXPECT_EQ(TextOf("WhiteGameScore"), std::to_string(c.whiteOut));
    EXPECT_EQ(TextOf("BlackGameScore"), std::to_string(c.blackOut));

    auto settings = SettingsOnDisk();
    ASSERT_TRUE(settings);
    const Counts after = CountsOf(*settings);
    EXPECT_EQ(after.played, kBefore.played + c.added.played);
    EXPECT_EQ(after.won, kBefore.won + c.added.won);
    EXPECT_EQ(after.beginner, kBefore.beginner + c.added.beginner);
    EXPECT_EQ(after.medium, kBefore.medium + c.added.medium);
    EXPECT_EQ(after.expert, kBefore.expert + c.added.expert);

    // The finished match is discarded, and the board is not handed back to anyone behind the menu.
    EXPECT_FALSE(fs::exists(MatchFile()));
    EXPECT_TRUE(CameraPan::cameralock);
    EXPECT_EQ(Pocket::whitegamescore + Pocket::blackgamescore, 0);
}

TEST_P(GameOver, ContinueAndARestartStartAfresh) {
    PlayToTheGameEnd();
    ASSERT_TRUE(player().Shown("gameovermenu"));
    ClickOrFail("Continue");
    Frames(2);
    EXPECT_TRUE(player().Shown("mainmenu"));
    EXPECT_FALSE(player().Shown("gameovermenu"));
    EXPECT_FALSE(player().Shown("reloadgamemenu"));

    Start();
    Frames(2);
    EXPECT_TRUE(player().Shown("mainmenu"));
    EXPECT_FALSE(player().Shown("reloadgamemenu"));
    EXPECT_FALSE(player().Shown("nextboardmenu"));
    EXPECT_FALSE(fs::exists(MatchFile()));
    EXPECT_EQ(VoumeUpdater::SoundVol->games_played, kBefore.played + 1);
}

INSTANTIATE_TEST_SUITE_P(Boards, GameOver, ::testing::ValuesIn(kGameOver),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace carrom::testing
