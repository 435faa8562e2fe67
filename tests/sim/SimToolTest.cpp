// carrom-sim as a program: a short seeded run prints the statistics JSON with no broken invariant, and bad
// arguments exit with status 2 and a message.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/common/RunCommand.h"

namespace {

using SimRun = carrom::testing::CommandRun;

SimRun RunSim(const std::string& args) {
    return carrom::testing::RunCommand(std::string(CARROM_SIM_PATH) + " " + args + " 2>/dev/null");
}

// Play is chaotic: builds that round differently (an optimised and a sanitizer build) play other games from the
// same seed, and a board can stall with pieces neither side can reach (reported apart, as a stalled board). So a
// few seeds run; each must report every figure and break nothing, and at least one must end its board.
TEST(SimTool, AShortSeededRunReportsEveryFigureAndNoBrokenInvariant) {
    int ended = 0;
    for (int seed : {2, 3, 4}) {
        SCOPED_TRACE(seed);
        SimRun r = RunSim("--boards 1 --max-turns 150 --seed " + std::to_string(seed) + " --difficulty 2");
        nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << r.out;
        for (const char* key : {"games", "boards", "shots", "computer_pocket_rate", "computer_scoring_shot_share",
                                "computer_foul_rate", "boards_won", "games_won", "decision_ms", "sim_speed",
                                "invariant_breaks", "stalled_boards"})
            EXPECT_TRUE(j.contains(key)) << key;
        EXPECT_TRUE(j["invariant_breaks"].empty()) << j["invariant_breaks"].dump();
        EXPECT_EQ(r.status, 0);
        EXPECT_GT(j["shots"]["computer"].get<int>(), 0);
        EXPECT_GT(j["shots"]["human"].get<int>(), 0);
        if (j["boards"] != 1) {
            EXPECT_EQ(j["stalled_boards"].size(), 1u) << r.out;  // the board neither ended nor was reported
            continue;
        }
        ++ended;
        EXPECT_EQ(j["boards_won"]["computer"].get<int>() + j["boards_won"]["human"].get<int>(), 1);
        EXPECT_GT(j["decision_ms"]["count"].get<int>(), 0);
        break;  // one board played to its end is what this shows
    }
    EXPECT_GE(ended, 1);
}

// A whole game against the strongest computer, board after board through the next-board action, to the game-over
// menu; the sim checks the winner's text, the totals, the reset match and the statistics at the end.
TEST(SimTool, AGamePlaysToItsEnd) {
    int finished = 0;
    for (int seed : {5, 6, 7}) {
        SCOPED_TRACE(seed);
        SimRun r = RunSim("--games 1 --seed " + std::to_string(seed) + " --difficulty 2");
        nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << r.out;
        EXPECT_TRUE(j["invariant_breaks"].empty()) << j["invariant_breaks"].dump();
        if (j["games"] != 1) continue;  // a stalled board
        ++finished;
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(j["games_won"]["computer"].get<int>() + j["games_won"]["human"].get<int>(), 1);
        EXPECT_GE(j["boards"].get<int>(), 3);  // 29 points take three boards at the least (14 at most per board)
        break;
    }
    EXPECT_GE(finished, 1);
}

// Player 1 as a second computer and as the physics-search player: a dozen turns play with nothing broken, and the
// player is named in the output.
TEST(SimTool, TheOtherPlayersPlayBoardsWithNothingBroken) {
    for (const char* opponent : {"computer", "physics"}) {
        SCOPED_TRACE(opponent);
        SimRun r = RunSim(std::string("--games 1 --max-turns 12 --seed 3 --difficulty 1 --opponent ") + opponent);
        nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << r.out;
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(j["invariant_breaks"].empty()) << j["invariant_breaks"].dump();
        EXPECT_EQ(j["player1"]["kind"], opponent);
        EXPECT_GT(j["shots"]["human"].get<int>(), 0);
        EXPECT_GT(j["shots"]["computer"].get<int>(), 0);
    }
}

// The shot-quality figure: the computer's chosen shot and the physics search's best, tried at a few decisions.
TEST(SimTool, ShotQualityIsReported) {
    SimRun r = RunSim("--games 1 --max-turns 10 --seed 2 --difficulty 2 --shot-quality 2");
    nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << r.out;
    ASSERT_TRUE(j.contains("shot_quality")) << r.out;
    const auto& q = j["shot_quality"];
    EXPECT_EQ(q["positions"].get<int>(), 2);
    for (const char* key : {"chosen_own_pocketed", "best_own_pocketed"}) {
        EXPECT_GE(q[key].get<double>(), 0.0) << key;
        EXPECT_LE(q[key].get<double>(), 9.0) << key;
    }
    EXPECT_TRUE(q.contains("quality"));
    // The net result never exceeds the own pieces: fouls and the opponent's pieces only take away.
    EXPECT_LE(q["chosen_net"].get<double>(), q["chosen_own_pocketed"].get<double>());
    EXPECT_LE(q["best_net"].get<double>(), q["best_own_pocketed"].get<double>());
}

TEST(SimTool, BadArgumentsExitWithTwo) {
    for (const char* args : {"--games 0", "--games", "--games x", "--difficulty 3", "--seed -1", "--rules pool",
                             "--boards 99999999999", "--bogus", "--data-dir /nonexistent/carrom-sim-folder",
                             "--opponent robot", "--opponent-difficulty 3", "--hand-aim 101", "--hand-pull x",
                             "--shot-quality -1"}) {
        SCOPED_TRACE(args);
        SimRun r = RunSim(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty()) << r.out;  // no statistics printed
    }
}

}  // namespace
