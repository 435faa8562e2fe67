// Two-finger pinch zoom of the main camera's field of view (60 to 90 degrees), with the mouse wheel doing the same
// on a desktop. Holds the camera's resting field of view and position for the camera-return routines.
#pragma once
#include "core/Common.h"
#include "core/ViewState.h"
#include "engine/render/Render.h"

namespace carrom {

// Its class-wide resting view is shared::PinchZoom in core/ViewState.h.
class PinchZoom : public Component, public shared::PinchZoom {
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

    void Start() override;
    void Update() override;

private:
    bool Blocked() const;
    void Pinch();
    void Scroll();
    Camera* camera_ = nullptr;
};

}  // namespace carrom
