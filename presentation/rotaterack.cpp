// Rack rotation: press on the handle, drag sideways to turn the rack, release to end the rack phase.
#include "presentation/rotaterack.h"

#include "core/AIControl.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "menus/Notice.h"
#include "menus/VoumeUpdater.h"

namespace carrom {

void rotaterack::Start() {
    mouseupcounter = 0;
    if (!rotateText) {
        if (GameObject* go = gameObject->scene->FindAny("controlText")) rotateText = go->GetComponent<Text>();
    }
}

void rotaterack::Update() {
    if (!AIControl::colorselected) return;
    const bool released = Input::GetMouseButtonUp(0) || Input::GetButtonUp("Fire1");
    if (AIControl::rotating) {
        // The tap that starts the game also starts the camera's move down to the board, so its release comes
        // while the camera moves: it still counts as the first release, or the first drag on the handle would
        // only arm it. Nothing else happens until the camera is down.
        if (released && mouseupcounter == 0) ++mouseupcounter;
        return;
    }
    Scene& scene = *gameObject->scene;

    // Press: only once the game-starting tap has been released.
    if ((Input::GetMouseButtonDown(0) || Input::GetButtonDown("Fire1")) && mouseupcounter == 1) {
        getTarget = nullptr;
        if (Camera* cam = Camera::main()) {
            Ray ray = cam->ScreenPointToRay(Input::mousePosition());
            RaycastHit hit;
            if (Physics::Raycast(ray.origin, ray.direction, hit, Physics::Infinity, Layers::AllLayers))
                getTarget = hit.gameObject;
        }
        if (getTarget == gameObject) isMouseDragging = true;
    }

    // Release: the second one ends the rack phase, pressed on the handle or not. A click on a control (the Menu
    // button, the pause menu's buttons) is not a release on the board: the rack can still be turned after it.
    if (released) {
        if (mouseupcounter != 1) {
            ++mouseupcounter;
        } else if (!Input::ReleasedFromInterface(0)) {
            if (rotateText && VoumeUpdater::SoundVol && VoumeUpdater::SoundVol->controls_reminder == 1)
                rotateText->text = kStrikerHint;
            // A release away from the handle (a tap or drag on the striker, most often) ended the rack turn and did
            // nothing else: say so, or a newcomer sees the striker ignore them.
            if (!isMouseDragging) Notice::Post(kRackSetNotice);
            isMouseDragging = false;
            if (GameObject* arrow = scene.FindAny("geeties/arrow")) arrow->SetActive(false);
            gameObject->SetActive(false);
        }
    }

    // Drag: a finger moves in pixels, the mouse in axis units.
    if (isMouseDragging) {
        float dx = Input::GetAxis("Mouse X");
        if (Input::touchCount() > 0) dx = Input::GetTouch(0).deltaPosition.x;
        if (GameObject* rack = scene.FindAny("geeties")) rack->transform.Rotate(Vector3(0, dx * -2.0f * speed, 0));
    }
}

}  // namespace carrom
