// Keeps a disc flat on the board and at its resting height, slides it with board friction, and drops it into a
// hole where its path meets one: it sinks under gravity as a motion of its own beside the plane solver's, rides
// out if it crosses the hole before it has sunk below the rattle depth, and once sunk the hole's wall holds it
// and its net catches it.
#pragma once
#include "core/Common.h"
#include "engine/physics/Collider.h"

namespace carrom::scene {

class DiscContact : public Component {
public:
    Collider* board = nullptr;   // the playing surface: a disc lies on it at restY without touching it
    float restY = 0;             // the centre's height when lying on the board
    float netY = 0;              // the centre's height when lying in a hole's net
    std::vector<Vector3> holes;  // hole centres
    float holeRadius = 0;
    float radius = 0;            // the disc's own

    void Start() override;
    void FixedUpdate() override;
    void OnPhysicsSubstep(float dt) override;
    bool falling() const { return state_ != State::OnBoard; }

private:
    enum class State { OnBoard, Dropping, Sunk };
    int HoleOnPath(const Vector3& from, const Vector3& to) const;  // the hole the centre's path enters, or -1
    float HoleDistance(const Vector3& p) const;                     // from the centre of the hole it drops into
    void Advance(float dt);  // the drop's motion over dt, the path from last_ to where the disc is now
    void KeepInsideHole(Vector3& p, float dt);
    void Land();             // back to lying on the board
    void StartDrop(int hole);
    void Sink();             // below the rattle depth: it lies in the hole with whatever else has sunk there
    void LeaveOthersInHole();
    State state_ = State::OnBoard;
    int hole_ = -1;          // the hole it is dropping into
    float fallSpeed_ = 0;    // downward, while it drops
    Vector3 last_;           // where the centre was at the end of the last sub-step
    bool substepped_ = false;
    Collider* collider_ = nullptr;
    float bounciness_ = 0;   // its own, while it lies on the board
    std::vector<Collider*> besides_;  // discs sunk in the same hole, which it no longer pushes
};

}  // namespace carrom::scene
