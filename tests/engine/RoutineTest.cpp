// Routines as coroutines: waits, nesting, ownership.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

// Runs coroutine methods of a component in a scene the fixture builds for each test, and judges
// their timing by the traces they leave. Host's routines append to log or raise ticks around their
// waits; a test starts one, advances time with Engine::Frame, then compares the traces or the
// scheduler's Count. The body up to the first wait runs inside StartCoroutine, so expected values
// include one step before any frame.
struct Host : Component {
    std::vector<std::string> log;
    Routine Wait(double seconds) {
        log.push_back("begin");
        co_await WaitForSeconds(seconds);
        log.push_back("after " + std::to_string(Time::frameCount));
    }
    Routine Inner() {
        log.push_back("inner begin");
        co_await NextFrame();
        log.push_back("inner end");
    }
    Routine Outer() {
        co_await Inner();
        log.push_back("outer end");
        co_await EndOfFrame();
        log.push_back("end of frame");
    }
    Routine Forever() {
        for (;;) {
            ++ticks;
            co_await NextFrame();
        }
    }
    int ticks = 0;
};

struct Fixture : ::testing::Test {
    Engine engine{[](Scene& s) { s.CreateObject("host")->AddComponent<Host>(); }};
    // FindAny has to return the object while it is inactive too, since
    // StopAndDeactivateEndRoutines reads ticks after SetActive(false).
    Host* host() { return engine.scene().FindAny("host")->GetComponent<Host>(); }
};

TEST_F(Fixture, ARoutineThatEndsAtOnceIsGoneWhenStartReturns) {
    struct Quick : Component {
        int runs = 0;
        Routine Once() {
            ++runs;
            co_return;
        }
    };
    auto* q = host()->gameObject->AddComponent<Quick>();
    RoutineHandle h = q->StartCoroutine(q->Once());
    EXPECT_NE(h, 0u);
    EXPECT_EQ(q->runs, 1);
    EXPECT_FALSE(engine.scene().routines().IsRunning(h));
    EXPECT_EQ(engine.scene().routines().Count(), 0);
}

TEST_F(Fixture, StartRunsAtOnceUntilTheFirstWait) {
    host()->StartCoroutine(host()->Wait(1.0));
    EXPECT_EQ(host()->log, std::vector<std::string>{"begin"});
}

TEST_F(Fixture, WaitForSecondsResumesInTheFirstFrameAtOrAfterTheMoment) {
    engine.Frame(0.1f);  // time 0.1
    host()->StartCoroutine(host()->Wait(2.5));
    int frame = 0;
    // The cap ends the loop if the routine never resumes.
    while (host()->log.size() < 2 && frame < 1000) {
        engine.Frame(0.1f);
        ++frame;
    }
    // started at 0.1: due at 2.6, which is frame 26 (time 2.6)
    EXPECT_EQ(frame, 25);
    // The time is a sum of 0.1f steps, so rounding can leave it slightly under 2.6.
    EXPECT_GE(Time::time, 2.6 - 1e-6);
}

TEST_F(Fixture, NestedRoutinesRunInOrder) {
    engine.Frame(0.02f);
    host()->StartCoroutine(host()->Outer());
    EXPECT_EQ(host()->log, std::vector<std::string>{"inner begin"});
    // One frame finishes the whole chain: Inner resumes, its end resumes Outer at once, and the
    // EndOfFrame wait is over before Frame returns.
    engine.Frame(0.02f);
    EXPECT_EQ(host()->log, (std::vector<std::string>{"inner begin", "inner end", "outer end", "end of frame"}));
}

TEST_F(Fixture, RoutineDiesWithItsOwner) {
    host()->StartCoroutine(host()->Forever());
    engine.Frame(0.02f);
    engine.Frame(0.02f);
    // One tick from the start and one from each of the two frames.
    EXPECT_EQ(host()->ticks, 3);
    EXPECT_EQ(engine.scene().routines().Count(), 1);
    engine.scene().Destroy(engine.scene().Find("host"));
    engine.Frame(0.02f);
    EXPECT_EQ(engine.scene().routines().Count(), 0);
}

TEST_F(Fixture, StopAndDeactivateEndRoutines) {
    RoutineHandle h = host()->StartCoroutine(host()->Forever());
    host()->StopCoroutine(h);
    engine.Frame(0.02f);
    EXPECT_EQ(host()->ticks, 1);
    host()->StartCoroutine(host()->Forever());
    host()->gameObject->SetActive(false);
    engine.Frame(0.02f);
    // Only the second start added a tick; neither frame did.
    EXPECT_EQ(host()->ticks, 2);
    EXPECT_EQ(engine.scene().routines().Count(), 0);
}

TEST_F(Fixture, ReloadEndsEveryRoutine) {
    host()->StartCoroutine(host()->Forever());
    SceneManager::LoadScene(0);
    EXPECT_EQ(engine.scene().routines().Count(), 0);
}

}  // namespace
