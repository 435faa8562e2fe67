// Static helpers of the match: the starting rack.
#pragma once
#include "core/Common.h"

namespace carrom {

struct SupportFunctions {
    // Places up to six pieces around `centre` by stepping its facing round by `rotation` degrees.
    static void Arrangement(GameObject* centre, float interval_distance, const std::vector<GameObject*>& piecearray,
                            float rotation, bool lastround, const std::string& sequence);
    // Lays out the whole rack: queen on the centre spot, an inner ring of six and an outer ring of twelve.
    static void ArrangeGeeties();
};

}  // namespace carrom
