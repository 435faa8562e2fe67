// Orbit drag of the camera rig.
#include "presentation/CameraPan.h"

#include "core/AIControl.h"
#include "core/Push.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Vector2.h"
#include "rules/Rules.h"

namespace carrom {

// The angles, limits and lock are class-wide, so values left by an earlier instance would carry
// over; this puts back the near side's range. The rig itself is not turned here.
void CameraPan::Start() {
    rotationX = rotationY = 0;
    minimumX = -40;
    maximumX = 40;
    minimumY = -30;
    maximumY = 30;
    cameralock = false;
}

// The button tests hold only in the frame of the press, so these conditions decide whether a drag
// begins; they are not asked again while it runs.
bool CameraPan::MayStartDrag() const {
    if (GameObject::Find("Cover")) return false;  // a cover over the board takes the pointer
    if (Rules::currentplayer && Rules::currentplayer->playertype == "AI") return false;
    if (cameralock) return false;
    if (!Input::GetMouseButtonDown(0) && !Input::GetButtonDown("Fire1")) return false;
    if (Push::cuemoving != 0) return false;  // the press belongs to the striker
    return !AIControl::rotating;
}

void CameraPan::Update() {
    if (MayStartDrag()) {
        isMouseDragging = true;
        pressTime_ = Time::time;
        const Vector3 p = Input::mousePosition();
        pressAt_ = Vector2(p.x, p.y);
    }
    // Release is tested after the press, so a press and release within one frame still count as a
    // tap.
    if (Input::GetMouseButtonUp(0) || Input::GetButtonUp("Fire1")) {
        if (isMouseDragging) CountTap();
        isMouseDragging = false;
    } else if (isMouseDragging) {
        DragStep();
    }
}

void CameraPan::CountTap() {
    const Vector3 p = Input::mousePosition();
    const Vector2 at(p.x, p.y);
    const bool tap = Time::time - pressTime_ <= tapTime && Vector2::Distance(at, pressAt_) <= tapSlop;
    if (!tap) {
        // A real drag breaks the sequence: the taps before and after it do not pair up.
        lastTapTime_ = -1;
        return;
    }
    // With tapSlop at 8, the second release may land up to 24 pixels from the first.
    if (lastTapTime_ >= 0 && Time::time - lastTapTime_ <= doubleTapTime &&
        Vector2::Distance(at, lastTapAt_) <= 3 * tapSlop) {
        ResetToSideView(transform());
        // Forgetting the pair makes a third quick tap the first of a new one.
        lastTapTime_ = -1;
        return;
    }
    lastTapTime_ = Time::time;
    lastTapAt_ = at;
}

// The shared angles are set along with the pivot, since DragStep builds the rotation from them.
// The limits must already suit the side: with a maximumX of 40, a rotationX of 180 would jump to
// 40 at the next drag step.
void CameraPan::ResetToSideView(Transform& pivot) {
    rotationX = Push::board_flipped ? 180.0f : 0.0f;
    rotationY = 0;
    pivot.SetLocalRotation(Quaternion::Euler(-rotationY, rotationX, 0));
}

void CameraPan::DragStep() {
    float dx = Input::GetAxis("Mouse X");
    float dy = Input::GetAxis("Mouse Y");
    if (Input::touchCount() > 0) {  // a finger moves in pixels, not axis units
        Vector2 d = Input::GetTouch(0).deltaPosition;
        dx = d.x;
        dy = d.y;
    }
    rotationX = Mathf::Clamp(rotationX + dx * speed * Time::deltaTime, minimumX, maximumX);
    rotationY = Mathf::Clamp(rotationY + dy * speed * Time::deltaTime, minimumY, maximumY);
    // Absolute, from the accumulated angles: a camera move must reset them or the next step undoes it.
    transform().SetLocalRotation(Quaternion::Euler(-rotationY, rotationX, 0));
}

}  // namespace carrom
