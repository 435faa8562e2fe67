// The turn routine: 2.5 seconds after a shot the rules judge it, the match is saved and the turn is handed over.
#include "core/AIControl.h"
#include "core/Push.h"
#include "core/ViewState.h"
#include "core/striker_collision.h"
#include "engine/physics/Rigidbody.h"
#include "menus/VoumeUpdater.h"
#include "online/PhotonControl.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"

namespace carrom {

namespace {
constexpr double kJudgeAfter = 2.5;
constexpr float kTurnViewSeconds = 1.5f;

std::string GameMode() {
    return VoumeUpdater::SoundVol && VoumeUpdater::SoundVol->game_mode ? *VoumeUpdater::SoundVol->game_mode : "";
}
std::string Name(const std::shared_ptr<PlayerObject>& p) { return p && p->playername ? *p->playername : ""; }
}  // namespace

void Push::StartShotTurn() { StartCoroutine(TurnRoutine()); }

Routine Push::TurnRoutine() {
    // 1-2. Lock the view and wait; whatever still moves is judged where it is. The rolling sound starts at the
    // speed the shot gave the striker (the last step's level is that of a striker at rest) and follows its speed
    // every step from here on.
    shared::CameraPan::cameralock = true;
    routinehasfinished = false;
    // A practice shot stays one even if the opponent arrives while it rolls: it is never judged.
    const bool practiceShot = PhotonControl::practice_mode;
    if (!audio.empty()) {
        audio[0]->volume = StrikerSoundVolume();
        audio[0]->Play();
    }
    co_await WaitForSeconds(kJudgeAfter);

    // 3. Freeze the striker; its rolling sound, which loops while it moves, ends with it.
    if (!audio.empty()) audio[0]->Stop();
    rb->isKinematic = true;
    touching_geeti = 0;
    cuecollider->isTrigger = true;
    std::string shooter = Name(Rules::currentplayer);

    // 4. Judge.
    Rules* rules = AIControl::playerdisc ? GameObject::Find("AIController")->GetComponent<Rules>() : nullptr;
    std::string mode = GameMode();
    if (mode == "standard") nextplayer = rules->Assess_Turn_NewStandard();
    else if (mode != "network") nextplayer = rules->Assess_Turn_Freestyle();
    else if (practiceShot || PhotonControl::practice_mode) nextplayer = Rules::currentplayer;
    else nextplayer = rules->Assess_Turn_NewStandard();

    // 5. A won board ends the cycle here; the board-end menus take over. A board that ended the game has already
    // reset the match (board_winner is cleared with it), so the finished round counts too: handing over would save
    // the finished match again and give the board back to a player behind the game-over menu.
    const bool roundFinished = rules && rules->round_finished;
    if (Rules::board_winner || PhotonControl::photon_board_winner || roundFinished) {
        if (PhotonControl::PhotonGame && PhotonControl::photon_board_winner && Pocket::blackgamescore <= 28 &&
            Pocket::whitegamescore <= 28) {
            if (PhotonControl* photon = PhotonControl::Instance()) photon->SwitchPlayer(true);
            if (function_race) function_race->text = "Push";
            routinehasfinished = true;
        }
        co_return;
    }

    // 6. Save with the next player to move.
    Update_Persistant_Data(nextplayer);
    mouse_dragged = false;
    flipturncolour = nextplayer && nextplayer->playerColour == "white" ? "white" : "black";

    // 7. Hand over.
    if (Name(nextplayer) != shooter && stored_data->two_player) {
        if (PhotonControl::PhotonGame) {
            co_await WaitForSeconds(kJudgeAfter);
            for (GameObject* piece : AIControl::allgeeties) {
                auto* body = piece->GetComponent<Rigidbody>();
                auto* sc = piece->GetComponent<striker_collision>();
                if (body && sc && !sc->pocketed) {
                    body->isKinematic = true;  // stops it
                    body->SetVelocity(Vector3::zero());
                    body->isKinematic = false;
                }
            }
            if (PhotonControl* photon = PhotonControl::Instance()) photon->SwitchPlayer(false);
        } else {
            ApplyAimLook();
            StartCoroutine(AIControl::MoveToPosition(kTurnViewSeconds));
            Update_Persistant_Data(nextplayer);
            ShowHint(kPlacementHint);
        }
    } else if (nextplayer && nextplayer->playertype == "AI") {
        ApplyAimLook();
        AIControl::turntaken = false;
        StartCoroutine(AIControl::MoveCameraBack(GameObject::Find("Sphere"), kTurnViewSeconds));
        if (controlText) controlText->text.clear();
    } else {
        ReturnToBaseline();  // the same human again, or the human after the computer
        if (PhotonControl::PhotonGame)
            if (PhotonControl* photon = PhotonControl::Instance()) photon->TriggerResetCueMesh();
    }

    // 8. End of turn.
    Pocket::pocketed_in_turn->pocketed_gotis.clear();
    Pocket::pocketed_in_turn->discpotted = false;
    Rules::currentplayer = nextplayer;
    if (nextplayer && Rules::player1 && Rules::player2) {
        Rules::opponentplayer = Rules::player1->playerColour != nextplayer->playerColour ? Rules::player1 : Rules::player2;
    }
    Pocket::audioplayed = false;
    routinehasfinished = true;
}

}  // namespace carrom
