// The saved-match check at start-up, one case per branch: what a new run of the game shows, keeps or discards.
#include <filesystem>
#include <fstream>

#include "core/records/RecordFile.h"
#include "menus/VoumeUpdater.h"
#include "rules/Pocket.h"
#include "tests/resume/ResumeFixture.h"

namespace carrom::testing {
namespace {

namespace fs = std::filesystem;

// A match against the computer with the given number of judged turns.
std::shared_ptr<Persistant> Match(int turns) {
    auto r = std::make_shared<Persistant>();
    r->player1 = PlayerObject::Make("player1", "player", "white");
    r->player2 = PlayerObject::Make("AI", "AI", "black");
    // The same object as player1, not an equal copy.
    r->currentplayer = r->player1;
    r->CurrentGameTracker = std::make_shared<std::vector<std::shared_ptr<Persistant_GameTracker>>>();
    // The number of entries is the number of judged turns; 0 turns leaves a list that is empty but
    // not null.
    for (int i = 0; i < turns; ++i) r->CurrentGameTracker->push_back(std::make_shared<Persistant_GameTracker>());
    r->pocketed_in_turn = std::make_shared<Persistant_GameTracker>();
    // Two different scores, so that a mix-up of the colours would show when they are checked after
    // the restart.
    r->white_gamescore = 6;
    r->black_gamescore = 4;
    return r;
}

// None writes no file at all, while Unreadable writes one that cannot be decoded.
enum class Saved { None, Match, Unreadable };

struct CheckCase {
    const char* name;
    Saved saved;
    int turns;
    // Changes the match before it is saved. A plain function pointer is enough because the lambdas
    // in the table capture nothing.
    void (*edit)(Persistant&);
    bool versionFile;
    bool ratePromptDue;
    // What the run shows and does.
    bool offer, nextBoardMenu, mainMenu, fileKept, reloaded, nextBoardStarted, ratePrompt;
};

// Rows without a change use this, since the test calls the edit without checking it for null.
void Nothing(Persistant&) {}

// Some rows fix which rule wins when several apply. NextBoardMenu sets loadnextgame too, yet the
// menu is shown and no board is started; extra_reset beats nextboardmenu and the match is
// discarded; a due rating prompt replaces the offer but the match file stays. NoFile and
// Unreadable expect the same here and differ only in the copy set aside, which the test checks
// separately.
const CheckCase kCases[] = {
    // name               saved              turns edit                                           version rate
    //   offer  nextMenu mainMenu kept   reload started rate
    {"NoFile", Saved::None, 0, Nothing, true, false,  //
     false, false, true, false, false, false, false},
    {"Offer", Saved::Match, 1, Nothing, true, false,  //
     true, false, false, true, false, false, false},
    {"ExtraReset", Saved::Match, 3, [](Persistant& r) { r.extra_reset = true; }, true, false,  //
     false, false, true, false, true, false, false},
    {"NoJudgedTurn", Saved::Match, 0, Nothing, true, false,  //
     false, false, true, false, true, false, false},
    {"NextBoardMenu", Saved::Match, 2, [](Persistant& r) { r.nextboardmenu = r.loadnextgame = true; }, true, false,
     false, true, false, true, false, false, false},
    {"NextBoardMenuOfAResetMatch", Saved::Match, 2,
     [](Persistant& r) { r.nextboardmenu = r.extra_reset = true; }, true, false,  //
     false, false, true, false, true, false, false},
    {"LoadNextGame", Saved::Match, 2, [](Persistant& r) { r.loadnextgame = true; }, true, false,  //
     false, false, false, true, false, true, false},
    {"MissingVersionFile", Saved::Match, 1, Nothing, false, false,  //
     false, false, true, false, true, false, false},
    {"Online", Saved::Match, 4, [](Persistant& r) { r.photon_game = true; }, true, false,  //
     false, false, true, false, true, false, false},
    {"GameWon", Saved::Match, 4, [](Persistant& r) { r.gamewon = true; }, true, false,  //
     false, false, true, false, true, false, false},
    {"Unreadable", Saved::Unreadable, 0, Nothing, true, false,  //
     false, false, true, false, false, false, false},
    {"RatePromptTakesThePlace", Saved::Match, 1, Nothing, true, true,  //
     false, false, false, true, false, false, true},
};

class RestartChecks : public RunsTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(RestartChecks, StartUpHandlesTheSavedMatch) {
    const CheckCase& c = GetParam();
    const std::string garbage = "this is not a saved match";
    if (c.saved == Saved::Match) {
        auto r = Match(c.turns);
        c.edit(*r);
        ASSERT_TRUE(Push::Save(MatchFile(), r));
    } else if (c.saved == Saved::Unreadable) {
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the run starts.
        std::ofstream(MatchFile(), std::ios::binary) << garbage;
    }
    if (c.versionFile) {
        auto v = std::make_shared<Version_info>();
        v->version_code = 2;
        ASSERT_TRUE(Push::SaveVersionCode(VersionFile(), v));
    }
    if (c.ratePromptDue) {
        auto s = std::make_shared<VolumeMemory>();
        // With three games played the prompt is due in this run; the rows without it write no
        // settings file.
        s->games_played = 3;
        s->game_mode = "standard";
        ASSERT_TRUE(VoumeUpdater::Save(VoumeUpdater::SettingsPath(), s));
    }

    // The flag is raised after the scene is built and before the start-up check, so finding it
    // false later proves that the check cleared it.
    Run([] { Push::stored_data->ai_break = true; });
    // The first load counts as 1, so anything above that means the check loaded the scene again.
    // This and the flag are read before the next frame, because the new scene's start-ups could
    // change them.
    const bool reloaded = engine().loadedScenes() > 1;
    const bool aiBreakAfterCheck = Push::stored_data->ai_break;
    Frames(1);  // a reloaded scene starts here

    EXPECT_EQ(reloaded, c.reloaded);
    // A discarded match leaves no computer break behind; an older version's match is only removed.
    if (c.reloaded && c.versionFile) {
        EXPECT_FALSE(aiBreakAfterCheck);
    }
    EXPECT_EQ(fs::exists(MatchFile()), c.fileKept);
    EXPECT_EQ(Active("reloadgamemenu"), c.offer);
    EXPECT_EQ(Active("nextgamemenu_"), c.nextBoardMenu);
    EXPECT_EQ(Active("mainmenu"), c.mainMenu);
    EXPECT_EQ(AIControl::mainmenuactive, false);  // only the menus' own actions set it
    EXPECT_EQ(Active("rategamemenu"), c.ratePrompt);
    // The version marker is there after every start-up: written at once when there is no saved match, or when an
    // older version's match is discarded.
    EXPECT_TRUE(fs::exists(VersionFile()));

    const auto aside = SetAsideCopies(MatchFile());
    const bool olderVersion = c.saved == Saved::Match && !c.versionFile;  // moved aside, not deleted
    // The condition groups as unreadable or older version, giving 1 for those and 0 for the rest:
    // a match discarded for another reason, such as GameWon, leaves no copy behind.
    EXPECT_EQ(aside.size(), c.saved == Saved::Unreadable || olderVersion ? 1u : 0u);
    // The count above does not stop the test when it fails, so the list is checked again before
    // its first entry is read.
    if (c.saved == Saved::Unreadable && !aside.empty()) {
        EXPECT_EQ(Bytes(aside[0]), garbage) << "an unreadable match is kept as it was";
    }
    if (olderVersion && !aside.empty()) {
        // Decoding the copy shows that it is still a complete record, not merely a file with the
        // right name.
        EXPECT_TRUE(LoadRecordFile<Persistant>(aside[0])) << "an older version's match is kept whole";
    }

    if (c.nextBoardMenu) {
        EXPECT_TRUE(Push::stored_data->nextboardmenu) << "the saved record becomes the current one";
        EXPECT_EQ(Push::stored_data->white_gamescore, 6);
    }
    if (c.nextBoardStarted) {
        EXPECT_FALSE(Active("Image"));
        EXPECT_TRUE(Active("ios_button"));
        // At 60 frames a second this is 150 frames, after which the rotation must have ended.
        Seconds(2.5);
        EXPECT_FALSE(AIControl::rotating);
        EXPECT_FALSE(Push::stored_data->loadnextgame);
        // The 6 and 4 given by Match must have travelled from the saved record into the running
        // scores.
        EXPECT_EQ(Pocket::whitegamescore, 6);
        EXPECT_EQ(Pocket::blackgamescore, 4);
        EXPECT_TRUE(AIControl::colorselected);
    }
}

// The row names become part of the test names, so a new row needs a unique one made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Branches, RestartChecks, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace carrom::testing
