// The frame loop.
#include "engine/core/Engine.h"

#include <cstdio>

#include "engine/audio/Audio.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// The constructor points this at the newest engine. The destructor clears it only if it still
// points at the engine being destroyed, so a replacement built first stays current.
Engine* Engine::current = nullptr;

// A function-local static is built on first use, so static initialisers in other source files can
// register in whatever order they run.
static std::vector<std::function<void()>>& Initialisers() {
    static std::vector<std::function<void()>> list;
    return list;
}

int ProcessState::Register(std::function<void()> init) {
    Initialisers().push_back(std::move(init));
    return static_cast<int>(Initialisers().size());
}

void ProcessState::InitialiseAll() {
    for (auto& f : Initialisers()) f();
}

static std::vector<std::function<void()>>& UnloadHooks() {
    static std::vector<std::function<void()>> list;
    return list;
}

int SceneUnload::Register(std::function<void()> hook) {
    UnloadHooks().push_back(std::move(hook));
    return static_cast<int>(UnloadHooks().size());
}

void SceneUnload::RunAll() {
    for (auto& f : UnloadHooks()) f();
}

void Debug::Log(const std::string& message) {
    history.push_back(message);
    // The 201st message pushes out the oldest.
    if (history.size() > 200) history.erase(history.begin());
    if (sink) sink(message);
    else std::fprintf(stderr, "%s\n", message.c_str());
}

Engine::Engine(SceneBuilder builder) : builder_(std::move(builder)) {
    current = this;
    Time::deltaTime = Time::unscaledDeltaTime = 0;
    Time::time = Time::fixedTime = 0;
    Time::frameCount = 0;
    Time::fixedDeltaTime = Time::kFixedStep;
    Input::Reset();
    // Registered state is reset before the first scene is built, so the builder and the Awake
    // hooks start from it.
    ProcessState::InitialiseAll();
    Rebuild();
}

Engine::~Engine() {
    // Scene destructors and the unload hooks still find this engine in current, which is cleared
    // last.
    scene_.reset();
    SceneUnload::RunAll();
    if (current == this) current = nullptr;
}

void Engine::Rebuild() {
    reloadPending_ = false;
    if (scene_) {
        // The old scene is gone before the hooks run, and both come before the new scene exists.
        // The first build skips them.
        scene_.reset();
        SceneUnload::RunAll();
    }
    scene_ = std::make_unique<Scene>();
    ++loads_;
    if (builder_) builder_(*scene_);
    scene_->RunAwake();
}

// The argument is ignored: the one builder is run again. During a frame the rebuild waits, because
// Frame holds references into the scene; several calls then give one rebuild.
void Engine::LoadScene(int) {
    if (inFrame_) reloadPending_ = true;
    else Rebuild();
}

void Engine::Frame(float dt) {
    inFrame_ = true;
    Scene& s = *scene_;
    Scheduler& r = s.routines();

    Time::unscaledDeltaTime = dt;
    Time::time += dt;
    r.time = Time::time;
    r.frame = Time::frameCount;
    r.inFrame = true;

    s.RunStart();

    // Fixed steps until physics time has caught up with game time.
    const double step = Time::fixedDeltaTime;
    int steps = 0;
    // With a step of 0.02, a first frame of 0.05 runs two steps and carries 0.01 over. The 1e-9
    // keeps rounding from delaying a step that is just due.
    while (Time::fixedTime + step <= Time::time + 1e-9) {
        if (steps == maxStepsPerFrame) {  // too far behind: drop the backlog rather than spiral
            Time::fixedTime = Time::time;
            break;
        }
        Time::inFixedTimeStep = true;
        Time::deltaTime = static_cast<float>(step);
        s.RunFixedUpdate();
        AudioOutput::FollowVolumes();  // levels set in this step's updates sound during the step
        if (beforePhysicsStep) beforePhysicsStep();
        s.physics().Step(static_cast<float>(step));
        s.physics().DispatchCollisions();
        Time::fixedTime += step;
        ++r.step;
        r.ResumeFixed();
        Time::inFixedTimeStep = false;
        if (afterPhysicsStep) afterPhysicsStep();
        ++steps;
    }
    Time::deltaTime = dt;

    s.RunUpdate();
    r.ResumeFrame();
    s.RunLateUpdate();
    AudioOutput::FollowVolumes();
    if (onDraw) onDraw();
    r.ResumeEndOfFrame();
    s.FlushDestroyed();
    Input::EndFrame();
    ++Time::frameCount;
    r.frame = Time::frameCount;
    r.inFrame = false;
    inFrame_ = false;
    // Comes last because s and r dangle once the scene is replaced.
    if (reloadPending_) Rebuild();
}

}  // namespace engine
