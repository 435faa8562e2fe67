// Keeps a disc flat on the board and at its resting height, slides it with board friction, and lets it drop once
// its centre passes over a hole (it then falls free of the board surface; once it has sunk, the hole's wall
// holds it in).
#pragma once
#include "core/Common.h"

namespace carrom::scene {

class DiscContact : public Component {
public:
    Collider* board = nullptr;   // the playing surface: a disc lies on it at restY without touching it
    float restY = 0;             // the centre's height when lying on the board
    std::vector<Vector3> holes;  // hole centres
    float holeRadius = 0;
    float radius = 0;            // the disc's own

    void Start() override;
    void FixedUpdate() override;
    bool falling() const { return falling_; }

private:
    int HoleUnder(const Vector3& p) const;  // index of the hole under the centre, or -1
    void SetFalling(bool f);
    void KeepInsideHole(const Vector3& p);
    bool falling_ = false;
    int hole_ = -1;  // the hole it is dropping into
};

}  // namespace carrom::scene
