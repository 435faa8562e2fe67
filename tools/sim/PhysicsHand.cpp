// The physics-search player: the shots tried on copies, the break and the shot when nothing is found, the hand.
#include "tools/sim/PhysicsHand.h"

#include <cmath>

#include "core/AIControl.h"
#include "core/Push.h"
#include "core/striker_collision.h"
#include "menus/VoumeUpdater.h"
#include "rules/Rules.h"

namespace carrom::sim {

// Plays in two steps that share `chosen`: Decide picks a shot and stores it, then Strike sends it
// with random error and starts the turn, so Decide has to run first. A break is a fixed shot with
// no copies run. Otherwise BestStrike tries candidates on forked copies, and a plain shot at the
// nearest piece stands in when it finds none.
void PhysicsHand::Decide(bool breakShot) {
    const bool standard = VoumeUpdater::SoundVol->game_mode == "standard";
    const std::string mine = Rules::player1 && Rules::player1->playerColour ? *Rules::player1->playerColour : "white";
    const float baseZ = Push::originaldiscposition.z;
    const float y = AIControl::playerdisc->transform.position().y;
    std::vector<GameObject*> targets;
    for (GameObject* g : AIControl::allgeeties) {
        auto* sc = g->GetComponent<striker_collision>();
        if (sc->pocketed) continue;
        if (!standard || g->tag == mine || g->tag == "queen") targets.push_back(g);
    }
    tried = 0;
    if (breakShot) {
        chosen = {Vector3(0, y, baseZ), Vector3(0, y, 0), 420.0f};
        kind = "break";
        return;
    }
    float worth = 0;
    // The starting `worth` sets no bar: the first shot that reports replaces it, so a shot of
    // negative worth can still be chosen.
    if (BestStrike(baseZ, 1.0f, targets, standard, mine, chosen, worth, tried)) {
        kind = "search";
        return;
    }
    // Nothing found: straight at the nearest piece to play, firmly, from the nearest free baseline point.
    kind = "fallback";
    // This shot up the middle stands if there are no targets or each baseline point is blocked.
    chosen = {Vector3(0, y, baseZ), Vector3(0, y, 0), 250.0f};
    float bestRun = 1e9f;
    for (GameObject* t : targets) {
        const Vector3 T = t->transform.position();
        for (float x = -5.0f; x <= 5.0f + 1e-4f; x += 0.5f) {
            const Vector3 S(x, y, baseZ);
            bool free = true;
            for (GameObject* g : AIControl::allgeeties)
                free = free && (g->GetComponent<striker_collision>()->pocketed ||
                                (g->transform.position() - S).magnitude() >= 1.1f);
            if (!free || (T - S).magnitude() >= bestRun) continue;
            bestRun = (T - S).magnitude();
            chosen = {S, Vector3(T.x, y, T.z), 250.0f};
        }
    }
}

void PhysicsHand::Strike() {
    ProbeStrike s = chosen;
    std::normal_distribution<float> turn(0.0f, aimSpread * Mathf::Deg2Rad), power(0.0f, powerSpread);
    const float a = aimSpread > 0 ? turn(rng_) : 0.0f;
    const Vector3 d = s.aim - s.cue;
    // Turns the aim about the cue and keeps its distance: d = (0, 0, 5) with a = 0.1 becomes about
    // (-0.5, 0, 4.98).
    s.aim = s.cue + Vector3(d.x * std::cos(a) - d.z * std::sin(a), 0, d.x * std::sin(a) + d.z * std::cos(a));
    s.force *= 1 + (powerSpread > 0 ? power(rng_) : 0.0f);
    // The qualified name is needed because the member Strike hides the free function.
    carrom::sim::Strike(s);
    AIControl::playerdisc->GetComponent<Push>()->StartShotTurn();
}

}  // namespace carrom::sim
