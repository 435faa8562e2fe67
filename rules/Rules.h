// The rules component on "AIController": class-wide judgement state (the judgement itself builds on it).
#pragma once
#include "core/Common.h"
#include "core/records/Persistant_GameTracker.h"
#include "core/records/PlayerObject.h"

namespace carrom {

using PlayerRef = std::shared_ptr<PlayerObject>;

class Rules : public Component {
public:
    static inline bool board_winner = false;
    static inline bool fouled = false;
    static inline PlayerRef player1, player2, currentplayer, opponentplayer;
    static inline int in_turn_whitescore = 0;
    static inline int in_turn_blackscore = 0;
    static inline GameObject* queen = nullptr;
    static inline std::shared_ptr<Persistant_GameTracker> stored_pocketed_in_turn;

    static void InitialiseProcess();
    static void DumpState(Json& out);
    bool WantsUpdates() const override { return false; }
};

}  // namespace carrom
