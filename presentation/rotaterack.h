// The rack rotation before the break: dragging the handle turns the whole rack ("geeties") about its up axis; the
// first release after the game starts ends the rack phase, removing the handle and its arrow.
#pragma once
#include "core/Common.h"
#include "core/SharedState.h"
#include "engine/ui/UI.h"

namespace carrom {

class rotaterack : public Component {
public:
    Text* rotateText = nullptr;     // the control hint; "controlText" when the scene leaves it unset
    float speed = 5.0f;             // degrees per unit of pointer movement, times two
    GameObject* getTarget = nullptr;  // what the last press hit
    bool isMouseDragging = false;

    // Pointer releases seen; presses on the handle count from the second release on (the first is the menu tap
    // that started the game). The online hand-over and game reload set it back to 0.
    static SharedState& Shared() {
        static SharedState s("rotaterack");
        return s;
    }
    static inline auto& mouseupcounter = Shared().Value<std::int32_t>("mouseupcounter");

    static constexpr const char* kStrikerHint =
        "Drag striker to move. Tap striker to set it to strike mode (green) \n"
        " Pinch to zoom, drag board to rotate and double tap board to reset rotation";

    void Start() override;
    void Update() override;
};

}  // namespace carrom
