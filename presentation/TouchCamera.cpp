// One- and two-finger gestures of the orthographic view.
#include "presentation/TouchCamera.h"

#include "engine/input/Input.h"
#include "engine/math/Vector2.h"
#include "engine/render/Render.h"

#include <cmath>

namespace carrom {

namespace {
// Fingers closer than this give no usable direction or scale.
constexpr float kMinFingerDistance = 1e-3f;
}

void TouchCamera::MoveLocal(const Vector2& d) {
    transform().Translate(transform().TransformDirection(Vector3(d.x, d.y, 0)));
}

void TouchCamera::Update() {
    int n = Input::touchCount();
    if (n == 0) {
        oldTouchPositions = {std::nullopt, std::nullopt};
    } else if (n == 1) {
        OneFinger(Input::GetTouch(0).position);
    } else {
        TwoFingers(Input::GetTouch(0).position, Input::GetTouch(1).position);
    }
}

void TouchCamera::OneFinger(const Vector2& p) {
    if (!oldTouchPositions[0] || oldTouchPositions[1]) {  // a new one-finger gesture: nothing moves yet
        oldTouchPositions = {p, std::nullopt};
        return;
    }
    float h = static_cast<float>(Screen::height);
    MoveLocal((*oldTouchPositions[0] - p) * (orthographicSize / h * 2.0f));
    oldTouchPositions[0] = p;
}

void TouchCamera::TwoFingers(const Vector2& p0, const Vector2& p1) {
    Vector2 v = p0 - p1;
    float d = v.magnitude();
    if (!oldTouchPositions[1]) {  // a new two-finger gesture: nothing moves yet
        oldTouchPositions = {p0, p1};
        oldTouchVector = v;
        oldTouchDistance = d;
        return;
    }
    Vector2 screen(static_cast<float>(Screen::width), static_cast<float>(Screen::height));
    MoveLocal((*oldTouchPositions[0] + *oldTouchPositions[1] - screen) * (orthographicSize / screen.y));
    // Coinciding fingers have no direction and no scale: the view only follows their midpoint then.
    if (d > kMinFingerDistance && oldTouchDistance > kMinFingerDistance) {
        float s = (oldTouchVector.y * v.x - oldTouchVector.x * v.y) / oldTouchDistance / d;
        transform().Rotate(Vector3(0, 0, std::asin(Mathf::Clamp(s, -1.0f, 1.0f)) * Mathf::Rad2Deg));
        orthographicSize *= oldTouchDistance / d;
    }
    MoveLocal((p0 + p1 - screen) * (-orthographicSize / screen.y));
    oldTouchPositions = {p0, p1};
    oldTouchVector = v;
    oldTouchDistance = d;
}

}  // namespace carrom
