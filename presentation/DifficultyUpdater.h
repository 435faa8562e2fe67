// The room and board-style choices: on each room or board-style dropdown, applies the chosen look (room or zen
// backdrop with its lighting, first or Artisan board design), keeps the menus' copies of the dropdown in step and
// saves the settings.
#pragma once
#include "core/Common.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace carrom {

class DifficultyUpdater : public Component {
public:
    // Scene references.
    GameObject* Room_ = nullptr;
    Light* directional_light = nullptr;
    Light* area_light = nullptr;
    Dropdown* main_menu_boardselection_dropdown = nullptr;
    Dropdown* pause_menu_boardselection_dropdown = nullptr;
    GameObject* pause_menu = nullptr;
    Dropdown* pause_menu_background_dropdown = nullptr;
    Dropdown* more_settings_background_dropdown = nullptr;
    GameObject* OG_board_design = nullptr;
    GameObject* OG_Board_frame = nullptr;
    GameObject* Artisan_board_design = nullptr;
    GameObject* Artisan_Board_frame = nullptr;

    static constexpr int kZen = 1;      // room dropdown value of the zen backdrop
    static constexpr int kArtisan = 1;  // board dropdown value of the Artisan design

    // Bound to the change events of the room and board-style dropdowns.
    void UpdateRoomSelection();
    void UpdateBoardSelection();
    // Stores the computer difficulty chosen in the dropdown on this object and saves the settings.
    void updateDifficulty();

    bool WantsUpdates() const override { return false; }

private:
    Dropdown* OwnDropdown() const;
    bool PauseMenuShown() const { return pause_menu && pause_menu->activeInHierarchy(); }
};

}  // namespace carrom
