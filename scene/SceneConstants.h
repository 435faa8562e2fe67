// Every size, mass and material value of the standard scene, in one place. Board units: a tournament board
// scaled by 0.267 units per centimetre. y = 0 is the playing surface.
#pragma once

namespace carrom::scene {

// Interface: the reference width each canvas needs, so that a narrow window scales it down to fit rather than
// cutting it off: the widest menu panel (840) with a margin, and the rules and controls screens (1180).
inline constexpr float kInterfaceWidth = 900.0f;
inline constexpr float kOverlayWidth = 1240.0f;

// Board.
inline constexpr float kSurfaceHalf = 9.9f;         // playing surface 74 cm square
inline constexpr float kSurfaceY = 0.0f;
inline constexpr float kBoardThickness = 0.5f;      // plywood under the surface
inline constexpr float kRailWidth = 2.0f;           // the wooden frame, 7.5 cm
inline constexpr float kRailHeight = 0.5f;          // above the surface
inline constexpr float kHoleRadius = 0.595f;        // 4.45 cm pockets
inline constexpr float kHoleInset = 0.6f;           // hole centre to each rail
inline constexpr float kHoleCentre = kSurfaceHalf - kHoleInset;
inline constexpr float kPocketObjectY = -0.55f;     // the pocket's sweep starts here: only a fallen body is below
inline constexpr float kNetTopY = -1.45f;           // a fallen disc rests below the sweep's start

// Pieces and striker (unit discs of radius 0.5 and height 1, scaled).
inline constexpr float kPieceDiameter = 0.85f;      // 3.18 cm
inline constexpr float kPieceThickness = 0.2f;
inline constexpr float kPieceMass = 1.0f;           // 5.5 g
inline constexpr float kStrikerDiameter = 1.1f;     // 4.13 cm
inline constexpr float kStrikerThickness = 0.25f;
inline constexpr float kStrikerMass = 2.7f;         // 15 g
inline constexpr float kPieceY = kSurfaceY + kPieceThickness / 2;
inline constexpr float kStrikerY = kSurfaceY + kStrikerThickness / 2;
inline constexpr float kStrikerHomeZ = -7.1f;       // on the near baseline, between -7.2 and -7.0
inline constexpr float kQueenHomeX = 0.0f, kQueenHomeZ = 0.0f;  // the queen's home point (its original_location)

// Sliding and spinning on a powdered board: one Coulomb friction shared by the slide and the spin of a flat disc
// (engine/physics/DiscFriction.h), plus a little drag.
inline constexpr float kGravity = 9.81f * 26.7f;    // 9.81 m/s^2 in board units
inline constexpr float kSlidingFriction = 0.13f;    // board-to-disc friction coefficient
inline constexpr float kPieceDrag = 0.1f;
inline constexpr float kPieceAngularDrag = kPieceDrag;  // the same air drag on the spin: the board's friction,
                                                        // shared with the slide, does the rest
inline constexpr float kDiscBounciness = 0.9f;      // disc on disc: 0.81 combined
inline constexpr float kDiscFriction = 0.3f;
inline constexpr float kRailBounciness = 1.0f;      // disc on rail: 0.9 combined
inline constexpr float kRailFriction = 0.1f;
inline constexpr float kBoardFriction = 0.5f;       // the surface collider's own friction
inline constexpr float kRattleDepth = 0.04f;        // a disc that dropped less than this over a hole can still ride out
inline constexpr float kHoleLipBounciness = 0.1f;  // a disc tipping into a hole hardly bounces off the pocket's lip
inline constexpr float kHoleSlideSpeed = 4.0f;     // a disc sunk near a hole's rim slides in off it this fast
inline constexpr float kHoleWallDrag = 10.0f;      // speed lost per second, as a rate, to a hole's wall and net
inline constexpr int kPhysicsSubsteps = 4;          // 200 Hz solver at the least
inline constexpr float kSubstepTravel = 0.1f;       // and more sub-steps, so no disc moves farther than this in one
                                                    // where it can meet another disc, a rail or a hole: longer ones
                                                    // leave packed discs overlapping enough mid-step that the solver
                                                    // pushes them apart by a visible amount

// Striker control.
inline constexpr float kStrikerStrength = 40.0f;    // impulse per unit of aim distance
inline constexpr float kStrikerKeySpeed = 4.0f;     // keyboard-axis movement speed

// Camera.
// (Its resting pitch is PinchZoom::kRestingPitch: the camera-return routines need it too.)
inline constexpr float kCameraDistance = 27.0f;
inline constexpr float kCameraFov = 60.0f;

// Settings controls: the values a first run stores (volume slider range 0..1, difficulty dropdown index).
inline constexpr float kInitialVolume = 0.8f;
inline constexpr int kInitialDifficulty = 1;

// Start order: the settings controller and the striker start before the opponent component, which reads the
// loaded settings and the queen reference the striker takes.
inline constexpr int kOrderSettings = -300;
inline constexpr int kOrderStriker = -200;
inline constexpr int kOrderOpponent = -100;

}  // namespace carrom::scene
