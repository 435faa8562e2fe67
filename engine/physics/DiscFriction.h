// Dry friction of a flat, uniform disc that slides and spins at once on a surface pressing evenly under its whole
// face. Every point of the face slides at its own velocity, so one friction coefficient is shared between slowing
// the slide and slowing the spin: a spinning disc slides farther, a sliding one spins longer, and the two stop
// together. The force stays against the slide and the torque against the spin (the pressure is symmetric), so the
// path stays straight.
#pragma once

namespace engine {

// The friction as fractions of the plain cases: the force over mu*m*g (1 for a disc sliding without spin) and the
// torque over mu*m*g*R (2/3 for a disc spinning in place). They depend only on the ratio of slide to rim speed.
struct DiscFrictionShare {
    float force = 0;
    float torque = 0;
};

// For a disc of radius R sliding at speed v (>= 0) and spinning at |w|: the ratio is v / (|w| * R).
// Both zero at rest.
DiscFrictionShare DiscFriction(float speed, float rimSpeed);

// One step of dt for a uniform disc (moment of inertia m*R^2/2) on a surface of friction mu under gravity g:
// the slide speed and the spin (its sign kept) lose what the shared friction takes over the step (at its midpoint,
// for the ratio's change over the step), and each stops at zero rather than reversing.
void StepDiscFriction(float& speed, float& spin, float radius, float muG, float dt);

}  // namespace engine
