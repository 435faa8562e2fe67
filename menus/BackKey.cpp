// The back key: the first matching case of the open menus, then the in-game menu during a game.
#include "menus/BackKey.h"

#include "core/AIControl.h"
#include "core/ViewState.h"
#include "engine/input/Input.h"
#include "engine/ui/UI.h"
#include "menus/MenuWatchman.h"
#include "menus/Quit.h"
#include "menus/VoumeUpdater.h"
#include "online/PhotonControl.h"
#include "rules/Rules.h"

namespace carrom {

// Turns a release of Escape into one step back through the menus. Back() is a chain of cases in
// order of priority: the first that matches acts, or deliberately does nothing, and returns, so
// one press handles one layer. Moving a case changes which menu wins when several are shown.
// Besides showing and hiding objects, it keeps the shared flags of AIControl, Quit and CameraPan
// in step with what is on the screen.
void BackKey::Update() {
    if (Input::GetKeyUp(KeyCode::Escape)) Back();
}

void BackKey::Back() {
    if (IsShown(quitgamemenu)) {
        SetShown(quitgamemenu, false);
        // After a won board the winner menu takes over again, so the lock flags are left as they
        // are.
        if (Rules::board_winner) {
            SetShown(boardwinnermenu, true);
        } else {
            // Back out of the confirmation into the game: without this the board would stay locked with no menu.
            AIControl::menuactive = false;
            // Clearing menuactive alone would not do: the menu lock and the camera lock are
            // separate flags.
            Quit::menulock = false;
            shared::CameraPan::cameralock = false;
            SetShown(controlsreminder, true);
            SetShown(ios_button, true);
        }
        return;
    }
    if (IsShown(namesetup_menu)) {
        SetShown(namesetup_menu, false);
        SetShown(mainmenu, true);
        AIControl::mainmenuactive = true;
        SetShown(ios_button, false);
        return;
    }
    // These three lie over another screen, so hiding one is enough and no flag changes. If two are
    // shown, the earlier in the list closes first.
    for (GameObject* screen : {controlsmenu, onlinehelppane, rulesmenu}) {
        if (IsShown(screen)) {
            SetShown(screen, false);
            return;
        }
    }
    if (IsShown(more_settings_menu)) {
        SetShown(more_settings_menu, false);
        SetShown(mainmenu, true);
        AIControl::mainmenuactive = true;
        return;
    }
    PhotonControl* photon = PhotonControl::Instance();
    // The online component may be absent, so each use of it is guarded by the pointer.
    if (photon && IsShown(photon->speech_assets)) {
        if (auto* img = photon->speech_bubble_button ? photon->speech_bubble_button->GetComponent<Image>() : nullptr)
            img->sprite = photon->speech_bubble_image;
        SetShown(photon->speech_assets, false);
        return;
    }
    // From here some menus swallow the key: the press ends without closing them, and the in-game
    // menu cannot open on top.
    if (IsShown(nextgamemenu_)) return;
    if (photon && (IsShown(photon->OpponentDisconnectedMenu) || IsShown(photon->PhotonReplayMenu))) return;
    if (IsShown(quitcurrentgameinprogressmenu)) {
        SetShown(quitcurrentgameinprogressmenu, false);
        SetShown(pausemenu, true);
        return;
    }
    // menu_active is what MenuWatchman last collected from the objects tagged "menu", not a fresh
    // look at the scene.
    if (IsShown(gameovermenu) || MenuWatchman::menu_active) return;
    // Once a colour is selected the key toggles the in-game menu, with menuactive deciding the
    // direction; in the main menu it does nothing.
    if (AIControl::colorselected) {
        if (AIControl::mainmenuactive) return;
        if (AIControl::menuactive) {
            SetShown(ios_button, true);
            SetShown(menu, false);
            AIControl::menuactive = false;
            shared::CameraPan::cameralock = false;
            Quit::menulock = false;
        } else {
            SetShown(ios_button, false);
            SetShown(menu, true);
            AIControl::menuactive = true;
            // The slider is brought to the stored volume without notifying, so opening the menu
            // does not run its change listeners.
            if (GameObject* go = GameObject::Find("VolumeSlider2")) {
                if (auto* slider = go->GetComponent<Slider>()) slider->SetValueWithoutNotify(VoumeUpdater::SoundVol->volume);
            }
            shared::CameraPan::cameralock = true;
        }
        return;
    }
    // Before a colour is selected, the key leads from the colour menu back to the main menu; with
    // neither flag set the press has no effect.
    if (AIControl::selectcolormenuactive) {
        AIControl::mainmenuactive = true;
        SetShown(mainmenu, true);
        AIControl::selectcolormenuactive = false;
        SetShown(selectcolormenu, false);
    }
}

}  // namespace carrom
