// Camera projection and gradient evaluation.
#include "engine/render/Render.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"

namespace engine {

// Maps points between world and screen, and blends gradient colours. Both conversions use the same
// half-angle tangent, fit scale, lens shift and screen size, so a change to one needs the reverse
// change in the other. Rays are built from the screen-to-world conversion. The main camera is the
// first enabled one found on a tagged object, or null if there is none or no engine is running.
Camera* Camera::main() {
    if (!Engine::current) return nullptr;
    for (GameObject* go : Engine::current->scene().FindAllWithTag("MainCamera")) {
        if (auto* c = go->GetComponent<Camera>(); c && c->enabled) return c;
    }
    return nullptr;
}

// fitScale multiplies the tangent, not the angle: 90 degrees with a scale of 1.5 gives 1.5.
float Camera::TanHalfView() const { return std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f) * fitScale; }

// The conversions work in double precision, so a point taken to the screen and back lands where it started to
// well under a float's step (presses and drags go through both).
Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 local = Quaternion::Inverse(transform().rotation()) * (world - transform().position());
    const double tanHalf = std::tan(static_cast<double>(fieldOfView) * Mathf::Deg2Rad * 0.5) * fitScale;
    double z = local.z;
    // Keeps the division finite at the camera's own depth. The returned z stays the real one, and
    // is negative for points behind the camera.
    if (std::fabs(z) < 1e-6) z = 1e-6;
    const double ndcX = local.x / (z * tanHalf * aspect()) - lensShift.x;
    // With a 90 degree view and no fit or shift, height 1 at depth 2 gives 0.5, which is pixel 540
    // of 720.
    const double ndcY = local.y / (z * tanHalf) - lensShift.y;
    return {static_cast<float>((ndcX + 1) * 0.5 * Screen::width), static_cast<float>((ndcY + 1) * 0.5 * Screen::height),
            local.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    const double tanHalf = std::tan(static_cast<double>(fieldOfView) * Mathf::Deg2Rad * 0.5) * fitScale;
    const double ndcX = static_cast<double>(screen.x) / Screen::width * 2 - 1 + lensShift.x;
    const double ndcY = static_cast<double>(screen.y) / Screen::height * 2 - 1 + lensShift.y;
    Vector3 local(static_cast<float>(ndcX * tanHalf * aspect() * screen.z), static_cast<float>(ndcY * tanHalf * screen.z),
                  screen.z);
    return transform().position() + transform().rotation() * local;
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    // Any positive depth gives the same direction; 1 keeps p apart from the camera position, so
    // the difference can be normalized.
    Vector3 p = ScreenToWorldPoint({screen.x, screen.y, 1.0f});
    Vector3 o = transform().position();
    return {o, (p - o).normalized()};
}

// Keys must be in ascending time order. Times outside the keys take the nearest end key, and empty
// lists give white and full alpha.
Color Gradient::Evaluate(float t) const {
    Color c = Color::white();
    if (!colorKeys.empty()) {
        c = colorKeys.front().color;
        for (size_t i = 0; i + 1 < colorKeys.size(); ++i) {
            const auto& a = colorKeys[i];
            const auto& b = colorKeys[i + 1];
            if (t >= a.time && t <= b.time) {
                // For keys at 0.2 and 0.6, t = 0.3 blends by 0.25. Keys sharing a time would
                // divide by zero, so the first is taken.
                c = Color::Lerp(a.color, b.color, b.time > a.time ? (t - a.time) / (b.time - a.time) : 0);
                break;
            }
            // Carries the later key's colour forward, so a t beyond the last key ends on it.
            if (t > b.time) c = b.color;
        }
    }
    float alpha = 1.0f;
    if (!alphaKeys.empty()) {
        alpha = alphaKeys.front().alpha;
        for (size_t i = 0; i + 1 < alphaKeys.size(); ++i) {
            const auto& a = alphaKeys[i];
            const auto& b = alphaKeys[i + 1];
            if (t >= a.time && t <= b.time) {
                alpha = a.alpha + (b.alpha - a.alpha) * (b.time > a.time ? (t - a.time) / (b.time - a.time) : 0);
                break;
            }
            if (t > b.time) alpha = b.alpha;
        }
    }
    c.a = alpha;
    return c;
}

void LineRenderer::SetColors(const Color& start, const Color& end) {
    colorGradient.colorKeys = {{start, 0}, {end, 1}};
    // Evaluate overwrites the alpha held in colour keys, so the line's alpha needs keys of its
    // own.
    colorGradient.alphaKeys = {{start.a, 0}, {end.a, 1}};
}

}  // namespace engine
