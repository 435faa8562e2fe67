// Striker placement along the baseline, strike mode, aiming and firing, and the striker's per-step update.
#include <cmath>

#include "core/AIControl.h"
#include "core/Push.h"
#include "menus/Quit.h"
#include "core/ViewState.h"
#include "menus/VoumeUpdater.h"
#include "online/PhotonControl.h"
#include "core/striker_collision.h"
#include "rules/Rules.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Color.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace carrom {

namespace {
// Turns pointer input into striker placement or a shot, and keeps the striker's state up to date
// in the physics step. Update starts a drag when a press hits the striker; DragHandler then either
// slides it along the baseline or, in strike mode (aimmode 1), measures the pull and draws the
// aiming line. ReleaseHandler fires, enters strike mode after a tap, or goes back to placement.
// FixedUpdate maintains touching_geeti, which blocks aiming and firing while the striker lies on a
// piece. ReturnToBaseline prepares the striker for the next placement.
constexpr float kLimitX = 6.25f;
// The striker may move within a strip 0.2 deep on either side of the board; board_flipped selects
// the far one.
constexpr float kNearLow = -7.2f, kNearHigh = -7.0f, kFarLow = 7.0f, kFarHigh = 7.2f;
// A striker snapped to a baseline's end sits on the baseline's edge nearer the centre.
float SnapZ(bool flipped) { return flipped ? kFarLow : kNearHigh; }
// Past this x on either side the striker jumps to the baseline's end: released at 5.3, it lands at
// 6.16.
constexpr float kSnapFrom = 5.22f;
constexpr float kRightEnd = 6.16f;
constexpr float kLeftEndPlacing = -6.16f, kLeftEndAiming = -5.94f;
constexpr float kMaxImpulse = 400.0f;
constexpr float kMaxAim = 9.0f;
// Dead zone of the pull: a drag of this length or less never fires, which lets the player back out
// of a shot.
constexpr float kArmDistance = 1.5f;

// Full volume stands in until settings are loaded, while HintsOn treats missing settings as hints
// off.
float SettingsVolume() { return VoumeUpdater::SoundVol ? VoumeUpdater::SoundVol->volume : 1.0f; }
bool HintsOn() { return VoumeUpdater::SoundVol && VoumeUpdater::SoundVol->controls_reminder == 1; }
bool IsPiece(const GameObject* go) { return go->tag == "white" || go->tag == "black" || go->tag == "queen"; }
}  // namespace

// Line renderers are left out, so hiding or showing the striker does not change whether the aiming
// line is enabled.
void SetStrikerRenderers(bool enabled) {
    for (const char* tag : {"Player", "cylinder"}) {
        for (GameObject* o : GameObject::FindGameObjectsWithTag(tag)) {
            for (Renderer* r : o->GetComponents<Renderer>()) {
                if (!dynamic_cast<LineRenderer*>(r)) r->enabled = enabled;
            }
        }
    }
}

static void SetLooks(const Material& disc, const Material& cover) {
    if (auto* r = AIControl::playerdisc ? AIControl::playerdisc->GetComponent<MeshRenderer>() : nullptr) r->material = disc;
    if (GameObject* c = GameObject::FindWithTag("cylinder")) {
        if (auto* r = c->GetComponent<MeshRenderer>()) r->material = cover;
    }
}

void Push::ApplyAimLook() { SetLooks(aim_disc_material, aim_disc_cover_material); }
void Push::ApplyStrikeLook() { SetLooks(strike_disc_material, strike_disc_cover_material); }

// With hints switched off the old text stays in place; nothing is cleared here.
void Push::ShowHint(const char* text) {
    if (controlText && HintsOn()) controlText->text = text;
}

bool Push::CurrentPlayerIsHuman() const {
    return Rules::currentplayer && Rules::currentplayer->playertype == "player";
}

void Push::Update() {
    Camera* cam = Camera::main();
    bool pressed = Input::GetMouseButtonDown(0) || Input::GetButtonDown("Fire1");
    // A new drag needs the menus unlocked, ios_button showing and the arrow hidden. In an online
    // game the striker must also belong to this side and photonlock must be off.
    bool inputFree = !Quit::menulock && ios_button && ios_button->activeInHierarchy() &&
                     !(arrow && arrow->activeInHierarchy()) &&
                     (!PhotonControl::PhotonGame || (PhotonControl::StrikerIsMine() && !PhotonControl::photonlock));
    if (pressed && inputFree && cam) {
        Ray ray = cam->ScreenPointToRay(Input::mousePosition());
        RaycastHit hit;
        // Only the nearest hit counts: an object in front of the striker takes the press unless it
        // is named "Cursor".
        getTarget = Physics::Raycast(ray.origin, ray.direction, hit) ? hit.gameObject : nullptr;
        if (getTarget && (getTarget == gameObject || getTarget->name == "Cursor")) {
            isMouseDragging = true;
            PressHandler();
        }
    }
    // Runs in the same frame as the press, so PressHandler must already have stored the depth and
    // offset the drag uses.
    if (isMouseDragging) DragHandler();
    // Not tied to a drag: a click elsewhere on the screen also reaches ReleaseHandler and can end
    // strike mode.
    if (Input::GetMouseButtonUp(0) || Input::GetButtonUp("Fire1")) {
        isMouseDragging = false;
        ReleaseHandler();
    }
}

void Push::PressHandler() {
    if (!CurrentPlayerIsHuman() || !routinehasfinished || Quit::menulock || CoverBoardActive()) return;
    Camera* cam = Camera::main();
    clickTime = static_cast<float>(Time::time);
    screenPoint = cam->WorldToScreenPoint(transform().position());
    mousdownposition = transform().position();
    Vector3 pointer = Input::mousePosition();
    // The gap between the striker's centre and the grabbed point, both at the striker's screen
    // depth. DragHandler adds it back, so the striker does not jump to centre itself under the
    // pointer.
    offset = transform().position() - cam->ScreenToWorldPoint(Vector3(pointer.x, pointer.y, screenPoint.z));
    cuemoving = 1;
}

void Push::DragHandler() {
    if (!CurrentPlayerIsHuman() || !routinehasfinished || AIControl::rotating || Quit::menulock) return;
    Camera* cam = Camera::main();
    // As a trigger the striker slides over pieces instead of pushing them.
    cuecollider->isTrigger = true;
    // Switches on the piece count in FixedUpdate, which keeps touching_geeti current during the
    // drag.
    moving_horizontal = true;
    Vector3 pointer = Input::mousePosition();
    cursorPoint = Vector3(pointer.x, pointer.y, screenPoint.z);
    cursorPosition = cam->ScreenToWorldPoint(cursorPoint) + offset;
    float capsuleRadius = 0.5f;
    if (auto* cyl = dynamic_cast<CylinderCollider*>(cuecollider)) capsuleRadius = cyl->radius;
    if (auto* cap = dynamic_cast<CapsuleCollider*>(cuecollider)) capsuleRadius = cap->radius;
    // The aim point gets a fixed height of 1.3 radii, 0.65 for the fallback radius of 0.5,
    // whatever height the pointer maps to.
    normalisedcursor = Vector3(cursorPosition.x, 1.3f * capsuleRadius, cursorPosition.z);
    // On top of a piece even strike mode falls through to placement, so the striker can be moved
    // off it.
    if (aimmode == 1 && touching_geeti <= 0) {
        AimAndFire(normalisedcursor);
        return;
    }
    rb->isKinematic = true;
    ShowHint(touching_geeti <= 0 ? kPlacementHint : kOnPieceHint);
    horizontal_movement = Input::GetAxis("Horizontal") * speed * Time::deltaTime;
    vertical_movement = Input::GetAxis("Vertical") * speed * Time::deltaTime;
    float low = board_flipped ? kFarLow : kNearLow, high = board_flipped ? kFarHigh : kNearHigh;
    // The pointer may leave the strip but the striker cannot: on the near side a cursor at x 8, z
    // -3 puts it at x 6.25, z -7.0.
    float x = Mathf::Clamp(cursorPosition.x + horizontal_movement, -kLimitX, kLimitX);
    float z = Mathf::Clamp(cursorPosition.z + vertical_movement, low, high);
    transform().SetPosition(Vector3(x, transform().position().y, z));
}

void Push::ReleaseHandler() {
    if (!CurrentPlayerIsHuman() || !routinehasfinished || AIControl::rotating || CoverBoardActive()) return;
    const float endZ = SnapZ(board_flipped);
    Vector3 p = transform().position();
    if (p.x > kSnapFrom) {
        transform().SetPosition(Vector3(kRightEnd, p.y, endZ));
        moving_horizontal = false;
    }
    // Read again because the right-hand snap may just have moved the striker.
    p = transform().position();
    if (p.x < -kSnapFrom) {
        transform().SetPosition(Vector3(kLeftEndPlacing, p.y, endZ));
        moving_horizontal = false;
    }
    // Lying on a piece, the striker can neither fire nor change mode; aimmode keeps its value for
    // the next drag.
    if (touching_geeti > 0) return;

    // Both distance and mouse_dragged come from the last aiming frame. SetupLine sets
    // mouse_dragged only outside the dead zone, so a release without a pull cannot fire.
    const bool fire = aimmode == 1 && distance > kArmDistance && mouse_dragged;
    if (fire) {
        ApplyAimLook();
        aimmode = 0;
        // The line's second point lies opposite the pull, so it gives the shot's direction. Its
        // height is replaced below to keep the shot level.
        Vector3 end = line ? line->GetPosition(1) : transform().position() + heading;
        transform().LookAt(Vector3(end.x, originaldiscposition.y, end.z));
        // The body must be solid and non-kinematic before the impulse: a kinematic body ignores
        // forces, and a trigger would pass through the pieces.
        cuecollider->isTrigger = false;
        rb->isKinematic = false;
        moving_horizontal = false;
        // Uses the forward direction LookAt has just set. The impulse grows with the pull up to
        // the cap: a strength of 50 and a pull of 9 would give 450, cut to 400.
        rb->AddForce(transform().forward() * std::min(strength * distance, kMaxImpulse), ForceMode::Impulse);
        if (PhotonControl::PhotonGame) {
            if (PhotonControl* photon = PhotonControl::Instance()) {
                photon->stop_counter = true;
                photon->TurnOffSpeechAssets();
            }
        }
        if (controlText) controlText->text.clear();
        mouse_dragged = false;
        if (PlayersTurn == "player1" || PlayersTurn == "player2") StartShotTurn();
    }
    // Strike mode is dropped first and granted again only for a tap, so a second tap keeps it
    // while a longer hold or a move ends it.
    aimmode = 0;
    // A shot always ends strike mode: a quick flick released within the tap time is a shot, not a tap, or strike
    // mode would stay on behind the normal look and the next player's first drag would aim instead of moving.
    bool tap = !fire && Time::time - clickTime <= clickdelay &&
               (transform().position() - mousdownposition).magnitude() < 0.1f;
    if (tap) {
        ApplyStrikeLook();
        ShowHint(kStrikeModeHint);
        aimmode = 1;
    } else {
        ApplyAimLook();
        ShowHint(kPlacementHint);
    }
    if (!rb->isKinematic) ApplyAimLook();
    cuemoving = 0;
    // Equal end points shrink the aiming line to nothing without disabling its renderer.
    ResetLine(startingpoint, startingpoint);
}

// Fires nothing itself: it stores heading and distance for ReleaseHandler and redraws the line.
// Distance must be set before SetupLine, which chooses the colours by it.
void Push::AimAndFire(const Vector3& cursor) {
    const float endZ = SnapZ(board_flipped);
    Vector3 p = transform().position();
    if (p.x > kSnapFrom) transform().SetPosition(Vector3(kRightEnd, p.y, endZ));
    else if (p.x < -kSnapFrom) transform().SetPosition(Vector3(kLeftEndAiming, p.y, endZ));
    ShowHint(kAimingHint);
    heading = cursor - transform().position();
    // A pull of 12 counts as 9, though the line is still drawn from the real cursor.
    if (heading.magnitude() > kMaxAim) heading = heading.normalized() * kMaxAim;
    distance = heading.magnitude();
    SetupLine(transform().position(), cursor);
}

void Push::SetupLine(const Vector3& startingPoint, const Vector3& endPoint) {
    if (!line) return;
    line->sortingLayerName = "OnTop";
    line->startWidth = 0.4f;
    line->endWidth = 0.1f;
    line->useWorldSpace = true;
    line->SetPositionCount(2);
    line->SetPosition(0, startingPoint);
    // Half turns about x and z together equal one about the vertical axis, so the pull is mirrored
    // through the striker; the next step doubles its length. With the striker at x 0, z -7 and the
    // pointer at x 1, z -9, the mirrored point is -1, -5 and the line ends at -2, -3.
    Vector3 r = RotatePointAroundPivot(endPoint, transform().position(), Vector3(180, 0, 180));
    line->SetPosition(1, r + (r - startingPoint));
    // Distance is a length, so the upper bound decides. Red tells the player that letting go now
    // will not shoot.
    if (distance >= -kArmDistance && distance <= kArmDistance) {
        line->SetColors(Color::red(), Color::red());
        mouse_dragged = false;
    } else {
        // The blue share at the striker's end rises by 0.2 per unit of pull, for example 0.4 at
        // distance 2.
        line->colorGradient.colorKeys = {{Color(0.07f, 0.78f, distance * 20 / 100), 0.0f}, {Color(0, 1, 0), 1.0f}};
        line->colorGradient.alphaKeys = {{0.9f, 0.0f}, {0.1f, 0.1f}};
        mouse_dragged = true;
    }
}

void Push::ResetLine(const Vector3& startingPoint, const Vector3& endPoint) {
    if (!line) return;
    line->sortingLayerName = "OnTop";
    line->useWorldSpace = true;
    line->SetPositionCount(2);
    line->SetPosition(0, endPoint);
    line->SetPosition(1, startingPoint);
}

void Push::FixedUpdate() {
    if (moving_horizontal) {
        int count = 0;
        Vector3 me = transform().position();
        for (GameObject* piece : AIControl::allgeeties) {
            auto* sc = piece->GetComponent<striker_collision>();
            // Measured between centres, so gapscale has to cover both radii. Pocketed pieces are
            // skipped because they no longer block the baseline.
            if (sc && !sc->pocketed && Vector3::Distance(piece->transform.position(), me) <= gapscale) ++count;
        }
        touching_geeti = count > 0 ? 1 : 0;
        // The board's red tint says the striker lies on a piece; the hint line says it in words, also when the turn
        // starts there and nothing is being dragged. Only the placement hints are swapped, never another one.
        if (CurrentPlayerIsHuman() && controlText) {
            // A reference to the live text: ShowHint changes what it reads, so every comparison
            // has to come before that call.
            const std::string& now = controlText->text;
            const char* wanted = touching_geeti > 0 ? kOnPieceHint : nullptr;
            // Leaving a piece restores the placement hint only if the piece hint is still showing.
            if (now == kOnPieceHint && touching_geeti <= 0) wanted = kPlacementHint;
            if (wanted && now != wanted &&
                (now == kPlacementHint || now == kOnPieceHint || now == shared::rotaterack::kStrikerHint))
                ShowHint(wanted);
        }
    }
    if (AIControl::colorselected && ingamemenu && ingamemenu->activeInHierarchy()) {
        GameObject* white = GameObject::Find("WhiteTurn");
        GameObject* black = GameObject::Find("BlackTurn");
        const Color lit(92 / 255.0f, 1.0f, 79 / 255.0f, 1.0f), plain = Color::white();
        bool whiteToMove = flipturncolour == "white";
        if (auto* img = white ? white->GetComponent<Image>() : nullptr) img->color = whiteToMove ? lit : plain;
        if (auto* img = black ? black->GetComponent<Image>() : nullptr) img->color = whiteToMove ? plain : lit;
    }
    // The sound follows the striker's speed: 50 units a second gives half the settings volume, and
    // a resting striker is silent.
    float v = StrikerSoundVolume();
    for (size_t i = 0; i < audio.size() && i < 2; ++i) audio[i]->volume = v;
}

float Push::StrikerSoundVolume() const { return rb->velocity().magnitude() / 100 * SettingsVolume(); }

void Push::OnCollisionEnter(const Collision& c) {
    float speedOfHit = c.relativeVelocity.magnitude();
    // Hits at speed 2 or less stay silent, and so do hits on pieces. A hit at 30 against anything
    // else plays at 0.3 of the settings volume.
    if (speedOfHit > 2 && !IsPiece(c.gameObject) && audio.size() > 1) {
        audio[1]->volume = speedOfHit / 100 * SettingsVolume();
        audio[1]->Play();
    }
}

void Push::ReturnToBaseline() {
    ApplyAimLook();
    SetStrikerRenderers(true);
    stored_data->flipboard = false;
    Update_Persistant_Data(nextplayer);
    cuecollider->isTrigger = true;
    // Against the computer the striker goes to the near position even when the board is flipped;
    // only a flipped board without an AI as player2 uses the far one.
    bool far = board_flipped && !(stored_data->player2 && stored_data->player2->playertype == "AI");
    transform().SetPosition(far ? flipped_position : originaldiscposition);
    // Kinematic again, the striker drops out of the simulation and stays put until the next shot
    // releases it.
    rb->isKinematic = true;
    touching_geeti = 0;
    // Makes the next physics step count the pieces afresh, so a piece already lying under the
    // striker is noticed before any drag.
    moving_horizontal = true;
    shared::CameraPan::cameralock = false;
    ShowHint(kPlacementHint);
}

// The online variant also clears the board winner flag, which the ordinary return leaves alone.
void Push::reset_disc_photon() {
    ReturnToBaseline();
    PhotonControl::photon_board_winner = false;
}

}  // namespace carrom
