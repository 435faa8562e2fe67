// A person's mouse over the board: the pointer over a world point, pressed, dragged and released, one frame a step.
#pragma once
#include <functional>
#include <utility>

#include "engine/input/Input.h"
#include "engine/math/Vector3.h"
#include "engine/render/Render.h"

namespace carrom::testing {

class PlayerPointer {
public:
    // frames(n) runs n frames of the game.
    explicit PlayerPointer(std::function<void(int)> frames) : frames_(std::move(frames)) {}

    void Over(const engine::Vector3& world) {
        engine::Vector3 sp = engine::Camera::main()->WorldToScreenPoint(world);
        engine::Input::SetMousePosition(engine::Vector2(sp.x, sp.y));
    }
    void PressAt(const engine::Vector3& world) {
        Over(world);
        engine::Input::SetMouseButton(0, true);
        frames_(1);
    }
    void DragTo(const engine::Vector3& world) {
        Over(world);
        frames_(1);
    }
    void Release() {
        engine::Input::SetMouseButton(0, false);
        frames_(1);
    }

private:
    std::function<void(int)> frames_;
};

}  // namespace carrom::testing
