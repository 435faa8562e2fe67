// Shots tried on copies of the running game: the process forks, the copy plays on for the judging time on the
// real physics and reports what fell into the pockets, then ends; the game itself is untouched. And the search
// built on it: shots around the ghost points at a few powers from the scanned baseline points, each tried.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/Common.h"

namespace carrom::sim {

struct ProbeStrike {
    Vector3 cue, aim;  // where the striker stands and the point it is sent at (board plane)
    float force = 0;   // the impulse
};

struct ProbeOutcome {
    bool ok = false;  // the copy ran and reported
    int white = 0, black = 0;
    bool queen = false, striker = false;
};

// Runs `play` in a copy of the process (it strikes, or lets the game strike, and runs frames), then reads the
// turn's pocketed pieces in the copy.
ProbeOutcome Probe(const std::function<void()>& play);
// Strikes as the computer does (no turn is started) and runs the board for the judging time.
void StrikeAndSettle(const ProbeStrike& s);
// The striker in place and sent: its position, gravity, a solid collider and the impulse towards the aim point.
void Strike(const ProbeStrike& s);
// Runs the engine for `seconds` of game time.
void RunFor(double seconds);

// The worth of an outcome to a side: standard, own pieces (and the queen) for, the opponent's and the striker
// against; freestyle, the points a tenth at a time, the striker against.
float Worth(const ProbeOutcome& o, bool standard, const std::string& colour);

// The pieces of a side's own that fell in: standard its colour, freestyle any.
int OwnPocketed(const ProbeOutcome& o, bool standard, const std::string& colour);
// A shot's net result for a side: its own pieces in, less one for a pocketed striker (a foul) and one for each
// of the opponent's pieces (standard rules).
int NetPocketed(const ProbeOutcome& o, bool standard, const std::string& colour);

// The shots the physics search tries for a side: its baseline at z = baseZ, playing up the board when forward
// is +1 (the near side) or down it when -1, at the given pieces.
std::vector<ProbeStrike> SearchStrikes(float baseZ, float forward, const std::vector<GameObject*>& targets);

// The best of those shots by their tried worth; false when there is none.
bool BestStrike(float baseZ, float forward, const std::vector<GameObject*>& targets, bool standard,
                const std::string& colour, ProbeStrike& best, float& worth, int& tried,
                ProbeOutcome* bestOutcome = nullptr);

}  // namespace carrom::sim
