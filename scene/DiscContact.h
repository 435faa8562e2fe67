// Keeps a disc flat on the board and at its resting height, slides it with board friction, and lets it drop once
// its centre passes over a hole (it then falls free of the board surface, held in by the hole's wall).
#pragma once
#include "core/Common.h"

namespace carrom::scene {

class DiscContact : public Component {
public:
    Collider* board = nullptr;   // the playing surface: a disc lies on it at restY without touching it
    std::vector<Collider*> holeWalls;  // met only by a disc that drops into a hole
    float restY = 0;             // the centre's height when lying on the board
    std::vector<Vector3> holes;  // hole centres
    float holeRadius = 0;

    void Start() override;
    void FixedUpdate() override;
    bool falling() const { return falling_; }

private:
    bool OverHole(const Vector3& p) const;
    void SetFalling(bool f);
    bool falling_ = false;
};

}  // namespace carrom::scene
