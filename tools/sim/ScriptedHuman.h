// A scripted player on the near baseline who plays only through the pointer: it picks a target, drags the
// striker along the baseline, taps it into strike mode, pulls back and lets go, one frame per pointer step.
#pragma once
#include <functional>
#include <random>
#include <string>

#include "core/Common.h"

namespace carrom::sim {

struct ShotPlan {
    GameObject* target = nullptr;  // the piece aimed at (none: a plain shot up the board)
    Vector3 pocket;                // the pocket it should go to (cut shots only)
    bool cut = false;              // aimed at the ghost point for the pocket, not just at the piece
    float strikerX = 0;            // where on the baseline the striker is placed
    Vector3 aimPoint;              // where the striker is sent (board plane)
    float aimDistance = 0;         // the aim distance the pull should give (1.5 .. 9)
};

class ScriptedHuman {
public:
    // `frame` advances the game by one frame of `frameSeconds`.
    ScriptedHuman(std::function<void()> frame, float frameSeconds, unsigned seed = 1)
        : frame_(std::move(frame)), dt_(frameSeconds), rng_(seed) {}

    // What to play, read from the board as a person sees it; pure look-ups, nothing is moved.
    ShotPlan Plan() const;
    // Plays the plan through the pointer; true when the striker was fired.
    bool Play(const ShotPlan& plan);
    // Plan and play, with a second try when the first does not fire.
    bool TakeShot();

    // Scales the pull: 1 is a firm shot for the piece's run to its pocket.
    float power = 1.0f;
    // A person's unsteady hand: the spread of the aim (degrees) and of the pull (fraction). Zero plays exactly.
    float aimSpreadDegrees = 1.0f;
    float pullSpread = 0.08f;
    // The plan of the last shot taken (for the trace).
    ShotPlan last;
    // Why the last Play() did not fire.
    std::string failure;

private:
    void Frames(int n);
    void PointerAt(const Vector3& worldOnDragPlane);
    // The point on the drag plane (the striker's screen depth at the press) above the board point (x, z).
    Vector3 OnDragPlane(float x, float z) const;
    bool PressOnStriker();

    std::function<void()> frame_;
    float dt_;
    float pressDepth_ = 0;
    std::mt19937 rng_;
};

}  // namespace carrom::sim
