// The match reset's class-wide records: the empty record a reset makes current, and the empty player.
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
};

}  // namespace carrom
