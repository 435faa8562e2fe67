// Control-hints toggle.
#include "menus/Controlreminderscript.h"

#include "engine/core/Engine.h"
#include "engine/ui/UI.h"
#include "menus/VoumeUpdater.h"

namespace carrom {

// Copies the state of the Toggle on its own object into the shared settings as 1 or 0, then saves
// them; without a Toggle it logs and changes nothing.
void Controlreminderscript::ToggleControlReminders() {
    Toggle* toggle = gameObject->GetComponent<Toggle>();
    if (!toggle) {
        Debug::Log("Controlreminderscript on " + gameObject->name + " has no toggle");
        return;
    }
    if (toggle->isOn()) {
        VoumeUpdater::SoundVol->controls_reminder = 1;
    } else {
        VoumeUpdater::SoundVol->controls_reminder = 0;
        // Switching the hints on again does not restore the cleared text.
        if (controlreminder) controlreminder->text.clear();
    }
    VoumeUpdater::SaveSettings();
}

}  // namespace carrom
