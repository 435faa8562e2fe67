// A benchmark player 1 that chooses its shots through the real physics: each shot of the physics search is
// tried on a copy of the game and the one worth most is played, with an unsteady hand (aim and power spreads).
#pragma once
#include <random>
#include <string>

#include "tools/sim/PhysicsProbe.h"

namespace carrom::sim {

class PhysicsHand {
public:
    PhysicsHand(float aimSpreadDegrees, float powerShare, unsigned seed)
        : aimSpread(aimSpreadDegrees), powerSpread(powerShare), rng_(seed) {}

    // Chooses player 1's shot on the board as it stands; `breakShot` for the board's first shot.
    void Decide(bool breakShot);
    // Strikes it with the hand's error and starts the turn.
    void Strike();

    float aimSpread, powerSpread;
    ProbeStrike chosen;
    std::string kind;  // "search", "break" or "fallback"
    int tried = 0;     // copies run for the last decision

private:
    std::mt19937 rng_;
};

}  // namespace carrom::sim
