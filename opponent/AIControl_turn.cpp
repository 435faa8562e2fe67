// The computer's turn: the per-frame trigger, the turn's candidate pieces, the turn driver (baseline scan, search
// at every free position, choice, difficulty blur, force), the firing routine and the debug text.
#include <algorithm>
#include <iomanip>
#include <sstream>

#include "core/AIControl.h"
#include "core/Push.h"
#include "core/SupportFunctions.h"
#include "core/striker_collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Render.h"
#include "engine/services/Random.h"
#include "engine/ui/UI.h"
#include "menus/VoumeUpdater.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"

namespace carrom {

namespace {
// Runs the computer's turn from the frame it falls due to the impulse on the striker. Update
// gathers the candidate pieces and calls TakeTurn, which lists the free striker positions,
// searches a shot from each, and sends either the chosen shot or a fallback to the FireShot
// coroutine. The steps hand data on through members, chiefly list, AIpiecearray and
// CurrentShotOptions, so their order matters. The striker's own transform is the working cursor
// throughout: it is really moved while positions are tested and searched. ShotMemory links one
// turn to the next, so that a shot which moved nothing can be recognised.
bool Active(GameObject* go) { return go && go->activeInHierarchy(); }
// A null string matches nothing, so an unset name, colour or mode counts as "not this one".
bool Is(const NullableString& s, const char* v) { return s && *s == v; }
striker_collision* Sc(GameObject* g) { return g ? g->GetComponent<striker_collision>() : nullptr; }


std::string Vec1(const Vector3& v) {
    std::ostringstream o;
    o << std::fixed << std::setprecision(1) << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return o.str();
}
std::string Num(float f) {
    std::ostringstream o;
    o << f;
    return o.str();
}
}  // namespace

// Looks up only what the scene has not already wired. A menu that is not found stays null, and
// Active() reads null as closed, so it does not hold up the turn.
void AIControl::Awake() {
    Scene& scene = *gameObject->scene;
    if (!pausemenu) pausemenu = scene.FindAny("pausemenu");
    if (!quitgamemenu) quitgamemenu = scene.FindAny("quitgamemenu");
    if (!Debugtext) {
        if (GameObject* t = scene.FindAny("Debugtext")) Debugtext = t->GetComponent<Text>();
    }
}

// Runs each frame but searches once per turn: turntaken shuts the gate after TakeTurn returns,
// although the strike itself comes later from the coroutine. The score is refreshed before the
// in-progress check.
void AIControl::Update() {
    const auto& cur = Rules::currentplayer;
    bool due = !turntaken && cur && Is(cur->playername, "AI") && !mainmenuactive && colorselected &&
               !Active(pausemenu) && !Active(quitgamemenu);
    if (!due) return;
    AIScore = Is(cur->playerColour, "white") ? Pocket::whitescore : Pocket::blackscore;
    if (shot_selection_in_progress) return;
    UpdateGeetiCount();
    // Emptied before the search because TakeTurn appends to the sorted lists; leftovers would mix
    // shots from an earlier board into this one.
    CurrentShotOptions.clear();
    for (auto* l : {&Stragihtshots, &Bankshots, &Canonshots, &Reboundshots, &CanonReboundshots, &Cutshots,
                    &DeferredShots, &TripleCanonShots, &DoubleReboundShots, &Canonbankshots, &CornerReboundShots})
        l->clear();
    // Done for both colours, not just the computer's candidates, and before TakeTurn starts its
    // search.
    for (GameObject* g : allgeeties)
        if (striker_collision* sc = Sc(g); sc && !sc->pocketed) sc->place_phantom_positions();
    TakeTurn();
    turntaken = true;
}

// Rebuilds the pieces the computer may aim at: in the "standard" mode its own colour plus the
// queen, otherwise the whole set. Null and pocketed entries are dropped in the last loop, so the
// queen can be added without a check.
void AIControl::UpdateGeetiCount() {
    std::vector<GameObject*> candidates;
    if (VoumeUpdater::SoundVol && Is(VoumeUpdater::SoundVol->game_mode, "standard")) {
        WhiteGeeties = GameObject::FindGameObjectsWithTag("white");
        BlackGeeties = GameObject::FindGameObjectsWithTag("black");
        // The computer is always player 2.
        bool white = Push::stored_data && Push::stored_data->player2 &&
                     Is(Push::stored_data->player2->playerColour, "white");
        candidates = white ? WhiteGeeties : BlackGeeties;
        candidates.push_back(queengeetie);
    } else {
        candidates = allgeeties;
    }
    AIpiecearray = {};
    allphantomgeeties = {};
    for (GameObject* g : candidates) {
        striker_collision* sc = Sc(g);
        if (!sc || sc->pocketed) continue;
        AIpiecearray.push_back(g);
        allphantomgeeties.insert(allphantomgeeties.end(), sc->phantompositions.begin(), sc->phantompositions.end());
    }
}

// Fills list with the striker positions clear of pieces. It steps from AIEndVector towards
// AIStartVector until x is -5 or less, then tries the two red dots, which are tested even when the
// scan is skipped. The striker is left on reddotpositiona.
void AIControl::FindCandidatePositions() {
    Transform& t = playerdisc->transform;
    list.clear();
    if (!moved) {
        cuecollider->isTrigger = true;  // the striker no longer collides while it is moved about
        t.SetPosition(AIEndVector);
        moved = true;
    }
    // A position is free only if no piece centre is nearer than 1.1: a piece at 1.0 blocks it, one
    // at exactly 1.1 does not.
    auto freeHere = [&] {
        invalid_count = 0;
        Vector3 s = t.position();
        for (GameObject* g : allgeeties)
            if ((g->transform.position() - s).magnitude() < 1.1f) ++invalid_count;
        if (invalid_count == 0) list.push_back(s);
    };
    // A striker without size cannot step along the baseline: the scan would never end.
    if (cuecollider_radius > 0) {
        // The facing is set anew before each step because the step follows forward(). The limit is
        // checked before freeHere, so the point that passes x = -5 is not recorded.
        while (t.position().x > -5.0f) {
            t.LookAt(AIStartVector);
            freeHere();
            t.SetPosition(t.position() + t.forward() * cuecollider_radius);
        }
    }
    t.SetPosition(reddotpositionb);
    freeHere();
    t.SetPosition(reddotpositiona);
    freeHere();
}

// Shotselection takes no position argument, so the striker has to stand on each point before the
// call. Afterwards it rests on the last free position, which is where fallback number 0 shoots
// from.
void AIControl::SearchCandidatePositions() {
    Transform& t = playerdisc->transform;
    for (const Vector3& p : list) {
        t.SetPosition(p);
        Shotselection();
    }
    for (const Vector3& p : list) t.SetPosition(p);
}

// The highest shot_difficulty wins, so a larger value means a more wanted shot here. Ties go to
// the earlier entry: 3, 7, 7 gives index 1. An empty list gives -1.
int AIControl::BestCandidate(const std::vector<std::shared_ptr<ShotOptions>>& options) {
    int best = -1;
    for (size_t i = 0; i < options.size(); ++i)
        if (best < 0 || options[i]->shot_difficulty > options[best]->shot_difficulty) best = static_cast<int>(i);
    return best;
}

// The fallback number picks position, piece and style together. With 3 free positions and 2 pieces
// left, number 5 takes position 5 % 3 = 2, piece (5 / 4) % 2 = 1 and style 5 % 4 = 1, straight at
// the piece with force 250.
void AIControl::FallbackShot(Vector3& aim, float& impulse) {
    ShotMemory::Fallback(memory_.NextFallback(), list, AIpiecearray, playerdisc->transform, aim, impulse);
}

void AIControl::TakeTurn() {
    visiblepockets();
    shot_selection_in_progress = true;
    if (!Rules::currentplayer || !Is(Rules::currentplayer->playertype, "AI")) {
        // Not the computer's turn after all: leave no search marked as running, or no later turn would start.
        shot_selection_in_progress = false;
        return;
    }
    FindCandidatePositions();
    Transform& t = playerdisc->transform;
    // Has to come before this turn's choice: it judges the previous shot by whether its target has
    // moved by less than 0.05 since, and then forgets that shot.
    memory_.NoteBoard(allgeeties);

    // Stays empty on a break or a fallback; only a shot taken from the candidates sets it.
    played.reset();
    float fireForce = 150;
    Vector3 fireAim(0, 0, 0);
    if (breakshot) {
        if (!list.empty()) {
            int i = list.size() == 1 ? 0 : Random::Range(0, static_cast<int>(list.size()) - 1);
            t.SetPosition(list[i]);
        }
        if (GameObject* geeties = GameObject::Find("geeties")) {
            float angle = Random::Range(0.0f, 179.0f);
            // Turns the whole rack about the vertical by a random angle, so breaks differ even
            // from the same striker position. The aim stays at the origin.
            geeties->transform.SetRotation(geeties->transform.rotation() * Quaternion::AngleAxis(angle, Vector3::up()));
        }
        breakshot = false;
        // Goes to FireShot directly and not through BoundForce, so the cap of 400 does not apply
        // to the break.
        fireForce = Random::Range(400.0f, 450.0f);
    } else {
        SearchCandidatePositions();
        // For straight, canon and rebound shots the score is pushed together with the shot, so
        // that an index into the scores also finds the shot. displayShotSelection relies on that
        // pairing.
        for (const auto& o : CurrentShotOptions) {
            const std::string& k = o->shot_type;
            if (k == "straight") {
                Stragihtshots.push_back(o);
                haarp_choice_straight.push_back(o->shot_difficulty);
            } else if (k == "canon") {
                Canonshots.push_back(o);
                haarp_choice_canon.push_back(o->shot_difficulty);
            } else if (k == "canon_rebound") {
                CanonReboundshots.push_back(o);
            } else if (k == "rebound") {
                Reboundshots.push_back(o);
                haarp_choice_rebound.push_back(o->shot_difficulty);
            } else if (k == "bank") {
                Bankshots.push_back(o);
            } else if (k == "double_rebound") {
                DoubleReboundShots.push_back(o);
            } else if (k == "corner_rebound") {
                CornerReboundShots.push_back(o);
            }
        }
        for (const char* tag : {"Player", "cylinder"})
            for (GameObject* g : GameObject::FindGameObjectsWithTag(tag))
                if (auto* r = g->GetComponent<Renderer>()) r->enabled = true;

        int best = ChooseCandidate(CurrentShotOptions);
        if (best >= 0) {
            const std::shared_ptr<ShotOptions>& chosen = CurrentShotOptions[best];
            const ShotOptions planned = *chosen;  // the force limits follow the path as planned, before the blur
            float r = 0;
            bool blur = true;
            if (ai_difficulty == 0) r = Random::Range(-0.2f, 0.2f);
            else if (ai_difficulty == 1) r = Random::Range(-0.04f, 0.04f);
            else blur = false;
            // Scales the aim point about the board's origin, so the error grows with distance from
            // it: r = 0.1 moves x 2, z 4 to 2.2, 4.4. The write goes through the shared pointer,
            // so played and the stored option carry the blurred aim as well.
            if (blur) {
                chosen->target_vector.x *= 1 + r;
                chosen->target_vector.z *= 1 + r;
            }
            shotforce = ChosenShotForce(planned, chosen->target_vector);
            played = chosen;
            TriggerShot(chosen);
            fired = 1;
            shot_selection_in_progress = false;
            return;
        }
        FallbackShot(fireAim, fireForce);
    }
    firing_ = StartCoroutine(FireShot(fireForce, fireAim));
    fired = 1;
    // Cleared while FireShot is still waiting; from here on it is turntaken that keeps Update from
    // starting a second search.
    shot_selection_in_progress = false;
}

// The wanted force uses the blurred aim, the limits use the planned path. With limits 120 to 280 a
// wanted 350 becomes 280. If the two cross, say least 300 and most 280, the result is 280. An
// unfilled feel leaves only the cap of 400.
float AIControl::ChosenShotForce(const ShotOptions& planned, const Vector3& aim) const {
    const bool cut = planned.shot_type == "straight" || planned.shot_type == "canon";
    const float wanted = cut ? SupportFunctions::Shot_Force_Calculator(planned.cueposition, aim, planned.targetpocket,
                                                                       planned.shotangle)
                             : 350.0f;
    // The calculation was fitted to a slower board, and the fixed 350 of the rail shots to none: on this board
    // either can leave the striker, almost three times a piece's mass, running on after a near head-on contact
    // into the pocket behind the piece (a foul), or leave a long rail shot short. Both are kept within what the
    // planned path needs here: enough to send the piece past the pocket's edge, little enough that the striker
    // stops short of it. Within those limits the force stays as calculated.
    BoardFeel f = feel;
    f.ghostOffset = cuecollider_radius;  // the search's ghost points lie a striker's scale behind the piece
    return BoundForce(wanted, PlanForceBounds(f, planned));
}

// The aim point takes the striker's height so that LookAt yields a level direction. shotforce must
// already be set, as both the debug text and the strike read it.
void AIControl::TriggerShot(const std::shared_ptr<ShotOptions>& shotselected) {
    Transform& t = playerdisc->transform;
    Vector3 D(shotselected->target_vector.x, t.position().y, shotselected->target_vector.z);
    t.SetPosition(shotselected->cueposition);
    displayShotSelection(shotselected->targetpocket, shotselected->targetpiece, shotselected->target_vector,
                         shotselected->shot_type);
    force = shotforce;
    firing_ = StartCoroutine(FireShot(force, D));
}

// The arguments are taken by value because the coroutine outlives its caller during the two-second
// wait.
Routine AIControl::FireShot(float impulse, Vector3 direction) {
    co_await WaitForSeconds(2);
    Transform& t = playerdisc->transform;
    playerdiscrb->useGravity = true;
    // The striker was a trigger since FindCandidatePositions. It must be solid and non-kinematic
    // before AddForce, or it would pass through the pieces or ignore the impulse.
    cuecollider->isTrigger = false;
    playerdiscrb->isKinematic = false;
    t.LookAt(direction);
    Push* push = playerdisc->GetComponent<Push>();
    if (push) push->SetupLine(t.position(), direction);
    playerdiscrb->AddForce(t.forward() * impulse, ForceMode::Impulse);
    // Only a shot marked as struck can later be remembered as tried without effect.
    memory_.Struck();
    fired = 0;
    if (push) {
        push->ResetLine(t.position(), t.position());
        push->StartShotTurn();
    }
    // Lets the next turn's FindCandidatePositions make the striker a trigger again and restart the
    // scan from AIEndVector.
    moved = false;
}

void AIControl::displayShotSelection(const Vector3& targetpocket, GameObject* targetpiece,
                                     const Vector3& ghostposition, const std::string& shot_type) {
    auto bestLine = [](const char* label, const std::vector<float>& scores,
                       const std::vector<std::shared_ptr<ShotOptions>>& shots, std::shared_ptr<ShotOptions>& best) {
        if (scores.empty()) return std::string();
        size_t at = std::max_element(scores.begin(), scores.end()) - scores.begin();  // the first highest
        // Guards the lookup in case there are more scores than shots.
        if (at >= shots.size()) return std::string();
        best = shots[at];
        return label + Vec1(best->targetpocket) + ", " + (best->targetpiece ? best->targetpiece->name : "") + ", " +
               Num(best->shot_difficulty);
    };
    std::string canonLine = bestLine("best canon: ", haarp_choice_canon, Canonshots, best_canon);
    std::string reboundLine = bestLine("best rebound: ", haarp_choice_rebound, Reboundshots, best_rebound);
    if (Debugtext) {
        Debugtext->text = "selected = target pocket:" + Vec1(targetpocket) + ", piece:" +
                          (targetpiece ? targetpiece->name : "") + "ghostposition:" + Vec1(ghostposition) + " " +
                          shot_type + " " + Num(shotforce) + "\n" + canonLine + "\n" + reboundLine;
    }
    // Emptied outside the Debugtext test, so the scores do not pile up when there is no text to
    // show them.
    haarp_choice_canon.clear();
    haarp_choice_rebound.clear();
    haarp_choice_straight.clear();
}

}  // namespace carrom
