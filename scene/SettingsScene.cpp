// Builds the settings controller and its controls. Objects built later by the rest of the scene (the canvas, the
// lights, the board designs, the pause volume slider, the hint text) are joined in at wake-up by SettingsWiring.
#include "scene/SettingsScene.h"

#include "core/Common.h"
#include "engine/core/Engine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "menus/Control_Reminder_Background_Controller.h"
#include "menus/Controlreminderscript.h"
#include "menus/VoumeUpdater.h"
#include "menus/sound_updater.h"
#include "presentation/DifficultyUpdater.h"
#include "scene/SceneConstants.h"

namespace carrom::scene {

namespace {

GameObject* Panel(Scene& s, const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
    GameObject* go = s.CreateObject(name, parent);
    go->layer = Layers::UI;
    auto* r = go->AddComponent<RectTransform>();
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return go;
}

Dropdown* MakeDropdown(Scene& s, const std::string& name, GameObject* menu, Vector2 pos,
                       std::vector<std::string> options, int value = 0) {
    auto* d = Panel(s, name, &menu->transform, pos, {320, 44})->AddComponent<Dropdown>();
    d->options = std::move(options);
    d->SetValueWithoutNotify(value);
    return d;
}

Text* Label(Scene& s, const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, const std::string& text,
            int fontSize = 24) {
    auto* t = Panel(s, name, &parent->transform, pos, size)->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    return t;
}

// Joins the settings objects to those the rest of the scene builds after them. Runs once, first, when the scene
// wakes; nothing observes the scene between its build and its wake-up.
class SettingsWiring : public Component {
public:
    std::vector<GameObject*> canvasPanels;  // moved under "Canvas"
    GameObject* pausePanel = nullptr;       // moved into the in-game menu
    VoumeUpdater* settings = nullptr;
    sound_updater* volume = nullptr;
    Controlreminderscript* hintsToggle = nullptr;
    Control_Reminder_Background_Controller* hintsBackground = nullptr;

    void Awake() override {
        Scene& s = Engine::current->scene();
        GameObject* canvas = s.FindAny("Canvas");
        if (canvas) {
            for (GameObject* go : canvasPanels) go->transform.SetParent(&canvas->transform, false);
        }
        // The in-game menu's choices go beside its volume slider.
        GameObject* pauseSlider = s.FindAny("VolumeSlider2");
        Transform* pauseMenu = pauseSlider ? pauseSlider->transform.parent() : nullptr;
        if (!pauseMenu && canvas) pauseMenu = &canvas->transform;
        if (pauseMenu) pausePanel->transform.SetParent(pauseMenu, false);
        settings->iosbutton = s.FindAny("ios_button");  // the in-game menu button belongs to the in-game panel

        auto light = [&](const char* name) -> Light* {
            GameObject* go = s.FindAny(name);
            return go ? go->GetComponent<Light>() : nullptr;
        };
        settings->directional_light = light("Directional Light");
        settings->area_light = light("Area Light");
        settings->OG_board_design = s.FindAny("OG_board_design");
        settings->OG_Board_frame = s.FindAny("OG_Board_frame");
        settings->Artisan_board_design = s.FindAny("Artisan_board_design");
        settings->Artisan_Board_frame = s.FindAny("Artisan_Board_frame");

        if (pauseSlider) {
            if (auto* slider = pauseSlider->GetComponent<Slider>()) {
                volume->pausemenu_slider = slider;
                sound_updater* v = volume;
                slider->onValueChanged.AddListener("sound_updater.update_pause_Vol", [v] { v->update_pause_Vol(); });
            }
        }
        if (GameObject* go = s.FindAny("controlText")) {
            Text* hint = go->GetComponent<Text>();
            hintsToggle->controlreminder = hint;
            hintsBackground->control_reminder_text = hint;
            // The panel covers the hint's rect.
            auto* from = go->GetComponent<RectTransform>();
            auto* to = hintsBackground->control_reminder_background->GetComponent<RectTransform>();
            if (from && to) {
                to->anchorMin = from->anchorMin;
                to->anchorMax = from->anchorMax;
                to->pivot = from->pivot;
                to->anchoredPosition = from->anchoredPosition;
                to->sizeDelta = from->sizeDelta + Vector2(24, 6);
            }
        }
    }
};

}  // namespace

void BuildSettings(Scene& s) {
    GameObject* controller = s.CreateObject("SettingsController");
    auto* settings = controller->AddComponent<VoumeUpdater>();
    settings->executionOrder = kOrderSettings;  // before the striker and the opponent component
    auto* wiring = controller->AddComponent<SettingsWiring>();
    wiring->executionOrder = kOrderSettings - 1;
    wiring->settings = settings;

    // Main menu: volume, board style, game mode, difficulty and the player rating.
    GameObject* main = Panel(s, "mainmenu", nullptr, {0, 0}, {640, 560});
    auto* mainSlider = Panel(s, "VolumeSlider", &main->transform, {0, 180}, {400, 48})->AddComponent<Slider>();
    mainSlider->minValue = 0;
    mainSlider->maxValue = 1;
    mainSlider->SetValueWithoutNotify(kInitialVolume);
    auto* volume = mainSlider->gameObject->AddComponent<sound_updater>();
    volume->mainmenu_slider = mainSlider;
    mainSlider->onValueChanged.AddListener("sound_updater.update_main_Vol", [volume] { volume->update_main_Vol(); });
    settings->mainmenu_slider = mainSlider;
    settings->main_menu_board_options = MakeDropdown(s, "main_menu_board_options", main, {0, 110}, {"Classic", "Artisan"});
    settings->game_mode_dropdown = MakeDropdown(s, "game_mode_dropdown", main, {0, 50}, {"Standard", "Freestyle"});
    settings->dropdowndifficulty =
        MakeDropdown(s, "dropdowndifficulty", main, {0, -10}, {"Beginner", "Medium", "Expert"}, kInitialDifficulty);
    if (GameObject* go = settings->dropdowndifficulty->gameObject) {
        auto* updater = go->AddComponent<DifficultyUpdater>();
        settings->dropdowndifficulty->onValueChanged.AddListener("DifficultyUpdater.updateDifficulty",
                                                                [updater] { updater->updateDifficulty(); });
    }
    Label(s, "player_rating_title", main, {-90, -90}, {200, 40}, "Player Rating");
    settings->player_rating = Label(s, "player_rating", main, {90, -90}, {160, 40}, "0", 28);
    settings->mainmenu = main;

    // More settings (hidden at start): the room and the control hints.
    GameObject* more = Panel(s, "more_settings_menu", nullptr, {0, 0}, {640, 420});
    settings->moresettings_backgroundoptions =
        MakeDropdown(s, "moresettings_backgroundoptions", more, {0, 80}, {"Room", "Zen"});
    GameObject* hints = Panel(s, "control_reminders_toggle", &more->transform, {0, 10}, {320, 44});
    Label(s, "Label", hints, {0, 0}, {320, 44}, "Control Reminders");
    auto* hintsToggle = hints->AddComponent<Toggle>();
    auto* hintsScript = hints->AddComponent<Controlreminderscript>();
    hintsToggle->onValueChanged.AddListener("Controlreminderscript.ToggleControlReminders",
                                            [hintsScript] { hintsScript->ToggleControlReminders(); });
    settings->control_reminders_toggle = hintsToggle;
    more->SetActive(false);

    // The in-game menu's copies of the room and board-style choices.
    GameObject* pause = Panel(s, "pause_settings", nullptr, {0, -60}, {480, 140});
    settings->backgroundoptions = MakeDropdown(s, "backgroundoptions", pause, {0, 30}, {"Room", "Zen"});
    settings->board_options = MakeDropdown(s, "board_options", pause, {0, -30}, {"Classic", "Artisan"});

    // The rate-the-game prompt (hidden; its buttons belong to the menus).
    GameObject* rate = Panel(s, "rategamemenu", nullptr, {0, 0}, {560, 300});
    Label(s, "rategame_text", rate, {0, 60}, {520, 80}, "Enjoying the game? Please rate it.");
    rate->SetActive(false);
    settings->rategamemenu = rate;

    // The panel behind the control hints, on a canvas of its own drawn before "Canvas" so that the hint text is on
    // top of it; its controller stays on the always-active settings object.
    GameObject* backdrop = s.CreateObject("control_reminder_canvas");
    backdrop->layer = Layers::UI;
    auto* backdropCanvas = backdrop->AddComponent<Canvas>();
    backdropCanvas->sortingOrder = -1;
    backdropCanvas->referenceResolution.x = kInterfaceWidth;
    GameObject* hintsPanel = Panel(s, "control_reminder_background", &backdrop->transform, {0, 60}, {1024, 92});
    hintsPanel->AddComponent<Image>()->color = Color(0.05f, 0.04f, 0.03f, 0.45f);
    hintsPanel->GetComponent<Image>()->raycastTarget = false;
    hintsPanel->SetActive(false);
    auto* hintsBackground = controller->AddComponent<Control_Reminder_Background_Controller>();
    hintsBackground->control_reminder_background = hintsPanel;

    wiring->canvasPanels = {main, more, rate};
    wiring->pausePanel = pause;
    wiring->volume = volume;
    wiring->hintsToggle = hintsScript;
    wiring->hintsBackground = hintsBackground;
}

}  // namespace carrom::scene
