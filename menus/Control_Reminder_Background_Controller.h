// Every frame: the panel behind the control hints is shown exactly when hints are on and there is a hint to show.
// It must sit on an object that stays active, not on the panel it switches.
#pragma once
#include "core/Common.h"
#include "engine/ui/UI.h"

namespace carrom {

class Control_Reminder_Background_Controller : public Component {
public:
    GameObject* control_reminder_background = nullptr;
    Text* control_reminder_text = nullptr;

    void Update() override;
};

}  // namespace carrom
