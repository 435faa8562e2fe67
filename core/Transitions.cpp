// Timed view transitions: the camera down from the menu view or back to the player's side, and the half turn
// between the two baselines of a two-player game on one device.
#include "core/AIControl.h"
#include "core/Push.h"
#include "core/ViewState.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/Render.h"
#include "online/PhotonControl.h"

namespace carrom {

namespace {
AIControl* Controller() {
    GameObject* go = Engine::current->scene().FindAny("AIController");
    return go ? go->GetComponent<AIControl>() : nullptr;
}
// Looked up afresh on each call; null while there is no striker or it has no Push.
Push* Striker() { return AIControl::playerdisc ? AIControl::playerdisc->GetComponent<Push>() : nullptr; }
void Hide(GameObject* go) {
    if (go) go->SetActive(false);
}
}  // namespace

// Serves two kinds of object, told apart by name: the main camera returns to its resting pitch and
// position, while another object only turns to the yaw of the side in play. Zoom is restored in
// both cases. GO must not be null.
Routine AIControl::MoveCameraBack(GameObject* GO, float time) {
    Camera* cam = Camera::main();
    bool isCamera = GO && GO->name == "Main Camera";
    Quaternion target = isCamera ? Quaternion::Euler(shared::PinchZoom::kRestingPitch, 0, 0)
                                 : (Push::board_flipped ? Quaternion::Euler(0, 180, 0) : Quaternion::identity());
    rotating = true;
    float elapsed = 0;
    Quaternion start = GO->transform.rotation();
    float startFov = cam ? cam->fieldOfView : shared::PinchZoom::originalzoom;
    // A time of zero or less skips the loop, and with it the division, leaving the view as it is;
    // the steps after the loop still run.
    while (elapsed < time) {
        elapsed += Time::deltaTime;
        float t = elapsed / time;
        if (cam) cam->fieldOfView = Mathf::Lerp(startFov, shared::PinchZoom::originalzoom, t);
        // Blends from the current position, not from a saved start, so the move eases out: with t
        // at 0.25, 0.5, 0.75 and 1 it has covered 25, 62.5, 90.6 and 100 percent. Rotation and
        // zoom run from fixed starts.
        if (isCamera)
            GO->transform.SetPosition(Vector3::Lerp(GO->transform.position(), shared::PinchZoom::original_position, t));
        GO->transform.SetRotation(Quaternion::Slerp(start, target, t));
        co_await EndOfFrame();
    }
    // The flag makes this run once until something clears it again.
    if (Push* push = Striker(); push && !push->goti_material_active) {
        for (GameObject* piece : allgeeties) {
            if (auto* r = piece->GetComponent<MeshRenderer>()) r->enabled = true;
        }
        push->goti_material_active = true;
        if (PhotonControl::room_owner && push->arrow) {
            if (auto* r = push->arrow->GetComponent<MeshRenderer>()) r->enabled = true;
        }
    }
    if (AIControl* ai = Controller()) {
        selectcolormenuactive = false;
        Hide(ai->selectcolormenu);
        mainmenuactive = false;
        Hide(ai->mainmenu);
        Hide(ai->namesetup_menu);
    }
    rotating = false;
    // Keeps the stored pan angles in line with the side in play.
    shared::CameraPan::rotationX = Push::board_flipped ? 180.0f : 0.0f;
    shared::CameraPan::rotationY = 0;
    co_await NextFrame();
}

// Turns the board view to the other baseline in a two-player game, or to the near one otherwise,
// then puts the striker there ready for placing. Needs the "Sphere" object, the stored data and a
// striker.
Routine AIControl::MoveToPosition(float time) {
    GameObject* GO = GameObject::Find("Sphere");
    rotating = true;
    float elapsed = 0;
    Quaternion start = GO->transform.rotation();
    // Must be read before board_flipped is overwritten below. A two-player game with the board
    // unflipped goes to the far side; every other case goes to the near side.
    bool nearSide = Push::board_flipped || !Push::stored_data->two_player;
    float yaw = nearSide ? 0.0f : 180.0f;
    Push::stored_data->flipboard = !nearSide;
    Quaternion target = Quaternion::Euler(0, yaw, 0);
    Push::board_flipped = true;  // for the duration of the move
    shared::CameraPan::rotationX = yaw;
    shared::CameraPan::rotationY = 0;
    // The limits are 40 degrees either way of the new yaw, so 180 gives 140 to 220.
    shared::CameraPan::minimumX = nearSide ? -40.0f : 140.0f;
    shared::CameraPan::maximumX = nearSide ? 40.0f : 220.0f;
    shared::CameraPan::minimumY = -40;
    shared::CameraPan::maximumY = 30;
    while (elapsed < time) {
        elapsed += Time::deltaTime;
        GO->transform.SetRotation(Quaternion::Slerp(start, target, elapsed / time));
        co_await EndOfFrame();
    }
    Push* push = Striker();
    push->cuecollider->isTrigger = true;
    push->transform().SetPosition(nearSide ? Push::originaldiscposition : Push::flipped_position);
    // Replaces the temporary value with the side actually reached, which the next call reads to
    // choose the opposite one.
    Push::board_flipped = !nearSide;
    SetStrikerRenderers(true);
    push->rb->isKinematic = true;
    Push::touching_geeti = 0;
    Push::moving_horizontal = true;
    Push::cuemoving = 0;
    rotating = false;
    // Releases the lock that TurnRoutine sets when a shot starts.
    shared::CameraPan::cameralock = false;
    co_await NextFrame();
}

}  // namespace carrom
