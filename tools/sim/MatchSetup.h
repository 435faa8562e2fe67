// A match against the computer set up as the new-game actions leave it, and the next-board menu's action; used by
// carrom-sim and its tests.
#pragma once
#include <memory>

#include "core/Common.h"
#include "core/records/PlayerObject.h"

namespace carrom::sim {

struct MatchChoice {
    bool freestyle = false;
    bool humanWhite = true;     // standard: the human's colour (white breaks)
    bool humanStartsToss = true;  // freestyle: who won the toss
    int difficulty = 1;
};

// The human is player 1 ("player1"), the computer player 2 ("AI"). Call after the scene's first frame.
void StartMatchVsComputer(Scene& scene, const MatchChoice& choice);

// Hides the rack-turning controls shown before a break, as a player who leaves the rack as it lies.
void HideRackControls(Scene& scene);

// True when the running board has ended with the next-board menu (the game goes on).
bool NextBoardPending();
// The next-board menu's action: the game saves the match and reloads the scene, whose start-up lays out the next
// board and hands it to its breaker over the next frames.
void LoadNextBoard(Scene& scene);

}  // namespace carrom::sim
