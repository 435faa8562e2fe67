// The class-wide state of the view's components: the orbit camera (CameraPan), the zoom's resting view
// (PinchZoom) and the rack rotation (rotaterack). It sits below the presentation folder so that the turn cycle,
// the rules, the striker, the menus and online play reach it without including presentation/: each class there
// takes its table over by inheritance, so CameraPan::cameralock and shared::CameraPan::cameralock are one field.
#pragma once
#include <cstdint>

#include "core/Common.h"
#include "core/SharedState.h"

namespace carrom::shared {

struct CameraPan {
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
};

struct PinchZoom {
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
};

struct rotaterack {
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
};

}  // namespace carrom::shared
