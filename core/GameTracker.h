// What fell in one turn, in memory: the pieces themselves rather than their names.
#pragma once
#include "core/Common.h"

namespace carrom {

struct GameTracker {
    std::vector<GameObject*> pocketed_gotis;
    std::string shot_taker;  // colour of the shooter; set only online
    bool discpotted = false;
};

}  // namespace carrom
