// The board's fit to the window: the board's corners seen from the resting camera give the share of the view it
// takes; the fit narrows the view until it fills enough, and the shift centres it across and places it high.
#include "presentation/BoardFraming.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Vector2.h"
#include "engine/render/Render.h"
#include "presentation/PinchZoom.h"

namespace carrom {

BoardFraming::Fit BoardFraming::FitFor(float aspect) const {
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
    const Fit fit = FitFor(camera->aspect());
    camera->fitScale = fit.scale;
    camera->lensShift = fit.shift;
}

}  // namespace carrom
