// The control-hints toggle: on shows the hints, off hides them and clears the hint text; either way the settings
// are saved.
#pragma once
#include "core/Common.h"
#include "engine/ui/UI.h"

namespace carrom {

class Controlreminderscript : public Component {
public:
    Text* controlreminder = nullptr;  // the hint text

    // Bound to the toggle's change event; reads the toggle on this object.
    void ToggleControlReminders();

    bool WantsUpdates() const override { return false; }
};

}  // namespace carrom
