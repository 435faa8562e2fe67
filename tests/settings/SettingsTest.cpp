// The settings controller's start-up (first run, a stored file, an unreadable file), the rating, the rate prompt,
// and the controls that each write the whole settings record.
#include "core/AIControl.h"
#include "core/Push.h"
#include "scene/SceneConstants.h"
#include "tests/settings/SettingsFixture.h"

#include <sys/stat.h>

#include "core/FileReports.h"
#include "core/records/RecordWriter.h"
#include "engine/core/Engine.h"
#include "engine/core/StateRegistry.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "menus/Notice.h"

namespace carrom::testing {
namespace {

// A record whose every member differs from a new record's.
std::shared_ptr<VolumeMemory> Distinct() {
    // A member lost in saving or loading would come back with its default and so stand out in a
    // comparison. The counts also agree with each other: 4 games won equal 1 expert, 1 medium and
    // 2 beginner wins, so the adjustment of wins at start-up changes nothing unless a test alters
    // them.
    auto v = std::make_shared<VolumeMemory>();
    v->zenmode = false;
    v->board_style = 1;
    v->player1_displayname = "Asha";
    v->player2_displayname = "Ravi";
    v->game_mode = "freestyle";
    v->volume = 0.35f;
    v->ai_difficulty = 2;
    v->controls_reminder = 1;
    v->ad_finished = true;
    v->ad_already_played_recently = true;
    v->games_played = 7;
    v->games_won = 4;
    v->asked_to_rate_game = true;
    v->game_rated = true;
    v->expert_games_won = 1;
    v->medium_games_won = 1;
    v->beginner_games_won = 2;
    v->update_reset = true;
    return v;
}

TEST_F(SettingsTest, FirstRunCreatesTheDefaultsFromTheScenesControls) {
    // The data folder holds no settings file at this point, which is what makes this a first run.
    Boot();
    ASSERT_TRUE(std::filesystem::exists(SettingsFile()));
    auto saved = SavedSettings();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->zenmode);
    EXPECT_EQ(saved->game_mode, "standard");
    EXPECT_EQ(saved->controls_reminder, 1);
    EXPECT_EQ(saved->player1_displayname, "player1");
    EXPECT_EQ(saved->player2_displayname, "player2");
    EXPECT_EQ(saved->board_style, 0);
    // Volume and difficulty are taken over from the values the scene's controls start with, so the
    // expected values come from the scene's constants.
    EXPECT_FLOAT_EQ(saved->volume, scene::kInitialVolume);
    EXPECT_EQ(saved->ai_difficulty, scene::kInitialDifficulty);
    EXPECT_EQ(saved->games_played, 0);
    // The defaults have to be on disk as well as in memory, so the file is compared with the live
    // record.
    ExpectSameSettings(*saved, *VoumeUpdater::SoundVol);
    EXPECT_EQ(AIControl::ai_difficulty, scene::kInitialDifficulty);
    EXPECT_TRUE(Logged({"sound file not found"})) << Console();

    // The zen setting at start-up.
    EXPECT_FALSE(Obj("Room")->activeSelf());
    // Both background lists show the same setting: entry 1 for zen on, entry 0 for zen off.
    EXPECT_EQ(Get<Dropdown>("backgroundoptions")->value(), 1);
    EXPECT_EQ(Get<Dropdown>("moresettings_backgroundoptions")->value(), 1);
    EXPECT_EQ(Get<Light>("Directional Light")->transform().rotation(), Quaternion::Euler(331.5f, 180, 180));
    // Looked up with FindAny because Obj would fail the test in a scene that has no such light.
    if (GameObject* area = S().FindAny("Area Light")) {
        EXPECT_FLOAT_EQ(area->GetComponent<Light>()->intensity, 10.6f);
    }
    EXPECT_TRUE(Get<Toggle>("control_reminders_toggle")->isOn());
    EXPECT_EQ(Get<Text>("player_rating")->text, "0");  // no games yet
}

TEST_F(SettingsTest, TheSettingsControllerStartsBeforeTheStrikerAndTheOpponent) {
    Boot();
    // A lower number starts earlier. The opponent's start-up decides on the rate prompt from the
    // settings record, so the record has to be loaded by then.
    int settings = Settings()->executionOrder;
    EXPECT_EQ(settings, scene::kOrderSettings);
    EXPECT_LT(settings, Get<Push>("CueDisk")->executionOrder);
    EXPECT_LT(settings, Get<AIControl>("AIController")->executionOrder);
    // Its controls are part of the interface.
    EXPECT_NE(S().FindAny("Canvas/mainmenu/VolumeSlider"), nullptr);
    EXPECT_NE(S().FindAny("Canvas/more_settings_menu/control_reminders_toggle"), nullptr);
    GameObject* pauseChoices = Obj("pause_settings");
    EXPECT_EQ(pauseChoices->transform.parent(), Obj("VolumeSlider2")->transform.parent());
    EXPECT_FALSE(Obj("more_settings_menu")->activeSelf());
    EXPECT_FALSE(Obj("rategamemenu")->activeSelf());
}

// Anything but one settings record: the load fails, the rest of the start-up is skipped, the record keeps its
// empty defaults, the console says why, and the file is left as it was.
// What is at the settings file's place: bytes, or an entry of another kind.
enum class Put { Bytes, Folder, Fifo, LinkToZero, LinkToUrandom, DanglingLink, LinkToGoodFile };

TEST_F(SettingsTest, AnUnreadableSettingsFileIsSetAsideAndTheFirstRunDefaultsApply) {
    // Source of the truncated variants and of the file that a link points to. Its values differ
    // from the defaults, so loading it by mistake cannot go unnoticed.
    const std::vector<std::uint8_t> good = EncodeRecord(Distinct());
    struct Case {
        const char* name;
        Put put;
        std::vector<std::uint8_t> bytes;
        const char* reason;  // part of the console message
    };
    // The byte cases are damaged files and complete records of another class. The remaining ones
    // are entries that have to be refused by their kind alone, even when, as with linkToAGoodFile,
    // the content behind them would load.
    std::vector<Case> cases = {
        {"empty", Put::Bytes, {}, ""},
        {"garbage", Put::Bytes, {0xde, 0xad, 0xbe, 0xef, 0x00, 0x01, 0x02}, ""},
        {"truncatedHalf", Put::Bytes, std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2), "at byte"},
        {"withoutEndRecord", Put::Bytes, std::vector<std::uint8_t>(good.begin(), good.end() - 1), "at byte"},
        {"aSavedMatch", Put::Bytes, EncodeRecord(std::make_shared<Persistant>()), ""},
        {"aVersionFile", Put::Bytes, EncodeRecord(std::make_shared<Version_info>()), ""},
        {"aFolder", Put::Folder, {}, "is a folder"},
        {"aFifo", Put::Fifo, {}, "is a FIFO"},
        {"linkToDevZero", Put::LinkToZero, {}, "is a symbolic link"},
        {"linkToDevUrandom", Put::LinkToUrandom, {}, "is a symbolic link"},
        {"danglingLink", Put::DanglingLink, {}, "is a symbolic link"},
        {"linkToAGoodFile", Put::LinkToGoodFile, {}, "is a symbolic link"},
    };
    // Stands outside the settings path as the target of linkToAGoodFile. Following the link would
    // bring in the player name Asha, and saving through it would overwrite these bytes; both are
    // checked below.
    const std::string elsewhere = Path("elsewhere.dat");
    WriteBytes(elsewhere, good);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The messages, the notice and the set-aside copy of the previous case would satisfy this
        // case's checks, so all three are cleared.
        Debug::history.clear();
        Notice::Shared().Reset();
        // remove_all deletes a folder with its contents, but for a symbolic link it removes the
        // link alone, so elsewhere.dat outlives the clean-up.
        for (const auto& copy : SetAsideCopies(SettingsFile())) std::filesystem::remove_all(copy);
        const std::string f = SettingsFile();
        std::filesystem::remove_all(f);  // the previous case's fresh file
        switch (c.put) {
        case Put::Bytes: WriteBytes(f, c.bytes); break;
        case Put::Folder: std::filesystem::create_directories(f + "/inside"); break;
        case Put::Fifo: ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); break;
        case Put::LinkToZero: std::filesystem::create_symlink("/dev/zero", f); break;
        case Put::LinkToUrandom: std::filesystem::create_symlink("/dev/urandom", f); break;
        case Put::DanglingLink: std::filesystem::create_symlink(Path("nowhere"), f); break;
        case Put::LinkToGoodFile: std::filesystem::create_symlink(elsewhere, f); break;
        }
        Boot();  // a FIFO or device here would hang or flood the start-up if it were opened

        // The first-run defaults, not an empty record.
        const VolumeMemory& v = *VoumeUpdater::SoundVol;
        EXPECT_TRUE(v.zenmode);
        EXPECT_EQ(v.game_mode, "standard");
        EXPECT_EQ(v.controls_reminder, 1);
        EXPECT_EQ(v.player1_displayname, "player1");
        EXPECT_EQ(v.player2_displayname, "player2");
        EXPECT_FLOAT_EQ(v.volume, scene::kInitialVolume);
        EXPECT_TRUE(Logged({"cannot be read", SettingsFile(), c.reason})) << Console();
        // The defaults are those of a first run, but the console has to tell an unreadable file
        // from a missing one.
        EXPECT_FALSE(Logged({"sound file not found"})) << Console();

        // The bad entry is kept aside as it was, and a good file with the defaults takes its place.
        const auto copies = SetAsideCopies(SettingsFile());
        // Has to stop the case on failure, since copies[0] is used right after.
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(Logged({"moved aside to " + copies[0].string()})) << Console();
        // symlink_status looks at the entry itself. status would follow a link and report the
        // target's kind, or nothing found for the dangling one.
        const auto kind = std::filesystem::symlink_status(copies[0]).type();
        const auto expectedKind = c.put == Put::Bytes    ? std::filesystem::file_type::regular
                                  : c.put == Put::Folder ? std::filesystem::file_type::directory
                                  : c.put == Put::Fifo   ? std::filesystem::file_type::fifo
                                                         : std::filesystem::file_type::symlink;
        EXPECT_EQ(kind, expectedKind);
        // Reading back is limited to regular files: opening the FIFO would wait for a writer, and
        // a read of /dev/zero never ends.
        if (c.put == Put::Bytes) {
            EXPECT_EQ(ReadBytes(copies[0].string()), c.bytes);
        }
        auto saved = SavedSettings();
        ASSERT_TRUE(saved);
        ExpectSameSettings(*saved, v);
        EXPECT_EQ(ReadBytes(elsewhere), good) << "a link's target is never written through";

        // The player is told in the window too.
        Frame();
        EXPECT_EQ(Notice::showing, "The settings file could not be read and was set aside.");
        EXPECT_TRUE(Obj("notice")->activeSelf());
        engine_.reset();
    }
}

TEST_F(SettingsTest, AFailedSettingsSaveIsReportedOnceAndRetriedUntilItWorks) {
    Boot();
    // A folder now stands where the file goes: the rename of every save onto it fails.
    std::filesystem::remove(SettingsFile());
    std::filesystem::create_directories(SettingsFile() + "/in-the-way");
    Debug::history.clear();
    // Five saves with the volumes 0, 0.1, 0.2, 0.3 and 0.4, all failing. Waiting after each one
    // makes sure that it has failed before the next begins, and the count of 5 in the later
    // message depends on that.
    for (int i = 0; i < 5; ++i) {
        VoumeUpdater::SoundVol->volume = 0.1f * i;
        VoumeUpdater::SaveSettings();
        RecordWriter::WaitAll();
    }
    const auto failures = std::count_if(Debug::history.begin(), Debug::history.end(), [](const std::string& m) {
        return m.find("settings not saved to") != std::string::npos;
    });
    // One message for five failures: the report is made when saving starts to fail, not at each
    // attempt.
    EXPECT_EQ(failures, 1) << Console();
    EXPECT_TRUE(FileReports::Failing(SettingsFile()));
    Frame();
    EXPECT_EQ(Notice::showing, "Settings cannot be saved. The game keeps trying.");

    std::filesystem::remove_all(SettingsFile());
    // The volume is not set again. The last pass of the loop left 0.1 * 4 = 0.4 in memory, and
    // this save has to carry it to the file.
    VoumeUpdater::SaveSettings();
    RecordWriter::WaitAll();
    EXPECT_TRUE(Logged({"settings written again to", SettingsFile(), "after 5 failed saves"})) << Console();
    EXPECT_FALSE(FileReports::Failing(SettingsFile()));
    EXPECT_FLOAT_EQ(SavedSettings()->volume, 0.4f);
    // Looked for in the queue and not in Notice::showing, because no frame runs between the save
    // and this check.
    EXPECT_EQ(Notice::queued.back(), "Settings are saved again.");
}

TEST_F(SettingsTest, AStoredFileIsShownOnTheControls) {
    // The members from mode to zen go into the stored file; the three after them are what the
    // controls and the live record have to show.
    struct Case {
        const char* name;
        NullableString mode;
        int board;
        int difficulty;
        int reminders;
        bool zen;
        int modeShown;
        const char* modeAfter;
        int boardShown;
    };
    // Only the exact text freestyle selects entry 1. Another case, an absent mode or network is
    // shown as entry 0 and becomes standard in the live record. The board style is treated
    // differently: 2 is shown as entry 0 but stays 2 in the record.
    const Case cases[] = {
        {"freestyleArtisanZen", "freestyle", 1, 2, 1, true, 1, "freestyle", 1},
        {"standard", "standard", 0, 0, 0, false, 0, "standard", 0},
        {"otherCaseIsNotFreestyle", "Freestyle", 0, 1, 1, false, 0, "standard", 0},
        {"absentMode", std::nullopt, 0, 1, 1, false, 0, "standard", 0},
        {"networkMode", "network", 0, 1, 1, false, 0, "standard", 0},
        {"otherBoardStyle", "standard", 2, 1, 7, false, 0, "standard", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = Distinct();
        v->game_mode = c.mode;
        v->board_style = c.board;
        v->ai_difficulty = c.difficulty;
        v->controls_reminder = c.reminders;
        v->zenmode = c.zen;
        v->volume = 0.25f;
        ASSERT_TRUE(VoumeUpdater::Save(SettingsFile(), v));
        Boot();
        const VolumeMemory& now = *VoumeUpdater::SoundVol;
        EXPECT_FLOAT_EQ(Get<Slider>("VolumeSlider")->value(), 0.25f);
        EXPECT_EQ(Get<Dropdown>("game_mode_dropdown")->value(), c.modeShown);
        EXPECT_EQ(now.game_mode, c.modeAfter);
        EXPECT_EQ(AIControl::ai_difficulty, c.difficulty);
        EXPECT_EQ(Get<Dropdown>("dropdowndifficulty")->value(), c.difficulty);
        // The stored number counts as on when it is not zero, so the 7 of the last case switches
        // the toggle on.
        EXPECT_EQ(Get<Toggle>("control_reminders_toggle")->isOn(), c.reminders != 0);
        EXPECT_EQ(now.board_style, c.board);  // shown, not rewritten
        EXPECT_EQ(Get<Dropdown>("main_menu_board_options")->value(), c.boardShown);
        EXPECT_EQ(Get<Dropdown>("board_options")->value(), c.boardShown);
        // The board parts are checked where the scene has them; the test also runs on a scene
        // without them.
        if (GameObject* artisan = S().FindAny("Artisan_board_design")) {
            EXPECT_EQ(artisan->activeSelf(), c.boardShown == 1);
            EXPECT_EQ(Obj("OG_board_design")->activeSelf(), c.boardShown == 0);
            EXPECT_EQ(Obj("Artisan_Board_frame")->activeSelf(), c.boardShown == 1);
            std::vector<Renderer*> og;
            Obj("OG_Board_frame")->GetComponentsInChildren<Renderer>(og, true);
            // This frame is hidden through its renderers, so their enabled flag is checked and not
            // the object's active state as for the artisan frame.
            for (Renderer* r : og) EXPECT_EQ(r->enabled, c.boardShown == 0);
        }
        EXPECT_EQ(Obj("Room")->activeSelf(), !c.zen);
        EXPECT_EQ(Get<Dropdown>("moresettings_backgroundoptions")->value(), c.zen ? 1 : 0);
        EXPECT_FALSE(Logged({"sound file not found"}));
        // Start-up writes nothing back.
        auto saved = SavedSettings();
        ASSERT_TRUE(saved);
        // The correction of the mode stays in memory: a stored Freestyle reads as standard in the
        // live record while the file still says Freestyle.
        EXPECT_EQ(saved->game_mode, c.mode);
        engine_.reset();
    }
}

TEST_F(SettingsTest, RatingAndWinsAdjustment) {
    struct Case {
        const char* name;
        int played, won, beginner, medium, expert;
        const char* rating;
        int beginnerAfter;
    };
    // Wins that no difficulty accounts for are added to the beginner wins. In
    // shortfallGoesToBeginner 4 were won but 1 + 1 + 0 = 2 are assigned, so beginner goes from 1
    // to 1 + 2 = 3. With more assigned than won, as in 2 against 1, nothing is taken away. The
    // rating text has at most two decimals, with ties going to the even digit and no trailing
    // zeros: 40.625 gives 40.62, 46.875 gives 46.88, and whole results such as 51 have no decimal
    // point.
    const Case cases[] = {
        {"tenPlayedFiveWon", 10, 5, 5, 0, 0, "38.46", 5},
        {"oneWinAtEachDifficulty", 3, 3, 1, 1, 1, "51", 1},
        {"noWins", 3, 0, 0, 0, 0, "25", 0},
        {"twentyPlayed", 20, 10, 2, 3, 5, "100", 2},
        {"winsWithoutDifficulty", 3, 5, 0, 0, 0, "25.5", 5},
        {"shortfallGoesToBeginner", 6, 4, 1, 1, 0, "41.67", 3},
        {"tieRoundsToEvenDown", 13, 1, 1, 0, 0, "40.62", 1},  // 40.625 exactly
        {"tieRoundsToEvenUp", 5, 2, 1, 1, 0, "46.88", 1},     // 46.875 exactly
        {"moreDifficultyWinsThanWins", 4, 1, 2, 0, 0, "57.14", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = Distinct();
        v->games_played = c.played;
        v->games_won = c.won;
        v->beginner_games_won = c.beginner;
        v->medium_games_won = c.medium;
        v->expert_games_won = c.expert;
        ASSERT_TRUE(VoumeUpdater::Save(SettingsFile(), v));
        Boot();
        EXPECT_EQ(Get<Text>("player_rating")->text, c.rating);
        EXPECT_EQ(VoumeUpdater::SoundVol->beginner_games_won, c.beginnerAfter);
        // The file still holds the stored count: in shortfallGoesToBeginner it says 1 while the
        // live record says 3.
        EXPECT_EQ(SavedSettings()->beginner_games_won, c.beginner);  // saved with the next save
        EXPECT_EQ(StateRegistry::Dump()["VoumeUpdater"]["player_rating"], c.rating);
        engine_.reset();
    }
}

TEST_F(SettingsTest, NoGamesPlayedLeavesTheRatingText) {
    auto v = Distinct();
    v->games_played = 0;
    // One more than the 1 + 1 + 2 = 4 wins assigned to difficulties. An adjustment would raise the
    // beginner wins to 3, so the 2 expected below shows that it is skipped.
    v->games_won = 5;
    ASSERT_TRUE(VoumeUpdater::Save(SettingsFile(), v));
    Boot();
    EXPECT_EQ(Get<Text>("player_rating")->text, "0");
    EXPECT_EQ(VoumeUpdater::SoundVol->beginner_games_won, 2);  // no adjustment either
}

TEST_F(SettingsTest, RatingTextOfOddRecordsNeverCrashes) {
    struct Case {
        int played, won, beginner, medium, expert;
    };
    // Negative counts and the limits of the 32-bit range, where sums and differences no longer fit
    // an int: the third case adds INT32_MAX three times.
    const Case cases[] = {{-3, 1, 0, 0, 0},
                          {-1, INT32_MIN, 0, 0, 0},
                          {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
                          {1, 0, 4, 0, 0},
                          {INT32_MIN, -5, INT32_MIN, 0, 0}};
    for (const Case& c : cases) {
        // Needs no engine, since the three functions are static and work on the record they are
        // given. The rating is computed from the adjusted record, and the test asks no more than
        // that some text comes back.
        VolumeMemory v;
        v.games_played = c.played;
        v.games_won = c.won;
        v.beginner_games_won = c.beginner;
        v.medium_games_won = c.medium;
        v.expert_games_won = c.expert;
        VoumeUpdater::AdjustWins(v);
        EXPECT_FALSE(VoumeUpdater::RatingText(VoumeUpdater::Rating(v)).empty());
    }
    // Infinity has a spelling of its own, and a small negative value that rounds to zero must not
    // keep its sign: 0, not -0.
    EXPECT_EQ(VoumeUpdater::RatingText(std::numeric_limits<float>::infinity()), "Infinity");
    EXPECT_EQ(VoumeUpdater::RatingText(-0.001f), "0");
}

TEST_F(SettingsTest, TheRatePromptShowsOnlyAtExactlyThreeGamesAndOnlyOnce) {
    struct Case {
        const char* name;
        int played;
        bool asked;
        bool shown;
    };
    // 2 and 4 lie on either side of the one count that triggers the prompt, which a test for at
    // least three games would get wrong.
    const Case cases[] = {
        {"threeNotAsked", 3, false, true}, {"threeAsked", 3, true, false},
        {"two", 2, false, false},          {"four", 4, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = Distinct();
        v->games_played = c.played;
        v->asked_to_rate_game = c.asked;
        ASSERT_TRUE(VoumeUpdater::Save(SettingsFile(), v));
        Boot();
        GameObject* menuButton = S().FindAny("ios_button");  // when the scene has one
        // The opponent's start-up asks when the prompt is due; after that it is never due again.
        EXPECT_FALSE(VoumeUpdater::RatePromptDue());
        EXPECT_EQ(Obj("rategamemenu")->activeSelf(), c.shown);
        EXPECT_EQ(Obj("mainmenu")->activeSelf(), !c.shown);
        if (menuButton) {
            EXPECT_EQ(Settings()->iosbutton, menuButton);
            EXPECT_FALSE(menuButton->activeSelf());  // hidden at start-up, prompt or not
        }
        // The flag is set when the file already had it or when the prompt has just been shown. It
        // also has to be in the file right away, so that the prompt does not return if the game
        // ends here.
        EXPECT_EQ(VoumeUpdater::SoundVol->asked_to_rate_game, c.asked || c.shown);
        EXPECT_EQ(SavedSettings()->asked_to_rate_game, c.asked || c.shown);
        if (c.shown) {
            // Once only: dismissed, the check does nothing again, in this run or the next.
            Obj("rategamemenu")->SetActive(false);
            Obj("mainmenu")->SetActive(true);
            // The menus were just put back as if the player had dismissed the prompt; the game
            // count is still 3, so the asked flag alone has to hold it back.
            Settings()->Check_Playstore();
            EXPECT_FALSE(Obj("rategamemenu")->activeSelf());
            // The second Boot reads the file written by the first, so from here on the saved flag
            // is tested and not the one in memory.
            engine_.reset();
            Boot();
            Settings()->Check_Playstore();
            EXPECT_FALSE(Obj("rategamemenu")->activeSelf());
        }
        engine_.reset();
    }
}

// Every control saves the whole record at once: the file read back equals the record in memory.
TEST_F(SettingsTest, EachControlWritesTheWholeRecord) {
    ASSERT_TRUE(VoumeUpdater::Save(SettingsFile(), Distinct()));
    Boot();
    Obj("more_settings_menu")->SetActive(true);
    Slider* main = Get<Slider>("VolumeSlider");
    Slider* pause = Get<Slider>("VolumeSlider2");
    // Starts at the slider itself and goes up until parent() is null, so menus nested above it are
    // opened too.
    for (Transform* t = &pause->transform(); t; t = t->parent()) t->gameObject->SetActive(true);  // its menu open
    Toggle* hints = Get<Toggle>("control_reminders_toggle");
    Text* hint = Get<Text>("controlText");
    struct Step {
        // act works one control, and check looks at the member it should have changed in the
        // record read back from the file.
        const char* name;
        std::function<void()> act;
        std::function<void(const VolumeMemory&)> check;
    };
    // An ASSERT inside a lambda ends that lambda only; the loop goes on and the checks on the file
    // still run. The steps share one engine and build on each other, so hintsOn relies on hintsOff
    // having run before it.
    const Step steps[] = {
        {"mainVolume", [&] { ASSERT_TRUE(main->SetValue(0.6f)); },
         [](const VolumeMemory& v) { EXPECT_FLOAT_EQ(v.volume, 0.6f); }},
        {"pauseVolume", [&] { ASSERT_TRUE(pause->SetValue(0.15f)); },
         [](const VolumeMemory& v) { EXPECT_FLOAT_EQ(v.volume, 0.15f); }},
        {"hintsOff",
         [&] {
             // Given a text first, so that its disappearance can be traced to the toggle.
             hint->text = "Drag the striker along the line";
             ASSERT_TRUE(hints->SetIsOn(false));
         },
         [&](const VolumeMemory& v) {
             EXPECT_EQ(v.controls_reminder, 0);
             EXPECT_EQ(hint->text, "");
         }},
        {"hintsOn", [&] { ASSERT_TRUE(hints->SetIsOn(true)); },
         [](const VolumeMemory& v) { EXPECT_EQ(v.controls_reminder, 1); }},
        {"ratePrompt",
         [&] {
             // Puts the live record into the state in which the prompt is due, three games and not
             // yet asked. Check_Playstore then has to set the flag and save without further help.
             VoumeUpdater::SoundVol->games_played = 3;
             VoumeUpdater::SoundVol->asked_to_rate_game = false;
             Settings()->Check_Playstore();
         },
         [](const VolumeMemory& v) { EXPECT_TRUE(v.asked_to_rate_game); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // With the file gone, what is read back must come from this step's own save and not from
        // the step before.
        std::filesystem::remove(SettingsFile());
        step.act();
        auto saved = SavedSettings();
        ASSERT_TRUE(saved);
        step.check(*saved);
        ExpectSameSettings(*saved, *VoumeUpdater::SoundVol);
        EXPECT_EQ(saved->player1_displayname, "Asha");  // the rest of the record went with it
        EXPECT_EQ(saved->update_reset, true);
    }
}

TEST_F(SettingsTest, HintsOffClearsTheHintAtOnceAndHidesItsBackgroundOnTheNextFrame) {
    Boot();  // first run: hints on
    Obj("more_settings_menu")->SetActive(true);
    // The toggle clears the text at once, but the background is brought up to date in a frame,
    // from the setting and the hint text together. That is why Frame() stands before the checks
    // that expect a change.
    GameObject* background = Obj("control_reminder_background");
    Text* hint = Get<Text>("controlText");
    hint->text = "";
    Frame();
    EXPECT_FALSE(background->activeSelf());  // nothing to show
    hint->text = "Tap the striker to strike";
    Frame();
    EXPECT_TRUE(background->activeSelf());
    ASSERT_TRUE(Get<Toggle>("control_reminders_toggle")->SetIsOn(false));
    EXPECT_EQ(hint->text, "");
    // No frame has run since the toggle, so the background still shows its earlier state.
    EXPECT_TRUE(background->activeSelf());
    Frame();
    EXPECT_FALSE(background->activeSelf());
    // A text set while hints are off stays in place without its background. Nothing sets it again
    // below, so switching hints back on has to be enough to bring the background up.
    hint->text = "A hint while hints are off";
    Frame();
    EXPECT_FALSE(background->activeSelf());
    ASSERT_TRUE(Get<Toggle>("control_reminders_toggle")->SetIsOn(true));
    Frame();
    EXPECT_TRUE(background->activeSelf());
}

TEST_F(SettingsTest, TheStateDumpShowsTheSettingsAndTheRating) {
    auto v = Distinct();
    ASSERT_TRUE(VoumeUpdater::Save(SettingsFile(), v));
    Boot();
    Json dump = StateRegistry::Dump()["VoumeUpdater"];
    EXPECT_EQ(dump["SoundVol"]["player1_displayname"], "Asha");
    EXPECT_EQ(dump["SoundVol"]["games_played"], 7);
    // Compared with the label and not with a fixed number, so a change to the rating's calculation
    // leaves this test alone.
    EXPECT_EQ(dump["player_rating"], Get<Text>("player_rating")->text);
}

}  // namespace
}  // namespace carrom::testing
