// The orbit camera: a one-finger (or mouse) drag swings and tilts the camera rig "Sphere" within the limits of the
// side the player sits on. Other code sets the limits, resets the angles and locks the orbit through class-wide state.
#pragma once
#include "core/Common.h"

namespace carrom {

class CameraPan : public Component {
public:
    float speed = 15.0f;  // degrees per unit of pointer movement per second
    bool isMouseDragging = false;

    // Class-wide view state, written by the camera moves, the menus and the turn cycle.
    static inline float rotationX = 0;  // swing about the vertical axis, degrees
    static inline float rotationY = 0;  // tilt, degrees
    static inline float minimumX = -40, maximumX = 40;
    static inline float minimumY = -30, maximumY = 30;
    static inline bool cameralock = false;

    void Start() override;
    void Update() override;

private:
    bool MayStartDrag() const;
    void DragStep();
};

}  // namespace carrom
