// The room and board-style choices through the menus' dropdowns: the look applied, the copies kept in step and
// the settings saved to the data folder.
#include "core/records/RecordFile.h"
#include "core/records/VolumeMemory.h"
#include "engine/physics/Collider.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "menus/VoumeUpdater.h"
#include "presentation/DifficultyUpdater.h"
#include "scene/PresentationScene.h"
#include "tests/presentation/PresentationFixture.h"

namespace carrom::testing {
namespace {

// The four dropdown copies of the menus: room in the pause and more-settings menus, board style in the main and
// pause menus.
class ChoiceTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        // Boot runs this after the standard scene is built and before the first frame, so the
        // updaters' fields are already wired when the start-ups run. The two loops below need all
        // four dropdowns to exist, which is why those are made first.
        Boot([this](Scene& s) {
            GameObject* pause = s.CreateObject("TestPauseMenu");
            GameObject* more = s.CreateObject("TestMoreSettings");
            GameObject* main = s.CreateObject("TestMainMenu");
            // The third option gives a value of 2, which tells a check for exactly 1 apart from a
            // check for anything but 0.
            pauseRoom_ = MakeDropdown(s, "PauseRoom", pause, {"Room", "Zen", "Room again"});
            moreRoom_ = MakeDropdown(s, "MoreRoom", more, {"Room", "Zen", "Room again"});
            pauseBoard_ = MakeDropdown(s, "PauseBoard", pause, {"Classic", "Artisan", "Classic again"});
            mainBoard_ = MakeDropdown(s, "MainBoard", main, {"Classic", "Artisan", "Classic again"});
            // Each dropdown gets an updater of its own, but both updaters point at both dropdowns,
            // so a change made in either menu can reach the copy in the other.
            for (Dropdown* d : {pauseRoom_, moreRoom_}) {
                DifficultyUpdater* u = scene::AddRoomChoice(s, d);
                u->pause_menu = pause;
                u->pause_menu_background_dropdown = pauseRoom_;
                u->more_settings_background_dropdown = moreRoom_;
            }
            for (Dropdown* d : {pauseBoard_, mainBoard_}) {
                DifficultyUpdater* u = scene::AddBoardChoice(s, d);
                u->pause_menu = pause;
                u->pause_menu_boardselection_dropdown = pauseBoard_;
                u->main_menu_boardselection_dropdown = mainBoard_;
            }
            pause_ = pause;
        });
    }
    static Dropdown* MakeDropdown(Scene& s, const std::string& name, GameObject* menu, std::vector<std::string> options) {
        auto* d = s.CreateObject(name, &menu->transform)->AddComponent<Dropdown>();
        d->options = std::move(options);
        return d;
    }
    // A file that cannot be loaded fails the test here, and a default record is returned so that
    // callers can still read through the pointer instead of crashing.
    std::shared_ptr<VolumeMemory> SavedSettings() {
        auto loaded = LoadRecordFile<VolumeMemory>(VoumeUpdater::SettingsPath());
        EXPECT_TRUE(loaded) << "no settings file";
        return loaded ? loaded.Value() : std::make_shared<VolumeMemory>();
    }
    // Chooses a value, going through another first so that the change event fires.
    static void Choose(Dropdown* d, int value) {
        // Choosing 1 while 1 is shown goes 1, 0, 1; choosing 2 while 2 is shown goes 2, 0, 2. The
        // detour is a real change too, so the handlers run for it as well and only the state after
        // the last step counts.
        if (d->value() == value) {
            ASSERT_TRUE(d->SetValue(value == 0 ? 1 : 0));
        }
        ASSERT_TRUE(d->SetValue(value));
    }

    // These pointers are filled in while Boot builds the scene and own nothing; they must not be
    // used once TearDown has destroyed the engine.
    GameObject* pause_ = nullptr;
    Dropdown *pauseRoom_ = nullptr, *moreRoom_ = nullptr, *pauseBoard_ = nullptr, *mainBoard_ = nullptr;
};

TEST_F(ChoiceTest, RoomValueOneIsZenAndEveryOtherValueIsTheRoom) {
    struct Case {
        int value;
        bool zen;
    };
    Light* sun = Obj("Directional Light")->GetComponent<Light>();
    Light* area = Obj("Area Light")->GetComponent<Light>();
    // From the second case on, each one asks for the opposite of the look before it, so a choice
    // that did nothing would fail. The last goes from zen to value 2, which must bring back the
    // room just as 0 does.
    for (Case c : {Case{1, true}, Case{0, false}, Case{1, true}, Case{2, false}}) {
        Choose(moreRoom_, c.value);
        SCOPED_TRACE(c.value);
        EXPECT_EQ(sun->transform().rotation(), c.zen ? Quaternion::Euler(331.5f, 180, 180) : Quaternion::Euler(25, 0, 0));
        EXPECT_FLOAT_EQ(area->intensity, c.zen ? 10.6f : 7.8f);
        EXPECT_EQ(Obj("Room")->activeInHierarchy(), !c.zen);
        EXPECT_EQ(Obj("Table")->activeInHierarchy(), !c.zen);
        // The backdrop stays active under both choices; only the room and its table are switched.
        EXPECT_TRUE(Obj("ZenBackdrop")->activeInHierarchy());
        // No frame runs between the choice and these checks, so both the settings in memory and
        // the file must be up to date as soon as the change event has been handled.
        EXPECT_EQ(VoumeUpdater::SoundVol->zenmode, c.zen);
        EXPECT_EQ(SavedSettings()->zenmode, c.zen);
    }
}

TEST_F(ChoiceTest, RoomChoiceKeepsTheOtherMenusCopyInStep) {
    struct Case {
        const char* name;
        bool pauseShown;
        int value;
        int copyValue;
    };
    // The copy receives the meaning of the choice and not its index: value 2 in the pause menu
    // means the room, so the other dropdown must show 0, not 2.
    for (Case c : {Case{"zenInPause", true, 1, 1}, Case{"roomAgainInPause", true, 2, 0},
                   Case{"zenInMoreSettings", false, 1, 1}, Case{"roomInMoreSettings", false, 0, 0}}) {
        SCOPED_TRACE(c.name);
        // The updaters hold the pause menu, so its state is set before the choice: the dropdown
        // used is the pause menu's when that menu is shown, and the other one when it is hidden.
        pause_->SetActive(c.pauseShown);
        Dropdown* used = c.pauseShown ? pauseRoom_ : moreRoom_;
        Dropdown* copy = c.pauseShown ? moreRoom_ : pauseRoom_;
        // Setting it without the event keeps this preparation from running the handlers, so the
        // value found later comes from the choice alone.
        copy->SetValueWithoutNotify(c.copyValue == 1 ? 0 : 1);  // the copy shows the other choice first
        Choose(used, c.value);
        EXPECT_EQ(copy->value(), c.copyValue);
        EXPECT_EQ(SavedSettings()->zenmode, c.value == 1);
    }
}

TEST_F(ChoiceTest, BoardValueOneIsArtisanAndEveryOtherValueTheFirstDesign) {
    struct Case {
        int value;
        bool artisan;
    };
    std::vector<Renderer*> ogFrame;
    Obj("OG_Board_frame")->GetComponentsInChildren<Renderer>(ogFrame, true);
    // Stopping here unless all four renderers are found keeps the loop over them from passing on
    // an empty list.
    ASSERT_EQ(ogFrame.size(), 4u);
    for (Case c : {Case{1, true}, Case{0, false}, Case{1, true}, Case{2, false}}) {
        Choose(mainBoard_, c.value);
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Obj("Artisan_board_design")->activeInHierarchy(), c.artisan);
        EXPECT_EQ(Obj("Artisan_Board_frame")->activeInHierarchy(), c.artisan);
        EXPECT_EQ(Obj("OG_board_design")->activeInHierarchy(), !c.artisan);
        // The first design's frame is hidden through its renderers' enabled flags, so these are
        // checked one by one instead of the frame object's active state.
        for (Renderer* r : ogFrame) EXPECT_EQ(r->enabled, !c.artisan) << r->gameObject->name;
        // The style is stored as 0 or 1, so dropdown value 2 is saved as 0.
        EXPECT_EQ(VoumeUpdater::SoundVol->board_style, c.artisan ? 1 : 0);
        EXPECT_EQ(SavedSettings()->board_style, c.artisan ? 1 : 0);
        // Either design leaves the playing surface, the rails and the holes in place.
        EXPECT_TRUE(Obj("Board")->GetComponent<BoxCollider>()->isActiveAndEnabled());
        EXPECT_TRUE(Obj("RailLeft")->GetComponent<BoxCollider>()->isActiveAndEnabled());
        EXPECT_TRUE(Obj("Hole1")->GetComponent<MeshRenderer>()->isActiveAndEnabled());
    }
}

TEST_F(ChoiceTest, BoardChoiceKeepsTheOtherMenusCopyInStep) {
    struct Case {
        const char* name;
        bool pauseShown;
        int value;
        int copyValue;
    };
    for (Case c : {Case{"artisanInPause", true, 1, 1}, Case{"classicAgainInPause", true, 2, 0},
                   Case{"artisanInMainMenu", false, 1, 1}, Case{"classicInMainMenu", false, 0, 0}}) {
        SCOPED_TRACE(c.name);
        pause_->SetActive(c.pauseShown);
        Dropdown* used = c.pauseShown ? pauseBoard_ : mainBoard_;
        Dropdown* copy = c.pauseShown ? mainBoard_ : pauseBoard_;
        // Starting from the opposite value, for example 1 where 0 is expected, means a copy that
        // is never updated fails the check.
        copy->SetValueWithoutNotify(c.copyValue == 1 ? 0 : 1);
        Choose(used, c.value);
        EXPECT_EQ(copy->value(), c.copyValue);
        EXPECT_EQ(SavedSettings()->board_style, c.value == 1 ? 1 : 0);
    }
}

TEST_F(ChoiceTest, SavingAChoiceKeepsTheRestOfTheSettings) {
    // These values are put only into the settings in memory. A handler that saved a freshly made
    // record would lose them, and so would one that read the old file back before saving.
    VoumeUpdater::SoundVol->volume = 0.35f;
    VoumeUpdater::SoundVol->games_won = 7;
    Choose(moreRoom_, 1);
    Choose(mainBoard_, 1);
    // The file is read once, after both choices, so the board's save must also have kept the zen
    // setting saved by the room's.
    auto saved = SavedSettings();
    EXPECT_TRUE(saved->zenmode);
    EXPECT_EQ(saved->board_style, 1);
    EXPECT_FLOAT_EQ(saved->volume, 0.35f);
    EXPECT_EQ(saved->games_won, 7);
}

}  // namespace
}  // namespace carrom::testing
