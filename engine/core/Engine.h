// The running game: one scene, the frame loop with its fixed physics step, deferred scene reloads, input, the
// once-per-process initialisers of class-wide state and the hooks run when a scene unloads. One Engine is one run
// of the program.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace engine {

class Engine {
public:
    using SceneBuilder = std::function<void(Scene&)>;

    // Runs every registered process initialiser, then builds the first scene and wakes its components.
    explicit Engine(SceneBuilder builder);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* current;

    Scene& scene() { return *scene_; }

    // One frame of dt seconds: starts, fixed steps as time demands, updates, routines, drawing.
    void Frame(float dt);
    // Requests a reload of the scene; it happens at the end of the current frame (or at once outside one).
    void LoadScene(int index);
    int loadedScenes() const { return loads_; }

    // Called once per frame between LateUpdate and the end-of-frame routines (the front end draws there).
    std::function<void()> onDraw;
    // Called just before every physics step (after the fixed updates) and after it (tests and tools observe the
    // bodies there; the window keeps the poses it draws in between).
    std::function<void()> beforePhysicsStep;
    std::function<void()> afterPhysicsStep;

    int maxStepsPerFrame = 10;

private:
    void Rebuild();

    SceneBuilder builder_;
    std::unique_ptr<Scene> scene_;
    double accumulator_ = 0;
    bool reloadPending_ = false;
    bool inFrame_ = false;
    int loads_ = 0;
};

// Registry of once-per-process initialisers: class-wide state is set to its first value when an Engine is made.
struct ProcessState {
    static int Register(std::function<void()> init);
    static void InitialiseAll();
};

// Registry of what runs after a scene is destroyed (at every reload and when the Engine ends): class-wide state
// drops its references into that scene there, so nothing outlives the objects it points at.
struct SceneUnload {
    static int Register(std::function<void()> hook);
    static void RunAll();
};

// Loads the scene again on the running engine.
struct SceneManager {
    static void LoadScene(int index) { Engine::current->LoadScene(index); }
};

// Developer diagnostics: the engine's console.
struct Debug {
    static void Log(const std::string& message);
    static inline std::function<void(const std::string&)> sink;
    static inline std::vector<std::string> history;  // last messages, for tests
};

}  // namespace engine
