// The match reset: the class-wide records it leaves current (the empty record and the empty player), the reset
// itself and the restart that resets and loads the first scene.
#pragma once
#include "core/Common.h"
#include "core/SharedState.h"
#include "core/records/Persistant.h"
#include "core/records/PlayerObject.h"

namespace carrom {

class Restart2 : public Component {
public:
    // Class-wide: field, first value, scene references (core/SharedState.h); left out of the state dump.
    static SharedState& Shared() {
        static SharedState s("Restart2");
        return s;
    }
    static inline auto& reset_data = Shared().Value<std::shared_ptr<Persistant>>("reset_data", Fresh, NotDumped);
    static inline auto& nullplayer = Shared().Value<std::shared_ptr<PlayerObject>>("nullplayer", Fresh, NotDumped);
    bool WantsUpdates() const override { return false; }

    // Clears the scores, the players and the turn history, makes an empty record the current match and deletes
    // the saved match file (core/Restart2.cpp).
    static void reset_details();
    // The match reset, then the first scene loaded afresh.
    void RestartGame();
};

}  // namespace carrom
