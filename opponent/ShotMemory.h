// What the computer remembers of one board so that it never loops: the struck shots that left their target
// where it lay (played again on a board standing still they would fail again, for ever), and how many shots
// without a candidate it has fired. Both are forgotten once the number of pieces on the board changes.
#pragma once
#include <memory>
#include <vector>

#include "core/Common.h"
#include "core/OpponentRecords.h"

namespace carrom {

class ShotMemory {
public:
    // At the start of a decision: forgets everything when the number of pieces on the board changed, and files
    // the last struck shot as tried when its target still lies where it lay.
    void NoteBoard(const std::vector<GameObject*>& pieces);
    // The best candidate that is not a tried shot (the earliest of equal scores), or -1; remembers it. This
    // departs from taking the first highest score whatever happened before: a shot already struck at the same
    // board without moving its target would fail the same way again, and the board would never end.
    int Choose(const std::vector<std::shared_ptr<ShotOptions>>& options);
    // The chosen shot was struck (a decision stopped before its strike is no try).
    void Struck() { struck_ = true; }
    // The number of shots without a candidate fired since the board last changed; counts this one.
    int NextFallback() { return fallbacks_++; }

    // The shot fired without a candidate, number k since the board last changed, from the scanned striker points
    // `points` with `targets` the pieces to play: the first (k 0) is the plain one, towards the centre with force
    // 150 from where the striker stands; after that each comes from another scanned point and goes in turn
    // straight at a piece, off the far rail, off the nearer side rail, or towards the centre softer or firmer.
    // Moves `striker` to its point; gives the aim point and the force.
    static void Fallback(int k, const std::vector<Vector3>& points, const std::vector<GameObject*>& targets,
                         Transform& striker, Vector3& aim, float& force);

private:
    struct Tried {
        GameObject* target = nullptr;
        Vector3 cue, aim, targetAt;
    };
    std::vector<Tried> tried_;
    std::shared_ptr<ShotOptions> last_;
    Vector3 lastTargetAt_;
    bool struck_ = false;
    int fallbacks_ = 0;
    int piecesOnBoard_ = -1;
};

}  // namespace carrom
