// Development aid: the X and Z keys turn the object about its own z axis, 5 degrees a frame.
#pragma once
#include "core/Common.h"
#include "engine/input/Input.h"

namespace carrom {

class Angle : public Component {
public:
    static constexpr float kStep = 5.0f;
    void Update() override {
        if (Input::GetKey(KeyCode::X)) transform().Rotate(Vector3(0, 0, kStep));
        if (Input::GetKey(KeyCode::Z)) transform().Rotate(Vector3(0, 0, -kStep));
    }
};

}  // namespace carrom
