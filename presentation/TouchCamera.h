// Touch control of an orthographic view: one finger pans; two fingers pan, turn and zoom at once while the point
// between them stays fixed on the content.
#pragma once
#include <array>
#include <optional>

#include "core/Common.h"
#include "engine/math/Vector2.h"
#include "engine/render/Render.h"

namespace carrom {

class TouchCamera : public Component {
public:
    Camera* m_OrthographicCamera = nullptr;
    // Half the view's height in world units. The engine's camera has no orthographic mode yet, so the size of the
    // driven view is kept here.
    float orthographicSize = 10.0f;

    std::array<std::optional<Vector2>, 2> oldTouchPositions;
    Vector2 oldTouchVector;
    float oldTouchDistance = 0;

    void Update() override;

private:
    void MoveLocal(const Vector2& d);
    void OneFinger(const Vector2& p);
    void TwoFingers(const Vector2& p0, const Vector2& p1);
};

}  // namespace carrom
