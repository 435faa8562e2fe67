// Pocket detection: each physics step a pocket sweeps a sphere straight down from itself and takes what has
// fallen in. Also the pocket's images beyond the rails, computed on its first step.
#include "rules/Pocket.h"

#include <cmath>

#include "core/AIControl.h"
#include "core/DumpHelpers.h"
#include "core/Push.h"
#include "core/SupportFunctions.h"
#include "core/striker_collision.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/StateRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Random.h"
#include "menus/VoumeUpdater.h"
#include "online/PhotonControl.h"
#include "rules/Rules.h"

namespace carrom {

void Pocket::Start() {
    whitescore = blackscore = 0;
    owedwhitepieces = owedblackpieces = 0;
    audio = gameObject->GetComponent<AudioSource>();
    starting_volume = audio ? audio->volume : 1.0f;
    striker = GameObject::Find("CueDisk");
}

void Pocket::place_pocket_phantoms() {
    float y = AIControl::disclevelYaxis;
    Vector3 q = transform().position();
    q.y = y;
    auto level = [y](Vector3 v) { return Vector3(v.x, y, v.z); };
    const Vector3 right = Vector3::right(), forward = Vector3::forward();
    Vector3 topLeftPoint = level(AIControl::reboundpocket3);

    topmirrorpoint = AIControl::NearestPointOnLine(topLeftPoint, AIControl::TopMirror, q);
    top_magnitude = (topmirrorpoint - q).magnitude();
    topboard_position = topmirrorpoint + forward * top_magnitude;
    leftmirrorpoint = AIControl::NearestPointOnLine(topLeftPoint, AIControl::LeftMirror, q);
    left_magnitude = (leftmirrorpoint - q).magnitude();
    leftboard_position = leftmirrorpoint - right * left_magnitude;
    rightmirrorpoint = AIControl::NearestPointOnLine(level(AIControl::reboundpocket4), AIControl::RightMirror, q);
    right_magnitude = (rightmirrorpoint - q).magnitude();
    rightboard_position = rightmirrorpoint + right * right_magnitude;
    bottommirrorpoint = AIControl::NearestPointOnLine(level(AIControl::reboundpocket2), AIControl::BottomMirror, q);
    bottom_magnitude = (bottommirrorpoint - q).magnitude();
    bottomboard_position = bottommirrorpoint - forward * bottom_magnitude;
    phantompositions = {topboard_position, leftboard_position, rightboard_position, bottomboard_position};

    topleft_cornerboard_position = topboard_position - right * 2 * left_magnitude;
    topright_cornerboard_position = topboard_position + right * 2 * right_magnitude;
    bottomright_cornerboard_position = bottomboard_position + right * 2 * right_magnitude;
    bottomleft_cornerboard_position = bottomboard_position - right * 2 * left_magnitude;
    cornerphantompositions = {topleft_cornerboard_position, topright_cornerboard_position,
                              bottomright_cornerboard_position, bottomleft_cornerboard_position};

    hyperbottom_position = bottomboard_position - forward * 2 * top_magnitude;
    hypertop_position = topboard_position + forward * 2 * bottom_magnitude;
    hyperleft_position = leftboard_position - right * 2 * right_magnitude;
    hyperright_position = rightboard_position + right * 2 * left_magnitude;
    hyperphantompositions = {hyperbottom_position, hypertop_position, hyperleft_position, hyperright_position};
    variablesassigned = true;
}

static float HorizontalSpeed(GameObject* go) {
    auto* rb = go->GetComponent<Rigidbody>();
    if (!rb) return 0;
    Vector3 v = rb->velocity();
    return std::max(std::fabs(v.x), std::fabs(v.z));
}

// A fast body is taken four times in five; one in five it rattles on for this step.
static bool RattlesPast(GameObject* go) { return HorizontalSpeed(go) > Pocket::kFastSpeed && Random::Range(1, 6) == 2; }

void Pocket::TakePiece(GameObject* piece) {
    auto* sc = piece->GetComponent<striker_collision>();
    if (auto* rb = piece->GetComponent<Rigidbody>()) {
        rb->isKinematic = true;
        rb->useGravity = false;
    }
    if (auto* col = piece->GetComponent<Collider>()) col->isTrigger = true;
    if (sc) {
        sc->pocketed = true;
        sc->pocketer = Rules::currentplayer && Rules::currentplayer->playername ? *Rules::currentplayer->playername : "";
        piece->transform.SetPosition(sc->original_location - Vector3(0, 3, 0));
    }
}

void Pocket::FixedUpdate() {
    // 1. Images on the first step; the pruning once all four pockets have theirs.
    if (!variablesassigned) place_pocket_phantoms();
    if (!phantomsremoved) {
        bool all = true;
        for (const Vector3& p : {AIControl::pocket1, AIControl::pocket2, AIControl::pocket3, AIControl::pocket4}) {
            GameObject* go = SupportFunctions::GetRealPocket(p);
            auto* pc = go ? go->GetComponent<Pocket>() : nullptr;
            all = all && pc && pc->variablesassigned;
        }
        if (all) {
            SupportFunctions::Remove_Local_Phatom();
            phantomsremoved = true;
        }
    }

    const bool online = PhotonControl::PhotonGame;
    const Vector3 down = -transform().up();
    const float volume = VoumeUpdater::SoundVol ? VoumeUpdater::SoundVol->volume : 1.0f;

    // 2. The piece sweep.
    // Online only the device that holds the striker detects; the other learns of each piece by a remote call.
    const bool detects = !online || PhotonControl::StrikerIsMine();
    PhotonControl* photon = online ? PhotonControl::Instance() : nullptr;
    hitSomething = Physics::SphereCast(transform().position(), kSweepRadius, down, hit);
    if (hitSomething && detects) {
        if (audio) audio->volume = starting_volume * volume;
        GameObject* go = hit.gameObject;
        if ((go->tag == "white" || go->tag == "black" || go->tag == "queen") && !RattlesPast(go)) {
            auto* sc = go->GetComponent<striker_collision>();
            if (!online) {
                if (audio) audio->Play();
                pocketed_in_turn->pocketed_gotis.push_back(go);
                TakePiece(go);
            } else if (photon && sc && !sc->pocketed) {
                if (audio) audio->Play();
                pocketed_in_turn->pocketed_gotis.push_back(go);
                photon->Trigger_PhotonPocket(go->name);
            }
        }
    }

    // 3. The striker sweep.
    playerdischitSomething = Physics::SphereCast(transform().position(), kSweepRadius, down, playerdischit);
    if (!playerdischitSomething || !detects) return;
    GameObject* go = playerdischit.gameObject;
    if (go->tag != "Player") return;
    // Only a striker in play falls in. A frozen one is the last turn's, still lying in the hole when the
    // computer or the other player takes over (it is not put back until they place it): taking it again would
    // charge their coming shot with a pocketed striker it never had.
    if (auto* rb = go->GetComponent<Rigidbody>(); rb && rb->isKinematic) return;
    if (RattlesPast(go)) return;
    if (!audioplayed && audio) audio->Play();
    audioplayed = true;
    pocketed_in_turn->discpotted = true;
    if (auto* col = go->GetComponent<Collider>()) col->isTrigger = true;
    if (photon) photon->Turn_Off_Cue_Mesh();
    else SetStrikerRenderers(false);
}

void Pocket::DumpSceneValues(Json& o) {
    // Each pocket's images, by tag.
    if (!Engine::current) return;
    for (int i = 1; i <= 4; ++i) {
        GameObject* go = Engine::current->scene().FindWithTag("pocket" + std::to_string(i));
        auto* pc = go ? go->GetComponent<Pocket>() : nullptr;
        if (!pc) continue;
        o["pocket" + std::to_string(i)] = Json{{"variablesassigned", pc->variablesassigned},
                                               {"phantomsremoved", pc->phantomsremoved},
                                               {"phantompositions", dump::Vecs(pc->phantompositions)},
                                               {"cornerphantompositions", dump::Vecs(pc->cornerphantompositions)},
                                               {"hyperphantompositions", dump::Vecs(pc->hyperphantompositions)}};
    }
}

}  // namespace carrom
