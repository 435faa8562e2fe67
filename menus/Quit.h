// The menu controller: one action per menu button. The new-game actions set the players, colours and first player,
// put the right menus on screen, start the camera's move to the playing view and save the match; the navigation
// actions open and close menus and hold the board still (menulock, CameraPan::cameralock) while one covers it.
#pragma once
#include "core/Common.h"
#include "core/SharedState.h"
#include "engine/ui/UI.h"

namespace carrom {

class Rules;

class Quit : public Component {
public:
    // Class-wide: field, first value, scene references (core/SharedState.h).
    static SharedState& Shared() {
        static SharedState s("Quit");
        return s;
    }
    // Striker input is ignored while a menu covers the board.
    static inline auto& menulock = Shared().Value<bool>("menulock");
    // The quick-chat controls were shown when the pause menu opened.
    static inline auto& speech_was_active = Shared().Value<bool>("speech_was_active");

    // ---- references of the new-game actions (set in the scene) ----
    GameObject* main = nullptr;                  // main menu
    GameObject* selectcolour = nullptr;          // colour choice
    GameObject* freestyle_menu_setup = nullptr;  // two-player freestyle name entry
    GameObject* ingamemenu = nullptr;
    GameObject* pausemenu = nullptr;
    GameObject* reloadmenu = nullptr;            // offer to resume a saved match
    GameObject* ios_button = nullptr;            // the in-game menu button
    Dropdown* dropdown = nullptr;                // computer difficulty 0, 1, 2
    Dropdown* gametype_dropdown = nullptr;       // 0 standard, otherwise freestyle
    Text* board_score_title = nullptr;
    Text* controlText = nullptr;                 // the controls hint
    Text* freestyle_whiteplayername_display = nullptr;
    Text* freestyle_blackplayername_display = nullptr;
    // The name fields: what was typed is the field's text, its placeholder text the field's placeholder.
    InputField* freestyle_whiteplayername_entry = nullptr;
    InputField* freestyle_blackplayername_entry = nullptr;
    InputField* freestyle_whiteplayername_placeholder = nullptr;
    InputField* freestyle_blackplayername_placeholder = nullptr;
    GameObject* black_piece_icon = nullptr;
    GameObject* white_piece_icon = nullptr;
    GameObject* whiteplaceholder = nullptr;
    GameObject* blackplaceholder = nullptr;

    // ---- references of the navigation actions ----
    GameObject* quitgamemenu = nullptr;
    GameObject* loadnextgamemenu = nullptr;      // the next-board menu
    GameObject* main_ = nullptr;                 // main menu
    GameObject* set_player_names_menu = nullptr;
    GameObject* controlsreminder = nullptr;      // the control-hint panel
    GameObject* controlsmenu = nullptr;
    GameObject* rulestext = nullptr;             // the rules screen
    GameObject* standard_rules_GO = nullptr;     // the rules tab buttons, each with its own Quit
    GameObject* freestyle_rules_GO = nullptr;
    Image* standard_rules_tab = nullptr;
    Image* freestyle_rules_tab = nullptr;
    Text* Rules_Text = nullptr;
    Text* standard_rules_template_text = nullptr;
    Text* freestyle_rules_template_text = nullptr;
    GameObject* moresettings_menu = nullptr;
    GameObject* Online_Help_Pane = nullptr;
    GameObject* rategamemenu = nullptr;
    GameObject* ratingcriteria = nullptr;
    GameObject* showcriteria = nullptr;
    GameObject* target_object = nullptr;
    std::string store_address;                   // the store listing page (a setting of the build)

    // The grey of the selected rules tab.
    static constexpr float kSelectedTabGrey = 0.84f;
    static constexpr const char* kRotateHint = "Drag to rotate pieces";
    static constexpr const char* kTossSuffix = " wins toss, strikes first";

    bool WantsUpdates() const override { return false; }

    // ---- starting, resuming, continuing and ending a match (menus/QuitNewGame.cpp) ----
    void VsComputer();
    void Start_Freestyle_OnePlayer(int random_number);
    void TwoPlayer();
    void selectedwhite();
    void selectedblack();
    void Set_player_names();
    void Set_game_mode();
    void ReloadGame();
    void DontReloadGame();
    void LoadNextGame();
    void Main_menu();
    void Exitgame();

    // ---- opening and closing menus (menus/QuitNavigation.cpp) ----
    void IOS_button();
    void ClosePauseMenu();
    void LoadQuitMenu();
    void LoadQuitMenuFromNextGameMenu();
    void CloseQuitMenu();
    void CloseQuitMenuFromNextGameMenu();
    void close_quitgamemenu_inprogress();
    void LoadControls();
    void CloseControls();
    void LoadRules();
    void Switch_To_Freestyle_Rules_Text();
    void Switch_To_Standard_Rules_Text();
    void CloseRules();
    void LoadMoreSettings();
    void CloseMoreSettings();
    void OpenOnlineHelp();
    void CloseOnlineHelp();
    void toggle_object();
    void CloseRateGameMenu();
    void OpenPlayStore();
    void ShowCriteria();
    void OpenShopFronts();

private:
    Rules* RulesComponent() const;
    void StartCameraMove();
    void ShowTossMessage(const std::string& text);
};

// Shows or hides an object when there is one.
inline void SetShown(GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}
inline bool IsShown(const GameObject* go) { return go && go->activeInHierarchy(); }

}  // namespace carrom
