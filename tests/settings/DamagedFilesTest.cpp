// Damaged files, full or vanished folders and killed saves, on the standard scene: whatever is at a file's place
// is never opened when it is not a file, never deleted, and the game goes on with what it knows; the settings in
// memory stand when they cannot be written; failing saves are reported once and again when they work.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <thread>

#include "core/AIControl.h"
#include "core/FileReports.h"
#include "core/Push.h"
#include "core/SavedMatch.h"
#include "core/records/RecordWriter.h"
#include "core/records/testing/SampleRecords.h"
#include "engine/core/Engine.h"
#include "engine/ui/UI.h"
#include "menus/Notice.h"
#include "tests/nrbf/Process.h"
#include "tests/settings/SettingsFixture.h"

namespace carrom::testing {
namespace {

namespace fs = std::filesystem;

// What stands at a file's place.
enum class Put { Fifo, Folder, LinkToZero, LinkToUrandom, DanglingLink };

struct EntryCase {
    const char* name;
    Put put;
    const char* said;  // how the reason names it
};

const EntryCase kEntries[] = {
    {"Fifo", Put::Fifo, "is a FIFO"},
    {"Folder", Put::Folder, "is a folder"},
    {"LinkToDevZero", Put::LinkToZero, "is a symbolic link"},
    {"LinkToDevUrandom", Put::LinkToUrandom, "is a symbolic link"},
    {"DanglingLink", Put::DanglingLink, "is a symbolic link"},
};

void Place(const EntryCase& c, const std::string& path) {
    fs::remove_all(path);
    switch (c.put) {
    case Put::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
    case Put::Folder: fs::create_directories(path + "/inside"); break;
    case Put::LinkToZero: fs::create_symlink("/dev/zero", path); break;
    case Put::LinkToUrandom: fs::create_symlink("/dev/urandom", path); break;
    case Put::DanglingLink: fs::create_symlink(path + ".nowhere", path); break;
    }
}

class DamagedFiles : public SettingsTest, public ::testing::WithParamInterface<EntryCase> {
protected:
    std::string MatchFile() const { return Path("PlayerInfo.dat"); }
};

// A read of any game file refuses what is not a file before opening it: a FIFO would block forever, a device
// would never end.
TEST_P(DamagedFiles, AReadRefusesWhatIsNotAFileWithoutOpeningIt) {
    const EntryCase& c = GetParam();
    const std::string path = Path("PlayerInfo.dat");
    Place(c, path);
    auto bytes = ReadFileBytes(path);
    ASSERT_FALSE(bytes);
    EXPECT_NE(bytes.Err().message.find(c.said), std::string::npos) << bytes.Err().message;
    EXPECT_FALSE(LoadRecordFile<Persistant>(path));
}

// At start-up the game moves it aside (whatever it is), tells the player, and shows the main menu.
TEST_P(DamagedFiles, AtStartUpTheSavedMatchsPlaceIsClearedAndNothingHangs) {
    const EntryCase& c = GetParam();
    Place(c, MatchFile());
    Boot();
    EXPECT_TRUE(Obj("mainmenu")->activeSelf());
    EXPECT_FALSE(Obj("reloadgamemenu")->activeSelf());
    EXPECT_EQ(InspectEntry(MatchFile()).kind, EntryKind::Missing);
    ASSERT_EQ(SetAsideCopies(MatchFile()).size(), 1u);
    EXPECT_TRUE(Logged({"saved match", "cannot be read", c.said, "moved aside"})) << Console();
    Frame();
    EXPECT_EQ(Notice::showing, "The saved match could not be read and was set aside.");
}

#ifdef CARROM_SAVE_PROGRAM
TEST_P(DamagedFiles, TheSaveToolSaysWhatItIsAndReturns) {
    const EntryCase& c = GetParam();
    Place(c, MatchFile());
    auto run = nrbftest::RunProgram({CARROM_SAVE_PROGRAM, "check", MatchFile()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errorOutput.find(c.said), std::string::npos) << run.errorOutput;
}
#endif

INSTANTIATE_TEST_SUITE_P(Entries, DamagedFiles, ::testing::ValuesIn(kEntries),
                         [](const auto& test) { return std::string(test.param.name); });

// A saved match whose positions cannot be played is unreadable, with the piece and the value in the reason.
TEST_F(SettingsTest, ASavedMatchWithPositionsOffTheBoardOrNotFiniteIsSetAside) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        int piece;
        SPosition at;
        const char* reason;  // empty: the match is good
    };
    const Case cases[] = {
        {"nanX", 0, {kNaN, 0.1f, 0}, "is not a finite number"},
        {"infinityZ", 5, {0, 0.1f, kInf}, "is not a finite number"},
        {"minusInfinityY", 18, {0, -kInf, 0}, "is not a finite number"},
        {"hugeY", 3, {0, 1e30f, 0}, "lies off the board"},
        {"hugeNegativeX", 3, {-1e30f, 0.1f, 0}, "lies off the board"},
        {"pastTheFrame", 7, {13.0f, 0.1f, 0}, "lies off the board"},
        {"farBelow", 7, {0, -20.0f, 0}, "lies off the board"},
        // What the game itself saves: a piece in a corner hole's reach, one pocketed under the board.
        {"inACorner", 2, {9.3f, 0.1f, -9.3f}, ""},
        {"pocketedUnderTheBoard", 4, {-2.0f, 0.17f - 3.0f, 1.0f}, ""},
    };
    Boot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Debug::history.clear();
        for (const auto& copy : SetAsideCopies(Path("PlayerInfo.dat"))) fs::remove(copy);
        auto match = samples::MakeMatch(5);
        *(*match->piece_locations)[static_cast<std::size_t>(c.piece)] = c.at;
        const std::string file = Path("PlayerInfo.dat");
        WriteBytes(file, EncodeRecord(match));
        auto loaded = LoadRecordFile<Persistant>(file);
        EXPECT_EQ(bool(loaded), !*c.reason);
        if (!*c.reason) continue;
        const std::string name = *(*match->pieces)[static_cast<std::size_t>(c.piece)];
        EXPECT_NE(loaded.Err().message.find(c.reason), std::string::npos) << loaded.Err().message;
        EXPECT_NE(loaded.Err().message.find("'" + name + "'"), std::string::npos) << loaded.Err().message;
        EXPECT_EQ(SavedMatch::LoadOrSetAside(file), nullptr);
        EXPECT_EQ(SetAsideCopies(file).size(), 1u);
        EXPECT_TRUE(Logged({"cannot be read", c.reason})) << Console();
#ifdef CARROM_SAVE_PROGRAM
        WriteBytes(file, EncodeRecord(match));
        auto run = nrbftest::RunProgram({CARROM_SAVE_PROGRAM, "check", file});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.errorOutput.find(c.reason), std::string::npos) << run.errorOutput;
        fs::remove(file);
#endif
    }
}

// Killed saves leave ".NAME.tmp-PID-N" behind; start-up removes those whose process is gone, and only those.
TEST_F(SettingsTest, StartUpRemovesTheTemporaryFilesOfKilledSaves) {
    // A process that has ended: a child that exits at once.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string g = std::to_string(gone), self = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool folder;
        bool removed;
    };
    const std::vector<Case> cases = {
        {".PlayerInfo.dat.tmp-" + g + "-123", false, true},
        {".Sound.dat.tmp-" + g + "-9", false, true},
        {".VersionInfo.dat.tmp-" + g + "-77", false, true},
        {".PlayerInfo.dat.tmp-" + self + "-5", false, true},  // an earlier run that had this process's number
        {".PlayerInfo.dat.tmp-1-5", false, false},             // a live process's save in flight
        {".PlayerInfo.dat.tmp-" + g + "-6", true, false},      // a folder is not a leftover of ours
        {".Other.dat.tmp-" + g + "-1", false, false},          // not one of the game's files
        {".PlayerInfo.dat.tmp-x-1", false, false},
        {"notes.txt", false, false},
    };
    for (const Case& c : cases) {
        if (c.folder) fs::create_directories(Path(c.name));
        else WriteBytes(Path(c.name), {1, 2, 3});
    }
    Boot();
    for (const Case& c : cases) EXPECT_EQ(fs::exists(Path(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(Logged({"removed 4 temporary files left by interrupted saves"})) << Console();
}

// Set-aside copies are named by time and never replace one another; the newest few are kept.
TEST_F(SettingsTest, SetAsideCopiesAreKeptByTimeUpToAFew) {
    const std::string file = Path("PlayerInfo.dat");
    for (std::size_t i = 0; i < kSetAsideKept + 3; ++i) {
        WriteBytes(file, {static_cast<std::uint8_t>(i)});
        auto aside = SetAside(file);
        ASSERT_TRUE(aside) << aside.Err().ToString();
        EXPECT_NE(aside.Value().filename().string().find("PlayerInfo.dat.bad-20"), std::string::npos);
        EXPECT_FALSE(fs::exists(file));
    }
    const auto copies = SetAsideCopies(file);
    ASSERT_EQ(copies.size(), kSetAsideKept);
    for (std::size_t i = 0; i < copies.size(); ++i)  // oldest first: the first three went
        EXPECT_EQ(ReadBytes(copies[i].string()), std::vector<std::uint8_t>{static_cast<std::uint8_t>(i + 3)});
    // A folder set aside is never removed to make room.
    fs::create_directories(file + "/kept");
    ASSERT_TRUE(SetAside(file));
    for (std::size_t i = 0; i < kSetAsideKept; ++i) {
        WriteBytes(file, {9});
        ASSERT_TRUE(SetAside(file));
    }
    int folders = 0;
    for (const auto& copy : SetAsideCopies(file)) folders += fs::is_directory(copy);
    EXPECT_EQ(folders, 1);
}

// A save of the match that keeps failing says so once, not once a turn, and again when it works.
TEST_F(SettingsTest, AFailingMatchSaveIsReportedOnceAndAgainWhenItWorks) {
    Boot();
    const std::string file = Path("PlayerInfo.dat");
    fs::create_directories(file + "/in-the-way");  // every rename onto it fails, root or not
    Debug::history.clear();
    for (int turn = 0; turn < 30; ++turn) Push::Update_Persistant_Data(Push::stored_data->currentplayer);
    RecordWriter::WaitAll();
    auto count = [](const std::string& part) {
        return std::count_if(Debug::history.begin(), Debug::history.end(),
                             [&](const std::string& m) { return m.find(part) != std::string::npos; });
    };
    EXPECT_EQ(count("saved match not written to " + file), 1) << Console();
    Frame();
    EXPECT_EQ(Notice::showing, "The match cannot be saved. The game keeps trying.");
    EXPECT_TRUE(Obj("notice")->activeSelf());
    EXPECT_EQ(Obj("noticeText")->GetComponent<Text>()->text, Notice::showing);

    fs::remove_all(file);
    Push::Update_Persistant_Data(Push::stored_data->currentplayer);
    RecordWriter::WaitAll();
    EXPECT_EQ(count("saved match written again to " + file), 1) << Console();
    EXPECT_TRUE(LoadRecordFile<Persistant>(file));
    Push::Update_Persistant_Data(Push::stored_data->currentplayer);
    RecordWriter::WaitAll();
    EXPECT_EQ(count("saved match"), 2) << Console();  // nothing more while it works
    // The notices follow each other, each for a few seconds, then the line hides.
    for (int i = 0; i < static_cast<int>(Notice::kShownSeconds / kDt) + 2; ++i) Frame();
    EXPECT_EQ(Notice::showing, "The match is saved again.");
    for (int i = 0; i < static_cast<int>(Notice::kShownSeconds / kDt) + 2; ++i) Frame();
    EXPECT_TRUE(Notice::showing.empty());
    EXPECT_FALSE(Obj("notice")->activeSelf());
}

// A file-size limit (ulimit -f) is a full disk to the game: the write fails, the save reports it, and the process
// lives on (by default the limit's signal, SIGXFSZ, ends it). In a child process, which alone gets the limit.
TEST_F(SettingsTest, AFileSizeLimitFailsTheSaveInsteadOfEndingTheGame) {
    const std::string file = Path("Limited.dat");
    std::fflush(nullptr);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<std::uint8_t> bytes(64 * 1024, 7);
        auto written = WriteFileAtomically(file, bytes);
        bool saidWhy = !written.Ok() && written.Err().message.find("too large") != std::string::npos;
        ::_exit(written.Ok() ? 1 : saidWhy ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write passed the limit; 2: it failed without saying why";
    EXPECT_FALSE(fs::exists(file)) << "a cut-off file took the saved one's place";
    for (const auto& entry : fs::directory_iterator(data_.path()))
        EXPECT_EQ(entry.path().filename().string().find(".Limited.dat.tmp"), std::string::npos) << "a temporary file was left";
}

// The settings in memory stand for the whole run when their file cannot be written: a scene load (the next board)
// must not bring back the stale file or the first-run defaults. The save is tried again.
TEST_F(SettingsTest, SettingsInMemoryStandWhenTheirFileCannotBeWritten) {
    enum class Fault { FolderInTheWay, ReadOnlyFolder, FolderRemoved };
    struct Case {
        const char* name;
        Fault fault;
        bool storedBefore;  // a settings file from an earlier run
    };
    const Case cases[] = {
        {"folderInTheWay", Fault::FolderInTheWay, true},
        {"readOnlyFolder", Fault::ReadOnlyFolder, true},
        {"readOnlyFolderAtTheFirstRun", Fault::ReadOnlyFolder, false},
        {"folderRemoved", Fault::FolderRemoved, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data_.path());
        fs::create_directories(data_.path());
        ::chmod(data_.path().c_str(), 0755);
        if (c.storedBefore) {
            auto stored = std::make_shared<VolumeMemory>();
            stored->game_mode = "standard";
            stored->ai_difficulty = 1;
            stored->games_played = 12;
            ASSERT_TRUE(VoumeUpdater::Save(SettingsFile(), stored));
        }
        // Boots, breaks the folder, changes the settings through their controls, loads the scene again.
        auto play = [&]() -> bool {
            Boot();
            if (c.fault == Fault::FolderInTheWay) {
                fs::remove(SettingsFile());
                fs::create_directories(SettingsFile() + "/in-the-way");
            }
            if (c.fault == Fault::FolderRemoved) fs::remove_all(data_.path());
            Get<Dropdown>("dropdowndifficulty")->SetValue(2);
            Get<Dropdown>("game_mode_dropdown")->SetValue(1);
            Frame();
            SceneManager::LoadScene(0);
            Frame();
            Frame();
            const VolumeMemory& v = *VoumeUpdater::SoundVol;
            bool ok = v.ai_difficulty == 2 && AIControl::ai_difficulty == 2 && v.game_mode == "freestyle" &&
                      Get<Dropdown>("dropdowndifficulty")->value() == 2 &&
                      Get<Dropdown>("game_mode_dropdown")->value() == 1 && v.games_played == (c.storedBefore ? 12 : 0);
            RecordWriter::WaitAll();
            engine_.reset();
            return ok;
        };
        std::string console;
        if (c.fault == Fault::ReadOnlyFolder) {
            EXPECT_TRUE(InChild(play, console)) << console;  // as an unprivileged user: the folder is not theirs
            EXPECT_EQ(std::count(console.begin(), console.end(), '\n') > 0, true);
            std::size_t lines = 0;
            for (std::size_t at = console.find("settings not saved to"); at != std::string::npos;
                 at = console.find("settings not saved to", at + 1))
                ++lines;
            EXPECT_EQ(lines, 1u) << console;
        } else {
            Debug::history.clear();
            EXPECT_TRUE(play()) << Console();
            if (c.fault == Fault::FolderInTheWay) {
                EXPECT_TRUE(Logged({"settings not saved to"})) << Console();
            } else {
                // The vanished folder is made again and the settings reach the disk.
                EXPECT_TRUE(Logged({"was gone; made again"})) << Console();
                auto saved = SavedSettings();
                ASSERT_TRUE(saved);
                EXPECT_EQ(saved->ai_difficulty, 2);
                EXPECT_EQ(saved->game_mode, "freestyle");
            }
        }
        fs::remove_all(SettingsFile());
    }
}

// The writer thread: saves in the order asked, the newest state of a file wins, a read waits for the file's
// queued saves, and every outcome reaches its callback on the calling thread.
TEST_F(SettingsTest, TheWriterWritesInOrderAndTheNewestStateWins) {
    const std::string a = Path("a.dat"), b = Path("b.dat");
    std::vector<std::string> outcomes;
    const auto self = std::this_thread::get_id();
    bool sameThread = true;
    RecordWriter::HoldForTesting(true);
    for (std::uint8_t i = 1; i <= 50; ++i) {
        RecordWriter::Submit(a, {i}, [&, i](const engine::nrbf::Result<void>& r) {
            sameThread = sameThread && std::this_thread::get_id() == self;
            outcomes.push_back("a" + std::to_string(i) + (r ? "" : "!"));
        });
    }
    RecordWriter::Submit(b, {7}, [&](const engine::nrbf::Result<void>& r) { outcomes.push_back(r ? "b" : "b!"); });
    RecordWriter::Submit(a, {99}, [&](const engine::nrbf::Result<void>& r) { outcomes.push_back(r ? "a99" : "a99!"); });
    EXPECT_EQ(RecordWriter::Pending(), 2u);  // one waiting save per file
    EXPECT_EQ(ReadFileBytes(a).Value(), std::vector<std::uint8_t>{99});  // the read lets the writer go on and waits
    RecordWriter::WaitAll();
    EXPECT_EQ(ReadFileBytes(b).Value(), std::vector<std::uint8_t>{7});
    EXPECT_EQ(outcomes, (std::vector<std::string>{"b", "a99"}));  // the order of the newest states
    EXPECT_TRUE(sameThread);
    EXPECT_EQ(RecordWriter::Pending(), 0u);

    // A failure comes back as the outcome; the old file stays.
    fs::create_directories(Path("c.dat/in-the-way"));
    bool failed = false;
    RecordWriter::Submit(Path("c.dat"), {1}, [&](const engine::nrbf::Result<void>& r) { failed = !r; });
    RecordWriter::WaitAll();
    EXPECT_TRUE(failed);
    EXPECT_TRUE(fs::is_directory(Path("c.dat")));
}

}  // namespace
}  // namespace carrom::testing
