// The friction of a sliding, spinning disc: the shares of force and torque against a direct sum of the friction
// over the disc's face, their limits, and whole motions stepped as the game steps them against their closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/physics/DiscFriction.h"

using namespace engine;

namespace {

constexpr double kPi = std::numbers::pi;

// Friction summed over a unit disc cell by cell: a disc sliding at v along x and turning at w about the normal,
// each cell pushed against its own velocity. Returns force / (mu m g) and torque / (mu m g R), R = 1.
DiscFrictionShare SumOverTheFace(double v, double w) {
    constexpr int kRings = 400, kSectors = 800;
    double fx = 0, tz = 0;
    for (int i = 0; i < kRings; ++i) {
        double r = (i + 0.5) / kRings;
        for (int j = 0; j < kSectors; ++j) {
            double a = 2 * kPi * (j + 0.5) / kSectors, x = r * std::cos(a), y = r * std::sin(a);
            double ux = v - w * y, uy = w * x, u = std::hypot(ux, uy);
            if (u == 0) continue;
            double area = r / kRings * 2 * kPi / kSectors;
            fx += ux / u * area;
            tz += (x * uy - y * ux) / u * area;
        }
    }
    return {static_cast<float>(fx / kPi), static_cast<float>(tz / kPi)};
}

TEST(DiscFriction, SharesMatchTheFrictionSummedOverTheFace) {
    // Slide over rim speed, from nearly pure spin to nearly pure slide, through the turning point on the rim.
    for (double ratio : {0.05, 0.3, 0.653, 0.95, 1.0, 1.05, 1.5, 3.0, 20.0}) {
        SCOPED_TRACE(ratio);
        DiscFrictionShare summed = SumOverTheFace(ratio, 1.0), share = DiscFriction(static_cast<float>(ratio), 1.0f);
        EXPECT_NEAR(share.force, summed.force, 2e-4);
        EXPECT_NEAR(share.torque, summed.torque, 2e-4);
        // Only the ratio counts.
        DiscFrictionShare scaled = DiscFriction(static_cast<float>(ratio * 7), 7.0f);
        EXPECT_NEAR(scaled.force, share.force, 1e-6);
        EXPECT_NEAR(scaled.torque, share.torque, 1e-6);
    }
}

TEST(DiscFriction, PlainSlideAndPlainSpinAreTheTextbookCases) {
    struct Case {
        float speed, rimSpeed, force, torque;
    } cases[] = {
        {3, 0, 1, 0},               // sliding only: all of mu m g against the slide
        {0, 3, 0, 2.0f / 3},        // spinning only: (2/3) mu m g R
        {1e-4f, 1, 1e-4f, 2.0f / 3},  // a slow slide under fast spin: force ~ v / (w R)
        {1, 1e-4f, 1, 0},           // and the other way
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.speed << " " << c.rimSpeed);
        DiscFrictionShare s = DiscFriction(c.speed, c.rimSpeed);
        EXPECT_NEAR(s.force, c.force, 1e-4);
        EXPECT_NEAR(s.torque, c.torque, 1e-4);
    }
    // A spin either way takes the same share.
    EXPECT_EQ(DiscFriction(1, -2).force, DiscFriction(1, 2).force);
    // On both sides of the rim the shares meet (both branches give int cos^3 = 2/3 there).
    DiscFrictionShare below = DiscFriction(0.9999f, 1), above = DiscFriction(1, 0.9999f);
    EXPECT_NEAR(below.force, 8 / (3 * kPi), 1e-3);
    EXPECT_NEAR(above.force, 8 / (3 * kPi), 1e-3);
    EXPECT_NEAR(below.torque, 8 / (9 * kPi), 1e-3);
    EXPECT_NEAR(above.torque, 8 / (9 * kPi), 1e-3);
}

// A disc stepped at dt until both slide and spin have stopped: when each stopped (the end of the step that stopped
// it), and slide over rim speed when the slide first fell below `ratioBelow` of its start.
struct Stepped {
    double slideStop = 0, spinStop = 0, ratio = -1;
};
Stepped Step(float v, float w, float radius, float muG, float dt, float ratioBelow) {
    Stepped out;
    const float v0 = v, w0 = w;
    for (int step = 1; step < 200000 && (v > 0 || w != 0); ++step) {
        float before = v, spinBefore = w;
        StepDiscFriction(v, w, radius, muG, dt);
        EXPECT_TRUE(w == 0 || std::signbit(w) == std::signbit(w0)) << "the spin never reverses";
        if (before > 0) out.slideStop = step * dt;
        if (spinBefore != 0) out.spinStop = step * dt;
        if (out.ratio < 0 && w != 0 && v > 0 && v < ratioBelow * v0) out.ratio = v / (std::fabs(w) * radius);
    }
    EXPECT_EQ(v, 0);
    EXPECT_EQ(w, 0);
    return out;
}

// At the game's 0.02 s step: the stops of the plain cases against their closed forms, and for slide and spin
// together against the same motion stepped 200 times finer, which shows the known behaviour of a uniform disc:
// both stop at the same moment, with slide over rim speed tending to 0.653 (Farkas et al. 2003) at the end.
TEST(DiscFriction, SteppedMotionsStopWhenTheClosedFormsSay) {
    constexpr float kMuG = 0.13f * 9.81f * 26.7f, kDt = 0.02f;
    struct Case {
        const char* what;
        float speed, spin, radius;
        double slideStop, spinStop;  // seconds, < 0: from the finely stepped motion
    } cases[] = {
        {"a man sliding", 20, 0, 0.425f, 20 / kMuG, 0},
        {"a man spinning at 66", 0, 66, 0.425f, 0, 66 * 0.425 / (4.0 / 3 * kMuG)},
        {"a striker spinning at 30", 0, -30, 0.55f, 0, 30 * 0.55 / (4.0 / 3 * kMuG)},
        {"a man sliding and spinning", 20, 40, 0.425f, -1, -1},
        {"a striker sliding slowly, spinning fast", 5, -60, 0.55f, -1, -1},
        {"a striker sliding fast, spinning a little", 100, 5, 0.55f, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stepped game = Step(c.speed, c.spin, c.radius, kMuG, kDt, 0);
        if (c.slideStop >= 0) {
            EXPECT_NEAR(game.slideStop, c.slideStop, kDt);
            EXPECT_NEAR(game.spinStop, c.spinStop, kDt);
            continue;
        }
        Stepped fine = Step(c.speed, c.spin, c.radius, kMuG, kDt / 200, 1e-3f);
        EXPECT_NEAR(fine.slideStop, fine.spinStop, 1e-3) << "slide and spin stop together";
        EXPECT_NEAR(game.slideStop, fine.slideStop, kDt);
        EXPECT_NEAR(game.spinStop, fine.spinStop, kDt);
        EXPECT_GT(fine.slideStop, c.speed / kMuG) << "a spinning disc slides longer";
        // It gets there slowly (as the log of the time left), so from far off only part of the way.
        double start = c.speed / (std::fabs(c.spin) * c.radius);
        if (start > 0.5 && start < 2) {
            EXPECT_NEAR(fine.ratio, 0.653, 0.01);
        } else {
            EXPECT_LT(std::fabs(fine.ratio - 0.653), 0.5 * std::fabs(start - 0.653)) << start << " to " << fine.ratio;
        }
    }
}

}  // namespace
