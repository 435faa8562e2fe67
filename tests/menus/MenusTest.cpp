// The menu actions on the standard scene: which flow each start action takes, the match each one sets up, the toss,
// the name entry, opening and closing menus with their locks, the back key and the open-menu watch.
#include <set>

#include "core/Push.h"
#include "core/SavedMatch.h"
#include "core/records/RecordWriter.h"
#include "engine/input/Input.h"
#include "engine/math/Color.h"
#include "engine/services/Application.h"
#include "engine/services/Random.h"
#include "engine/ui/UI.h"
#include "menus/BackKey.h"
#include "menus/MenuWatchman.h"
#include "menus/Quit.h"
#include "menus/VoumeUpdater.h"
#include "presentation/CameraPan.h"
#include "rules/Rules.h"
#include "tests/scene/SceneFixture.h"

namespace carrom::testing {
namespace {

// Whether the saved match is on disk once the saves queued on the writer thread are written.
bool MatchSaved() {
    RecordWriter::WaitAll();
    return File::Exists(SavedMatch::PlayerInfoPath());
}

class MenusTest : public SceneTest {
public:  // the back-key cases call these
    GameObject* Find(const std::string& name) { return SceneTest::Find(name); }
    Quit& quit() { return *Find("MenuController")->GetComponent<Quit>(); }
    BackKey& back() { return *Find("AIController")->GetComponent<BackKey>(); }
    bool Shown(const std::string& name) {
        GameObject* go = Find(name);
        return go && go->activeInHierarchy();
    }
    std::string Name(const PlayerRef& p) { return p ? p->playername.value_or("") : "<none>"; }
    std::string Colour(const PlayerRef& p) { return p ? p->playerColour.value_or("") : "<none>"; }
    std::string FoulText() { return Find("FoulText")->GetComponent<Text>()->text; }
    void Frames(int n) { Steps(n); }
    // A fresh scene, started.
    void Reload() {
        engine().LoadScene(0);
        Frames(2);
    }
};

// Which flow a start action takes for each stored game mode: against the computer only "standard" and an absent
// mode give the colour choice; two players only "freestyle" gives the name entry.
TEST_F(MenusTest, GameModeChoosesTheFlow) {
    struct Case {
        std::optional<std::string> mode;
        bool vsComputer;
        const char* shownAfter;  // the menu that opens, or "" when the game starts at once
    } cases[] = {
        {"standard", true, "selectcolourmenu"},  {std::nullopt, true, "selectcolourmenu"},
        {"", true, "selectcolourmenu"},          {"freestyle", true, ""},
        {"network", true, ""},                   {"freestyle", false, "namesetup_menu"},
        {"standard", false, ""},                 {"network", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.value_or("<absent>") + (c.vsComputer ? " vs computer" : " two players"));
        Reload();
        VoumeUpdater::SoundVol->game_mode = c.mode;
        if (c.vsComputer) quit().VsComputer();
        else quit().TwoPlayer();
        bool startsAtOnce = std::string(c.shownAfter).empty();
        EXPECT_EQ(AIControl::colorselected, startsAtOnce);
        if (!startsAtOnce) {
            EXPECT_TRUE(Shown(c.shownAfter));
        }
        EXPECT_FALSE(Shown("mainmenu"));
        std::string title = Find("board_score_title")->GetComponent<Text>()->text;
        bool freestyle = c.vsComputer ? startsAtOnce : !startsAtOnce;
        EXPECT_EQ(title, freestyle ? "Board Score" : "Pieces Pocketed");
    }
}

// The match each way of starting sets up.
TEST_F(MenusTest, StartActionsSetUpTheMatch) {
    struct Case {
        const char* name;
        std::function<void(Quit&)> start;
        const char* first;         // who moves first
        const char* player1Colour;
        bool twoPlayer;
        bool computerBreaks;
        bool rackArrowShown;
        size_t computerPieces;     // AIpiecearray
        const char* computerFirstPiece;
    } cases[] = {
        {"white", [](Quit& q) { q.VsComputer(); q.selectedwhite(); }, "player1", "white", false, false, true, 10, "Black1"},
        {"black", [](Quit& q) { q.VsComputer(); q.selectedblack(); }, "AI", "black", false, true, false, 10, "White1"},
        {"two players", [](Quit& q) { q.TwoPlayer(); }, "player1", "white", true, false, true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reload();
        VoumeUpdater::SoundVol->game_mode = "standard";
        AIControl::breakshot = false;
        AIControl::AIpiecearray.clear();
        std::filesystem::remove(SavedMatch::PlayerInfoPath());
        c.start(quit());
        EXPECT_EQ(Name(Rules::currentplayer), c.first);
        EXPECT_EQ(Colour(Rules::player1), c.player1Colour);
        EXPECT_NE(Colour(Rules::player1), Colour(Rules::player2));
        EXPECT_NE(Rules::currentplayer, Rules::opponentplayer);
        EXPECT_EQ(Colour(Push::stored_data->currentplayer), Colour(Rules::currentplayer));
        EXPECT_EQ(Name(Push::stored_data->player2), c.twoPlayer ? "player2" : "AI");
        EXPECT_EQ(Push::stored_data->two_player, c.twoPlayer);
        EXPECT_EQ(Push::flipturncolour, "white");  // white always breaks
        EXPECT_EQ(AIControl::breakshot, c.computerBreaks);
        EXPECT_EQ(Find("geeties/arrow")->activeSelf(), c.rackArrowShown);
        ASSERT_EQ(AIControl::AIpiecearray.size(), c.computerPieces);
        if (c.computerPieces) {
            EXPECT_EQ(AIControl::AIpiecearray.front()->name, c.computerFirstPiece);
            EXPECT_EQ(AIControl::AIpiecearray.back()->name, "Queen");
        }
        EXPECT_EQ(AIControl::WhiteGeeties.size(), 9u);  // the colour lists themselves are left alone
        EXPECT_EQ(AIControl::BlackGeeties.size(), 9u);
        EXPECT_TRUE(AIControl::colorselected);
        EXPECT_FALSE(Quit::menulock);
        EXPECT_TRUE(Shown("ingamemenu"));
        EXPECT_FALSE(Shown("Image"));
        EXPECT_TRUE(MatchSaved());
        Frames(150);  // the camera move ends with the start menus gone
        EXPECT_FALSE(AIControl::rotating);
        EXPECT_FALSE(Shown("mainmenu"));
        EXPECT_FALSE(Shown("selectcolourmenu"));
    }
}

// Freestyle against the computer: the toss names the starter by player name; the computer breaks when it wins.
// Both outcomes turn up over a few seeds.
TEST_F(MenusTest, FreestyleTossAgainstTheComputer) {
    std::set<std::string> starters;
    for (int seed = 1; seed <= 20 && starters.size() < 2; ++seed) {
        SCOPED_TRACE(seed);
        Reload();
        AIControl::breakshot = false;
        VoumeUpdater::SoundVol->game_mode = "freestyle";
        Random::InitState(static_cast<std::uint64_t>(seed));
        quit().VsComputer();
        std::string first = Name(Rules::currentplayer);
        // Before the first frame: the computer's turn, once it runs, takes the break flag.
        EXPECT_EQ(AIControl::breakshot, first == "AI");
        Frames(1);
        starters.insert(first);
        bool computer = first == "AI";
        ASSERT_TRUE(computer || first == "player1");
        EXPECT_EQ(FoulText(), first + " wins toss, strikes first");
        EXPECT_EQ(Rules::player2->playertype.value_or(""), "AI");
        EXPECT_EQ(Push::flipturncolour, computer ? "black" : "white");
        EXPECT_EQ(Find("geeties/arrow")->activeSelf(), !computer);
        EXPECT_EQ(AIControl::AIpiecearray.size(), 19u);
        EXPECT_EQ(Find("whiteplayername_display")->GetComponent<Text>()->text, "Player");
        EXPECT_EQ(Find("blackplayername_display")->GetComponent<Text>()->text, "AI");
        Frames(150);  // the message lasts 2 seconds
        EXPECT_FALSE(Shown("FoulPanel"));
    }
    EXPECT_EQ(starters.size(), 2u);
}

// Two-player freestyle names: empty or blank fields take the placeholders shown, which come from the saved names
// (or "Player1"/"Player2" when none is saved); what is chosen is saved in the settings.
TEST_F(MenusTest, FreestyleNames) {
    struct Case {
        std::optional<std::string> saved1, saved2;
        std::string typed1, typed2;
        const char* white;
        const char* black;
    } cases[] = {
        {"player1", "player2", "", "", "player1", "player2"},
        {std::nullopt, std::nullopt, "", "", "Player1", "Player2"},
        {"", "Bo", "", "", "Player1", "Player2"},
        {"Ann", "Bo", "Cy", "", "Cy", "Bo"},
        {"Ann", "Bo", "   ", "Dee", "Ann", "Dee"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.white + std::string(" / ") + c.black);
        Reload();
        VoumeUpdater::SoundVol->game_mode = "freestyle";
        VoumeUpdater::SoundVol->player1_displayname = c.saved1;
        VoumeUpdater::SoundVol->player2_displayname = c.saved2;
        quit().TwoPlayer();
        ASSERT_TRUE(Shown("namesetup_menu"));
        EXPECT_FALSE(AIControl::colorselected);
        quit().freestyle_whiteplayername_entry->SetText(c.typed1);
        quit().freestyle_blackplayername_entry->SetText(c.typed2);
        quit().Set_player_names();
        EXPECT_EQ(quit().freestyle_whiteplayername_display->text, c.white);
        EXPECT_EQ(quit().freestyle_blackplayername_display->text, c.black);
        auto saved = VoumeUpdater::Load(VoumeUpdater::SettingsPath());
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->player1_displayname.value_or("?"), c.white);
        EXPECT_EQ(saved->player2_displayname.value_or("?"), c.black);
        Frames(1);
        std::string starter = Name(Rules::currentplayer) == "player1" ? c.white : c.black;
        EXPECT_EQ(FoulText(), starter + " wins toss, strikes first");
        EXPECT_TRUE(Push::stored_data->two_player);
        EXPECT_TRUE(AIControl::colorselected);
        EXPECT_FALSE(Shown("white_piece_icon"));
    }
}

TEST_F(MenusTest, GameTypeDropdownSavesTheMode) {
    Dropdown* d = quit().gametype_dropdown;
    ASSERT_TRUE(d);
    for (int value : {1, 0, 1}) {
        ASSERT_TRUE(d->SetValue(value));
        auto saved = VoumeUpdater::Load(VoumeUpdater::SettingsPath());
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->game_mode.value_or(""), value == 0 ? "standard" : "freestyle");
    }
}

// The in-game menu button: nothing opens while the view moves; otherwise the pause menu opens with both locks and
// the volume shown, and closing it gives everything back.
TEST_F(MenusTest, PauseMenuAndItsLocks) {
    quit().TwoPlayer();
    Frames(150);
    ASSERT_TRUE(Shown("ios_button"));
    AIControl::rotating = true;
    quit().IOS_button();
    EXPECT_FALSE(Shown("pausemenu"));
    EXPECT_TRUE(Shown("ios_button"));
    AIControl::rotating = false;

    VoumeUpdater::SoundVol->volume = 0.3f;
    quit().IOS_button();
    EXPECT_TRUE(Shown("pausemenu"));
    EXPECT_FALSE(Shown("ios_button"));
    EXPECT_TRUE(Quit::menulock);
    EXPECT_TRUE(CameraPan::cameralock);
    EXPECT_TRUE(AIControl::menuactive);
    EXPECT_FLOAT_EQ(Find("VolumeSlider2")->GetComponent<Slider>()->value(), 0.3f);

    quit().ClosePauseMenu();
    EXPECT_FALSE(Shown("pausemenu"));
    EXPECT_TRUE(Shown("ios_button"));
    EXPECT_FALSE(Quit::menulock || CameraPan::cameralock || AIControl::menuactive);
}

// Each screen's open and close, as a table: what is shown and which locks hold afterwards.
TEST_F(MenusTest, ScreensOpenAndClose) {
    quit().TwoPlayer();
    Frames(150);
    struct Case {
        const char* name;
        std::function<void(Quit&)> act;
        const char* screen;
        bool screenShown, buttonShown, menulock, cameralock;
    } cases[] = {
        {"quit from pause", [](Quit& q) { q.IOS_button(); q.LoadQuitMenu(); }, "quitgamemenu", true, false, true, true},
        {"keep playing", [](Quit& q) { q.close_quitgamemenu_inprogress(); }, "quitgamemenu", false, true, false, false},
        {"controls", [](Quit& q) { q.LoadControls(); }, "controlsmenu", true, false, true, false},
        {"controls closed", [](Quit& q) { q.CloseControls(); }, "controlsmenu", false, false, false, false},
        {"rules", [](Quit& q) { q.LoadRules(); }, "rulestext", true, false, true, false},
        {"rules closed", [](Quit& q) { q.CloseRules(); }, "rulestext", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act(quit());
        EXPECT_EQ(Shown(c.screen), c.screenShown);
        EXPECT_EQ(Shown("ios_button"), c.buttonShown);
        EXPECT_EQ(Quit::menulock, c.menulock);
        EXPECT_EQ(CameraPan::cameralock, c.cameralock);
    }
}

// The rules open on the tab of the stored game mode; the selected tab is the grey one.
TEST_F(MenusTest, RulesOpenOnTheGameModeTab) {
    const Color grey(0.84f, 0.84f, 0.84f, 1);
    for (const char* mode : {"freestyle", "standard", "network"}) {
        SCOPED_TRACE(mode);
        VoumeUpdater::SoundVol->game_mode = mode;
        quit().LoadRules();
        bool freestyle = std::string(mode) == "freestyle";
        Image* selected = freestyle ? quit().freestyle_rules_tab : quit().standard_rules_tab;
        Image* other = freestyle ? quit().standard_rules_tab : quit().freestyle_rules_tab;
        EXPECT_EQ(selected->color, grey);
        EXPECT_EQ(other->color, Color::white());
        Text* source = freestyle ? quit().freestyle_rules_template_text : quit().standard_rules_template_text;
        EXPECT_EQ(quit().Rules_Text->text, source->text);
        EXPECT_FALSE(source->text.empty());
        quit().CloseRules();
    }
}

// Rating follows through to the settings file even when no store page opens.
TEST_F(MenusTest, RatePromptButtons) {
    Find("rategamemenu")->SetActive(true);
    quit().store_address.clear();
    size_t opened = Application::openedAddresses.size();
    quit().OpenPlayStore();
    EXPECT_EQ(Application::openedAddresses.size(), opened);
    EXPECT_FALSE(Shown("rategamemenu"));
    EXPECT_TRUE(Shown("mainmenu"));
    auto saved = VoumeUpdater::Load(VoumeUpdater::SettingsPath());
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->game_rated);
}

// The back key, the first matching case each time.
TEST_F(MenusTest, BackKey) {
    struct Case {
        const char* name;
        std::function<void(MenusTest&)> before;
        std::function<void(MenusTest&)> check;
    } cases[] = {
        {"colour choice back to the main menu",
         [](MenusTest& t) { t.quit().VsComputer(); },
         [](MenusTest& t) {
             EXPECT_TRUE(t.Shown("mainmenu"));
             EXPECT_FALSE(t.Shown("selectcolourmenu"));
             EXPECT_TRUE(AIControl::mainmenuactive);
         }},
        {"names back to the main menu",
         [](MenusTest& t) {
             VoumeUpdater::SoundVol->game_mode = "freestyle";
             t.quit().TwoPlayer();
         },
         [](MenusTest& t) {
             EXPECT_TRUE(t.Shown("mainmenu"));
             EXPECT_FALSE(t.Shown("namesetup_menu"));
         }},
        {"more settings back to the main menu", [](MenusTest& t) { t.quit().LoadMoreSettings(); },
         [](MenusTest& t) {
             EXPECT_TRUE(t.Shown("mainmenu"));
             EXPECT_FALSE(t.Shown("more_settings_menu"));
         }},
        {"in a game: opens the in-game menu",
         [](MenusTest& t) {
             t.quit().TwoPlayer();
             t.Frames(150);
         },
         [](MenusTest& t) {
             EXPECT_TRUE(t.Shown("pausemenu"));
             EXPECT_TRUE(AIControl::menuactive);
             EXPECT_TRUE(CameraPan::cameralock);
         }},
        {"in a game: closes the in-game menu",
         [](MenusTest& t) {
             t.quit().TwoPlayer();
             t.Frames(150);
             t.quit().IOS_button();
         },
         [](MenusTest& t) {
             EXPECT_FALSE(t.Shown("pausemenu"));
             EXPECT_TRUE(t.Shown("ios_button"));
             EXPECT_FALSE(Quit::menulock || CameraPan::cameralock || AIControl::menuactive);
         }},
        {"quit confirmation back into the game",
         [](MenusTest& t) {
             t.quit().TwoPlayer();
             t.Frames(150);
             t.quit().IOS_button();
             t.quit().LoadQuitMenu();
         },
         [](MenusTest& t) {
             EXPECT_FALSE(t.Shown("quitgamemenu"));
             EXPECT_TRUE(t.Shown("ios_button"));
             EXPECT_FALSE(Quit::menulock || CameraPan::cameralock);
         }},
        {"a tagged menu open: nothing",
         [](MenusTest& t) {
             t.quit().TwoPlayer();
             t.Frames(150);
             t.Find("reloadgamemenu")->SetActive(true);
             t.Frames(1);
         },
         [](MenusTest& t) {
             EXPECT_FALSE(t.Shown("pausemenu"));
             EXPECT_TRUE(t.Shown("reloadgamemenu"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reload();
        VoumeUpdater::SoundVol->game_mode = "standard";
        c.before(*this);
        Input::SetKey(KeyCode::Escape, true);
        Frames(1);
        Input::SetKey(KeyCode::Escape, false);
        Frames(1);
        c.check(*this);
    }
}

// The open-menu flag follows the tagged menus back to false.
TEST_F(MenusTest, MenuWatchmanFollowsTheMenus) {
    Frames(1);
    EXPECT_FALSE(MenuWatchman::menu_active);
    Find("reloadgamemenu")->SetActive(true);
    Frames(1);
    EXPECT_TRUE(MenuWatchman::menu_active);
    Find("reloadgamemenu")->SetActive(false);
    Frames(1);
    EXPECT_FALSE(MenuWatchman::menu_active);
}

// Leaving the app deletes the saved match; the next board clears its menu mark in the saved match.
TEST_F(MenusTest, ExitAndNextBoard) {
    quit().TwoPlayer();
    ASSERT_TRUE(MatchSaved());
    Push::stored_data->nextboardmenu = true;
    quit().LoadNextGame();
    auto saved = Push::Load(SavedMatch::PlayerInfoPath());
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->nextboardmenu);
    Frames(1);
    Application::quitRequested = false;
    Find("MenuController")->GetComponent<Quit>()->Exitgame();
    EXPECT_FALSE(MatchSaved());
    EXPECT_TRUE(Application::quitRequested);
    Application::quitRequested = false;
}

}  // namespace
}  // namespace carrom::testing
