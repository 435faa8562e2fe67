// The input model: mouse buttons, pointer, axes, touches and keys. Front ends (and tests, and scripts) fill it
// before a frame; the "this frame" flags clear at the end of the frame.
// Pointer positions are in screen pixels with the origin at the bottom-left, y up.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

enum class KeyCode { None, Escape, X, Z, LeftArrow, RightArrow, UpArrow, DownArrow, Space, Return, Count };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // Queries (the game's side).
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // This frame's release of the button ended a press the interface took (a click on a control), not one the
    // game saw go down.
    static bool ReleasedFromInterface(int button);
    static bool GetButton(const std::string& name);      // "Fire1" is mouse button 0
    static bool GetButtonDown(const std::string& name);
    static bool GetButtonUp(const std::string& name);
    static float GetAxis(const std::string& name);       // "Horizontal", "Vertical", "Mouse X", "Mouse Y"
    static bool GetKey(KeyCode k);
    static bool GetKeyDown(KeyCode k);
    static bool GetKeyUp(KeyCode k);
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();
    static int touchCount();
    static Touch GetTouch(int index);
    static bool touchSupported;

    // Feeding (the front end's side).
    static void SetMousePosition(const Vector2& p);
    static void SetMouseButton(int button, bool down);
    // The release of a press the interface took: the game sees the button come up this frame (a release is a
    // release wherever it was pressed) without having seen it go down, so nothing starts a drag from it.
    static void AddRelease(int button);
    static void SetKey(KeyCode k, bool down);
    static void AddScroll(const Vector2& d);
    static void SetTouches(std::vector<Touch> touches);
    // Keyboard axes held by the front end, each in [-1, 1].
    static void SetAxisRaw(const std::string& name, float value);

    static void EndFrame();
    static void Reset();
    // Pixels of pointer movement per unit of the "Mouse X"/"Mouse Y" axes.
    static constexpr float kMouseAxisScale = 0.1f;
};

}  // namespace engine
