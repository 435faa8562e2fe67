// Control-hint background.
#include "menus/Control_Reminder_Background_Controller.h"

#include "menus/VoumeUpdater.h"
#include "online/PhotonControl.h"

namespace carrom {

bool Control_Reminder_Background_Controller::HintCovered() const {
    for (const GameObject* panel : covering_panels)
        if (panel && !panel->destroyed && panel->activeInHierarchy()) return true;
    // Online, while the other device holds the turn: it owns the striker. (The match record's current player is
    // not renewed on this device when the turn comes back, so it cannot tell.)
    if (PhotonControl::PhotonGame && !PhotonControl::practice_mode && !PhotonControl::StrikerIsMine()) return true;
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
