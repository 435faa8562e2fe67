// The saved match's file operations on the standard scene: filling the record from the board, saving, loading,
// the version marker, a save that cannot be written, and an unreadable saved match set aside.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/AIControl.h"
#include "core/Push.h"
#include "core/SavedMatch.h"
#include "core/records/testing/SampleRecords.h"
#include "core/striker_collision.h"
#include "engine/core/Engine.h"
#include "rules/Pocket.h"
#include "tests/nrbf/Process.h"
#include "tests/settings/SettingsFixture.h"

namespace carrom::testing {
namespace {

// Drives the match file operations on a started standard scene whose data folder belongs to the
// test. A case either puts the board into a known state with SetUpBoard and lets
// Push::Update_Persistant_Data copy it into Push::stored_data and the file, or places a sample
// record or raw bytes on disk itself. The result is read back through LoadRecordFile, Push::Load
// or SavedMatch::LoadOrSetAside and compared with the live objects. The pieces, scores and record
// are reached through statics of AIControl, Pocket and Push, so Boot has to run before they are
// filled.
class SavedMatchTest : public SettingsTest {
protected:
    // Update_Persistant_Data takes no path, so this name has to stay the one the game itself saves
    // under; otherwise the tests would look for a file that is never written.
    std::string MatchFile() const { return Path("PlayerInfo.dat"); }

    // A board in play against the computer: Black3 pocketed by the computer, the queen covered, scores set.
    void SetUpBoard() {
        Boot();
        // Gives the pieces positions that differ, so that entries saved in the wrong order show
        // up. x rises by 0.5 from -4.5 while z cycles through 0, 0.25 and 0.5: piece 4 lands at
        // (-2.5, 0.1, 0.25) and piece 18 at (4.5, 0.1, 0).
        for (std::size_t i = 0; i < AIControl::allgeeties.size(); ++i)
            AIControl::allgeeties[i]->transform.SetPosition(Vector3(-4.5f + 0.5f * i, 0.1f, 0.25f * (i % 3)));
        auto* black3 = Obj("Black3")->GetComponent<striker_collision>();
        black3->pocketed = true;
        black3->pocketer = "AI";
        Obj("Queen")->GetComponent<striker_collision>()->covered = true;
        // Four different numbers, so that two counters swapped in the record cannot pass the
        // checks.
        Pocket::whitescore = 3;
        Pocket::blackscore = 5;
        Pocket::owedwhitepieces = 1;
        Pocket::owedblackpieces = 2;
        player1 = PlayerObject::Make("player1", "player", "white");
        player2 = PlayerObject::Make("AI", "AI", "black");
        // The record holds the same objects as the fixture, which lets a test compare players by
        // pointer. The turn starts with player1, so a test that passes player2 to
        // Update_Persistant_Data can see currentplayer change.
        Push::stored_data->player1 = player1;
        Push::stored_data->player2 = player2;
        Push::stored_data->currentplayer = player1;
    }
    std::shared_ptr<PlayerObject> player1, player2;
};

TEST_F(SavedMatchTest, UpdatePersistantDataFillsTheRecordFromTheBoardAndSavesIt) {
    SetUpBoard();
    // player2 is passed while currentplayer is still player1; the currentplayer check further down
    // therefore proves that the argument becomes the next player.
    Push::Update_Persistant_Data(player2);
    const Persistant& d = *Push::stored_data;
    // The lists are dereferenced from here on, so a null one has to end the test here instead of
    // crashing the run.
    ASSERT_TRUE(d.pieces && d.piece_locations && d.pocketed && d.pocketer);
    ASSERT_EQ(d.pieces->size(), 19u);
    ASSERT_EQ(d.piece_locations->size(), 19u);
    ASSERT_EQ(d.pocketed->size(), 19u);
    ASSERT_EQ(d.pocketer->size(), 19u);
    // The four lists are parallel: entry i of each describes AIControl::allgeeties[i].
    for (int i = 0; i < 19; ++i) {
        SCOPED_TRACE(i);
        GameObject* piece = AIControl::allgeeties[i];
        EXPECT_EQ((*d.pieces)[i], piece->name);
        EXPECT_EQ((*d.pieces)[i], scene::PieceName(i));  // nine black, nine white, the queen
        Vector3 p = piece->transform.position();
        // Compared exactly, without a tolerance: a saved coordinate has to be the piece's own
        // float, unchanged.
        EXPECT_EQ((*d.piece_locations)[i]->x, p.x);
        EXPECT_EQ((*d.piece_locations)[i]->y, p.y);
        EXPECT_EQ((*d.piece_locations)[i]->z, p.z);
        EXPECT_EQ((*d.pocketed)[i], piece->name == "Black3");
        EXPECT_EQ((*d.pocketer)[i], piece->name == "Black3" ? "AI" : "");
    }
    EXPECT_TRUE(d.queencover);
    EXPECT_EQ(d.whitescore, 3);
    EXPECT_EQ(d.blackscore, 5);
    EXPECT_EQ(d.owedwhitepieces, 1);
    EXPECT_EQ(d.owedblackpieces, 2);
    EXPECT_EQ(d.currentplayer, player2);

    // The file holds the same record, with the next player still the same object as player 2.
    auto loaded = LoadRecordFile<Persistant>(MatchFile());
    ASSERT_TRUE(loaded) << loaded.Err().ToString();
    const auto& r = loaded.Value();
    ASSERT_EQ(r->pieces->size(), 19u);
    EXPECT_EQ(*r->pieces, *d.pieces);
    EXPECT_EQ(*r->pocketed, *d.pocketed);
    EXPECT_EQ(*r->pocketer, *d.pocketer);
    // One location is compared by value. The list holds pointers, so comparing whole lists would
    // compare addresses, and those differ after a load.
    EXPECT_EQ((*r->piece_locations)[18]->x, (*d.piece_locations)[18]->x);
    EXPECT_TRUE(r->queencover);
    ASSERT_TRUE(r->currentplayer && r->player2);
    // Identity, not equality: one player referenced twice has to come back as one object. Two
    // equal copies would pass a comparison of their members but fail here.
    EXPECT_EQ(r->currentplayer.get(), r->player2.get());
    EXPECT_NE(r->currentplayer.get(), r->player1.get());
    EXPECT_EQ(r->currentplayer->playername, "AI");
}

TEST_F(SavedMatchTest, UpdatePersistantDataEmptiesTheListsInPlaceOrCreatesThem) {
    struct Case {
        const char* name;
        // True means the list exists with stale entries before the save, false that its pointer is
        // null.
        bool pieces, locations, pocketed, pocketer;  // present before
    };
    // The mixed case makes sure that each list is tested for null by itself and not judged by one
    // of the others.
    const Case cases[] = {{"absent", false, false, false, false},
                          {"present", true, true, true, true},
                          {"someMissing", true, false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is a fresh start: the previous case's unjudged match would be discarded at start-up.
        std::filesystem::remove(data_.path() / "PlayerInfo.dat");
        SetUpBoard();
        Persistant& d = *Push::stored_data;
        // Sets one list to stale content or to null, taking the element type from the list itself.
        // 25 entries are more than the 19 pieces, so a refill that overwrote without clearing
        // would leave 25, and one that appended would give 44.
        auto junk = [](bool present, auto& list, auto value) {
            using List = typename std::decay_t<decltype(list)>::element_type;
            list = present ? std::make_shared<List>(List(25, value)) : nullptr;
        };
        junk(c.pieces, d.pieces, NullableString("Old"));
        junk(c.locations, d.piece_locations, std::make_shared<SPosition>());
        junk(c.pocketed, d.pocketed, true);
        junk(c.pocketer, d.pocketer, NullableString("player2"));
        // Holding a reference keeps the old list alive, so a newly created one cannot happen to
        // get the same address and pass for it.
        auto before = d.pieces;
        Push::Update_Persistant_Data(player1);
        EXPECT_EQ(d.pieces->size(), 19u);
        EXPECT_EQ(d.piece_locations->size(), 19u);
        EXPECT_EQ(d.pocketed->size(), 19u);
        EXPECT_EQ(d.pocketer->size(), 19u);
        if (before) {
            EXPECT_EQ(d.pieces, before);  // the same list, emptied and refilled
        }
        Push::Update_Persistant_Data(player1);     // a second save does not append
        EXPECT_EQ(d.pieces->size(), 19u);
        EXPECT_EQ(LoadRecordFile<Persistant>(MatchFile()).Value()->pieces->size(), 19u);
        // The old engine has to be gone before the next SetUpBoard, because Boot constructs the
        // new engine before its assignment releases the previous one.
        engine_.reset();
    }
}

TEST_F(SavedMatchTest, SaveAndLoadKeepSharedPlayersShared) {
    Boot();
    // Needs no board: the sample match has 12 tracker entries and its player1 as current player.
    // The pieces are compared by content below, since the loaded list is a different object.
    auto match = samples::MakeMatch(12);
    ASSERT_TRUE(Push::Save(MatchFile(), match));
    auto loaded = Push::Load(MatchFile());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->currentplayer.get(), loaded->player1.get());
    EXPECT_EQ(loaded->CurrentGameTracker->size(), 12u);
    EXPECT_EQ(*loaded->pieces, *match->pieces);
}

TEST_F(SavedMatchTest, LoadOfAnUnreadableFileReturnsNothingAndSaysWhy) {
    // Cut to its first third below, which gives a file that begins like a real match and breaks
    // off inside the data.
    const auto good = EncodeRecord(samples::MakeMatch(3));
    struct Case {
        const char* name;
        // An empty vector is a different case: it creates a file of zero bytes.
        std::optional<std::vector<std::uint8_t>> bytes;  // none: no file
    };
    // The last case is a complete, well-formed record of another class, so the loader has to check
    // what it read and not just whether it could be decoded.
    const Case cases[] = {
        {"missing", std::nullopt},
        {"empty", std::vector<std::uint8_t>{}},
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 3)},
        {"settingsRecord", EncodeRecord(std::make_shared<VolumeMemory>())},
    };
    Boot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Logged searches the whole history, so a message left from the case before would satisfy
        // this one.
        Debug::history.clear();
        // std::filesystem::remove reports no error when nothing is there, so this line serves the
        // cases with and without an earlier file.
        std::filesystem::remove(MatchFile());
        if (c.bytes) WriteBytes(MatchFile(), *c.bytes);
        EXPECT_EQ(Push::Load(MatchFile()), nullptr);
        EXPECT_TRUE(Logged({"saved match not read from", MatchFile()})) << Console();
    }
}

TEST_F(SavedMatchTest, AnUnreadableSavedMatchIsMovedAsideWithTheReason) {
    const auto good = EncodeRecord(samples::MakeMatch(3));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // Has to appear in the same console message as the other parts given to Logged.
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"empty", {}, ""},
        {"garbage", {1, 2, 3, 4, 5, 6, 7, 8, 9}, ""},
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.end() - 5), "at byte"},
        {"settingsRecord", EncodeRecord(std::make_shared<VolumeMemory>()), ""},
        {"versionRecord", EncodeRecord(std::make_shared<Version_info>()), ""},
    };
    Boot();
    for (std::size_t i = 0; i < cases.size(); ++i) {  // each kept beside the ones set aside before it
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        Debug::history.clear();
        WriteBytes(MatchFile(), c.bytes);
        EXPECT_EQ(SavedMatch::LoadOrSetAside(MatchFile()), nullptr);
        EXPECT_FALSE(std::filesystem::exists(MatchFile()));
        const auto aside = SetAsideCopies(MatchFile());
        // The copies add up over the loop, as nothing deletes them: after the truncated case, with
        // i = 2, there are 3. Stopping here on a wrong count also keeps back() from being called
        // on an empty list.
        ASSERT_EQ(aside.size(), i + 1);
        // The last entry is taken as the newest, so SetAsideCopies has to list the copies in the
        // order they were made.
        EXPECT_EQ(ReadBytes(aside.back().string()), c.bytes);
        EXPECT_TRUE(Logged({"cannot be read", "moved aside to " + aside.back().string(), c.reason})) << Console();
    }
}

TEST_F(SavedMatchTest, AMissingOrGoodSavedMatchIsNotSetAside) {
    Boot();
    // A first start logs messages of its own, such as the missing sound file, so the history is
    // emptied before the call that has to stay silent.
    Debug::history.clear();
    EXPECT_EQ(SavedMatch::LoadOrSetAside(MatchFile()), nullptr);
    // Null is also the answer for an unreadable file; the silence is what tells a missing one
    // apart.
    EXPECT_TRUE(Debug::history.empty()) << Console();
    ASSERT_TRUE(Push::Save(MatchFile(), samples::MakeMatch(2)));
    auto loaded = SavedMatch::LoadOrSetAside(MatchFile());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->CurrentGameTracker->size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(MatchFile()));
    EXPECT_TRUE(SetAsideCopies(MatchFile()).empty());
}

TEST_F(SavedMatchTest, ASaveIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
    Boot();
    const auto folder = data_.path() / "readonly";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "PlayerInfo.dat").string();
    auto old = samples::MakeMatch(4);
    ASSERT_TRUE(Push::Save(file, old));
    // Taken before the folder is locked. ReadBytes waits for queued writes, so these are the
    // finished bytes of the first save.
    const auto oldBytes = ReadBytes(file);
    // Without write permission on the folder no entry in it can be created, renamed or deleted,
    // while the file inside can still be read for the checks afterwards.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    // InChild may switch to an unprivileged user, who has to pass through this folder to reach the
    // locked one. Otherwise the save would fail for another reason than the one under test.
    ASSERT_EQ(::chmod(data_.path().c_str(), 0755), 0);

    auto newer = samples::MakeMatch(9);
    std::string console;
    // Giving up root with setuid cannot be undone within a process, hence the child. Its messages
    // come back through console, because the parent's Debug::history never receives them.
    EXPECT_FALSE(InChild([&] { return Push::Save(file, newer); }, console));
    EXPECT_NE(console.find("saved match not written to " + file), std::string::npos) << console;
    EXPECT_EQ(ReadBytes(file), oldBytes);
    // 4 entries identify the old match; 9 would mean that the newer one got through.
    EXPECT_EQ(LoadRecordFile<Persistant>(file).Value()->CurrentGameTracker->size(), 4u);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 1);  // no temporary file left behind
    ::chmod(folder.c_str(), 0755);
}

TEST_F(SavedMatchTest, TheVersionFileDiscardsTheSavedMatchAndReloadsTheScene) {
    SetUpBoard();
    Push::Update_Persistant_Data(player1);
    ASSERT_TRUE(std::filesystem::exists(MatchFile()));
    // Counted beforehand, because creating the version file has to load the scene exactly once
    // more, besides writing the version and removing the match.
    int loads = engine_->loadedScenes();
    Get<AIControl>("AIController")->Create_VersionInfoFile();
    auto version = LoadRecordFile<Version_info>(Path("VersionInfo.dat"));
    ASSERT_TRUE(version) << version.Err().ToString();
    EXPECT_EQ(version.Value()->version_code, 2);
    EXPECT_FALSE(std::filesystem::exists(MatchFile()));
    EXPECT_EQ(engine_->loadedScenes(), loads + 1);
    Frame();  // the new scene starts
    EXPECT_NE(S().FindAny("SettingsController"), nullptr);

    Debug::history.clear();
    // The parent folder was never made, so the file cannot be created; the call has to report this
    // by its result and a message.
    EXPECT_FALSE(Push::SaveVersionCode(Path("no-such-folder/VersionInfo.dat"), version.Value()));
    EXPECT_TRUE(Logged({"version file not written to"})) << Console();
}

#ifdef CARROM_SAVE_PROGRAM
// Built only where CARROM_SAVE_PROGRAM names the program to run. Its JSON output shows class and
// member names as text, which the typed loads in the other tests do not check.
TEST_F(SavedMatchTest, TheSavedFilesReadAsJsonWithTheExpectedMembers) {
    SetUpBoard();  // the first run wrote the settings file too
    Push::Update_Persistant_Data(player2);

    auto run = nrbftest::RunProgram({CARROM_SAVE_PROGRAM, "dump", MatchFile()});
    // Checked before parsing, since nlohmann's parse throws on text that is not JSON and the
    // program's own error message would be lost.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto match = nlohmann::ordered_json::parse(run.output);
    EXPECT_EQ(match["class"], "Persistant");
    const auto& m = match["members"];
    // m is const, and nlohmann's const operator[] does not check an array index, so the size has
    // to be confirmed before elements 0 and 18 are read.
    ASSERT_EQ(m["pieces"].size(), 19u);
    EXPECT_EQ(m["pieces"][0], "Black1");
    EXPECT_EQ(m["pieces"][18], "Queen");
    EXPECT_EQ(m["piece_locations"].size(), 19u);
    EXPECT_EQ(m["piece_locations"][0]["class"], "SPosition");
    // Index 2 is Black3, the one piece SetUpBoard marks as pocketed.
    EXPECT_EQ(m["pocketed"][2], true);
    EXPECT_EQ(m["pocketer"][2], "AI");
    EXPECT_EQ(m["queencover"], true);
    EXPECT_EQ(m["whitescore"], 3);
    EXPECT_EQ(m["owedblackpieces"], 2);
    EXPECT_EQ(m["currentplayer"]["members"]["playername"], "AI");
    // SetUpBoard sets no game mode on the match; the member is still written, as null, and not
    // left out.
    EXPECT_TRUE(m["game_mode"].is_null());

    run = nrbftest::RunProgram({CARROM_SAVE_PROGRAM, "dump", SettingsFile()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto settings = nlohmann::ordered_json::parse(run.output);
    EXPECT_EQ(settings["class"], "VolumeMemory");
    // The same 18 members that ExpectSameSettings compares. A member added to the record changes
    // this number and needs a line there too.
    EXPECT_EQ(settings["members"].size(), 18u);
    EXPECT_EQ(settings["members"]["zenmode"], true);
    EXPECT_EQ(settings["members"]["game_mode"], "standard");
    EXPECT_EQ(settings["members"]["controls_reminder"], 1);
    EXPECT_EQ(settings["members"]["player2_displayname"], "player2");
}
#endif

}  // namespace
}  // namespace carrom::testing
