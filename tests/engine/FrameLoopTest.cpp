// The frame loop's order, the fixed step, routines and scene reloads.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

// Checks the order in which a frame calls component hooks, how many fixed steps a given frame time
// yields, what outlives a scene reload, and how objects and transforms are looked up. The tests
// hand the engine a function that builds the scene, then drive time by hand through Frame, so the
// expected values follow from the frame times passed in. Recorders append to this one shared log,
// and the tests that use it clear it before building their engine, because entries left by an
// earlier test would count as their own.
std::vector<std::string> gLog;

// Writes "id.Hook" entries, so the sequence in the log is the call order across objects as well as
// within one.
struct Recorder : Component {
    std::string id;
    explicit Recorder(std::string i) : id(std::move(i)) {}
    void Awake() override { gLog.push_back(id + ".Awake"); }
    void Start() override { gLog.push_back(id + ".Start"); }
    void FixedUpdate() override { gLog.push_back(id + ".Fixed"); }
    void Update() override { gLog.push_back(id + ".Update"); }
    void LateUpdate() override { gLog.push_back(id + ".Late"); }
};

// Class-wide state, as the game keeps it: survives reloads, renewed per run.
struct Counter : Component {
    // Static, so the counts outlive the component and its scene; a member would be back at zero
    // after a reload.
    static inline int starts = 0;
    static inline int runs = 0;
    void Start() override { ++starts; }
};
// Registered during static initialisation, before a test runs. Building an Engine then runs the
// function: starts goes back to 0 and runs rises by one.
const int kCounterInit = ProcessState::Register([] {
    Counter::starts = 0;
    ++Counter::runs;
});

TEST(FrameLoop, StartsFollowExecutionOrderThenCreation) {
    gLog.clear();
    Engine e([](Scene& s) {
        s.CreateObject("a")->AddComponent<Recorder>("a");
        auto* b = s.CreateObject("b")->AddComponent<Recorder>("b");
        b->executionOrder = -10;  // starts first although made later
        s.CreateObject("c")->AddComponent<Recorder>("c");
    });
    e.Frame(0.0f);
    // The log also holds the other hooks of that frame, so the Start entries are picked out before
    // comparing.
    std::vector<std::string> starts;
    for (auto& l : gLog) {
        if (l.find(".Start") != std::string::npos) starts.push_back(l);
    }
    // b leads by its execution order; a and c share the default and fall back on creation order.
    EXPECT_EQ(starts, (std::vector<std::string>{"b.Start", "a.Start", "c.Start"}));
}

TEST(FrameLoop, FixedStepsKeepPaceWithTimeWhateverTheFrameRate) {
    gLog.clear();
    Engine e([](Scene& s) { s.CreateObject("a")->AddComponent<Recorder>("a"); });
    int fixed = 0;
    e.afterPhysicsStep = [&] { ++fixed; };
    // A frame of 16.7 ms is shorter than the 20 ms step, so the unused time has to carry over: 1 s
    // / 0.02 s gives 50 steps.
    for (int i = 0; i < 60; ++i) e.Frame(1.0f / 60.0f);   // one second at 60 fps
    EXPECT_EQ(fixed, 50);
    for (int i = 0; i < 30; ++i) e.Frame(1.0f / 30.0f);   // one more second at 30 fps
    EXPECT_EQ(fixed, 100);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime, 0.02f);
}

TEST(FrameLoop, OneFrameRunsFixedThenUpdateThenLate) {
    gLog.clear();
    Engine e([](Scene& s) { s.CreateObject("a")->AddComponent<Recorder>("a"); });
    // Exactly one fixed step long, so each hook is logged once.
    e.Frame(0.02f);
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.Awake", "a.Start", "a.Fixed", "a.Update", "a.Late"}));
}

TEST(FrameLoop, InactiveObjectsGetNoHooks) {
    gLog.clear();
    Engine e([](Scene& s) {
        auto* go = s.CreateObject("a");
        go->AddComponent<Recorder>("a");
        go->SetActive(false);
    });
    e.Frame(0.02f);
    // The object is switched off after its component was added, so even Awake must wait until the
    // object is active.
    EXPECT_TRUE(gLog.empty());
}

TEST(SceneReload, KeepsClassWideStateAndRebuildsObjects) {
    // The count belongs to the whole process and earlier engines may have raised it, so the test
    // compares against this value.
    int before = Counter::runs;
    Engine e([](Scene& s) { s.CreateObject("counter")->AddComponent<Counter>(); });
    EXPECT_EQ(Counter::runs, before + 1);  // first values once per run
    e.Frame(0.02f);
    // Marks the object of the first load, so the lookups below can tell a rebuilt object from a
    // kept one.
    e.scene().Find("counter")->name = "from the first load";
    SceneManager::LoadScene(0);
    e.Frame(0.02f);
    EXPECT_EQ(Counter::starts, 2);  // the new scene's component started; the count survived the reload
    EXPECT_EQ(Counter::runs, before + 1);
    EXPECT_EQ(e.loadedScenes(), 2);
    EXPECT_NE(e.scene().Find("counter"), nullptr);
    EXPECT_EQ(e.scene().FindAny("from the first load"), nullptr);
}

TEST(SceneReload, RequestedInsideAFrameHappensAtItsEnd) {
    struct Reloader : Component {
        void Update() override {
            // The reloaded scene holds a Reloader too; the frame check keeps it from asking again.
            if (Time::frameCount == 0) {
                SceneManager::LoadScene(0);
                // Touches the object after the request, which works only because the reload waits
                // for the frame to end.
                gameObject->name = "still here this frame";
            }
        }
    };
    Engine e([](Scene& s) { s.CreateObject("r")->AddComponent<Reloader>(); });
    e.Frame(0.02f);
    EXPECT_EQ(e.loadedScenes(), 2);
    EXPECT_NE(e.scene().Find("r"), nullptr);
}

TEST(Lookups, ByNamePathAndTagInCreationOrder) {
    Engine e([](Scene& s) {
        auto* root = s.CreateObject("geeties");
        s.CreateObject("arrow", &root->transform);
        for (int i = 0; i < 3; ++i) s.CreateObject("w" + std::to_string(i), &root->transform)->tag = "white";
        s.CreateObject("hidden")->SetActive(false);
    });
    Scene& s = e.scene();
    EXPECT_NE(s.Find("geeties/arrow"), nullptr);
    // A bare name also finds an object below the root, while a path must match its parents.
    EXPECT_EQ(s.Find("arrow"), s.Find("geeties/arrow"));
    EXPECT_EQ(s.Find("nope/arrow"), nullptr);
    EXPECT_EQ(s.Find("hidden"), nullptr);      // finds active objects only
    EXPECT_NE(s.FindAny("hidden"), nullptr);
    auto whites = s.FindAllWithTag("white");
    ASSERT_EQ(whites.size(), 3u);
    EXPECT_EQ(whites[0]->name, "w0");
    EXPECT_EQ(whites[2]->name, "w2");
    EXPECT_EQ(s.Find("geeties")->transform.Find("w1")->Path(), "geeties/w1");
}

TEST(Transform, WorldAndLocalThroughAParent) {
    Engine e([](Scene& s) {
        auto* p = s.CreateObject("p");
        p->transform.SetPosition(Vector3(1, 0, 0));
        p->transform.SetRotation(Quaternion::Euler(0, 90, 0));
        auto* c = s.CreateObject("c", &p->transform);
        c->transform.SetLocalPosition(Vector3(0, 0, 1));
    });
    GameObject* c = e.scene().Find("c");
    // The parent's quarter turn sends local (0,0,1) to (1,0,0); added to its position (1,0,0) that
    // gives (2,0,0).
    EXPECT_EQ(c->transform.position(), Vector3(2, 0, 0));
    c->transform.SetPosition(Vector3(1, 0, -1));
    // World (1,0,-1) less the parent's position is (0,0,-1), which the inverse turn brings to
    // (1,0,0).
    EXPECT_EQ(c->transform.localPosition(), Vector3(1, 0, 0));  // the parent's turn undone
    EXPECT_EQ(c->transform.forward(), Vector3(1, 0, 0));
}

}  // namespace
