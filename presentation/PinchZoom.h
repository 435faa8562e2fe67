// Two-finger pinch zoom of the main camera's field of view (60 to 90 degrees), with the mouse wheel doing the same
// on a desktop. Holds the camera's resting field of view and position for the camera-return routines.
#pragma once
#include "core/Common.h"
#include "core/SharedState.h"
#include "engine/render/Render.h"

namespace carrom {

class PinchZoom : public Component {
public:
    // While any of these menus is shown, the view does not zoom.
    GameObject* mainmenu = nullptr;
    GameObject* moresettingsmenu = nullptr;
    GameObject* settingsmenu = nullptr;
    GameObject* gameovermenu = nullptr;
    GameObject* quitgamemenu = nullptr;
    GameObject* nextroundmenu = nullptr;

    float perspectiveZoomSpeed = 0.4f;  // degrees per pixel of change in finger distance
    float scrollZoomSpeed = 2.0f;       // degrees per wheel notch (desktop)

    static constexpr float kMinFov = 60.0f;
    static constexpr float kMaxFov = 90.0f;

    // The camera's resting view, where the camera-return routines bring it back: its downward angle in degrees,
    // its field of view and its position. The class-wide fields below (field, first value, scene references,
    // core/SharedState.h; left out of the state dump) hold the last two, set again at every start-up.
    static constexpr float kRestingPitch = 55.8f;
    static constexpr float kRestingZoom = 80.0f;
    static constexpr Vector3 kRestingPosition{0, 22.81f, -15.03f};
    static SharedState& Shared() {
        static SharedState s("PinchZoom");
        return s;
    }
    static inline auto& originalzoom = Shared().Value<float>("originalzoom", kRestingZoom, NotDumped);
    static inline auto& original_position =
        Shared().Value<Vector3>("original_position", kRestingPosition, NotDumped);

    void Start() override;
    void Update() override;

private:
    bool Blocked() const;
    void Pinch();
    void Scroll();
    Camera* camera_ = nullptr;
};

}  // namespace carrom
