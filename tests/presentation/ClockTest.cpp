// The wall clock's time keeping and hands, and the key-rotation aid.
#include "engine/input/Input.h"
#include "presentation/Angle.h"
#include "presentation/Clock.h"
#include "tests/presentation/PresentationFixture.h"

namespace carrom::testing {
namespace {

class ClockTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        RememberRoomChoice();
        Boot();
        clock_ = Obj("Clock")->GetComponent<Clock>();
        // A fatal failure in SetUp skips the test body, so no test goes on with a null clock_.
        ASSERT_NE(clock_, nullptr);
    }
    static float HandAngle(GameObject* hand) { return hand->transform.localEulerAngles().z; }
    // Compares round the circle, so 359.9999 matches 0 and an expected angle of 360 or more is
    // fine.
    static void ExpectAngle(float actual, float expected, const char* hand) {
        EXPECT_NEAR(Mathf::DeltaAngle(actual, expected), 0, 1e-3f) << hand << " at " << actual;
    }
    Clock* clock_ = nullptr;
};

TEST_F(ClockTest, SecondsRollIntoMinutesHoursAndDays) {
    struct Case {
        int h, m, s;
        float speed, dt;
        int eh, em, es;
    };
    const Case cases[] = {
        {10, 59, 59, 1, 1.0f, 11, 0, 0},
        {23, 59, 59, 1, 1.0f, 0, 0, 0},
        {10, 15, 30, 1, 1.0f, 10, 15, 31},
        {10, 15, 30, 2, 0.5f, 10, 15, 31},   // a faster clock
        {10, 15, 30, 1, 0.5f, 10, 15, 30},   // half a second shows nothing yet
        {10, 59, 58, 1, 2.5f, 10, 59, 59},   // at most one second a frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + ":" + std::to_string(c.m) + ":" + std::to_string(c.s));
        clock_->hour = c.h;
        clock_->minutes = c.m;
        clock_->seconds = c.s;
        // Drops the part of a second left over from the previous case.
        clock_->msecs = 0;
        clock_->clockSpeed = c.speed;
        Frame(c.dt);
        EXPECT_EQ(clock_->hour, c.eh);
        EXPECT_EQ(clock_->minutes, c.em);
        EXPECT_EQ(clock_->seconds, c.es);
        ExpectAngle(HandAngle(clock_->pointerSeconds), c.es * 6.0f, "second");
        ExpectAngle(HandAngle(clock_->pointerMinutes), c.em * 6.0f, "minute");
        // The hour hand moves 30 degrees an hour and half a degree a minute: 10:15 gives 300 + 7.5
        // = 307.5.
        ExpectAngle(HandAngle(clock_->pointerHours), c.em * 0.5f + c.eh * 30.0f, "hour");
    }
}

TEST_F(ClockTest, HandsRunClockwiseAsThePlayerSeesThem) {
    // At a quarter past, the minute hand points to the player's right; at twelve, up.
    clock_->hour = 12;
    clock_->minutes = 15;
    clock_->seconds = 0;
    // With speed and frame time both zero, the frame sets the hands without moving the time on.
    clock_->clockSpeed = 0;
    Frame(0.0f);
    Transform& view = Obj("Main Camera")->transform;
    Vector3 minute = clock_->pointerMinutes->transform.up();
    // At 12:15 the hour hand is 7.5 degrees past twelve; the cosine of that, 0.991, still passes
    // the 0.99 limit.
    Vector3 hour = clock_->pointerHours->transform.up();
    EXPECT_GT(Vector3::Dot(minute, view.right()), 0.99f);
    EXPECT_GT(Vector3::Dot(hour, Vector3::up()), 0.99f);
    // And the face looks back at the player.
    Vector3 toClock = clock_->transform().position() - view.position();
    // Forward points against the line from the player to the clock, hence the negative sign.
    EXPECT_LT(Vector3::Dot(clock_->transform().forward(), toClock), 0);
}

// The turn counts frames, not time, so frames of zero length still turn the object. Three frames
// of X give 15, five of Z bring it to -10, and with no key it stays there, since the object is not
// reset between cases.
TEST_F(ClockTest, KeysTurnTheObjectFiveDegreesAFrame) {
    GameObject* go = S().CreateObject("TestAngle");
    go->AddComponent<Angle>();
    struct Case {
        KeyCode key;
        int frames;
        float total;
    };
    float expected = 0;
    for (Case c : {Case{KeyCode::X, 3, 15}, Case{KeyCode::Z, 5, -25}, Case{KeyCode::None, 4, 0}}) {
        if (c.key != KeyCode::None) Input::SetKey(c.key, true);
        for (int i = 0; i < c.frames; ++i) Frame(0.0f);
        if (c.key != KeyCode::None) Input::SetKey(c.key, false);
        expected += c.total;
        ExpectAngle(go->transform.localEulerAngles().z, expected, "object");
    }
}

}  // namespace
}  // namespace carrom::testing
