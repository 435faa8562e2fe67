// Input state between the front end and the game.
#include "engine/input/Input.h"

#include <map>

namespace engine {

namespace {
// Collects input events in one shared state that the game polls during a frame. Setters update the
// held state and raise a down or up flag when it changes, while movement and scroll add up.
// EndFrame clears these per-frame values and keeps what is held, so it has to run after the game
// has read them. A press and release within one frame therefore leave both flags set.
struct State {
    std::array<bool, 3> mouse{};
    std::array<bool, 3> mouseDown{};
    std::array<bool, 3> mouseUp{};
    std::array<bool, 3> gameRelease{};  // this frame's release ended a press the game saw
    std::array<bool, static_cast<size_t>(KeyCode::Count)> key{};
    std::array<bool, static_cast<size_t>(KeyCode::Count)> keyDown{};
    std::array<bool, static_cast<size_t>(KeyCode::Count)> keyUp{};
    Vector2 pointer;
    Vector2 lastPointer;
    bool havePointer = false;
    Vector2 pointerDelta;
    Vector2 scroll;
    std::vector<Touch> touches;
    std::map<std::string, float> axes;
};
State& S() {
    static State s;
    return s;
}
size_t K(KeyCode k) { return static_cast<size_t>(k); }
}  // namespace

bool Input::touchSupported = false;

bool Input::GetMouseButton(int b) { return b >= 0 && b < 3 && S().mouse[b]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < 3 && S().mouseDown[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < 3 && S().mouseUp[b]; }
// True for a release that came through AddRelease alone, since SetMouseButton also sets
// gameRelease when it ends a press.
bool Input::ReleasedFromInterface(int b) { return GetMouseButtonUp(b) && !S().gameRelease[b]; }
bool Input::GetButton(const std::string& n) { return n == "Fire1" && GetMouseButton(0); }
bool Input::GetButtonDown(const std::string& n) { return n == "Fire1" && GetMouseButtonDown(0); }
bool Input::GetButtonUp(const std::string& n) { return n == "Fire1" && GetMouseButtonUp(0); }

// The mouse axes come first and ignore stored values. For other names a value from SetAxisRaw wins
// over the arrow keys, even when it is 0; opposite arrows held together cancel out.
float Input::GetAxis(const std::string& name) {
    if (name == "Mouse X") return S().pointerDelta.x * kMouseAxisScale;
    if (name == "Mouse Y") return S().pointerDelta.y * kMouseAxisScale;
    auto it = S().axes.find(name);
    if (it != S().axes.end()) return it->second;
    if (name == "Horizontal") return (GetKey(KeyCode::RightArrow) ? 1.0f : 0.0f) - (GetKey(KeyCode::LeftArrow) ? 1.0f : 0.0f);
    if (name == "Vertical") return (GetKey(KeyCode::UpArrow) ? 1.0f : 0.0f) - (GetKey(KeyCode::DownArrow) ? 1.0f : 0.0f);
    return 0.0f;
}

// The key indexes the array directly, so it must be below KeyCode::Count.
bool Input::GetKey(KeyCode k) { return S().key[K(k)]; }
bool Input::GetKeyDown(KeyCode k) { return S().keyDown[K(k)]; }
bool Input::GetKeyUp(KeyCode k) { return S().keyUp[K(k)]; }
Vector3 Input::mousePosition() { return {S().pointer.x, S().pointer.y, 0}; }
Vector2 Input::mouseScrollDelta() { return S().scroll; }
int Input::touchCount() { return static_cast<int>(S().touches.size()); }
// An index outside 0 to touchCount() - 1 throws, as at() checks the range.
Touch Input::GetTouch(int i) { return S().touches.at(static_cast<size_t>(i)); }

void Input::SetMousePosition(const Vector2& p) {
    State& s = S();
    // The first position has nothing to be compared with and adds no movement. After that, moves
    // within a frame add up: x from 10 to 13 to 18 gives 8.
    if (s.havePointer) s.pointerDelta += p - s.pointer;
    s.pointer = p;
    s.havePointer = true;
}

void Input::SetMouseButton(int b, bool down) {
    if (b < 0 || b >= 3) return;
    State& s = S();
    // Only a change raises a flag, so repeated reports of a held button do not count as new
    // presses.
    if (down && !s.mouse[b]) s.mouseDown[b] = true;
    if (!down && s.mouse[b]) s.mouseUp[b] = s.gameRelease[b] = true;
    s.mouse[b] = down;
}

// Reports a release even if no press was recorded, and leaves gameRelease untouched.
void Input::AddRelease(int b) {
    if (b < 0 || b >= 3) return;
    S().mouseUp[b] = true;
    S().mouse[b] = false;
}

void Input::SetKey(KeyCode k, bool down) {
    State& s = S();
    if (down && !s.key[K(k)]) s.keyDown[K(k)] = true;
    if (!down && s.key[K(k)]) s.keyUp[K(k)] = true;
    s.key[K(k)] = down;
}

void Input::AddScroll(const Vector2& d) { S().scroll += d; }
void Input::SetTouches(std::vector<Touch> t) { S().touches = std::move(t); }
// The value stays until it is set again or Reset is called; EndFrame does not clear it.
void Input::SetAxisRaw(const std::string& name, float v) { S().axes[name] = v; }

void Input::EndFrame() {
    State& s = S();
    s.mouseDown.fill(false);
    s.mouseUp.fill(false);
    s.gameRelease.fill(false);
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    s.pointerDelta = Vector2::zero();
    s.scroll = Vector2::zero();
    // Touches that ended are gone next frame; the rest keep their place with no movement.
    std::vector<Touch> kept;
    for (Touch t : s.touches) {
        // An ended touch stays readable until this point, so the game sees its final phase for one
        // frame.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        t.deltaPosition = Vector2::zero();
        t.phase = TouchPhase::Stationary;
        kept.push_back(t);
    }
    s.touches = std::move(kept);
}

void Input::Reset() {
    // Drops held buttons, keys and stored axes without raising up flags, and forgets the pointer,
    // so the next position adds no movement.
    S() = State{};
    touchSupported = false;
}

}  // namespace engine
