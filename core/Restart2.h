// The match reset: the class-wide records it leaves current (the empty record and the empty player), the reset
// itself and the restart that resets and loads the first scene.
#pragma once
#include "core/Common.h"
#include "core/records/Persistant.h"
#include "core/records/PlayerObject.h"

namespace carrom {

class Restart2 : public Component {
public:
    static inline std::shared_ptr<Persistant> reset_data;
    static inline std::shared_ptr<PlayerObject> nullplayer;
    static void InitialiseProcess() {
        reset_data = std::make_shared<Persistant>();
        nullplayer = std::make_shared<PlayerObject>();
    }
    bool WantsUpdates() const override { return false; }

    // Clears the scores, the players and the turn history, makes an empty record the current match and deletes
    // the saved match file (core/Restart2.cpp).
    static void reset_details();
    // The match reset, then the first scene loaded afresh.
    void RestartGame();
};

}  // namespace carrom
