// Mirror images across the four mirror lines; offsets go along the board axes by the perpendicular distances.
#include "core/MirrorImages.h"

#include "core/AIControl.h"

namespace carrom {

// Reflects a piece across the four mirror lines, working at disc level whatever the piece's own
// height. Each single image starts from the nearest point on its line and goes on by the same
// distance again. The corner and double images are built from the single ones and their distances,
// so those must be computed first.
MirrorImages MirrorImages::Of(const Vector3& piece) {
    const float y = AIControl::disclevelYaxis;
    const Vector3 P(piece.x, y, piece.z);
    const Vector3 through3(AIControl::reboundpocket3.x, y, AIControl::reboundpocket3.z);
    const Vector3 through4(AIControl::reboundpocket4.x, y, AIControl::reboundpocket4.z);
    const Vector3 through2(AIControl::reboundpocket2.x, y, AIControl::reboundpocket2.z);
    const Vector3 right = Vector3::right(), forward = Vector3::forward();
    MirrorImages m;
    m.topmirrorpoint = AIControl::NearestPointOnLine(through3, AIControl::TopMirror, P);
    m.top_magnitude = (m.topmirrorpoint - P).magnitude();
    // The distance has no sign, so the fixed direction is right only for a piece on the inner side
    // of the line. With the line at z = 5, a piece at z = 3 has distance 2 and its image at z = 7.
    m.topboard_position = m.topmirrorpoint + forward * m.top_magnitude;
    m.leftmirrorpoint = AIControl::NearestPointOnLine(through3, AIControl::LeftMirror, P);
    m.left_magnitude = (m.leftmirrorpoint - P).magnitude();
    m.leftboard_position = m.leftmirrorpoint - right * m.left_magnitude;
    m.rightmirrorpoint = AIControl::NearestPointOnLine(through4, AIControl::RightMirror, P);
    m.right_magnitude = (m.rightmirrorpoint - P).magnitude();
    m.rightboard_position = m.rightmirrorpoint + right * m.right_magnitude;
    m.bottommirrorpoint = AIControl::NearestPointOnLine(through2, AIControl::BottomMirror, P);
    m.bottom_magnitude = (m.bottommirrorpoint - P).magnitude();
    m.bottomboard_position = m.bottommirrorpoint - forward * m.bottom_magnitude;

    // The top image keeps the piece's x, so a second reflection shifts it by twice the side
    // distance: with the left line at x = -5, a piece at x = 1 is 6 away and moves by 12 to x =
    // -11.
    m.topleft_cornerboard_position = m.topboard_position - right * (2 * m.left_magnitude);
    m.topright_cornerboard_position = m.topboard_position + right * (2 * m.right_magnitude);
    m.bottomright_cornerboard_position = m.bottomboard_position + right * (2 * m.right_magnitude);
    m.bottomleft_cornerboard_position = m.bottomboard_position - right * (2 * m.left_magnitude);

    // A double image uses the opposite line's distance. With lines at z = 5 and z = -5 and a piece
    // at z = 3, the bottom image is at -13, and 2 * 2 further gives -17, the top image at 7
    // reflected in the bottom line.
    m.hyperbottom_position = m.bottomboard_position - forward * (2 * m.top_magnitude);
    m.hypertop_position = m.topboard_position + forward * (2 * m.bottom_magnitude);
    m.hyperright_position = m.rightboard_position + right * (2 * m.left_magnitude);
    m.hyperleft_position = m.leftboard_position - right * (2 * m.right_magnitude);
    return m;
}

}  // namespace carrom
