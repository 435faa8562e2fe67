// Volume sliders.
#include "menus/sound_updater.h"

#include "menus/VoumeUpdater.h"

namespace carrom {

// Copies the slider's value into the shared settings record and queues a save; without a slider
// nothing is stored. SoundVol must already be loaded.
void sound_updater::update_main_Vol() {
    if (!mainmenu_slider) return;
    VoumeUpdater::SoundVol->volume = mainmenu_slider->value();
    VoumeUpdater::SaveSettings();
}

void sound_updater::update_pause_Vol() {
    if (!pausemenu_slider) return;
    VoumeUpdater::SoundVol->volume = pausemenu_slider->value();
    VoumeUpdater::SaveSettings();
}

}  // namespace carrom
