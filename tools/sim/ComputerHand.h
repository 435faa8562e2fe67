// A second computer player for self-play, on the near baseline as player 1: it decides with the game's own search
// on the board turned round (the search plans from the far baseline), with its own difficulty and its own memory
// of tried shots, and strikes as the computer does.
#pragma once
#include "core/Common.h"
#include "opponent/ShotMemory.h"

namespace carrom::sim {

class ComputerHand {
public:
    explicit ComputerHand(int level) : difficulty(level) {}

    // Chooses player 1's shot on the board as it stands; `breakShot` for the board's first shot.
    void Decide(bool breakShot);
    // Strikes the shot decided last and starts the turn.
    void Strike();

    int difficulty;
    // The decision, in board coordinates: where the striker stands, where it is sent and how hard.
    Vector3 cue, aim;
    float force = 0;
    std::string kind;  // the chosen shot's kind, "break" or "fallback"

private:
    ShotMemory memory_;  // of the current board
    int scene_ = -1;     // the scene load the memory belongs to
    bool rotateRack_ = false;
};

}  // namespace carrom::sim
