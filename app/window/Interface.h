// The interface model drawn with Dear ImGui: every active object under a Canvas at its screen rect, texts with
// their colour and size, images as rounded shapes, and controls that make exactly the calls a test makes
// (Button::Press, Slider::SetValue, Toggle::SetIsOn, Dropdown::SetValue, InputField::SetText).
#pragma once
#include <SDL.h>
#include <imgui.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/UI.h"

struct ImFont;

namespace carrom::window {

class Interface {
public:
    Interface() = default;
    ~Interface();
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;

    // Makes the ImGui context, its SDL and OpenGL back ends, and loads the font.
    bool Init(SDL_Window* window, SDL_GLContext context, std::string& error);
    void ProcessEvent(const SDL_Event& e);
    // Whether a press at this point (window pixels, origin bottom-left) belongs to the interface: over a control
    // drawn last frame, while a control is being dragged or typed into, or anywhere while a list is open.
    bool WantsPointer(float x, float y) const;
    // Whether the keyboard is the interface's: a field is typed into or a list is open.
    bool Typing() const;
    // Whether the last frame it built saw mouse button b (0 left, 1 right, 2 middle) held: a click made on its
    // release has not run yet while this is true.
    bool Held(int button) const;
    // Builds the interface for this frame (nothing is drawn yet); control calls run after it is built.
    void Draw(engine::Scene& scene, int screenWidth, int screenHeight);
    // Draws what Draw built over the current picture.
    void Paint();
    // Whether what Draw built looks different from the frame before.
    bool Changed() const { return changed_; }

private:
    struct Box {
        float x0, y0, x1, y1;  // top-left origin
    };
    void DrawObject(engine::GameObject* go, float scale, int screenWidth, int screenHeight);
    // An opaque image that takes the pointer, in drawing order: what it covers of earlier controls is its own.
    struct Cover {
        int order;
        Box box;
        const engine::GameObject* object;
    };
    void CollectCovers(engine::GameObject* go, int sw, int sh);
    // Whether the pointer is over a cover drawn after the control (not one of the control's own parts).
    bool Covered(const engine::GameObject* control, int order) const;

    bool ready_ = false;
    ImFont* regular_ = nullptr;
    ImFont* bold_ = nullptr;
    float fontPixels_ = 48;
    int screenHeight_ = 720;
    std::vector<Box> controls_, controlsNext_;
    std::vector<Cover> covers_;
    int order_ = 0;  // drawing order of the object being walked
    bool activeItem_ = false;
    // The dropdown whose list is open, and the row highlighted in it (by the pointer or the arrow keys).
    const engine::Dropdown* openList_ = nullptr;
    int listRow_ = 0;
    bool listOpen_ = false, listWasOpen_ = false;  // this frame, and the frame before (what input goes by)
    std::vector<SDL_Keycode> keysDown_, keys_;  // pressed since the last frame was built; those of this frame
    ImVec2 pointer_{0, 0};       // from the window's pointer events
    bool pointerKnown_ = false;  // an event gave it and the pointer has not left the window since
    bool changed_ = true;
    std::uint64_t lastLook_ = 0;
    std::vector<std::function<void()>> calls_;
};

}  // namespace carrom::window
