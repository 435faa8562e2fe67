// The interface model: rect layout, text, images and the controls with their bound actions, as components on
// objects under a Canvas. It holds state only; a front end draws it and turns clicks into the same calls a test
// makes (Button::Press, Slider::SetValue, Toggle::SetIsOn, Dropdown::SetValue, InputField::SetText).
#pragma once
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace engine {

// A bound action: a method without arguments, named "Class.Method" for tools and scripts.
struct UIAction {
    std::string name;
    std::function<void()> fn;
};

class UIEvent {
public:
    void AddListener(std::string name, std::function<void()> fn) { listeners_.push_back({std::move(name), std::move(fn)}); }
    void RemoveAllListeners() { listeners_.clear(); }
    void Invoke() const {
        auto copy = listeners_;  // an action may rebind the control
        for (auto& l : copy) l.fn();
    }
    const std::vector<UIAction>& listeners() const { return listeners_; }

private:
    std::vector<UIAction> listeners_;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // origin bottom-left, like the pointer
    bool Contains(const Vector2& p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

// The root of an interface tree. Layout is in reference pixels, scaled to the screen by its height, or by its
// width where the window is too narrow for the reference width (a portrait or square window): what is laid out in
// the reference rect stays wholly inside the window at any shape.
class Canvas : public Component {
public:
    Vector2 referenceResolution{1280, 720};
    int sortingOrder = 0;
    bool WantsUpdates() const override { return false; }
    float ScaleFor(float screenWidth, float screenHeight) const {
        return std::min(screenHeight / referenceResolution.y, screenWidth / referenceResolution.x);
    }
    // The screen's size in this canvas's reference pixels.
    Vector2 ReferenceSize(float screenWidth, float screenHeight) const {
        const float scale = ScaleFor(screenWidth, screenHeight);
        return {screenWidth / scale, screenHeight / scale};
    }
};

// Placement inside the parent rect: anchors (fractions of the parent), pivot, offset and size in reference pixels.
class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 30};
    bool WantsUpdates() const override { return false; }
    // The rect on a screen of this size, in screen pixels.
    Rect ScreenRect(float screenWidth, float screenHeight) const;
};

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    bool WantsUpdates() const override { return false; }
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 24;
    bool bold = false;
    TextAnchor alignment = TextAnchor::MiddleCenter;
};

class Image : public Graphic {
public:
    std::string sprite;  // name of a picture the front end draws (made in code)
    float fillAmount = 1.0f;
};

class Selectable : public Component {
public:
    bool interactable = true;
    bool WantsUpdates() const override { return false; }
    // Whether a person could use it now: active, enabled and interactable.
    bool Usable() const { return interactable && isActiveAndEnabled(); }
};

class Button : public Selectable {
public:
    UIEvent onClick;
    // A press and release on the button. Returns false (and does nothing) when it cannot be used.
    bool Press();
    // The label: the text of the first Text at or below the button.
    std::string Label() const;
};

class Slider : public Selectable {
public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    UIEvent onValueChanged;
    float value() const { return value_; }
    // Clamps (and rounds for whole numbers); fires onValueChanged when the value changes.
    bool SetValue(float v);
    void SetValueWithoutNotify(float v);

private:
    float value_ = 0;
};

class Toggle : public Selectable {
public:
    UIEvent onValueChanged;
    bool isOn() const { return isOn_; }
    bool SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }

private:
    bool isOn_ = false;
};

class Dropdown : public Selectable {
public:
    std::vector<std::string> options;
    UIEvent onValueChanged;
    int value() const { return value_; }
    // Fails on an index outside the options; fires onValueChanged when the value changes.
    bool SetValue(int index);
    void SetValueWithoutNotify(int index) { value_ = index; }

private:
    int value_ = 0;
};

class InputField : public Selectable {
public:
    int characterLimit = 0;  // 0: no limit
    std::string placeholder;
    UIEvent onValueChanged;
    UIEvent onEndEdit;
    const std::string& text() const { return text_; }
    // Typed text, cut to the character limit (counted in characters, not bytes); ends the edit.
    bool SetText(const std::string& t);
    void SetTextWithoutNotify(const std::string& t);

private:
    std::string text_;
};

// Cuts UTF-8 text to at most n characters.
std::string TruncateUtf8(const std::string& s, int n);

}  // namespace engine
