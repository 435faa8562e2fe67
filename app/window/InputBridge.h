// SDL events into the engine's input model: mouse (pointer origin bottom-left), wheel, keys, and touches with
// their movement since the last frame. A press and release inside one frame reach the game in two frames, so a
// quick click is never seen as "not held". A press on an interface control is the interface's; its release
// reaches the game too, once the interface has acted on the click (the game counts releases: the click that
// starts a game is the first release of the rack turn), exactly as the automation's control steps hand it over.
#pragma once
#include <SDL.h>

#include <map>
#include <vector>

#include "engine/input/Input.h"

namespace carrom::window {

class InputBridge {
public:
    void SetWindowSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    // At the start of a frame's events: releases held over from the last frame reach the game now.
    // `interfaceHolds[b]`: the interface still saw button b held in the last frame it built, so a click it is
    // about to make has not run yet and the game waits for that release.
    void StartEvents(const bool interfaceHolds[3]);
    // One SDL event. `uiHasPointer`: the pointer is over an interface control, so a press there is the
    // interface's and the game does not see it. `uiHasKeyboard`: a text field is being typed into.
    void Handle(const SDL_Event& e, bool uiHasPointer, bool uiHasKeyboard);
    // After the frame's events: the touches, with phases and movement since the last frame.
    void FinishEvents();

    static engine::KeyCode KeyFor(SDL_Keycode key);

private:
    void MovePointer(engine::Vector2 position);
    struct Finger {
        int id = 0;
        engine::Vector2 position, reported;
        bool began = false, ended = false, canceled = false;
        bool ui = false;  // began on an interface control
    };
    engine::Vector2 ToScreen(float nx, float ny) const {  // SDL's normalised, top-left finger point to pixels
        return {nx * width_, (1.0f - ny) * height_};
    }
    int FreeFingerId() const;

    int width_ = 1280, height_ = 720;
    bool buttonPressedNow_[3] = {};
    bool buttonPendingUp_[3] = {};
    bool buttonForGame_[3] = {};
    bool buttonForUi_[3] = {};          // pressed on a control
    bool uiReleasePending_[3] = {};     // released after a press on a control; the game sees it next
    std::vector<engine::KeyCode> keysPressedNow_, keysPendingUp_;
    std::map<SDL_FingerID, Finger> fingers_;
    bool reportedTouches_ = false;
    engine::Vector2 pendingPointer_;  // a move that came in the frame of a press, applied at the next frame's start
    bool pointerPending_ = false;
};

}  // namespace carrom::window
