// Smooth motion between physics steps, for drawing only: physics steps at 50 Hz and a display shows 60 Hz or
// more, so a frame drawn from the last step's poses repeats one in six frames and jumps the next. Each moving body
// is drawn where it would be between the poses before and after the last step, at the share of the step that game
// time has run past it. Nothing here writes a transform: physics, the rules and every judged result are untouched.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace carrom::window {

class DrawnMotion {
public:
    DrawnMotion() = default;
    ~DrawnMotion() { Detach(); }
    DrawnMotion(const DrawnMotion&) = delete;
    DrawnMotion& operator=(const DrawnMotion&) = delete;

    // Joins the engine's physics steps (keeping hooks already there); Detach puts them back.
    void Attach(engine::Engine& engine);
    void Detach();
    // The corrections for a drawing now (from the engine's game and physics time), in onDraw.
    void Frame(engine::Engine& engine);

    // Around each physics step: the bodies' poses before it and after it.
    void BeforeStep(engine::Scene& scene);
    void AfterStep(engine::Scene& scene);
    // The frame's corrections for a drawing at `share` (0..1) of the way from the last step's start to its end:
    // per moved body, the world matrix that takes its pose now to its drawn pose (children follow it). A body
    // moved by anything but the step (a script's placing, a reset) since then is drawn where it is.
    void Frame(engine::Scene& scene, double share);
    const std::unordered_map<const engine::Transform*, glm::mat4>& corrections() const { return corrections_; }
    // Forgets every pose (a scene reload: its objects are gone).
    void Clear();

private:
    struct Pose {
        glm::vec3 position{0};
        glm::quat rotation{1, 0, 0, 0};
    };
    struct Body {
        Pose from, to;
        std::uint64_t fromVersion = 0, toVersion = 0;
        long step = -1;  // the step whose poses these are
    };
    std::unordered_map<const engine::Transform*, Body> bodies_;
    std::unordered_map<const engine::Transform*, glm::mat4> corrections_;
    long step_ = 0;
    engine::Engine* engine_ = nullptr;
    std::function<void()> previousBefore_, previousAfter_;
    int loads_ = 0;
    const engine::Scene* scene_ = nullptr;
};

}  // namespace carrom::window
