// Two headless games against the real room server on loopback, each driven by its own script through the pointer,
// as two players on two machines: practice, the join, the break, the judgement and the hand-over both ways, and
// the faults (a cut link, a player gone for good, the server stopped during practice, a lossy link).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "server/Server.h"
#include "tests/common/RunCommand.h"
#include "tests/server/NetFixture.h"

namespace carrom::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Scripts that both games share: the rack turned, then a straight shot from the middle of the baseline. `toward`
// is +1 for white (firing up the board) and -1 for black.
std::string RackTurn() {
    return "pointer down 5 5\npointer up 5 5\nframes 2\n"
           "pointer down at Queen\npointer move at Queen 1 0\npointer move at Queen 2 0\npointer up at Queen 2 0\n"
           "frames 2\n";
}
std::string Shot(int toward, const std::string& dumpAfterRelease = "") {
    const std::string back1 = std::to_string(-1 * toward), back2 = std::to_string(-2.5 * toward);
    // A placement move first: the far side's home point lies just off its baseline, and the first drag puts the
    // striker on it (a tap there would move it and not count as a tap).
    std::string s = "pointer down at CueDisk\npointer move at CueDisk 0.4 0\npointer up at CueDisk 0.4 0\nframes 2\n"
                    "pointer down at CueDisk\npointer up at CueDisk\nframes 2\n"
                    "pointer down at CueDisk\npointer move at CueDisk 0 " + back1 +
                    "\npointer move at CueDisk 0 " + back2 + "\npointer up at CueDisk 0 " + back2 + "\n";
    if (!dumpAfterRelease.empty()) s += "dump " + dumpAfterRelease + "\n";
    return s;
}

struct Game {
    fs::path dir;
    std::future<CommandRun> run;
    int Wait() {
        CommandRun r = run.get();
        return r.status;
    }
    Json Dump(const std::string& name) const {
        std::ifstream in(dir / name);
        if (!in) return Json();
        return Json::parse(in, nullptr, false);
    }
    std::string Log() const {
        std::ifstream in(dir / "log.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The saved match as the save tool prints it.
    Json Saved() const {
        CommandRun r = RunCommand(std::string(CARROM_SAVE) + " dump '" + (dir / "data/PlayerInfo.dat").string() + "'");
        return r.status == 0 ? Json::parse(r.out, nullptr, false) : Json();
    }
};

class OnlineLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("carrom-online-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        StartServer();
    }
    void TearDown() override {
        server_.Stop();
        if (!HasFailure()) fs::remove_all(root_);
    }
    void StartServer() {
        server::ServerConfig config;
        config.bind = "127.0.0.1";
        config.port = FreeUdpPort();
        config.quiet = true;
        std::string error;
        ASSERT_TRUE(server_.Start(config, error)) << error;
        port_ = config.port;
    }

    // Starts a game in its own folder with the script; it runs until the script ends.
    Game Start(const std::string& name, const std::string& script, int seed) {
        Game g;
        g.dir = root_ / name;
        fs::create_directories(g.dir / "data");
        {
            std::ofstream(g.dir / "script.txt") << script;
        }
        const std::string command = "cd '" + g.dir.string() + "' && " + CARROM_GAME + " --headless --seed " +
                                    std::to_string(seed) + " --data-dir data --server 127.0.0.1:" +
                                    std::to_string(port_) + " --script script.txt --dump end.json > log.txt 2>&1";
        g.run = std::async(std::launch::async, [command] { return RunCommand(command); });
        return g;
    }
    // Waits for a game to write a dump (scripts write one where the other game may start).
    static bool WaitForFile(const Game& g, const std::string& name, int seconds) {
        for (int i = 0; i < seconds * 10; ++i) {
            if (fs::exists(g.dir / name)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The owner's opening: online, practice mode, one practice shot (not judged), then the signal file.
    static std::string OwnerOpening() {
        return "click online_button\n"
               "await state.PhotonControl.practice_mode == true 20\n"
               "expect state.PhotonControl.room_owner == true\n"
               "expect state.PhotonControl.my_colour == white\n"
               "wait 1\n" + RackTurn() + Shot(1) +
               "wait 3.5\n"
               "expect state.Rules.currentplayer.playername == player1\n"
               "expect state.Pocket.CurrentGameTracker == []\n"
               "expect state.PhotonControl.practice_mode == true\n"
               "dump practice.json\n";
    }
    static std::string JoinerOpening() {
        return "click online_button\n"
               "await state.PhotonControl.my_colour == black 20\n"
               "expect state.PhotonControl.room_owner == false\n"
               "expect state.Push.board_flipped == true\n"
               "wait 1\n"
               "dump joined.json\n";
    }

    fs::path root_;
    server::EmbeddedServer server_;
    std::uint16_t port_ = 0;
};

const Json* Object(const Json& dump, const std::string& name) {
    if (!dump.contains("objects")) return nullptr;
    for (const Json& o : dump["objects"])
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

std::vector<std::string> PieceNames() {
    std::vector<std::string> names;
    for (int i = 1; i <= 9; ++i) names.push_back("Black" + std::to_string(i));
    for (int i = 1; i <= 9; ++i) names.push_back("White" + std::to_string(i));
    names.push_back("Queen");
    return names;
}

// The largest distance between the same piece on two boards (x and z; a pocketed piece sits under the board).
double LargestGap(const Json& a, const Json& b) {
    double worst = 0;
    for (const std::string& n : PieceNames()) {
        const Json* pa = Object(a, n);
        const Json* pb = Object(b, n);
        if (!pa || !pb) return 1e9;
        for (int i : {0, 2}) worst = std::max(worst, std::fabs((*pa)["position"][i].get<double>() -
                                                                (*pb)["position"][i].get<double>()));
    }
    return worst;
}

TEST_F(OnlineLoopback, PracticeJoinBreakJudgeAndHandOverBothWays) {
    Game owner = Start("owner",
                       OwnerOpening() +
                           "await state.PhotonControl.practice_mode == false 60\n"
                           "wait 2\n"
                           "dump joined.json\n" +
                           RackTurn() + Shot(1, "fired.json") +
                           "await state.PhotonControl.striker_is_mine == false 20\n"
                           "dump handed.json\n"
                           "expect state.Rules.currentplayer.playername == player2\n"
                           "expect state.PhotonControl.shadowcounter_triggered == true\n"
                           "await state.PhotonControl.striker_is_mine == true 40\n"
                           "wait 1\n"
                           "dump back.json\n"
                           "expect state.Rules.currentplayer.playername == player1\n"
                           "expect state.PhotonControl.counterGO == true\n"
                           "wait 2\n",
                       11);
    ASSERT_TRUE(WaitForFile(owner, "practice.json", 60)) << owner.Log();
    Game joiner = Start("joiner",
                        JoinerOpening() +
                            // The owner's break: the striker leaves white's baseline on this screen too.
                            "await objects[CueDisk].position[2] > -6.5 40\n"
                            "dump moving.json\n"
                            "await state.PhotonControl.striker_is_mine == true 30\n"
                            "dump taken.json\n"
                            "expect state.Rules.currentplayer.playername == player2\n"
                            "expect state.PhotonControl.counterGO == true\n"
                            "expect state.PhotonControl.shadowcounter_triggered == false\n"
                            "wait 1\n" +
                            Shot(-1) +
                            "await state.PhotonControl.striker_is_mine == false 20\n"
                            "dump handedback.json\n"
                            "wait 1\n",
                        12);
    const int joinerStatus = joiner.Wait();
    const int ownerStatus = owner.Wait();
    ASSERT_EQ(ownerStatus, 0) << owner.Log();
    ASSERT_EQ(joinerStatus, 0) << joiner.Log();

    // The joiner got all nineteen positions of the owner's fresh board.
    const Json ownerJoined = owner.Dump("joined.json"), joinerJoined = joiner.Dump("joined.json");
    EXPECT_EQ(LargestGap(ownerJoined, joinerJoined), 0.0);
    EXPECT_EQ(joinerJoined["state"]["PhotonControl"]["striker_is_mine"], false);

    // The shot was judged on the owner's game and the record reached the other game; at the hand-over the
    // receiver's board is exactly the owner's.
    const Json handed = owner.Dump("handed.json"), taken = joiner.Dump("taken.json");
    ASSERT_FALSE(handed.is_null());
    ASSERT_FALSE(taken.is_null());
    EXPECT_EQ(handed["state"]["Pocket"]["CurrentGameTracker"].size(), 1u);
    EXPECT_EQ(taken["state"]["Pocket"]["CurrentGameTracker"].size(), 1u);
    EXPECT_EQ(taken["state"]["Pocket"]["CurrentGameTracker"][0]["shot_taker"], "white");
    const double gap = LargestGap(handed, taken);
    EXPECT_EQ(gap, 0.0);
    EXPECT_GT(LargestGap(ownerJoined, handed), 0.01) << "the break moved pieces";
    const Json back = owner.Dump("back.json"), handedback = joiner.Dump("handedback.json");
    EXPECT_EQ(LargestGap(back, handedback), 0.0);
    EXPECT_EQ(back["state"]["Pocket"]["CurrentGameTracker"].size(), 2u);

    // Release to moving on the other screen (a figure, not a check).
    const Json fired = owner.Dump("fired.json"), moving = joiner.Dump("moving.json");
    const long long latency = moving["state"]["PhotonControl"]["clock_ms"].get<long long>() -
                              fired["state"]["PhotonControl"]["clock_ms"].get<long long>();
    std::printf("release to pieces moving on the other screen: %lld ms; largest gap at the hand-over: %g\n",
                latency, gap);

    // Both saved matches are online matches of two players, each with its own player to move.
    const Json ownerSaved = owner.Saved(), joinerSaved = joiner.Saved();
    ASSERT_FALSE(ownerSaved.is_null());
    ASSERT_FALSE(joinerSaved.is_null());
    EXPECT_EQ(ownerSaved.dump().find("\"photon_game\":true") != std::string::npos, true) << ownerSaved.dump();
    EXPECT_EQ(joinerSaved.dump().find("\"photon_game\":true") != std::string::npos, true) << joinerSaved.dump();
}

// The joiner's link is cut for 10 seconds in the middle of the match: it reconnects and rejoins, both sides
// carry on, and the owner's next shot is handed over as before.
TEST_F(OnlineLoopback, ALinkCutForTenSecondsReconnectsAndPlayGoesOn) {
    Game owner = Start("owner",
                       OwnerOpening() +
                           "await state.PhotonControl.practice_mode == false 60\n"
                           "wait 1\n"
                           "await state.PhotonControl.general_text == \"waiting for opponent to reconnect, please wait...\" 30\n"
                           "expect state.PhotonControl.photonlock == true\n"
                           "await state.PhotonControl.general_text == \"Opponent Reconnected!\" 40\n"
                           "expect state.PhotonControl.photonlock == false\n"
                           "wait 1\n" +
                           RackTurn() + Shot(1) +
                           "await state.PhotonControl.striker_is_mine == false 20\n"
                           "dump handed.json\n"
                           "wait 3\n",
                       21);
    ASSERT_TRUE(WaitForFile(owner, "practice.json", 60)) << owner.Log();
    Game joiner = Start("joiner",
                        JoinerOpening() +
                            "net cut on\n"
                            "wait 10\n"
                            "expect state.PhotonControl.general_text == \"Attempting to reconnect\"\n"
                            "expect state.PhotonControl.photonlock == true\n"
                            "net cut off\n"
                            "await state.PhotonControl.general_text == Reconnected! 30\n"
                            "await state.PhotonControl.photonlock == false 5\n"
                            "expect state.PhotonControl.OpponentDisconnectedMenu == false\n"
                            "await state.PhotonControl.striker_is_mine == true 60\n"
                            "dump taken.json\n"
                            "wait 1\n",
                        22);
    const int joinerStatus = joiner.Wait();
    const int ownerStatus = owner.Wait();
    ASSERT_EQ(joinerStatus, 0) << joiner.Log();
    ASSERT_EQ(ownerStatus, 0) << owner.Log();
    EXPECT_EQ(LargestGap(owner.Dump("handed.json"), joiner.Dump("taken.json")), 0.0);
}

// The joiner leaves for good: the owner waits about 18 seconds, then leaves with "Opponent Disconnected".
TEST_F(OnlineLoopback, APlayerGoneForGoodEndsTheMatchAfterTheWait) {
    Game owner = Start("owner",
                       OwnerOpening() +
                           "await state.PhotonControl.practice_mode == false 60\n"
                           "await state.PhotonControl.general_text == \"waiting for opponent to reconnect, please wait...\" 40\n"
                           "wait 14\n"
                           "expect state.PhotonControl.OpponentDisconnectedMenu == false\n"
                           "await state.PhotonControl.OpponentDisconnectedMenu == true 10\n"
                           "expect state.PhotonControl.photon_manager_status_text == \"Opponent Disconnected\"\n"
                           "expect state.PhotonControl.connected == false\n",
                       31);
    ASSERT_TRUE(WaitForFile(owner, "practice.json", 60)) << owner.Log();
    Game joiner = Start("joiner", JoinerOpening() + "net cut on\nwait 1\nquit\n", 32);
    EXPECT_EQ(joiner.Wait(), 0) << joiner.Log();
    EXPECT_EQ(owner.Wait(), 0) << owner.Log();
}

// The server stops while the owner practises alone: within about 10 seconds it leaves with "Connection Lost",
// and stays left.
TEST_F(OnlineLoopback, TheServerStoppedDuringPracticeEndsItWithConnectionLost) {
    Game owner = Start("owner",
                       "click online_button\n"
                       "await state.PhotonControl.practice_mode == true 20\n"
                       "dump practice.json\n"
                       "await state.PhotonControl.connected == false 20\n"
                       "await state.PhotonControl.OpponentDisconnectedMenu == true 12\n"
                       "expect state.PhotonControl.photon_manager_status_text == \"Connection Lost\"\n"
                       // The reconnect loop the loss started ends with the match: no later notice replaces it.
                       "wait 16\n"
                       "expect state.PhotonControl.photon_manager_status_text == \"Connection Lost\"\n"
                       "expect state.PhotonControl.connected == false\n",
                       41);
    ASSERT_TRUE(WaitForFile(owner, "practice.json", 60)) << owner.Log();
    server_.Stop();
    EXPECT_EQ(owner.Wait(), 0) << owner.Log();
}

// The opponent leaves while the replay offer is showing is covered in one game (online_tests); here a whole
// exchange of shots with 5 % of the datagrams dropped each way on both links.
TEST_F(OnlineLoopback, PlayGoesOnWithFivePercentOfPacketsDropped) {
    Game owner = Start("owner",
                       OwnerOpening() +
                           "net drop 0.05\n"
                           "await state.PhotonControl.practice_mode == false 60\n"
                           "wait 2\n" +
                           RackTurn() + Shot(1) +
                           "await state.PhotonControl.striker_is_mine == false 20\n"
                           "dump handed.json\n"
                           "await state.PhotonControl.striker_is_mine == true 40\n"
                           "wait 0.5\n"
                           "dump back.json\n"
                           "wait 2\n",
                       51);
    ASSERT_TRUE(WaitForFile(owner, "practice.json", 60)) << owner.Log();
    Game joiner = Start("joiner",
                        "click online_button\n"
                        "net drop 0.05\n"
                        "await state.PhotonControl.my_colour == black 20\n"
                        "await state.PhotonControl.striker_is_mine == true 60\n"
                        "dump taken.json\n"
                        "wait 1\n" +
                            Shot(-1) +
                            "await state.PhotonControl.striker_is_mine == false 20\n"
                            "dump handedback.json\n"
                            "wait 1\n",
                        52);
    const int joinerStatus = joiner.Wait();
    const int ownerStatus = owner.Wait();
    ASSERT_EQ(joinerStatus, 0) << joiner.Log();
    ASSERT_EQ(ownerStatus, 0) << owner.Log();
    const Json handed = owner.Dump("handed.json"), taken = joiner.Dump("taken.json");
    std::printf("5%% loss: largest gap at the hand-over %g, dropped by the owner's switch %s\n",
                LargestGap(handed, taken), handed["state"]["PhotonControl"]["dropped_by_faults"].dump().c_str());
    EXPECT_EQ(LargestGap(handed, taken), 0.0);
    EXPECT_EQ(taken["state"]["Pocket"]["CurrentGameTracker"].size(), 1u);
}

// White lets its 70 seconds run out: the turn passes to black with no shot judged on either side.
TEST_F(OnlineLoopback, TheTurnTimerRunningOutPassesTheTurnWithoutAShot) {
    Game owner = Start("owner",
                       OwnerOpening() +
                           "await state.PhotonControl.practice_mode == false 60\n"
                           "wait 60\n"
                           "expect state.PhotonControl.striker_is_mine == true\n"
                           "await state.PhotonControl.general_text == \"you took too long taking your turn\" 15\n"
                           "await state.PhotonControl.striker_is_mine == false 10\n"
                           "expect state.Pocket.CurrentGameTracker == []\n"
                           "expect state.PhotonControl.shadowcounter_triggered == true\n"
                           "wait 1\n",
                       61);
    ASSERT_TRUE(WaitForFile(owner, "practice.json", 60)) << owner.Log();
    Game joiner = Start("joiner",
                        JoinerOpening() +
                            "await state.PhotonControl.striker_is_mine == true 90\n"
                            "expect state.Rules.currentplayer.playername == player2\n"
                            "expect state.Pocket.CurrentGameTracker == []\n"
                            "expect state.PhotonControl.counterGO == true\n",
                        62);
    EXPECT_EQ(joiner.Wait(), 0) << joiner.Log();
    EXPECT_EQ(owner.Wait(), 0) << owner.Log();
}

}  // namespace
}  // namespace carrom::testing
