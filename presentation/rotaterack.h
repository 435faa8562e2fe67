// The rack rotation before the break: dragging the handle turns the whole rack ("geeties") about its up axis; the
// first release after the game starts ends the rack phase, removing the handle and its arrow.
#pragma once
#include "core/Common.h"
#include "core/ViewState.h"
#include "engine/ui/UI.h"

namespace carrom {

// Its class-wide release count and the controls hint are shared::rotaterack in core/ViewState.h.
class rotaterack : public Component, public shared::rotaterack {
public:
    Text* rotateText = nullptr;     // the control hint; "controlText" when the scene leaves it unset
    float speed = 5.0f;             // degrees per unit of pointer movement, times two
    GameObject* getTarget = nullptr;  // what the last press hit
    bool isMouseDragging = false;
    // Shown when the rack turn ends with a release away from the handle.
    static constexpr const char* kRackSetNotice = "The rack is set. Now place the striker and tap it to aim.";

    void Start() override;
    void Update() override;
};

}  // namespace carrom
