// The online controller's class-wide flags that the rest of the match reads.
#pragma once
#include "core/Common.h"

namespace carrom {

class PhotonControl : public Component {
public:
    static inline bool PhotonGame = false;          // an online match is running
    static inline bool practice_mode = false;
    static inline bool photon_board_winner = false;
    static inline bool room_owner = false;
    static inline bool photonlock = false;          // a reconnect holds the input
    bool WantsUpdates() const override { return false; }
};

}  // namespace carrom
