// Two headless games against the real room server on loopback, each driven by its own script through the pointer,
// as two players on two machines: practice, the join, the break, the judgement and the hand-over both ways, and
// the faults (a cut link, a player gone for good, the server stopped during practice, a lossy link).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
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

// Shortcuts to a board's end that leave the judging to the game: a soft shot up the board from the middle of the
// baseline, and while it rolls the turn's pieces put into the holes (`place`), where the pocket of the device
// holding the striker takes them, sends them to the other device and the turn is judged as any other.
std::string RackDrag() {
    // No tap first: an online board starts with the rack handle ready, as an offline one after the game-start tap.
    return "await state.AIControl.rotating == false 10\n"
           "pointer down at Queen\npointer move at Queen 1 0\npointer move at Queen 2 0\npointer up at Queen 2 0\n"
           "frames 2\nexpect objects[Cover].active == false\n";
}
std::string SoftShot(int toward) {
    const std::string back1 = std::to_string(-1 * toward), back2 = std::to_string(-1.8 * toward);
    return "pointer down at CueDisk\npointer move at CueDisk 0.4 0\npointer up at CueDisk 0.4 0\nframes 2\n"
           "pointer down at CueDisk\npointer up at CueDisk\nframes 2\n"
           "pointer down at CueDisk\npointer move at CueDisk 0 " + back1 + "\npointer move at CueDisk 0 " + back2 +
           "\npointer up at CueDisk 0 " + back2 + "\nframes 2\n";
}
std::string IntoHoles(const std::vector<std::string>& pieces) {
    static const char* const holes[4] = {"9.3 9.3", "-9.3 9.3", "9.3 -9.3", "-9.3 -9.3"};
    std::string s;
    for (size_t i = 0; i < pieces.size(); ++i) {
        s += "place " + pieces[i] + " " + holes[i % 4] + "\n";
        if (i % 4 == 3 || i + 1 == pieces.size()) s += "frames 20\n";  // one piece a hole at a time
    }
    return s;
}
std::vector<std::string> Pieces(const std::string& colour, int from, int to) {
    std::vector<std::string> names;
    for (int i = from; i <= to; ++i) names.push_back(colour + std::to_string(i));
    return names;
}
// The side to move wins the board in two turns: four of its pieces (its turn goes on), then the queen with the
// other five (covered at once). The board's end hands the next board to the other device.
// FinishBoard is the same from a board already under way.
std::string FinishBoard(const std::string& colour, int toward) {
    const std::string kind = colour == "white" ? "White" : "Black";
    std::vector<std::string> second = Pieces(kind, 5, 9);
    second.insert(second.begin(), "Queen");
    return SoftShot(toward) + IntoHoles(Pieces(kind, 1, 4)) +
           "await state.Push.routinehasfinished == true 10\n"
           "expect state.Rules.currentplayer.playerColour == " + colour + "\n" +
           SoftShot(toward) + IntoHoles(second) +
           "await state.PhotonControl.striker_is_mine == false 20\n";
}
std::string WinBoard(const std::string& colour, int toward) { return RackDrag() + FinishBoard(colour, toward); }
// A checkpoint: the dump, then a wait until the test has read the saved match (cp-NAME.go).
std::string Checkpoint(const std::string& name) {
    return "dump cp-" + name + ".json\nwaitfile cp-" + name + ".go 60\n";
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

// Reads a game's saved match at each of its checkpoints while it runs: the script dumps cp-NAME.json and waits for
// cp-NAME.go, which is written once the saved file has been read, so the file is the one the game had there.
class SavedAtCheckpoints {
public:
    explicit SavedAtCheckpoints(const Game& g) : game_(g), thread_([this] { Watch(); }) {}
    ~SavedAtCheckpoints() {
        stop_ = true;
        thread_.join();
    }
    Json At(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = saved_.find(name);
        return it == saved_.end() ? Json() : it->second;
    }

private:
    void Watch() {
        while (!stop_) {
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(game_.dir, ec)) {
                const std::string file = entry.path().filename().string();
                if (file.rfind("cp-", 0) != 0 || entry.path().extension() != ".json") continue;
                const std::string name = file.substr(3, file.size() - 8);
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (saved_.count(name)) continue;
                }
                Json saved = game_.Saved();
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    saved_[name] = saved;
                }
                std::ofstream(game_.dir / ("cp-" + name + ".go")) << "";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    const Game& game_;
    std::mutex mutex_;
    std::map<std::string, Json> saved_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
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

    // Waits for both games to end (the joiner first) and holds when both scripts ran to their end; otherwise the
    // failure carries the log of each game that did not.
    static ::testing::AssertionResult BothEndedWell(Game& owner, Game& joiner) {
        const int joinerStatus = joiner.Wait();
        const int ownerStatus = owner.Wait();
        if (ownerStatus == 0 && joinerStatus == 0) return ::testing::AssertionSuccess();
        ::testing::AssertionResult failed = ::testing::AssertionFailure();
        if (ownerStatus != 0) failed << "the owner's game ended with " << ownerStatus << ":\n" << owner.Log();
        if (joinerStatus != 0) failed << "the joiner's game ended with " << joinerStatus << ":\n" << joiner.Log();
        return failed;
    }

    fs::path root_;
    server::EmbeddedServer server_;
    std::uint16_t port_ = 0;
};

// Polls the players until `done` holds or the time is up.
bool NetWait(std::initializer_list<Player*> players, const std::function<bool()>& done, int timeoutMs = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        for (Player* p : players) p->Poll();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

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

// Whether a dump shows the bar behind the control hint (it is shown exactly when a hint is).
bool HintBarShown(const Json& dump) {
    for (const Json& u : dump["ui"])
        if (u["path"] == "control_reminder_canvas/control_reminder_background") return u["active"].get<bool>();
    ADD_FAILURE() << "no hint bar in the dump";
    return false;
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
                           "wait 0.3\n"
                           "dump handed-hint.json\n"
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
                            "wait 0.3\n"
                            "dump handedback-hint.json\n"
                            "wait 0.7\n",
                        12);
    ASSERT_TRUE(BothEndedWell(owner, joiner));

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

    // The control hint offers controls only to the device that holds the turn: its bar is away while the other
    // device plays, and back when the turn comes.
    EXPECT_FALSE(HintBarShown(owner.Dump("handed-hint.json"))) << "the owner's hint after it handed the turn over";
    EXPECT_FALSE(HintBarShown(joiner.Dump("handedback-hint.json"))) << "the joiner's hint after it handed the turn back";
    EXPECT_TRUE(HintBarShown(back)) << "the owner's hint once the turn came back";

    // Release to moving on the other screen (a figure, not a check).
    const Json fired = owner.Dump("fired.json"), moving = joiner.Dump("moving.json");
    const long long latency = moving["state"]["PhotonControl"]["online_wall_clock_ms"].get<long long>() -
                              fired["state"]["PhotonControl"]["online_wall_clock_ms"].get<long long>();
    std::printf("release to pieces moving on the other screen: %lld ms; largest gap at the hand-over: %g\n",
                latency, gap);

    // Both saved matches are online matches of two players, each with its own player to move.
    const Json ownerSaved = owner.Saved(), joinerSaved = joiner.Saved();
    ASSERT_FALSE(ownerSaved.is_null());
    ASSERT_FALSE(joinerSaved.is_null());
    EXPECT_EQ(ownerSaved.dump().find("\"photon_game\":true") != std::string::npos, true) << ownerSaved.dump();
    EXPECT_EQ(joinerSaved.dump().find("\"photon_game\":true") != std::string::npos, true) << joinerSaved.dump();
}

// Board totals of a dump: the pockets' (shown) and the saved match's in memory.
std::pair<int, int> Totals(const Json& dump) {
    const Json& p = dump["state"]["Pocket"];
    return {p["whitegamescore"].get<int>(), p["blackgamescore"].get<int>()};
}
std::pair<int, int> SavedTotals(const Json& dump) {
    const Json& d = dump["state"]["Push"]["stored_data"];
    return {d["white_gamescore"].get<int>(), d["black_gamescore"].get<int>()};
}
std::pair<int, int> FileTotals(const Json& saved) {
    const Json& m = saved["members"];
    return {m["white_gamescore"].get<int>(), m["black_gamescore"].get<int>()};
}
// A fresh board: every piece on the board (none under it), the rack handle up.
bool FreshBoard(const Json& dump) {
    for (const std::string& n : PieceNames()) {
        const Json* o = Object(dump, n);
        if (!o || std::fabs((*o)["position"][1].get<double>() - 0.1) > 1e-3) return false;
    }
    const Json* cover = Object(dump, "Cover");
    return cover && (*cover)["active"] == true;
}
int PocketedInFile(const Json& saved) {
    int n = 0;
    for (const Json& p : saved["members"]["pocketed"]) n += p == true;
    return n;
}

// A whole game between the two games: five boards, each won by the side that breaks it (white 14, black 14, white
// 28, black 28, white 42), the game's end and its replay offer on both, both accept, and the new game begins
// with white's break, judged and handed over. The dumps and the saved matches are read at every step.
TEST_F(OnlineLoopback, AWholeGameBoardByBoardThenTheReplayAndAFreshGameWithWhiteToBreak) {
    Game owner = Start("owner",
                       "click online_button\n"
                       "await state.PhotonControl.practice_mode == true 20\n"
                       "dump practice.json\n"
                       "await state.PhotonControl.practice_mode == false 60\n"
                       "wait 0.5\n" +
                           Checkpoint("start") + WinBoard("white", 1) + Checkpoint("board1") +
                           "await state.PhotonControl.striker_is_mine == true 60\nwait 0.5\n" +
                           Checkpoint("board2-taken") + WinBoard("white", 1) + Checkpoint("board3") +
                           "await state.PhotonControl.striker_is_mine == true 60\nwait 0.5\n" +
                           Checkpoint("board4-taken") + RackDrag() + SoftShot(1) +
                           IntoHoles(Pieces("White", 1, 4)) +
                           "await state.Push.routinehasfinished == true 10\n" + SoftShot(1) +
                           IntoHoles({"Queen", "White5", "White6", "White7", "White8", "White9"}) +
                           "await state.PhotonControl.PhotonReplayMenu == true 10\n" + Checkpoint("gameover") +
                           "click replay_yes_button\n"
                           "await state.PhotonControl.starting_game_reload == true 30\nwait 0.5\n" +
                           Checkpoint("newgame") +
                           // The rack stays as it is until black has seen the fresh board.
                           "waitfile ../joiner/cp-newgame.json 60\n" + RackDrag() + SoftShot(1) +
                           "await state.PhotonControl.striker_is_mine == false 20\n"
                           "dump newgame-handed.json\nwait 1\n",
                       71);
    SavedAtCheckpoints ownerFiles(owner);
    ASSERT_TRUE(WaitForFile(owner, "practice.json", 60)) << owner.Log();
    Game joiner = Start("joiner",
                        "click online_button\n"
                        "await state.PhotonControl.my_colour == black 20\n"
                        "await state.PhotonControl.striker_is_mine == true 60\nwait 0.5\n" +
                            Checkpoint("board1-taken") + WinBoard("black", -1) + Checkpoint("board2") +
                            "await state.PhotonControl.striker_is_mine == true 60\nwait 0.5\n" +
                            Checkpoint("board3-taken") + WinBoard("black", -1) + Checkpoint("board4") +
                            "await state.PhotonControl.PhotonReplayMenu == true 60\n" + Checkpoint("gameover") +
                            "click replay_yes_button\n"
                            // Black's fresh board comes from white's reload, which may start a message after
                            // black's own: wait for the queen, pocketed at the last board's end, back on it.
                            "await state.PhotonControl.starting_game_reload == true 30\n"
                            "await objects[Queen].position[1] > 0 30\nwait 0.5\n" +
                            Checkpoint("newgame") +
                            "await state.PhotonControl.striker_is_mine == true 30\n"
                            "dump newgame-taken.json\nwait 1\n",
                        72);
    SavedAtCheckpoints joinerFiles(joiner);
    ASSERT_TRUE(BothEndedWell(owner, joiner));
    using Pair = std::pair<int, int>;

    // The match begins: white to break on a fresh board, both saved as online matches of two players.
    const Json start = owner.Dump("cp-start.json");
    EXPECT_TRUE(FreshBoard(start));
    EXPECT_EQ(start["state"]["PhotonControl"]["striker_is_mine"], true);
    EXPECT_EQ(start["state"]["PhotonControl"]["counterGO"], true);
    EXPECT_EQ(ownerFiles.At("start")["members"]["photon_game"], true);
    EXPECT_EQ(ownerFiles.At("start")["members"]["two_player"], true);

    // Each board: the winner's device judged it and added 14; the other device took the next board with those
    // totals, a fresh rack and its own turn timer. Each device's file holds its own last saved turn: the first
    // turn of the board it won (four of its pieces pocketed), with the totals the board began with (the deciding
    // turn of a board is not saved: the next board is handed over at once).
    struct BoardEnd {
        const char* what;
        const Game& winner;
        SavedAtCheckpoints& winnerFiles;
        std::string winnerCheckpoint;
        const Game& taker;
        std::string takerCheckpoint;
        Pair totals, fileTotals;
        const char* takerPlayer;
    };
    const BoardEnd boards[] = {
        {"board 1, white's", owner, ownerFiles, "board1", joiner, "board1-taken", {14, 0}, {0, 0}, "player2"},
        {"board 2, black's", joiner, joinerFiles, "board2", owner, "board2-taken", {14, 14}, {14, 0}, "player1"},
        {"board 3, white's", owner, ownerFiles, "board3", joiner, "board3-taken", {28, 14}, {14, 14}, "player2"},
        {"board 4, black's", joiner, joinerFiles, "board4", owner, "board4-taken", {28, 28}, {28, 14}, "player1"},
    };
    for (const BoardEnd& b : boards) {
        SCOPED_TRACE(b.what);
        const Json won = b.winner.Dump("cp-" + b.winnerCheckpoint + ".json");
        const Json taken = b.taker.Dump("cp-" + b.takerCheckpoint + ".json");
        ASSERT_FALSE(won.is_null());
        ASSERT_FALSE(taken.is_null());
        EXPECT_EQ(SavedTotals(won), b.totals);
        EXPECT_EQ(Totals(won), b.totals);
        EXPECT_EQ(won["state"]["PhotonControl"]["shadowcounter_triggered"], true);
        EXPECT_EQ(Totals(taken), b.totals);
        EXPECT_EQ(SavedTotals(taken), b.totals);
        EXPECT_EQ(taken["state"]["Rules"]["currentplayer"]["playername"], b.takerPlayer);
        EXPECT_EQ(taken["state"]["PhotonControl"]["counterGO"], true);
        EXPECT_EQ(taken["state"]["Pocket"]["CurrentGameTracker"], Json::array());
        EXPECT_TRUE(FreshBoard(taken));
        const Json file = b.winnerFiles.At(b.winnerCheckpoint);
        ASSERT_FALSE(file.is_null());
        EXPECT_EQ(file["members"]["photon_game"], true);
        EXPECT_EQ(FileTotals(file), b.fileTotals);
        EXPECT_EQ(PocketedInFile(file), 4);
        EXPECT_EQ(file["members"]["CurrentGameTracker"].size(), 1u);
    }

    // Board 5 ends the game on both screens with the replay offer.
    for (const Game* g : {&owner, &joiner}) {
        const Json over = g->Dump("cp-gameover.json");
        ASSERT_FALSE(over.is_null());
        EXPECT_EQ(over["state"]["PhotonControl"]["PhotonReplayMenu"], true);
        EXPECT_EQ(over["state"]["PhotonControl"]["PhotonGameWinnerText"], "WHITE WINS GAME");
        EXPECT_EQ(over["state"]["PhotonControl"]["replay_Request_text"], "Request to play again?");
        EXPECT_EQ(Totals(over), (Pair{42, 28}));
        EXPECT_EQ(over["state"]["PhotonControl"]["counterGO"], false);
        EXPECT_EQ(over["state"]["PhotonControl"]["shadowcounter_triggered"], false);
        EXPECT_EQ(over["state"]["PhotonControl"]["round_counter"], 2);
    }
    EXPECT_EQ(FileTotals(ownerFiles.At("gameover")), (Pair{28, 28}));

    // Both accepted: a new game from zero, white to break on a fresh board, black waiting for its turn.
    const Json whiteNew = owner.Dump("cp-newgame.json"), blackNew = joiner.Dump("cp-newgame.json");
    ASSERT_FALSE(whiteNew.is_null());
    ASSERT_FALSE(blackNew.is_null());
    for (const Json* d : {&whiteNew, &blackNew}) {
        EXPECT_EQ(Totals(*d), (Pair{0, 0}));
        EXPECT_EQ(SavedTotals(*d), (Pair{0, 0}));
        EXPECT_EQ((*d)["state"]["PhotonControl"]["PhotonReplayMenu"], false);
        EXPECT_EQ((*d)["state"]["Pocket"]["CurrentGameTracker"], Json::array());
    }
    EXPECT_TRUE(FreshBoard(whiteNew));
    EXPECT_EQ(whiteNew["state"]["Rules"]["currentplayer"]["playername"], "player1");
    EXPECT_EQ(whiteNew["state"]["PhotonControl"]["striker_is_mine"], true);
    EXPECT_EQ(whiteNew["state"]["PhotonControl"]["counterGO"], true);
    EXPECT_EQ(blackNew["state"]["PhotonControl"]["striker_is_mine"], false);
    EXPECT_EQ(blackNew["state"]["PhotonControl"]["shadowcounter_triggered"], true);
    // Both devices have turned their racks by now: a position copied onto a piece of a turned rack reads back
    // through that turn, which rounds in the last bits of a float.
    constexpr double kRackRounding = 1e-5;
    EXPECT_LT(LargestGap(whiteNew, blackNew), kRackRounding);

    // White's break of the new game is judged on white's device and the turn passes to black, boards equal.
    const Json handed = owner.Dump("newgame-handed.json"), taken = joiner.Dump("newgame-taken.json");
    ASSERT_FALSE(handed.is_null());
    ASSERT_FALSE(taken.is_null());
    std::printf("the new game's hand-over: largest gap %g\n", LargestGap(handed, taken));
    EXPECT_LT(LargestGap(handed, taken), kRackRounding);
    ASSERT_EQ(taken["state"]["Pocket"]["CurrentGameTracker"].size(), 1u);
    EXPECT_EQ(taken["state"]["Pocket"]["CurrentGameTracker"][0]["shot_taker"], "white");
    EXPECT_EQ(taken["state"]["Rules"]["currentplayer"]["playername"], "player2");

    // White's file after the game: the new game's first turn, from zero.
    const Json ownerSaved = owner.Saved();
    ASSERT_FALSE(ownerSaved.is_null());
    EXPECT_EQ(FileTotals(ownerSaved), (Pair{0, 0}));
    EXPECT_EQ(ownerSaved["members"]["CurrentGameTracker"].size(), 1u);
    EXPECT_EQ(ownerSaved["members"]["currentplayer"]["members"]["playername"], "player2");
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
                           // The striker is locked: white's turn timer holds meanwhile.
                           "dump locked-a.json\nwait 4\ndump locked-b.json\n"
                           "await state.PhotonControl.general_text == \"Opponent Reconnected!\" 40\n"
                           "expect state.PhotonControl.photonlock == false\n"
                           "wait 1\n"
                           "dump unlocked.json\n" +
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
    ASSERT_TRUE(BothEndedWell(owner, joiner));
    EXPECT_EQ(LargestGap(owner.Dump("handed.json"), joiner.Dump("taken.json")), 0.0);
    const float a = owner.Dump("locked-a.json")["state"]["PhotonControl"]["counter"].get<float>();
    const float b = owner.Dump("locked-b.json")["state"]["PhotonControl"]["counter"].get<float>();
    const float after = owner.Dump("unlocked.json")["state"]["PhotonControl"]["counter"].get<float>();
    EXPECT_EQ(a, b) << "the turn timer ran while the striker was locked";
    // Only the time before the lock and the second after it are spent (the wait for the opponent took longer).
    EXPECT_GT(after, 70.0f - 12.0f);
    EXPECT_LT(after, b);
}

// The joiner's link is cut as the owner's soft shot rolls, so the hand-over goes to its dead connection. The owner
// does not leave after its 4-second check: it waits while the room keeps the joiner's seat, and when the joiner
// is back in it the hand-over goes again and the joiner takes the turn.
TEST_F(OnlineLoopback, AHandOverToAPlayerWhoseLinkWasCutWaitsForItsReturn) {
    Game owner = Start("owner",
                       "click online_button\n"
                       "await state.PhotonControl.practice_mode == true 20\n"
                       "dump practice.json\n"
                       "await state.PhotonControl.practice_mode == false 60\n"
                       "waitfile ../joiner/joined.json 20\n" +
                           RackDrag() + SoftShot(1) +
                           "await state.PhotonControl.general_text == \"transferring turn, please wait\" 20\n"
                           "dump handing.json\n"
                           "wait 6\n"
                           "expect state.PhotonControl.OpponentDisconnectedMenu == false\n"
                           "await state.PhotonControl.striker_is_mine == false 40\n"
                           "expect state.PhotonControl.OpponentDisconnectedMenu == false\n"
                           "dump handed.json\n"
                           "wait 2\n",
                       41);
    ASSERT_TRUE(WaitForFile(owner, "practice.json", 60)) << owner.Log();
    Game joiner = Start("joiner",
                        JoinerOpening() +
                            // Cut three seconds after the shot, so that the hand-over (about five seconds after the
                            // shot) goes while the link is cut, and well before the server, five seconds or more
                            // after the cut, sees the link gone: on a slow machine the hand-over comes later.
                            "await objects[CueDisk].position[2] > -6.5 40\n"
                            "wait 3\n"
                            "net cut on\n"
                            "dump cut.json\n"
                            "wait 7\n"
                            "net cut off\n"
                            "await state.PhotonControl.general_text == Reconnected! 30\n"
                            "await state.PhotonControl.striker_is_mine == true 30\n"
                            "expect state.PhotonControl.OpponentDisconnectedMenu == false\n"
                            "expect state.PhotonControl.counterGO == true\n"
                            "dump taken.json\n"
                            "wait 1\n",
                        42);
    ASSERT_TRUE(BothEndedWell(owner, joiner));
    const long long cutMs = joiner.Dump("cut.json")["state"]["PhotonControl"]["online_wall_clock_ms"].get<long long>();
    const long long handMs = owner.Dump("handing.json")["state"]["PhotonControl"]["online_wall_clock_ms"].get<long long>();
    std::printf("the hand-over went %lld ms after the cut\n", handMs - cutMs);
    EXPECT_GT(handMs, cutMs) << "the hand-over must go while the link is cut";
    // The board sent again on the return is the owner's as it rests then (a settled piece may have moved by a
    // rounding step since the first send).
    EXPECT_LT(LargestGap(owner.Dump("handed.json"), joiner.Dump("taken.json")), 1e-4);
}

// The link comes back slow after its cut (700 ms each way), so the rejoin takes longer than the second the reconnect
// loop gives each request: the player is still told "Reconnected!" and gets the striker back.
TEST_F(OnlineLoopback, ALinkThatComesBackSlowStillEndsTheReconnect) {
    Game owner = Start("owner",
                       "click online_button\n"
                       "await state.PhotonControl.practice_mode == true 20\n"
                       "dump practice.json\n"
                       "await state.PhotonControl.practice_mode == false 60\n"
                       "await state.PhotonControl.general_text == \"waiting for opponent to reconnect, please wait...\" 30\n"
                       "await state.PhotonControl.general_text == \"Opponent Reconnected!\" 40\n" +
                           RackDrag() + SoftShot(1) +
                           "await state.PhotonControl.striker_is_mine == false 30\n"
                           "wait 2\n",
                       91);
    ASSERT_TRUE(WaitForFile(owner, "practice.json", 60)) << owner.Log();
    Game joiner = Start("joiner",
                        JoinerOpening() +
                            "net cut on\n"
                            "wait 10\n"
                            "net delay 700\n"
                            "net cut off\n"
                            "await state.PhotonControl.general_text == Reconnected! 30\n"
                            "await state.PhotonControl.photonlock == false 5\n"
                            "await state.PhotonControl.striker_is_mine == true 60\n",
                        92);
    ASSERT_TRUE(BothEndedWell(owner, joiner));
}

// The joiner's link is cut for good in the middle of the match: its reconnect loop makes its six requests, each
// failing, and leaves with "Your connection was lost"; the owner, after its wait, with "Opponent Disconnected".
TEST_F(OnlineLoopback, ALinkCutForGoodEndsTheReconnectLoopWithYourConnectionWasLost) {
    Game owner = Start("owner",
                       "click online_button\n"
                       "await state.PhotonControl.practice_mode == true 20\n"
                       "dump practice.json\n"
                       "await state.PhotonControl.practice_mode == false 60\n"
                       "await state.PhotonControl.OpponentDisconnectedMenu == true 40\n"
                       "expect state.PhotonControl.photon_manager_status_text == \"Opponent Disconnected\"\n",
                       95);
    ASSERT_TRUE(WaitForFile(owner, "practice.json", 60)) << owner.Log();
    Game joiner = Start("joiner",
                        JoinerOpening() +
                            "net cut on\n"
                            "await state.PhotonControl.general_text == \"Attempting to reconnect\" 15\n"
                            "await state.PhotonControl.OpponentDisconnectedMenu == true 45\n"
                            "expect state.PhotonControl.photon_manager_status_text == \"Your connection was lost\"\n"
                            "expect state.PhotonControl.reconnect_attempts == 0\n"
                            // At most six requests, about three seconds apart.
                            "expect state.PhotonControl.reconnect_requests >= 1\n"
                            "expect state.PhotonControl.reconnect_requests <= 6\n"
                            // The loop has ended with the match: nothing more is tried or shown.
                            "wait 8\n"
                            "expect state.PhotonControl.photon_manager_status_text == \"Your connection was lost\"\n"
                            "expect state.PhotonControl.continue_reconnect_attempt == false\n",
                        96);
    ASSERT_TRUE(BothEndedWell(owner, joiner));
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
    EXPECT_TRUE(BothEndedWell(owner, joiner));
}

// The opponent stays connected and in the room but its turn never comes back: it pocketed one of its own pieces,
// so its turn goes on with its turn timer stopped (the timer runs only until a player's first shot of a turn), and
// then it plays no more. The owner's 80-second wait for its turn runs out: "Opponent has quit or lost connection".
// The only case here that takes the whole 80 seconds.
TEST_F(OnlineLoopback, AnOpponentWhoseTurnNeverComesBackLosesTheMatchAfterEightySeconds) {
    Game owner = Start("owner",
                       "click online_button\n"
                       "await state.PhotonControl.practice_mode == true 20\n"
                       "dump practice.json\n"
                       "await state.PhotonControl.practice_mode == false 60\n" +
                           RackDrag() + SoftShot(1) +
                           "await state.PhotonControl.striker_is_mine == false 20\n"
                           "dump handed.json\n"
                           "expect state.PhotonControl.shadowcounter_triggered == true\n"
                           "wait 70\n"
                           "expect state.PhotonControl.OpponentDisconnectedMenu == false\n"
                           "expect state.PhotonControl.shadowcounter_triggered == true\n"
                           "expect state.PhotonControl.shadowcounter < 11\n"
                           "expect state.PhotonControl.connected == true\n"
                           "await state.PhotonControl.OpponentDisconnectedMenu == true 15\n"
                           "expect state.PhotonControl.photon_manager_status_text == \"Opponent has quit or lost connection\"\n"
                           "expect state.PhotonControl.connected == false\n"
                           "dump left.json\n",
                       81);
    ASSERT_TRUE(WaitForFile(owner, "practice.json", 60)) << owner.Log();
    Game joiner = Start("joiner",
                        "click online_button\n"
                        "await state.PhotonControl.my_colour == black 20\n"
                        "await state.PhotonControl.striker_is_mine == true 60\n"
                        "wait 0.5\n" +
                            SoftShot(-1) + IntoHoles({"Black1"}) +
                            "await state.Push.routinehasfinished == true 10\n"
                            "expect state.Rules.currentplayer.playername == player2\n"
                            "expect state.PhotonControl.striker_is_mine == true\n"
                            "expect state.PhotonControl.stop_counter == true\n"
                            "dump continued.json\n"
                            // The owner leaves when its wait runs out; this game sees it go.
                            "await state.PhotonControl.general_text == \"waiting for opponent to reconnect, please wait...\" 100\n",
                        82);
    ASSERT_TRUE(BothEndedWell(owner, joiner));
    // How long the wait took from the hand-over, by the wall clocks of the two dumps (a figure, not a check: the
    // script's own steps check it did not end before its time).
    const long long waited = owner.Dump("left.json")["state"]["PhotonControl"]["online_wall_clock_ms"].get<long long>() -
                             owner.Dump("handed.json")["state"]["PhotonControl"]["online_wall_clock_ms"].get<long long>();
    std::printf("hand-over to \"Opponent has quit or lost connection\": %lld ms\n", waited);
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
// board with 5 % of the datagrams dropped each way on both links: the break and the hand-over, black's shot and
// the hand back, then white plays the board to its end and black takes the next one.
TEST_F(OnlineLoopback, AWholeBoardFinishesWithFivePercentOfPacketsDropped) {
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
                           "dump back.json\n" +
                           FinishBoard("white", 1) + "dump won.json\nwait 2\n",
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
                            "await state.PhotonControl.striker_is_mine == true 90\n"
                            "wait 0.5\n"
                            "dump board2.json\nwait 1\n",
                        52);
    ASSERT_TRUE(BothEndedWell(owner, joiner));
    const Json handed = owner.Dump("handed.json"), taken = joiner.Dump("taken.json");
    std::printf("5%% loss: largest gap at the hand-over %g, dropped by the owner's switch %s\n",
                LargestGap(handed, taken), handed["state"]["PhotonControl"]["dropped_by_faults"].dump().c_str());
    EXPECT_EQ(LargestGap(handed, taken), 0.0);
    EXPECT_EQ(taken["state"]["Pocket"]["CurrentGameTracker"].size(), 1u);
    EXPECT_EQ(LargestGap(owner.Dump("back.json"), joiner.Dump("handedback.json")), 0.0);

    // White won the board on its device; black took the next board with white's totals, on a fresh rack.
    const Json won = owner.Dump("won.json"), board2 = joiner.Dump("board2.json");
    ASSERT_FALSE(won.is_null());
    ASSERT_FALSE(board2.is_null());
    EXPECT_GT(SavedTotals(won).first, 0);
    EXPECT_EQ(SavedTotals(won).second, 0);
    EXPECT_EQ(Totals(board2), SavedTotals(won));
    EXPECT_TRUE(FreshBoard(board2));
    EXPECT_EQ(board2["state"]["Rules"]["currentplayer"]["playername"], "player2");
    EXPECT_EQ(board2["state"]["PhotonControl"]["counterGO"], true);
    std::printf("5%% loss, the whole board: white %d to black %d; datagrams dropped by white's switch %s, by black's %s\n",
                SavedTotals(won).first, SavedTotals(won).second,
                won["state"]["PhotonControl"]["dropped_by_faults"].dump().c_str(),
                board2["state"]["PhotonControl"]["dropped_by_faults"].dump().c_str());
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
    EXPECT_TRUE(BothEndedWell(owner, joiner));
}

// Both players press Online at the same moment: each may find no open room and make one, and then the player in
// the younger room moves into the older one. Either way they meet in one room, one white and one black, with the
// same board.
TEST_F(OnlineLoopback, TwoPlayersWhoPressOnlineTogetherMeet) {
    const std::string script = "click online_button\n"
                               "await state.PhotonControl.my_colour != \"\" 20\n"
                               "await state.PhotonControl.practice_mode == false 20\n"
                               "wait 2\n"
                               "dump met.json\n"
                               "wait 1\n";
    Game first = Start("first", script, 81);
    Game second = Start("second", script, 82);
    ASSERT_TRUE(BothEndedWell(first, second));
    const Json a = first.Dump("met.json"), b = second.Dump("met.json");
    const Json& pa = a["state"]["PhotonControl"];
    const Json& pb = b["state"]["PhotonControl"];
    EXPECT_NE(pa["room"], "");
    EXPECT_EQ(pa["room"], pb["room"]);
    EXPECT_NE(pa["my_colour"], pb["my_colour"]);
    EXPECT_EQ(LargestGap(a, b), 0.0);
    const bool moved = (first.Log() + second.Log()).find("moved into the older room") != std::string::npos;
    std::printf("met in %s: %s is white; %s\n", pa["room"].dump().c_str(),
                pa["my_colour"] == "white" ? "the first" : "the second",
                moved ? "both made a room and one moved" : "one found the other's room");
}

// No server runs: the first game to find none starts the one built into it, and the second, pressed two seconds
// later, connects to it as it starts. They meet all the same.
TEST_F(OnlineLoopback, TwoPlayersOnTheBuiltInServerMeet) {
    server_.Stop();
    port_ = FreeUdpPort();
    const std::string script = "click online_button\n"
                               "await state.PhotonControl.my_colour != \"\" 20\n"
                               "await state.PhotonControl.practice_mode == false 20\n"
                               "wait 2\n"
                               "dump met.json\n"
                               "wait 2\n";
    Game first = Start("first", script, 83);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Game second = Start("second", script, 84);
    ASSERT_TRUE(BothEndedWell(first, second));
    const Json a = first.Dump("met.json"), b = second.Dump("met.json");
    EXPECT_NE(a["state"]["PhotonControl"]["room"], "");
    EXPECT_EQ(a["state"]["PhotonControl"]["room"], b["state"]["PhotonControl"]["room"]);
    EXPECT_NE(a["state"]["PhotonControl"]["my_colour"], b["state"]["PhotonControl"]["my_colour"]);
}

std::string Lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Play a friend: the owner makes a private room and is shown its code; a player pressing Online meanwhile makes a
// room of its own (a private room takes no random joiner); the friend types a wrong code first (told so, still on
// the main menu), then the right one, and the two play the same online match: white breaks and hands over.
TEST_F(OnlineLoopback, AFriendJoinsAPrivateRoomByItsCode) {
    Game owner = Start("owner",
                       "click play_friend_button\n"
                       "expect state.PhotonControl.friend_menu == true\n"
                       "click friend_create_button\n"
                       "await state.PhotonControl.practice_mode == true 20\n"
                       "expect state.PhotonControl.friend_menu == false\n"
                       "dump made.json\n"
                       "await state.PhotonControl.practice_mode == false 60\n"
                       "wait 1\n"
                       "dump met.json\n" +
                           RackDrag() + SoftShot(1) +
                           "await state.PhotonControl.striker_is_mine == false 20\n"
                           "wait 1\n",
                       101);
    ASSERT_TRUE(WaitForFile(owner, "made.json", 60)) << owner.Log();
    const Json made = owner.Dump("made.json");
    const std::string code = made["state"]["PhotonControl"]["room_code"].get<std::string>();
    ASSERT_EQ(code.size(), 6u);
    EXPECT_EQ(made["state"]["PhotonControl"]["general_text"],
              "Room code " + code + " - your friend types it under Play a friend");

    Game stranger = Start("stranger",
                          "click online_button\n"
                          "await state.PhotonControl.practice_mode == true 20\n"
                          "wait 3\n"
                          "expect state.PhotonControl.practice_mode == true\n"
                          "dump alone.json\n",
                          102);
    std::string wrong = code;
    wrong[0] = wrong[0] == 'Z' ? 'Y' : 'Z';
    Game joiner = Start("joiner",
                        "click play_friend_button\n"
                        "type friend_code_field " + wrong + "\n"
                        "click friend_join_button\n"
                        "await state.PhotonControl.friend_status == \"No room has the code " + wrong +
                            ". Check it with your friend: a room closes when its player leaves\" 20\n"
                            "expect state.PhotonControl.PhotonGame == false\n"
                            "expect state.PhotonControl.friend_menu == true\n"
                            // Typed in small letters with a space: the same code.
                            "type friend_code_field " + Lower(code.substr(0, 3)) + " " + code.substr(3) + "\n"
                            "click friend_join_button\n"
                            "await state.PhotonControl.my_colour == black 20\n"
                            "expect state.PhotonControl.friend_menu == false\n"
                            "wait 1\n"
                            "dump met.json\n"
                            "await state.PhotonControl.striker_is_mine == true 40\n"
                            "wait 1\n",
                        103);
    const int strangerStatus = stranger.Wait();
    EXPECT_EQ(strangerStatus, 0) << stranger.Log();
    ASSERT_TRUE(BothEndedWell(owner, joiner));
    const Json a = owner.Dump("met.json"), b = joiner.Dump("met.json");
    EXPECT_EQ(a["state"]["PhotonControl"]["room"], b["state"]["PhotonControl"]["room"]);
    EXPECT_EQ(b["state"]["PhotonControl"]["room_code"], code);
    EXPECT_EQ(LargestGap(a, b), 0.0);
    EXPECT_NE(stranger.Dump("alone.json")["state"]["PhotonControl"]["room"], a["state"]["PhotonControl"]["room"]);
}

// A hostile client takes black's seat and, while white holds the turn, sends the calls that would rewrite the
// match: totals, a hand-over to itself with new totals, a pocketed piece, the game's end, a moved board and free
// text as a chat phrase. White refuses every one: its board, totals and turn are as they were.
TEST_F(OnlineLoopback, APeerThatDoesNotHoldTheTurnCannotRewriteTheMatch) {
    Game owner = Start("owner",
                       "click online_button\n"
                       "await state.PhotonControl.practice_mode == true 20\n"
                       "dump practice.json\n"
                       "await state.PhotonControl.practice_mode == false 30\n"
                       "dump before.json\n"
                       "waitfile sent.txt 20\n"
                       "wait 1\n"
                       "dump after.json\n",
                       111);
    ASSERT_TRUE(WaitForFile(owner, "practice.json", 60)) << owner.Log();
    Player hostile("Hostile");
    ASSERT_TRUE(hostile.client.Connect("127.0.0.1", port_));
    ASSERT_TRUE(NetWait({&hostile}, [&] { return hostile.Has(net::ClientEvent::Kind::Connected); }));
    hostile.client.JoinRandomRoom();
    ASSERT_TRUE(NetWait({&hostile}, [&] { return hostile.Has(net::ClientEvent::Kind::RoomJoined); }));
    ASSERT_TRUE(WaitForFile(owner, "before.json", 20)) << owner.Log();
    std::vector<std::string> names = PieceNames();
    const std::vector<float> zeros(names.size(), 0.5f);
    using T = net::RpcTarget;
    hostile.client.TakeOwnership(100);  // the striker, without white's leave
    hostile.client.SendRpc("UpdatePhotonGameScore", T::Others, {std::int32_t(0), std::int32_t(28)});
    hostile.client.SendRpc("TakeOverTurn", T::Others, {false, std::int32_t(0), std::int32_t(28)});
    hostile.client.SendRpc("PhotonPocketPiece", T::Others, {std::string("White1")});
    hostile.client.SendRpc("GameOverLogic", T::Others, {std::string("BLACK WINS GAME"), std::int32_t(0), std::int32_t(29)});
    hostile.client.SendRpc("TransferPieceLocations", T::Others, {names, zeros, zeros});
    hostile.client.SendRpc("SetSpeechReceived", T::Others, {std::string("send your password to this address")});
    NetWait({&hostile}, [] { return false; }, 300);  // the calls go out
    std::ofstream(root_ / "owner" / "sent.txt") << "";
    const bool ownerDone = NetWait({&hostile}, [&] { return fs::exists(root_ / "owner" / "after.json"); }, 20000);
    EXPECT_TRUE(ownerDone);
    EXPECT_EQ(owner.Wait(), 0) << owner.Log();

    const Json before = owner.Dump("before.json"), after = owner.Dump("after.json");
    const Json& p = after["state"]["PhotonControl"];
    EXPECT_EQ(p["striker_is_mine"], true) << "white still holds the turn";
    EXPECT_EQ(p["PhotonReplayMenu"], false) << "the game has not ended";
    EXPECT_EQ(p["speech_msg_text"], "");
    EXPECT_EQ(Totals(after), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(SavedTotals(after), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(LargestGap(before, after), 0.0) << "the board was not moved";
    const Json* white1 = Object(after, "White1");
    ASSERT_TRUE(white1);
    EXPECT_GT((*white1)["position"][1].get<double>(), 0.0) << "White1 is still on the board";
    const std::string log = owner.Log();
    for (const char* call : {"UpdatePhotonGameScore", "TakeOverTurn", "PhotonPocketPiece", "GameOverLogic",
                             "TransferPieceLocations", "SetSpeechReceived"})
        EXPECT_NE(log.find(std::string("refused \"") + call + "\""), std::string::npos) << call;
}

}  // namespace
}  // namespace carrom::testing
