// How hard the computer strikes: the force its shot kind asks for, kept within what this board needs for the
// planned path. Too little and the piece stops short of the pocket; too much and the striker, heavier than a
// piece, runs on after the contact and follows the piece in (a foul). Both limits come from the board's own
// quantities (BoardFeel) and the shot's geometry, so they follow the board when its physics changes.
#pragma once
#include "core/Common.h"
#include "core/OpponentRecords.h"

namespace carrom {

// The quantities of the board the force limits are computed from. The scene fills them from its physics
// constants; all zero (not filled) leaves the force unbounded.
struct BoardFeel {
    float slideDeceleration = 0;  // a sliding disc's friction deceleration (friction coefficient x gravity)
    float drag = 0;               // and its speed lost per second as a rate (speed x e^(-drag t))
    float discRestitution = 0;    // disc on disc, combined
    float railRestitution = 0;    // disc on rail, combined
    float strikerMass = 0, pieceMass = 0;
    float strikerRadius = 0, pieceRadius = 0;
    float holeRadius = 0;         // a disc whose centre passes within this of a pocket's centre falls in
    float catchSpeed = 0;         // surely, when it crosses the hole no faster than this (0: no such limit)
    float ghostOffset = 0;        // the search's ghost point: this far behind the piece's centre
    bool Known() const { return slideDeceleration > 0 && strikerMass > 0 && pieceMass > 0; }
};

// Straight-line motion of a disc under the board's friction and drag (dv/dt = -a - k v).
float SlideLength(const BoardFeel& f, float speed);                      // from `speed` to rest
float SpeedToCover(const BoardFeel& f, float distance, float speedEnd);  // start speed that arrives with speedEnd

struct ForceBounds {
    float least = 0;    // the piece reaches past the pocket's near edge by a hole's diameter
    float most = 400;   // the piece reaches the hole slowly enough to sink into it, and the striker stops a
                        // striker's radius short of the pocket after the contact
};

// The limits for the planned shot `o` (before any aim blur). Straight and rail kinds use the target's ghost
// point and pocket (a pocket image for rail kinds, whose mirrored lines have the real paths' lengths); the
// canon kinds also use `canon_vector` (the canon piece) and `originalghostvector` (where it meets the target).
ForceBounds PlanForceBounds(const BoardFeel& f, const ShotOptions& o);

// `wanted` held within `b`; where the two limits cross, the striker's (a foul costs more than a miss). Never
// above the game's cap of 400.
float BoundForce(float wanted, const ForceBounds& b);

}  // namespace carrom
