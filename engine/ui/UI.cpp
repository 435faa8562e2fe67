// Interface model behaviour.
#include "engine/ui/UI.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

// Computes where interface elements lie on the screen and changes the values of the controls.
// ScreenRect works upwards through the parents, so a rect depends on its ancestors and is computed
// anew at each call. The controls share one pattern: a setter that stands for a person's action
// first asks Usable(), stores the value, and then invokes the event, so listeners already see the
// new state. The returned bool tells whether the action was accepted, not whether the value
// changed.
Rect RectTransform::ScreenRect(float screenWidth, float screenHeight) const {
    Rect parentRect{0, 0, screenWidth, screenHeight};
    float scale = screenHeight / 720.0f;
    bool haveParentRect = false;
    for (Transform* p = gameObject->transform.parent(); p; p = p->parent()) {
        auto* prt = p->gameObject->GetComponent<RectTransform>();
        // Only the nearest RectTransform above counts, since its own ScreenRect call already takes
        // in those higher up. The walk still goes on, to find the Canvas that sets the scale.
        if (prt && !haveParentRect) {
            parentRect = prt->ScreenRect(screenWidth, screenHeight);
            haveParentRect = true;
        }
        if (auto* canvas = p->gameObject->GetComponent<Canvas>()) {
            scale = canvas->ScaleFor(screenWidth, screenHeight);
            break;
        }
    }
    float ax0 = parentRect.x + parentRect.width * anchorMin.x;
    float ay0 = parentRect.y + parentRect.height * anchorMin.y;
    float ax1 = parentRect.x + parentRect.width * anchorMax.x;
    float ay1 = parentRect.y + parentRect.height * anchorMax.y;
    float w = (ax1 - ax0) + sizeDelta.x * scale;
    float h = (ay1 - ay0) + sizeDelta.y * scale;
    // With the default anchors and pivot, a 100 x 30 element directly in a 1280 x 720 screen at
    // scale 1 has its pivot at (640, 360) and its corner at (590, 345).
    float cx = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x * scale;
    float cy = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y * scale;
    return {cx - w * pivot.x, cy - h * pivot.y, w, h};
}

bool Button::Press() {
    if (!Usable()) return false;
    onClick.Invoke();
    return true;
}

std::string Button::Label() const {
    if (auto* t = gameObject->GetComponentInChildren<Text>(true)) return t->text;
    return {};
}

bool Slider::SetValue(float v) {
    if (!Usable()) return false;
    float before = value_;
    SetValueWithoutNotify(v);
    // Compared after clamping: pushing a slider already at its maximum further up fires nothing.
    if (value_ != before) onValueChanged.Invoke();
    return true;
}

void Slider::SetValueWithoutNotify(float v) {
    // NaN would pass both comparisons of the clamp and be stored, so the old value is kept.
    if (std::isnan(v)) return;
    float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
    v = v < lo ? lo : (v > hi ? hi : v);
    if (wholeNumbers) v = std::round(v);
    value_ = v;
}

bool Toggle::SetIsOn(bool on) {
    if (!Usable()) return false;
    if (on != isOn_) {
        isOn_ = on;
        onValueChanged.Invoke();
    }
    return true;
}

bool Dropdown::SetValue(int index) {
    if (!Usable() || index < 0 || index >= static_cast<int>(options.size())) return false;
    if (index != value_) {
        value_ = index;
        onValueChanged.Invoke();
    }
    return true;
}

std::string TruncateUtf8(const std::string& s, int n) {
    if (n <= 0) return s;
    int count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character; any other byte starts one. The cut
        // falls only before a start byte, so no character is split: "añb" with n = 2 stops at byte
        // 3 and gives "añ".
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (count == n) return s.substr(0, i);
            ++count;
        }
    }
    return s;
}

bool InputField::SetText(const std::string& t) {
    if (!Usable()) return false;
    std::string before = text_;
    SetTextWithoutNotify(t);
    // The text is compared after the cut, so typing beyond the limit may change nothing, yet the
    // edit still ends.
    if (text_ != before) onValueChanged.Invoke();
    onEndEdit.Invoke();
    return true;
}

void InputField::SetTextWithoutNotify(const std::string& t) { text_ = TruncateUtf8(t, characterLimit); }

}  // namespace engine
