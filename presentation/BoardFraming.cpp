// The board's fit to the window: the board's corners seen from the resting camera give the share of the view it
// takes; the fit narrows the view until it fills enough, and the shift centres it across and places it high.
#include "presentation/BoardFraming.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Vector2.h"
#include "engine/render/Render.h"
#include "presentation/PinchZoom.h"

namespace carrom {

BoardFraming::Fit BoardFraming::FitFor(float aspect, float topBand, float bottomBand) const {
    const Quaternion look = Quaternion::Euler(cameraPitch, 0, 0);
    const Quaternion toCamera = Quaternion::Inverse(look);
    const Vector3 eye = PinchZoom::original_position;
    // The board's extent in the camera's view, as tangents (x right, y up) of its eight outer corners.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (float x : {-boardHalf, boardHalf}) {
        for (float z : {-boardHalf, boardHalf}) {
            for (float y : {bottomY, topY}) {
                Vector3 local = toCamera * (Vector3(x, y, z) - eye);
                if (local.z <= 1e-3f) continue;  // behind the camera: not a resting view of the board
                x0 = std::min(x0, local.x / local.z);
                x1 = std::max(x1, local.x / local.z);
                y0 = std::min(y0, local.y / local.z);
                y1 = std::max(y1, local.y / local.z);
            }
        }
    }
    Fit fit;
    if (!(x1 > x0) || !(y1 > y0) || !(aspect > 0)) return fit;
    const float halfW = (x1 - x0) / 2, halfH = (y1 - y0) / 2;
    const bool banded = topBand > 0 || bottomBand > 0;
    if (banded) {
        // Between the bands: the board as wide as `narrowFill` allows (or `fill` of the height where the window
        // is wider), and never taller than the space left.
        const float room = std::max(0.05f, 1.0f - topBand - bottomBand);
        const float tanHalf = std::max({halfH / (room * 0.98f), halfW / (narrowFill * aspect), halfH / fill});
        fit.scale = tanHalf / std::tan(PinchZoom::originalzoom * Mathf::Deg2Rad * 0.5f);
        // In the view's own units (its height is 2): where the board's top goes, centred in the room left.
        const float boardHeight = 2.0f * halfH / tanHalf;
        const float top = 1.0f - 2.0f * topBand - (2.0f * room - boardHeight) / 2;
        fit.shift = Vector2((x0 + x1) / 2 / (tanHalf * aspect), y1 / tanHalf - top);
        return fit;
    }
    // The tangent of half the view: the board's height, or its width on a narrow window, fills `fill`.
    const float tanHalf = std::max(halfH / fill, halfW / (fill * aspect));
    fit.scale = tanHalf / std::tan(PinchZoom::originalzoom * Mathf::Deg2Rad * 0.5f);
    const float free = 2.0f - 2.0f * halfH / tanHalf;  // the view's height (in its own units, 2) the board leaves
    fit.shift = Vector2((x0 + x1) / 2 / (tanHalf * aspect), y1 / tanHalf - 1.0f + topShare * free);
    return fit;
}

void BoardFraming::LateUpdate() {
    auto* camera = gameObject->GetComponent<Camera>();
    if (!camera) return;
    const float aspect = camera->aspect();
    float topBand = 0, bottomBand = 0;
    if (hud && aspect < wideAspect && Screen::height > 0) {
        const float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
        const float scale = hud->ScaleFor(w, h);
        topBand = (aspect < narrowAspect ? hudTop : hudTopRow) * scale / h;
        bottomBand = hudBottom * scale / h;
    }
    const Fit fit = FitFor(aspect, topBand, bottomBand);
    camera->fitScale = fit.scale;
    camera->lensShift = fit.shift;
}

}  // namespace carrom
