// Strike mode, the aim line, firing by impulse and cancelling.
#include <cmath>

#include "core/SupportFunctions.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Render.h"
#include "tests/striker/ShotFixture.h"

namespace carrom::testing {
namespace {

struct Fired {
    bool fired;
    float speed;
};

class Firing : public ShotTest {
protected:
    Fired TapThenPull(float aimDistance) {
        Tap();
        EXPECT_EQ(push()->aimmode, 1);
        Vector3 before = StrikerAt();
        PullAndRelease(PullFor(aimDistance));
        auto* rb = striker()->GetComponent<Rigidbody>();
        float speed = rb->isKinematic ? 0.0f : rb->velocity().magnitude();  // no physics step since the release
        Frames(1);
        return {!rb->isKinematic && (StrikerAt() - before).magnitude() > 1e-3f, speed};
    }
};

TEST_F(Firing, ATapEntersStrikeModeWithTheGreenLook) {
    Tap();
    EXPECT_EQ(push()->aimmode, 1);
    EXPECT_EQ(striker()->GetComponent<MeshRenderer>()->material.color, push()->strike_disc_material.color);
    EXPECT_EQ(push()->controlText->text, Push::kStrikeModeHint);
    // A tap away from the striker (a release long after the last press on it) leaves strike mode.
    Frames(30);
    PressAt(Vector3(0, 0, 0));
    Release();
    EXPECT_EQ(push()->aimmode, 0);
    EXPECT_EQ(striker()->GetComponent<MeshRenderer>()->material.color, push()->aim_disc_material.color);
}

TEST_F(Firing, ThePullMustExceedOneAndAHalfToFire) {
    struct Case {
        float distance;
        bool fires;
    } cases[] = {{1.5f, false}, {1.51f, true}, {1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        striker()->transform.SetPosition(Push::originaldiscposition);
        striker()->GetComponent<Rigidbody>()->isKinematic = true;
        Frames(1);
        Fired f = TapThenPull(c.distance);
        EXPECT_EQ(f.fired, c.fires);
        if (!c.fires) {
            EXPECT_EQ(push()->aimmode, 0);  // a red line released ends strike mode
            EXPECT_TRUE(push()->routinehasfinished);
        } else {
            EXPECT_FALSE(push()->routinehasfinished);  // the turn routine runs
            EXPECT_NEAR(f.speed, scene::kStrikerStrength * c.distance / scene::kStrikerMass, 1e-3f);
        }
        if (c.fires) break;  // a fired striker is in play for 2.5 s
    }
}

TEST_F(Firing, TheAimLineRunsAwayFromTheFingerTwiceAsLongAndArmsPastOneAndAHalf) {
    Tap();
    Vector3 s = StrikerAt();
    PressAt(s);
    Frames(20);
    DragTo(s + Vector3(2.5f, 0, 0));
    LineRenderer* line = striker()->GetComponent<LineRenderer>();
    EXPECT_EQ(line->GetPosition(0), StrikerAt());
    Vector3 end = line->GetPosition(1);
    EXPECT_NEAR(end.x, s.x - 2 * 2.5f, 0.02f);  // away from the finger, twice as long
    EXPECT_TRUE(push()->mouse_dragged);
    EXPECT_FLOAT_EQ(line->startWidth, 0.4f);
    EXPECT_FLOAT_EQ(line->endWidth, 0.1f);
    EXPECT_EQ(line->colorGradient.Evaluate(1.0f).g, 1.0f);
    // Back to the striker: red, disarmed.
    DragTo(s + Vector3(0.3f, 0, 0));
    EXPECT_FALSE(push()->mouse_dragged);
    EXPECT_EQ(line->colorGradient.Evaluate(0.5f).r, 1.0f);
    Release();
    EXPECT_TRUE(striker()->GetComponent<Rigidbody>()->isKinematic);
}

TEST_F(Firing, TheImpulseIsCappedAtFourHundredAndTheAimAtNine) {
    push()->strength = 1000;  // far above what any pull needs
    Fired big = TapThenPull(5.0f);
    ASSERT_TRUE(big.fired);
    EXPECT_NEAR(big.speed, 400.0f / scene::kStrikerMass, 1e-3f);
    EXPECT_LE(push()->distance, 9.0f);
}

TEST_F(Firing, DraggingTwentyAwayGivesTheSameShotAsNine) {
    push()->strength = 30;
    Tap();
    Vector3 s = StrikerAt();
    PressAt(s);
    Frames(20);
    DragTo(s + Vector3(20, 0, 0));
    EXPECT_FLOAT_EQ(push()->distance, 9.0f);
    Release();
    EXPECT_NEAR(striker()->GetComponent<Rigidbody>()->velocity().magnitude(), 30 * 9 / scene::kStrikerMass, 1e-3f);
    EXPECT_LT(striker()->transform.forward().x, -0.99f);  // away from the finger
}

class QuickFire : public ShotTest {
protected:
    QuickFire() : ShotTest(/*twoPlayers=*/true) {}
};

TEST_F(QuickFire, AShotReleasedWithinTheTapTimeEndsStrikeModeAndTheNextPlayerPlacesTheStriker) {
    auto* rb = striker()->GetComponent<Rigidbody>();
    Tap();
    ASSERT_EQ(push()->aimmode, 1);
    Vector3 s = StrikerAt();
    // Press, pull and let go within the tap time, the striker not moved: a shot, which ends strike mode.
    PressAt(s);
    DragTo(s + Vector3(PullFor(3.0f), 0, 0));
    Release();
    ASSERT_FALSE(rb->isKinematic) << "the quick pull fires";
    EXPECT_EQ(push()->aimmode, 0);
    EXPECT_EQ(striker()->GetComponent<MeshRenderer>()->material.color, push()->aim_disc_material.color);

    // Nothing pocketed: the turn and the view pass to the second player, on the far baseline.
    Seconds(2.6 + 1.6);
    ASSERT_EQ(Rules::currentplayer->playername, "player2");
    ASSERT_TRUE(Push::board_flipped);
    ASSERT_TRUE(push()->routinehasfinished);

    // Their first drag moves the striker along the baseline; it neither aims nor fires.
    Vector3 home = StrikerAt();
    PressAt(home);
    Frames(20);
    DragTo(home + Vector3(2.0f, 0, 0));
    Frames(3);
    Release();
    EXPECT_NEAR(StrikerAt().x, home.x + 2.0f, 0.1f);
    EXPECT_GE(StrikerAt().z, 7.0f);
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_TRUE(push()->routinehasfinished);
    EXPECT_EQ(push()->aimmode, 0);
    EXPECT_EQ(push()->controlText->text, Push::kPlacementHint);
}

TEST_F(Firing, InStrikeModeTheStrikerSnapsToTheBaselineEnds) {
    struct Case {
        float x, snapped;
    } cases[] = {{-5.6f, -5.94f}, {5.6f, 6.16f}};
    for (const Case& c : cases) {
        striker()->transform.SetPosition(Vector3(c.x, scene::kStrikerY, -7.1f));
        Frames(1);
        Push::touching_geeti = 0;
        // Released beyond 5.22 it first goes to the end point; a tap there enters strike mode.
        Tap();
        EXPECT_EQ(push()->aimmode, 0);
        EXPECT_NEAR(StrikerAt().x, c.x < 0 ? -6.16f : 6.16f, 1e-4);
        Tap();
        ASSERT_EQ(push()->aimmode, 1);
        Vector3 s = StrikerAt();
        PressAt(s);
        Frames(20);
        DragTo(s + Vector3(0.4f, 0, 0));
        EXPECT_NEAR(StrikerAt().x, c.snapped, 1e-4);
        EXPECT_NEAR(StrikerAt().z, -7.0f, 1e-4);
        Release();
    }
}

TEST(ShotForce, FollowsTheFormulaWithItsBoundsAndTerms) {
    Vector3 o(0, 0, 0);
    // a + b = 30 uses m = 20; a >= 12 skips the near term; an angle of 168 or more skips the angle term.
    float f = SupportFunctions::Shot_Force_Calculator(o, Vector3(0, 0, 15), Vector3(0, 0, 30), 170);
    EXPECT_NEAR(f, 8.4139f * 20 - 0.0982f * 400 + 15.378f, 1e-3);
    float g = SupportFunctions::Shot_Force_Calculator(o, Vector3(0, 0, 15), Vector3(0, 0, 30), 100);
    EXPECT_NEAR(g, f * 1.3f, 1e-3);
    // Short: m = 2, a = 1 < 12 adds the near term.
    float base = 8.4139f * 2 - 0.0982f * 4 + 15.378f;
    float h = SupportFunctions::Shot_Force_Calculator(o, Vector3(0, 0, 1), Vector3(0, 0, 1.5f), 170);
    EXPECT_NEAR(h, base + base * (0.0034f * 4 - 0.0827f * 1 + 0.5506f), 1e-3);
    EXPECT_LE(SupportFunctions::Shot_Force_Calculator(o, Vector3(0, 0, 11), Vector3(0, 0, 21.5f), 0), 400.0f);
}

}  // namespace
}  // namespace carrom::testing
