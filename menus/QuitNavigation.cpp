// The actions that only open and close menus: the in-game menu button and the pause menu, the quit confirmation,
// the rules, controls and more-settings screens, online help and the rate-the-game prompt.
#include "core/AIControl.h"
#include "core/ViewState.h"
#include "engine/core/Engine.h"
#include "engine/math/Color.h"
#include "engine/services/Application.h"
#include "engine/ui/UI.h"
#include "menus/Quit.h"
#include "menus/VoumeUpdater.h"
#include "online/PhotonControl.h"

namespace carrom {

namespace {

// Sets both holds to the same value. LoadControls, CloseControls, LoadRules and CloseRules write
// menulock alone, so they leave the camera hold as they find it.
void Lock(bool on) {
    Quit::menulock = on;
    shared::CameraPan::cameralock = on;
}

void SetImageColour(Image* image, const Color& c) {
    if (image) image->color = c;
}

}  // namespace

// One button with three meanings, tested in this order: from the colour choice or the name entry
// it steps back to the main menu, and otherwise it opens the pause menu.
void Quit::IOS_button() {
    // Online the quick-chat controls go away behind the menu (even while the view moves), to come back with it.
    if (PhotonControl::PhotonGame) {
        PhotonControl* photon = PhotonControl::Instance();
        if (photon && (IsShown(photon->speech_bubble_button) || IsShown(photon->speech_assets))) {
            // Set here but not cleared: a press while the view moves hides the controls and
            // returns below, and a second press finds them hidden and must leave the flag true for
            // ClosePauseMenu.
            speech_was_active = true;
            SetShown(photon->speech_bubble_button, false);
            SetShown(photon->speech_assets, false);
        }
    }
    if (AIControl::rotating) return;  // the view is moving: the button stays
    if (IsShown(selectcolour)) {
        SetShown(selectcolour, false);
        SetShown(main, true);
    } else if (IsShown(set_player_names_menu)) {
        SetShown(set_player_names_menu, false);
        SetShown(main, true);
        AIControl::mainmenuactive = true;
    } else {
        menulock = true;
        SetShown(controlsreminder, false);
        SetShown(pausemenu, true);
        AIControl::menuactive = true;
        // The slider shows the stored volume without running its change handler, which would treat
        // the refresh as a change by the player.
        if (GameObject* go = GameObject::Find("VolumeSlider2")) {
            if (auto* slider = go->GetComponent<Slider>()) slider->SetValueWithoutNotify(VoumeUpdater::SoundVol->volume);
        }
        shared::CameraPan::cameralock = true;
    }
    SetShown(ios_button, false);
}

// Undoes what IOS_button did when it opened the pause menu: the chat button, menuactive, both
// locks, the control hint and the menu button.
void Quit::ClosePauseMenu() {
    if (PhotonControl::PhotonGame && speech_was_active) {
        if (PhotonControl* photon = PhotonControl::Instance()) {
            if (auto* img = photon->speech_bubble_button ? photon->speech_bubble_button->GetComponent<Image>() : nullptr)
                img->sprite = photon->speech_bubble_image;
            // Just the bubble button comes back, with its usual picture; speech_assets stays
            // hidden even if it was open before the pause.
            SetShown(photon->speech_bubble_button, true);
        }
        speech_was_active = false;
    }
    AIControl::menuactive = false;
    Lock(false);
    SetShown(controlsreminder, true);
    SetShown(ios_button, true);
    SetShown(pausemenu, false);
}

// Replaces the pause menu with the quit confirmation. AIControl::menuactive keeps its value, so
// after a pause it is still true here.
void Quit::LoadQuitMenu() {
    SetShown(ios_button, false);
    Lock(true);
    SetShown(quitgamemenu, true);
    SetShown(pausemenu, false);
}

void Quit::LoadQuitMenuFromNextGameMenu() {
    SetShown(ios_button, false);
    Lock(true);
    SetShown(quitgamemenu, true);
    SetShown(loadnextgamemenu, false);
}

void Quit::CloseQuitMenu() {
    SetShown(ios_button, true);
    Lock(false);
    SetShown(quitgamemenu, false);
}

// The next-board menu takes over again, so the in-game menu button stays hidden, unlike in
// CloseQuitMenu.
void Quit::CloseQuitMenuFromNextGameMenu() {
    Lock(false);
    SetShown(ios_button, false);
    SetShown(loadnextgamemenu, true);
    SetShown(quitgamemenu, false);
}

// Returns straight to play rather than to the pause menu, so it also clears menuactive and shows
// the control hint, both of which CloseQuitMenu leaves alone.
void Quit::close_quitgamemenu_inprogress() {
    AIControl::menuactive = false;
    Lock(false);
    SetShown(controlsreminder, true);
    SetShown(quitgamemenu, false);
    SetShown(ios_button, true);
}

void Quit::LoadControls() {
    SetShown(ios_button, false);
    menulock = true;
    SetShown(controlsmenu, true);
}

void Quit::CloseControls() {
    menulock = false;
    SetShown(controlsmenu, false);  // the in-game menu button stays hidden
}

void Quit::LoadRules() {
    SetShown(ios_button, false);
    menulock = true;
    // The rules open on the tab of the stored game type; a null mode, or one other than
    // "freestyle", gives the standard tab.
    const NullableString& mode = VoumeUpdater::SoundVol->game_mode;
    GameObject* tab = mode && *mode == "freestyle" ? freestyle_rules_GO : standard_rules_GO;
    // The switch runs on the tab's own Quit, so it is that component's images and texts that are
    // used, not this one's. Without a tab or its Quit the screen still opens, with the text it
    // had.
    if (Quit* own = tab ? tab->GetComponent<Quit>() : nullptr) {
        if (tab == freestyle_rules_GO) own->Switch_To_Freestyle_Rules_Text();
        else own->Switch_To_Standard_Rules_Text();
    }
    SetShown(rulestext, true);
}

// Clears the other tab to white before greying this one, so one tab at a time looks selected. The
// text is copied from the template, which itself stays unchanged.
void Quit::Switch_To_Freestyle_Rules_Text() {
    SetImageColour(standard_rules_tab, Color::white());
    SetImageColour(freestyle_rules_tab, Color(kSelectedTabGrey, kSelectedTabGrey, kSelectedTabGrey, 1));
    if (Rules_Text && freestyle_rules_template_text) Rules_Text->text = freestyle_rules_template_text->text;
}

void Quit::Switch_To_Standard_Rules_Text() {
    SetImageColour(freestyle_rules_tab, Color::white());
    SetImageColour(standard_rules_tab, Color(kSelectedTabGrey, kSelectedTabGrey, kSelectedTabGrey, 1));
    if (Rules_Text && standard_rules_template_text) Rules_Text->text = standard_rules_template_text->text;
}

void Quit::CloseRules() {
    menulock = false;
    SetShown(rulestext, false);
}

void Quit::LoadMoreSettings() {
    SetShown(moresettings_menu, true);
    SetShown(main_, false);
}

void Quit::CloseMoreSettings() {
    SetShown(main_, true);
    SetShown(moresettings_menu, false);
}

void Quit::OpenOnlineHelp() { SetShown(Online_Help_Pane, true); }
void Quit::CloseOnlineHelp() { SetShown(Online_Help_Pane, false); }

void Quit::toggle_object() {
    // The toggle is looked up on this component's own object, so the Quit that handles the action
    // must sit beside the Toggle.
    auto* toggle = gameObject->GetComponent<Toggle>();
    if (!toggle) {
        Debug::Log("Quit.toggle_object on " + gameObject->name + " has no toggle");
        return;
    }
    SetShown(target_object, toggle->isOn());
}

void Quit::CloseRateGameMenu() {
    Lock(false);
    SetShown(rategamemenu, false);
    SetShown(main_, true);
}

void Quit::OpenPlayStore() {
    Lock(false);
    SetShown(main_, true);
    if (!store_address.empty()) Application::OpenURL(store_address);
    // Recorded even when there is no address to open. The flag must be set before SaveSettings,
    // which hands the current settings to the writer.
    VoumeUpdater::SoundVol->game_rated = true;
    VoumeUpdater::SaveSettings();
    SetShown(rategamemenu, false);
}

void Quit::ShowCriteria() {
    SetShown(ratingcriteria, true);
    SetShown(showcriteria, false);
}

// Opens the listing page alone: game_rated, the locks and the menus stay as they are, unlike in
// OpenPlayStore.
void Quit::OpenShopFronts() {
    if (!store_address.empty()) Application::OpenURL(store_address);
}

}  // namespace carrom
