#include "app/window/DrawnMotion.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"

namespace carrom::window {

namespace {

// A body that moves further than this in one step was put somewhere (into a pocket's keeping place, back on the
// board): it is drawn where it went, not swept there.
constexpr float kLeap = 2.5f;

template <typename Fn>
void ForEachBody(engine::Scene& scene, Fn&& fn) {
    for (const auto& go : scene.objects()) {
        if (go->destroyed || !go->activeInHierarchy()) continue;
        if (!go->GetComponent<engine::Rigidbody>()) continue;
        fn(go->transform);
    }
}

}  // namespace

void DrawnMotion::Attach(engine::Engine& engine) {
    Detach();
    engine_ = &engine;
    loads_ = engine.loadedScenes();
    previousBefore_ = engine.beforePhysicsStep;
    previousAfter_ = engine.afterPhysicsStep;
    engine.beforePhysicsStep = [this] {
        if (previousBefore_) previousBefore_();
        BeforeStep(engine_->scene());
    };
    engine.afterPhysicsStep = [this] {
        AfterStep(engine_->scene());
        if (previousAfter_) previousAfter_();
    };
}

void DrawnMotion::Detach() {
    if (!engine_) return;
    engine_->beforePhysicsStep = previousBefore_;
    engine_->afterPhysicsStep = previousAfter_;
    engine_ = nullptr;
    Clear();
}

void DrawnMotion::Frame(engine::Engine& engine) {
    if (engine.loadedScenes() != loads_) {  // a new scene: the poses kept are of objects gone
        Clear();
        loads_ = engine.loadedScenes();
    }
    Frame(engine.scene(), (engine::Time::time - engine::Time::fixedTime) / engine::Time::fixedDeltaTime);
}

void DrawnMotion::Clear() {
    bodies_.clear();
    corrections_.clear();
    scene_ = nullptr;
}

void DrawnMotion::BeforeStep(engine::Scene& scene) {
    if (scene_ != &scene) Clear();
    scene_ = &scene;
    ++step_;
    ForEachBody(scene, [&](const engine::Transform& t) {
        Body& b = bodies_[&t];
        const engine::Vector3 p = t.position();
        const engine::Quaternion q = t.rotation();
        b.from = {glm::vec3(p.x, p.y, p.z), glm::quat(q.w, q.x, q.y, q.z)};
        b.fromVersion = t.version();
        b.step = step_;
    });
}

void DrawnMotion::AfterStep(engine::Scene& scene) {
    if (scene_ != &scene) return;
    ForEachBody(scene, [&](const engine::Transform& t) {
        auto it = bodies_.find(&t);
        if (it == bodies_.end() || it->second.step != step_) return;  // came into being during the step
        Body& b = it->second;
        const engine::Vector3 p = t.position();
        const engine::Quaternion q = t.rotation();
        b.to = {glm::vec3(p.x, p.y, p.z), glm::quat(q.w, q.x, q.y, q.z)};
        b.toVersion = t.version();
    });
    // Bodies not stepped this time (gone, made inactive) are forgotten.
    std::erase_if(bodies_, [&](const auto& e) { return e.second.step != step_; });
}

void DrawnMotion::Frame(engine::Scene& scene, double share) {
    corrections_.clear();
    const float s = static_cast<float>(std::clamp(share, 0.0, 1.0));
    if (scene_ != &scene || s >= 1.0f) return;
    ForEachBody(scene, [&](const engine::Transform& t) {  // only objects that still exist
        auto it = bodies_.find(&t);
        if (it == bodies_.end()) return;
        const Body& b = it->second;
        if (b.step != step_ || b.toVersion == b.fromVersion) return;  // not moved by the last step
        if (t.version() != b.toVersion) return;                        // moved since: drawn where it is
        if (b.to.position == b.from.position && b.to.rotation == b.from.rotation) return;
        if (glm::length(b.to.position - b.from.position) > kLeap) return;
        const glm::vec3 position = glm::mix(b.from.position, b.to.position, s);
        const glm::quat rotation = glm::slerp(b.from.rotation, b.to.rotation, s);
        // From the pose now (the step's end) to the drawn one, in world space.
        const glm::mat4 now = glm::translate(glm::mat4(1), b.to.position) * glm::mat4_cast(b.to.rotation);
        const glm::mat4 drawn = glm::translate(glm::mat4(1), position) * glm::mat4_cast(rotation);
        corrections_[&t] = drawn * glm::inverse(now);
    });
}

}  // namespace carrom::window
