// Room and board-style choices.
#include "presentation/DifficultyUpdater.h"

#include "engine/core/Engine.h"
#include "engine/ui/UI.h"
#include "menus/VoumeUpdater.h"

namespace carrom {

namespace {
// The copy shows the same choice; its own handler need not run again, this one has applied and saves it.
void Mirror(Dropdown* copy, bool chosen) {
    if (copy) copy->SetValueWithoutNotify(chosen ? 1 : 0);
}
}  // namespace

Dropdown* DifficultyUpdater::OwnDropdown() const {
    Dropdown* d = gameObject->GetComponent<Dropdown>();
    if (!d) Debug::Log("DifficultyUpdater on " + gameObject->name + " has no dropdown");
    return d;
}

void DifficultyUpdater::UpdateRoomSelection() {
    Dropdown* own = OwnDropdown();
    if (!own) return;
    bool zen = own->value() == kZen;  // every other value is the room
    if (directional_light)
        directional_light->transform().SetRotation(zen ? Quaternion::Euler(331.5f, 180, 180) : Quaternion::Euler(25, 0, 0));
    if (area_light) area_light->intensity = zen ? 10.6f : 7.8f;
    if (Room_) Room_->SetActive(!zen);
    VoumeUpdater::SoundVol->zenmode = zen;

    Mirror(PauseMenuShown() ? more_settings_background_dropdown : pause_menu_background_dropdown, zen);
    VoumeUpdater::SaveSettings();
}

void DifficultyUpdater::UpdateBoardSelection() {
    Dropdown* own = OwnDropdown();
    if (!own) return;
    bool artisan = own->value() == kArtisan;
    VoumeUpdater::SoundVol->board_style = artisan ? 1 : 0;
    VoumeUpdater::ShowBoardStyle(Artisan_board_design, Artisan_Board_frame, OG_board_design, OG_Board_frame, artisan);

    Mirror(PauseMenuShown() ? main_menu_boardselection_dropdown : pause_menu_boardselection_dropdown, artisan);
    VoumeUpdater::SaveSettings();
}

void DifficultyUpdater::updateDifficulty() {
    auto* dropdown = gameObject->GetComponent<Dropdown>();
    if (!dropdown || !VoumeUpdater::SoundVol) return;
    // The computer's current difficulty is set when the settings load and when a game starts, not here.
    VoumeUpdater::SoundVol->ai_difficulty = dropdown->value();
    VoumeUpdater::SaveSettings();
}

}  // namespace carrom
