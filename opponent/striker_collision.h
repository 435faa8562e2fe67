// Per-piece component: the piece's pocket flags, its home point and (for the computer) its images beyond the rails.
#pragma once
#include "core/Common.h"

namespace carrom {

class striker_collision : public Component {
public:
    bool pocketed = false;
    std::string pocketer;         // playername of the player whose turn pocketed it, or empty
    bool covered = false;         // queen only
    std::string who_covered;      // queen only
    Vector3 original_location;    // home point on the board
    bool WantsUpdates() const override { return false; }
};

}  // namespace carrom
