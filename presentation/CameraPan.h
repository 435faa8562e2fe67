// The orbit camera: a one-finger (or mouse) drag swings and tilts the camera rig "Sphere" within the limits of the
// side the player sits on. Other code sets the limits, resets the angles and locks the orbit through class-wide state.
// A double tap (or double click) on the board turns the view back to the side's own, as the controls hint promises.
#pragma once
#include "core/Common.h"
#include "core/ViewState.h"
#include "engine/math/Vector2.h"

namespace carrom {

// Its class-wide state (the angles, limits and lock) is shared::CameraPan in core/ViewState.h.
class CameraPan : public Component, public shared::CameraPan {
public:
    float speed = 15.0f;  // degrees per unit of pointer movement per second
    bool isMouseDragging = false;
    float doubleTapTime = 0.4f;    // seconds from the first tap's release to the second tap's release
    float tapTime = 0.3f;          // a press held longer is a drag, not a tap
    float tapSlop = 8.0f;          // pixels the pointer may move during a tap (three times that between taps)

    void Start() override;
    void Update() override;

    // Back to the side's own view: the far side's for a turned board, else the near side's; no tilt.
    static void ResetToSideView(Transform& pivot);

private:
    bool MayStartDrag() const;
    void DragStep();
    void CountTap();

    double pressTime_ = -1;      // when the drag's press came
    Vector2 pressAt_;
    double lastTapTime_ = -1;    // when the last tap was released; -1: none waiting for a second
    Vector2 lastTapAt_;
};

}  // namespace carrom
