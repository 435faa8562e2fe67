// Player 1 as a computer: the board turned round for the search, the choice and blur of the game's turn driver,
// then the strike from the near baseline.
#include "tools/sim/ComputerHand.h"

#include "core/AIControl.h"
#include "core/Push.h"
#include "core/striker_collision.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Random.h"
#include "menus/VoumeUpdater.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"

namespace carrom::sim {

namespace {
Vector3 Turned(const Vector3& v) { return Vector3(-v.x, v.y, -v.z); }
striker_collision* Sc(GameObject* g) { return g->GetComponent<striker_collision>(); }
std::string Swapped(const std::string& who) { return who == "player1" ? "AI" : who == "AI" ? "player1" : who; }
}  // namespace

void ComputerHand::Decide(bool breakShot) {
    // A new board is a new scene: what was remembered refers to the last one's pieces.
    if (Engine::current->loadedScenes() != scene_) {
        memory_ = ShotMemory();
        scene_ = Engine::current->loadedScenes();
    }
    AIControl* ai = GameObject::Find("AIController")->GetComponent<AIControl>();
    Transform& striker = AIControl::playerdisc->transform;
    const auto& all = AIControl::allgeeties;
    const bool standard = VoumeUpdater::SoundVol->game_mode == "standard";
    const std::string mine = Rules::player1 && Rules::player1->playerColour ? *Rules::player1->playerColour : "white";

    // The board turned round: player 1's baseline becomes the far one the search plans from, and player 1 plays
    // the computer's part ("AI" and "player1" swap as the queen's pocketer).
    std::vector<Vector3> saved;
    for (GameObject* g : all) {
        saved.push_back(g->transform.position());
        g->transform.SetPosition(Turned(g->transform.position()));
    }
    striker_collision* queen = Sc(AIControl::queengeetie);
    const std::string pocketer = queen->pocketer;
    queen->pocketer = Swapped(pocketer);
    std::vector<GameObject*> pieces = standard ? GameObject::FindGameObjectsWithTag(mine) : all;
    if (standard) pieces.push_back(AIControl::queengeetie);
    const auto computersPieces = AIControl::AIpiecearray;
    AIControl::AIpiecearray.clear();
    for (GameObject* g : pieces)
        if (!Sc(g)->pocketed) AIControl::AIpiecearray.push_back(g);
    for (GameObject* g : all) Sc(g)->place_phantom_positions();
    const int computersScore = ai->AIScore;
    ai->AIScore = mine == "white" ? Pocket::whitescore : Pocket::blackscore;
    AIControl::CurrentShotOptions.clear();
    ai->Canonbankshots.clear();
    ai->moved = false;

    ai->visiblepockets();
    ai->FindCandidatePositions();
    memory_.NoteBoard(all);
    rotateRack_ = false;
    if (breakShot) {
        // As the computer breaks: a random scanned point but the last, the rack turned, a firm shot at the centre.
        const auto& list = ai->list;
        if (!list.empty()) striker.SetPosition(list[list.size() == 1 ? 0 : Random::Range(0, static_cast<int>(list.size()) - 1)]);
        rotateRack_ = true;
        force = Random::Range(400.0f, 450.0f);
        aim = Vector3(0, 0, 0);
        kind = "break";
    } else {
        ai->SearchCandidatePositions();
        const int best = memory_.Choose(AIControl::CurrentShotOptions);
        if (best >= 0) {
            ShotOptions chosen = *AIControl::CurrentShotOptions[best];
            float r = 0;
            if (difficulty == 0) r = Random::Range(-0.2f, 0.2f);
            else if (difficulty == 1) r = Random::Range(-0.04f, 0.04f);
            chosen.target_vector.x *= 1 + r;
            chosen.target_vector.z *= 1 + r;
            force = ai->ChosenShotForce(*AIControl::CurrentShotOptions[best], chosen.target_vector);
            striker.SetPosition(chosen.cueposition);
            aim = Vector3(chosen.target_vector.x, chosen.cueposition.y, chosen.target_vector.z);
            kind = chosen.shot_type;
        } else {
            ShotMemory::Fallback(memory_.NextFallback(), ai->list, AIControl::AIpiecearray, striker, aim, force);
            kind = "fallback";
        }
    }
    cue = striker.position();

    // The board as it was, for the computer's next turn.
    for (size_t i = 0; i < all.size(); ++i) all[i]->transform.SetPosition(saved[i]);
    queen->pocketer = pocketer;
    AIControl::AIpiecearray = computersPieces;
    for (GameObject* g : all) Sc(g)->place_phantom_positions();
    ai->AIScore = computersScore;
    ai->moved = false;
    AIControl::CurrentShotOptions.clear();
    ai->Canonbankshots.clear();
    cue = Turned(cue);
    aim = Turned(aim);
    striker.SetPosition(cue);
}

void ComputerHand::Strike() {
    GameObject* disc = AIControl::playerdisc;
    Transform& t = disc->transform;
    if (rotateRack_) {
        if (GameObject* geeties = GameObject::Find("geeties"))
            geeties->transform.SetRotation(geeties->transform.rotation() *
                                           Quaternion::AngleAxis(Random::Range(0.0f, 179.0f), Vector3::up()));
        rotateRack_ = false;
    }
    auto* rb = disc->GetComponent<Rigidbody>();
    t.SetPosition(cue);
    rb->useGravity = true;
    disc->GetComponent<Collider>()->isTrigger = false;
    rb->isKinematic = false;
    t.LookAt(aim);
    rb->AddForce(t.forward() * force, ForceMode::Impulse);
    memory_.Struck();
    disc->GetComponent<Push>()->StartShotTurn();
}

}  // namespace carrom::sim
