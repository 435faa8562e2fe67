// Light-angle slider.
#include "presentation/light_angle.h"

#include "engine/ui/UI.h"

#include <cstdio>

namespace carrom {

std::string light_angle::VectorText(const Vector3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", v.x, v.y, v.z);
    return buf;
}

void light_angle::Start() {
    slider_ = gameObject->GetComponent<Slider>();
    if (!slider_ || !directionallight1) return;
    // The slider is read as the angle about x in degrees, so it starts at the light's own angle; setting it must
    // not turn the light before anyone touches the slider.
    slider_->SetValueWithoutNotify(directionallight1->transform().eulerAngles().x);
}

void light_angle::Update_light_angle() {
    if (!slider_ || !directionallight1) return;
    Transform& t = directionallight1->transform();
    t.SetRotation(Quaternion::Euler(slider_->value(), 0, 0));
    if (lightangle_display) lightangle_display->text = VectorText(t.eulerAngles());
}

}  // namespace carrom
