// The orbit camera: a one-finger (or mouse) drag swings and tilts the camera rig "Sphere" within the limits of the
// side the player sits on. Other code sets the limits, resets the angles and locks the orbit through class-wide state.
// A double tap (or double click) on the board turns the view back to the side's own, as the controls hint promises.
#pragma once
#include "core/Common.h"
#include "core/SharedState.h"
#include "engine/math/Vector2.h"

namespace carrom {

class CameraPan : public Component {
public:
    float speed = 15.0f;  // degrees per unit of pointer movement per second
    bool isMouseDragging = false;
    float doubleTapTime = 0.4f;    // seconds from the first tap's release to the second tap's release
    float tapTime = 0.3f;          // a press held longer is a drag, not a tap
    float tapSlop = 8.0f;          // pixels the pointer may move during a tap (three times that between taps)

    // Class-wide view state, written by the camera moves, the menus and the turn cycle: field, first value, scene
    // references (core/SharedState.h); left out of the state dump.
    static SharedState& Shared() {
        static SharedState s("CameraPan");
        return s;
    }
    // Swing about the vertical axis and tilt, degrees.
    static inline auto& rotationX = Shared().Value<float>("rotationX", 0.0f, NotDumped);
    static inline auto& rotationY = Shared().Value<float>("rotationY", 0.0f, NotDumped);
    static inline auto& minimumX = Shared().Value<float>("minimumX", -40.0f, NotDumped);
    static inline auto& maximumX = Shared().Value<float>("maximumX", 40.0f, NotDumped);
    static inline auto& minimumY = Shared().Value<float>("minimumY", -30.0f, NotDumped);
    static inline auto& maximumY = Shared().Value<float>("maximumY", 30.0f, NotDumped);
    static inline auto& cameralock = Shared().Value<bool>("cameralock", false, NotDumped);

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
