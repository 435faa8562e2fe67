// The back key (Escape, a device's back button), on "AIController" beside the opponent component: on release it
// closes the top menu, or opens and closes the in-game menu during a game.
#pragma once
#include "core/Common.h"

namespace carrom {

class BackKey : public Component {
public:
    // Scene references.
    GameObject* pausemenu = nullptr;
    GameObject* quitgamemenu = nullptr;
    GameObject* boardwinnermenu = nullptr;
    GameObject* namesetup_menu = nullptr;
    GameObject* mainmenu = nullptr;
    GameObject* ios_button = nullptr;
    GameObject* controlsmenu = nullptr;
    GameObject* onlinehelppane = nullptr;
    GameObject* rulesmenu = nullptr;
    GameObject* more_settings_menu = nullptr;
    GameObject* nextgamemenu_ = nullptr;
    GameObject* quitcurrentgameinprogressmenu = nullptr;
    GameObject* gameovermenu = nullptr;
    GameObject* menu = nullptr;  // the in-game menu
    GameObject* selectcolormenu = nullptr;
    GameObject* controlsreminder = nullptr;  // the control-hint panel, hidden while the quit confirmation covers it

    void Update() override;
    // One press of the back key.
    void Back();
};

}  // namespace carrom
