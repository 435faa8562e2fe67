// A match against the computer set up as the new-game actions leave it, and the start of the next board the way
// the next-board menu's action starts it; used by carrom-sim and its tests.
#pragma once
#include <memory>

#include "core/Common.h"
#include "core/records/PlayerObject.h"

namespace carrom::sim {

std::shared_ptr<PlayerObject> MakePlayer(const char* name, const char* type, const char* colour);

struct MatchChoice {
    bool freestyle = false;
    bool humanWhite = true;     // standard: the human's colour (white breaks)
    bool humanStartsToss = true;  // freestyle: who won the toss
    int difficulty = 1;
};

// The human is player 1 ("player1"), the computer player 2 ("AI"). Call after the scene's first frame.
void StartMatchVsComputer(Scene& scene, const MatchChoice& choice);

// True when the running board has ended with the next-board menu (the game goes on).
bool NextBoardPending();
// The next-board action's steps: clear the menu flag, save the match, reload the scene.
void LoadNextBoard();
// After the reload's start-ups: the saved-match start-up that resumes a record marked for the next board is not
// part of the game yet, so this lays the next board out as it would (players, totals, breaker), unless the
// start-up has already done so.
void ResumeNextBoard(Scene& scene);

}  // namespace carrom::sim
