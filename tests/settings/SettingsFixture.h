// A standard scene started in a private data folder, with helpers to put files there first and read them back.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/records/RecordFile.h"
#include "core/records/Records.h"
#include "engine/core/Engine.h"
#include "menus/VoumeUpdater.h"
#include "scene/StandardScene.h"
#include "tests/common/TempDataFolder.h"

namespace carrom::testing {

// Gives a test its own data folder and an Engine on the standard scene, which is started by Boot
// and not by SetUp so that files can be put in place first. After Boot, tests reach scene objects
// through Obj and Get, advance time with Frame and read files back with ReadBytes or
// SavedSettings. Console messages are collected in Debug::history, where Logged and Console look
// them up. Two free functions serve tests that need a call run in another process or two settings
// records compared member by member.
class SettingsTest : public ::testing::Test {
protected:
    static constexpr float kDt = 0.02f;

    void SetUp() override {
        Debug::history.clear();
        savedSink_ = Debug::sink;
        Debug::sink = [](const std::string&) {};  // kept in history only
    }
    void TearDown() override {
        // Goes before the sink is restored, so that messages logged while the scene is torn down
        // stay off the real console.
        engine_.reset();
        Debug::sink = savedSink_;
    }

    // Builds the scene and runs the start-ups.
    void Boot() {
        // The new engine is constructed before the assignment destroys the old one. A test that
        // boots again therefore calls engine_.reset() first, so that two engines never exist at
        // once.
        engine_ = std::make_unique<Engine>(scene::BuildStandardScene);
        Frame();
    }
    void Frame(float dt = kDt) { engine_->Frame(dt); }
    Scene& S() { return engine_->scene(); }
    GameObject* Obj(const std::string& name) {
        GameObject* go = S().FindAny(name);
        // Records the failure but still returns null, so Get has to test for it before asking for
        // a component.
        EXPECT_NE(go, nullptr) << name;
        return go;
    }
    template <class T>
    T* Get(const std::string& name) {
        GameObject* go = Obj(name);
        return go ? go->GetComponent<T>() : nullptr;
    }
    VoumeUpdater* Settings() { return Get<VoumeUpdater>("SettingsController"); }

    std::string Path(const std::string& name) const { return (data_.path() / name).string(); }
    std::string SettingsFile() const { return Path("Sound.dat"); }
    static void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes have left its
        // buffer before the caller goes on. Opening it this way also empties a file that was there
        // before.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<std::uint8_t> ReadBytes(const std::string& path) {
        RecordWriter::WaitAll();  // the file as the game's queued saves leave it
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened gives an empty vector, just as an empty file does; where
        // the difference matters, check for existence as well.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::shared_ptr<VolumeMemory> SavedSettings() {
        auto loaded = LoadRecordFile<VolumeMemory>(SettingsFile());
        EXPECT_TRUE(loaded) << (loaded ? "" : loaded.Err().ToString());
        return loaded ? loaded.Value() : nullptr;
    }
    // Whether a console message contains every one of the parts.
    static bool Logged(std::initializer_list<std::string> parts) {
        // The parts have to occur in one and the same message, in whatever order.
        return std::any_of(Debug::history.begin(), Debug::history.end(), [&](const std::string& m) {
            return std::all_of(parts.begin(), parts.end(), [&](const std::string& p) { return m.find(p) != std::string::npos; });
        });
    }
    static std::string Console() {
        std::string all;
        for (const auto& m : Debug::history) all += m + "\n";
        return all;
    }

    TempDataFolder data_{"carrom-settings"};
    std::unique_ptr<Engine> engine_;

private:
    std::function<void(const std::string&)> savedSink_;
};

// Runs fn in a child process, as an unprivileged user when this one is root (root writes through any mode),
// collecting its console messages; returns fn's result.
inline bool InChild(const std::function<bool()>& fn, std::string& console) {
    // fds[0] is the read end, fds[1] the write end. The parent has to close its write end, because
    // read reports the end of the data only once no write end is open.
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // The group is changed first, since the right to do so is lost with the user id. Exit code
        // 3 marks a failed switch and cannot be mistaken for fn's result, which is 0 or 1.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        int out = fds[1];
        // The child's history is a copy the parent never sees, so messages go through the pipe.
        // write has no buffer in the process, which matters because _exit flushes no streams.
        Debug::sink = [out](const std::string& m) {
            std::string line = m + "\n";
            [[maybe_unused]] auto n = ::write(out, line.data(), line.size());
        };
        ::_exit(fn() ? 0 : 1);
    }
    ::close(fds[1]);
    // The pipe is drained before waitpid: a child with more output than the pipe holds would block
    // in write while the parent waited for it to exit.
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) console.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A crash or a code above 1 is no answer from fn. The function then returns false, so without
    // this check a test that expects false would pass for the wrong reason.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << "child status " << status;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Every member of the settings record equal.
inline void ExpectSameSettings(const VolumeMemory& a, const VolumeMemory& b) {
    // One check per member, so that a failure names the member.
    EXPECT_EQ(a.zenmode, b.zenmode);
    EXPECT_EQ(a.board_style, b.board_style);
    EXPECT_EQ(a.player1_displayname, b.player1_displayname);
    EXPECT_EQ(a.player2_displayname, b.player2_displayname);
    EXPECT_EQ(a.game_mode, b.game_mode);
    EXPECT_EQ(a.volume, b.volume);
    EXPECT_EQ(a.ai_difficulty, b.ai_difficulty);
    EXPECT_EQ(a.controls_reminder, b.controls_reminder);
    EXPECT_EQ(a.ad_finished, b.ad_finished);
    EXPECT_EQ(a.ad_already_played_recently, b.ad_already_played_recently);
    EXPECT_EQ(a.games_played, b.games_played);
    EXPECT_EQ(a.games_won, b.games_won);
    EXPECT_EQ(a.asked_to_rate_game, b.asked_to_rate_game);
    EXPECT_EQ(a.game_rated, b.game_rated);
    EXPECT_EQ(a.expert_games_won, b.expert_games_won);
    EXPECT_EQ(a.medium_games_won, b.medium_games_won);
    EXPECT_EQ(a.beginner_games_won, b.beginner_games_won);
    EXPECT_EQ(a.update_reset, b.update_reset);
}

}  // namespace carrom::testing
