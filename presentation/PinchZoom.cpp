// Pinch and wheel zoom of the perspective camera.
#include "presentation/PinchZoom.h"

#include "engine/input/Input.h"
#include "engine/math/Vector2.h"
#include "engine/render/Render.h"
#include "presentation/CameraPan.h"

namespace carrom {

// Sets the shared resting values that BoardFraming computes its fit from; the camera's current
// field of view is left alone.
void PinchZoom::Start() {
    camera_ = gameObject->GetComponent<Camera>();
    originalzoom = kRestingZoom;
    original_position = kRestingPosition;
}

// A missing camera counts as blocked, which lets Pinch and Scroll use camera_ unchecked.
bool PinchZoom::Blocked() const {
    for (GameObject* menu : {mainmenu, moresettingsmenu, settingsmenu, gameovermenu, quitgamemenu, nextroundmenu}) {
        if (menu && menu->activeInHierarchy()) return true;
    }
    return CameraPan::cameralock || !camera_;
}

void PinchZoom::Update() {
    if (Blocked()) return;
    // One finger is left to the orbit drag, and three or more do nothing.
    if (Input::touchCount() == 2) {
        Pinch();
    } else if (Input::touchCount() == 0) {
        Scroll();
    }
}

void PinchZoom::Pinch() {
    Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
    // The earlier gap is rebuilt by taking each finger's movement back off its position. A gap
    // growing from 100 to 120 gives -20, which lowers the field of view by 20 times
    // perspectiveZoomSpeed, down to kMinFov at the least.
    float before = Vector2::Distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
    float now = Vector2::Distance(a.position, b.position);
    // Spreading the fingers narrows the view.
    camera_->fieldOfView = Mathf::Clamp(camera_->fieldOfView + (before - now) * perspectiveZoomSpeed, kMinFov, kMaxFov);
}

void PinchZoom::Scroll() {
    float notches = Input::mouseScrollDelta().y;
    if (notches == 0.0f) return;
    // Wheel forward zooms in, like spreading the fingers.
    camera_->fieldOfView = Mathf::Clamp(camera_->fieldOfView - notches * scrollZoomSpeed, kMinFov, kMaxFov);
}

}  // namespace carrom
