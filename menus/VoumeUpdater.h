// The settings controller: the class-wide settings record and its file "/Sound.dat" in the data folder. At start-up
// it loads the record (or writes first-run defaults), shows it on the menus' controls, applies the room and board
// style, and shows the player rating; it also runs the rate-the-game check.
#pragma once
#include "core/Common.h"
#include "core/SharedState.h"
#include "core/records/VolumeMemory.h"
#include "engine/core/StateRegistry.h"
#include "engine/render/Render.h"
#include "engine/services/Application.h"
#include "engine/ui/UI.h"

namespace carrom {

class VoumeUpdater : public Component {
public:
    // The settings record as the state dump shows it.
    static Json SettingsJson(const std::shared_ptr<VolumeMemory>& record);
    // Class-wide state: field, first value, scene references (core/SharedState.h). The dump adds the rating the
    // settings controller in the scene shows (DumpSceneValues).
    static SharedState& Shared() {
        static SharedState s("VoumeUpdater", &VoumeUpdater::DumpSceneValues);
        return s;
    }
    static inline auto& SoundVol = Shared().Value<std::shared_ptr<VolumeMemory>>("SoundVol", Fresh, SettingsJson);
    // SoundVol was loaded or made in this run: from then on it is the player's settings, whatever the file holds.
    static inline auto& settingsInMemory = Shared().Value<bool>("settingsInMemory", false, NotDumped);

    // Scene references.
    Light* directional_light = nullptr;
    Light* area_light = nullptr;
    GameObject* OG_board_design = nullptr;
    GameObject* OG_Board_frame = nullptr;
    GameObject* Artisan_board_design = nullptr;
    GameObject* Artisan_Board_frame = nullptr;
    Dropdown* backgroundoptions = nullptr;               // room, in the pause menu
    Dropdown* moresettings_backgroundoptions = nullptr;  // room, in the more-settings menu
    Dropdown* main_menu_board_options = nullptr;         // board style, in the main menu
    Dropdown* board_options = nullptr;                   // board style, in the pause menu
    Dropdown* game_mode_dropdown = nullptr;              // 0 standard, 1 freestyle
    Slider* mainmenu_slider = nullptr;
    Dropdown* dropdowndifficulty = nullptr;
    GameObject* mainmenu = nullptr;
    GameObject* rategamemenu = nullptr;
    GameObject* iosbutton = nullptr;                     // the in-game menu button
    Text* player_rating = nullptr;
    Toggle* control_reminders_toggle = nullptr;

    static std::string SettingsPath() { return Application::persistentDataPath + "/Sound.dat"; }
    // Writes the record to path, replacing the whole file atomically; a failure is reported (once while saves keep
    // failing) on the console and in the window.
    static bool Save(const std::string& path, const std::shared_ptr<VolumeMemory>& record);
    // The settings record in the file at path, or null after saying on the console why it cannot be read.
    static std::shared_ptr<VolumeMemory> Load(const std::string& path);
    // Saves SoundVol to SettingsPath() on the writer thread: every change of a setting calls it. The outcome is
    // reported when the writer hands it out; the return value only says the save was queued.
    static bool SaveSettings();

    // Raises beginner_games_won so that the three difficulty counts add up to games_won when they fall short.
    static void AdjustWins(VolumeMemory& v);
    // The player rating of a record with games_played != 0, in single precision, before rounding.
    static float Rating(const VolumeMemory& v);
    // A rating rounded to 2 decimal places (ties to even), as shown: "38.46", "51", "100".
    static std::string RatingText(float rating);
    // The rate-the-game prompt is due: exactly 3 games played and never asked.
    static bool RatePromptDue();

    // Bound to a control in the scene; the same test runs at the opponent component's start-up.
    void Check_Playstore();

    void Start() override;

    // The rating on screen, for the state dump.
    static void DumpSceneValues(Json& out);
    // The board's two looks: the artisan design and frame, or the first design and frame.
    static void ShowBoardStyle(GameObject* artisanDesign, GameObject* artisanFrame, GameObject* firstDesign,
                               GameObject* firstFrame, bool artisan);

private:
    void FirstRun();
    // The remaining start-up steps for a record in hand: the controls, room, board style, mode and rating.
    void ApplyToScene(VolumeMemory& v);
    void ApplyZenAtStartUp();
    void ApplyBoardStyle(bool artisan);
};

}  // namespace carrom
