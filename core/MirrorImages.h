// The twelve mirror images of a point beyond the rails (single, corner and double), used for the pieces; the
// pockets compute theirs with the same steps in rules/Pocket.cpp.
#pragma once
#include <array>

#include "core/Common.h"

namespace carrom {

struct MirrorImages {
    Vector3 topmirrorpoint, leftmirrorpoint, rightmirrorpoint, bottommirrorpoint;
    float top_magnitude = 0, left_magnitude = 0, right_magnitude = 0, bottom_magnitude = 0;
    Vector3 topboard_position, leftboard_position, rightboard_position, bottomboard_position;
    Vector3 topleft_cornerboard_position, topright_cornerboard_position, bottomright_cornerboard_position,
        bottomleft_cornerboard_position;
    Vector3 hypertop_position, hyperbottom_position, hyperleft_position, hyperright_position;

    // Images of (p.x, disc level, p.z) across the board tables' mirror lines.
    static MirrorImages Of(const Vector3& p);
};

}  // namespace carrom
