// Control-hint background.
#include "menus/Control_Reminder_Background_Controller.h"

#include "menus/VoumeUpdater.h"

namespace carrom {

void Control_Reminder_Background_Controller::Update() {
    if (!control_reminder_background) return;
    // Only behind a hint that is shown: not an empty bar when a menu has put the hint away.
    bool show = VoumeUpdater::SoundVol->controls_reminder == 1 && control_reminder_text &&
                control_reminder_text->isActiveAndEnabled() && !control_reminder_text->text.empty();
    if (control_reminder_background->activeSelf() != show) control_reminder_background->SetActive(show);
}

}  // namespace carrom
