// SDL events into the engine's input model.
#include "app/window/InputBridge.h"

#include <algorithm>

namespace carrom::window {

using engine::Input;
using engine::KeyCode;

namespace {

int GameButton(Uint8 sdlButton) {  // the game's numbering: 0 left, 1 right, 2 middle
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

KeyCode InputBridge::KeyFor(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_x: return KeyCode::X;
        case SDLK_z: return KeyCode::Z;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        default: return KeyCode::None;
    }
}

void InputBridge::StartEvents(const bool interfaceHolds[3]) {
    if (pointerPending_) {
        Input::SetMousePosition(pendingPointer_);
        pointerPending_ = false;
    }
    for (int b = 0; b < 3; ++b) {
        if (uiReleasePending_[b] && !interfaceHolds[b]) {
            Input::AddRelease(b);
            uiReleasePending_[b] = false;
        }
        if (buttonPendingUp_[b]) {
            Input::SetMouseButton(b, false);
            buttonForGame_[b] = false;
            buttonPendingUp_[b] = false;
        }
        buttonPressedNow_[b] = false;
    }
    for (KeyCode k : keysPendingUp_) Input::SetKey(k, false);
    keysPendingUp_.clear();
    keysPressedNow_.clear();
}

void InputBridge::MovePointer(engine::Vector2 position) {
    // In the frame of a press the game casts its ray at the pointer: a move that arrives in the same frame (a quick
    // flick on a slow frame) waits for the next one, so the press is seen where it happened.
    if (std::any_of(std::begin(buttonPressedNow_), std::end(buttonPressedNow_), [](bool b) { return b; })) {
        pendingPointer_ = position;
        pointerPending_ = true;
        return;
    }
    Input::SetMousePosition(position);
    pointerPending_ = false;
}

int InputBridge::FreeFingerId() const {
    for (int id = 0;; ++id) {
        bool used = std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second.id == id; });
        if (!used) return id;
    }
}

void InputBridge::Handle(const SDL_Event& e, bool uiHasPointer, bool uiHasKeyboard) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            MovePointer({static_cast<float>(e.motion.x), static_cast<float>(height_ - e.motion.y)});
            break;
        case SDL_MOUSEBUTTONDOWN: {
            int b = GameButton(e.button.button);
            Input::SetMousePosition({static_cast<float>(e.button.x), static_cast<float>(height_ - e.button.y)});
            if (b < 0) break;
            if (uiHasPointer) {  // a press on a control is the interface's; only its release is the game's too
                buttonForUi_[b] = true;
                break;
            }
            Input::SetMouseButton(b, true);
            buttonForGame_[b] = true;
            buttonPressedNow_[b] = true;
            buttonPendingUp_[b] = false;
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            int b = GameButton(e.button.button);
            MovePointer({static_cast<float>(e.button.x), static_cast<float>(height_ - e.button.y)});
            if (b < 0) break;
            if (buttonForUi_[b]) {
                buttonForUi_[b] = false;
                uiReleasePending_[b] = true;
                break;
            }
            if (!buttonForGame_[b]) break;  // a press from before the window had the pointer
            if (buttonPressedNow_[b]) {
                buttonPendingUp_[b] = true;
            } else {
                Input::SetMouseButton(b, false);
                buttonForGame_[b] = false;
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (uiHasPointer) break;
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            Input::AddScroll({flip * static_cast<float>(e.wheel.x), flip * static_cast<float>(e.wheel.y)});
            break;
        }
        case SDL_KEYDOWN: {
            KeyCode k = KeyFor(e.key.keysym.sym);
            if (k == KeyCode::None || e.key.repeat || uiHasKeyboard) break;
            Input::SetKey(k, true);
            keysPressedNow_.push_back(k);
            break;
        }
        case SDL_KEYUP: {
            KeyCode k = KeyFor(e.key.keysym.sym);
            if (k == KeyCode::None) break;
            if (std::find(keysPressedNow_.begin(), keysPressedNow_.end(), k) != keysPressedNow_.end()) {
                keysPendingUp_.push_back(k);
            } else {
                Input::SetKey(k, false);
            }
            break;
        }
        case SDL_FINGERDOWN: {
            Finger f;
            f.id = FreeFingerId();
            f.position = f.reported = ToScreen(e.tfinger.x, e.tfinger.y);
            f.began = true;
            f.ui = uiHasPointer;
            fingers_[e.tfinger.fingerId] = f;
            break;
        }
        case SDL_FINGERMOTION: {
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it != fingers_.end()) it->second.position = ToScreen(e.tfinger.x, e.tfinger.y);
            break;
        }
        case SDL_FINGERUP: {
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it != fingers_.end()) {
                it->second.position = ToScreen(e.tfinger.x, e.tfinger.y);
                it->second.ended = true;
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Releases that happen elsewhere never arrive: let go of everything so nothing sticks.
                for (int b = 0; b < 3; ++b) {
                    if (buttonForGame_[b]) Input::SetMouseButton(b, false);
                    buttonForGame_[b] = buttonPendingUp_[b] = buttonForUi_[b] = false;
                }
                for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) Input::SetKey(static_cast<KeyCode>(k), false);
                for (auto& [sdlId, f] : fingers_) {
                    f.ended = true;
                    f.canceled = true;
                }
            }
            break;
        default: break;
    }
}

void InputBridge::FinishEvents() {
    std::vector<engine::Touch> touches;
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        Finger& f = it->second;
        if (f.ui) {  // began on a control: the interface's, never the game's
            it = f.ended ? fingers_.erase(it) : std::next(it);
            continue;
        }
        engine::Touch t;
        t.fingerId = f.id;
        t.position = f.position;
        t.deltaPosition = f.position - f.reported;
        bool remove = false;
        if (f.began) {  // a touch that also ended this frame ends next frame, so its start is seen
            // where it began: a move in the same frame is the next frame's movement
            t.phase = engine::TouchPhase::Began;
            t.position = f.reported;
            t.deltaPosition = engine::Vector2::zero();
            f.began = false;
            touches.push_back(t);
            ++it;
            continue;
        } else if (f.ended) {
            t.phase = f.canceled ? engine::TouchPhase::Canceled : engine::TouchPhase::Ended;
            remove = true;
        } else {
            t.phase = t.deltaPosition == engine::Vector2::zero() ? engine::TouchPhase::Stationary
                                                                 : engine::TouchPhase::Moved;
        }
        f.reported = f.position;
        touches.push_back(t);
        it = remove ? fingers_.erase(it) : std::next(it);
    }
    // Touches only when there are (or just were) any: a script may feed touches of its own.
    if (!touches.empty() || reportedTouches_) Input::SetTouches(touches);
    reportedTouches_ = !touches.empty();
}

}  // namespace carrom::window
