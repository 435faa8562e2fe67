// Every frame: the panel behind the control hints is shown exactly when hints are on and there is a hint to show.
// It must sit on an object that stays active, not on the panel it switches. The hint itself is put away (its text
// disabled, the object left as the menus set it) while a menu or dialog covers the board, and while the online
// opponent plays: there its controls do nothing.
#pragma once
#include "core/Common.h"
#include "engine/ui/UI.h"

#include <vector>

namespace carrom {

class Control_Reminder_Background_Controller : public Component {
public:
    GameObject* control_reminder_background = nullptr;
    Text* control_reminder_text = nullptr;
    // The panels that put the hint away while shown (the menus and dialogs over the board).
    std::vector<GameObject*> covering_panels;

    void Update() override;
    // Whether the hint is put away this frame.
    bool HintCovered() const;
};

}  // namespace carrom
