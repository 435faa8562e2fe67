// Development aid: a slider that sets a directional light's angle and shows the light's resulting Euler angles.
#pragma once
#include "core/Common.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace carrom {

class light_angle : public Component {
public:
    Light* directionallight1 = nullptr;
    Text* lightangle_display = nullptr;

    void Start() override;
    // Bound to the slider's change event.
    void Update_light_angle();

    // "(x, y, z)" with one decimal each.
    static std::string VectorText(const Vector3& v);

private:
    Slider* slider_ = nullptr;
};

}  // namespace carrom
