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
    // The pocket object for a pocket position: pocket1..pocket3 when equal to their table positions, else pocket4.
    static GameObject* GetRealPocket(const Vector3& pocket);
    // Removes from each pocket's image lists the images that are of no use for a pocket in its own corner.
    static void Remove_Local_Phatom();
    // The computer's shot power for a striker, a target piece, its pocket and the cut angle.
    static float Shot_Force_Calculator(const Vector3& playerdisc, const Vector3& target, const Vector3& target_pocket,
                                       float shot_angle);
};

}  // namespace carrom
