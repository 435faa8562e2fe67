// The two volume sliders (main menu and pause menu): a change stores the volume and saves the settings.
#pragma once
#include "core/Common.h"
#include "engine/ui/UI.h"

namespace carrom {

class sound_updater : public Component {
public:
    Slider* mainmenu_slider = nullptr;
    Slider* pausemenu_slider = nullptr;

    // Bound to the sliders' change events.
    void update_main_Vol();
    void update_pause_Vol();

    bool WantsUpdates() const override { return false; }
};

}  // namespace carrom
