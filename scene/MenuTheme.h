// The menus' one theme (walnut panels with a brass trim, ivory text, amber main choices) and the building blocks
// that make objects in it, shared by every part of the scene that builds a menu or a panel.
#pragma once
#include <functional>
#include <string>

#include "engine/core/Scene.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/ui/UI.h"

namespace carrom::scene {

inline const engine::Color kTrim(0.80f, 0.64f, 0.38f, 1.0f);       // brass
inline const engine::Color kWalnut(0.20f, 0.12f, 0.07f, 1.0f);     // opaque: a panel over another hides it whole
inline const engine::Color kIvory(0.98f, 0.93f, 0.82f, 1.0f);
inline const engine::Color kBodyText(0.93f, 0.86f, 0.72f, 1.0f);
inline const engine::Color kInk(0.22f, 0.12f, 0.05f, 1.0f);        // dark text on light buttons
inline const engine::Color kPrimary(0.90f, 0.62f, 0.26f, 1.0f);    // amber: the main choice of a menu
inline const engine::Color kSecondary(0.93f, 0.87f, 0.74f, 1.0f);  // ivory
inline const engine::Color kQuiet(0.45f, 0.29f, 0.16f, 1.0f);      // back, cancel

inline const engine::Vector2 kCentre{0.5f, 0.5f};
inline const engine::Vector2 kTopLeft{0, 1}, kTopRight{1, 1}, kTopCentre{0.5f, 1};
inline constexpr float kButtonHeight = 64;  // about a fingertip at 720 lines

enum class Style { Primary, Secondary, Quiet };

// An interface object under parent, placed by one anchor point.
engine::GameObject* Ui(engine::Scene& s, const std::string& name, engine::GameObject* parent, engine::Vector2 anchor,
                       engine::Vector2 pos, engine::Vector2 size);
// Places an object by one anchor point (adds its RectTransform when it has none).
engine::RectTransform* Place(engine::GameObject* go, engine::Vector2 anchor, engine::Vector2 pos, engine::Vector2 size);
// A text that takes no pointer.
engine::Text* MakeText(engine::Scene& s, const std::string& name, engine::GameObject* parent, engine::Vector2 pos,
                       engine::Vector2 size, const std::string& text, int fontSize = 24, engine::Color colour = kBodyText,
                       engine::TextAnchor align = engine::TextAnchor::MiddleCenter);
// The object's image (added when it has none) in this colour.
engine::Image* SetImage(engine::GameObject* go, const engine::Color& c);
// A framed panel: brass trim, walnut inside, the title across the top. Reuses an object of that name when one
// exists (a placeholder of another part of the scene), moving it under parent.
engine::GameObject* Framed(engine::Scene& s, const std::string& name, engine::GameObject* parent, engine::Vector2 size,
                           const std::string& title, engine::Vector2 pos = {0, 0});
// A button in the theme with its label ("Label") and, when fn is given, its action named `action`.
engine::Button* MakeButton(engine::Scene& s, const std::string& name, engine::GameObject* parent, engine::Vector2 pos,
                           engine::Vector2 size, const std::string& label, Style style, const std::string& action,
                           std::function<void()> fn, engine::Vector2 anchor = kCentre);

}  // namespace carrom::scene
