// Control-hint background.
#include "menus/Control_Reminder_Background_Controller.h"

#include "core/Push.h"
#include "menus/VoumeUpdater.h"
#include "online/PhotonControl.h"

namespace carrom {

bool Control_Reminder_Background_Controller::HintCovered() const {
    for (const GameObject* panel : covering_panels)
        if (panel && !panel->destroyed && panel->activeInHierarchy()) return true;
    // Online, while the other device holds the turn.
    if (PhotonControl::PhotonGame && !PhotonControl::practice_mode && Push::stored_data &&
        Push::stored_data->currentplayer && Push::stored_data->currentplayer->playerColour &&
        *Push::stored_data->currentplayer->playerColour != PhotonControl::my_colour)
        return true;
    return false;
}

void Control_Reminder_Background_Controller::Update() {
    const bool covered = HintCovered();
    if (control_reminder_text && control_reminder_text->enabled == covered) control_reminder_text->enabled = !covered;
    if (!control_reminder_background) return;
    // Only behind a hint that is shown: not an empty bar when a menu has put the hint away.
    bool show = VoumeUpdater::SoundVol->controls_reminder == 1 && control_reminder_text &&
                control_reminder_text->isActiveAndEnabled() && !control_reminder_text->text.empty();
    if (control_reminder_background->activeSelf() != show) control_reminder_background->SetActive(show);
}

}  // namespace carrom
