// A running standard scene for tests: one engine, started, in a temporary data folder.
#pragma once
#include <gtest/gtest.h>

#include "core/AIControl.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/services/Random.h"
#include "scene/SceneConstants.h"
#include "scene/StandardScene.h"
#include "tests/common/TempDataFolder.h"

namespace carrom::testing {

// Starts the standard scene with a fixed random seed and one zero-length frame, then lets derived
// tests look up objects by name and move the game on by whole fixed steps.
class SceneTest : public ::testing::Test {
protected:
    SceneTest() {
        Random::InitState(1);
        engine_ = std::make_unique<Engine>(scene::BuildStandardScene);
        engine_->Frame(0.0f);  // start-ups
    }
    // Ends the engine explicitly before the members are destroyed, so the data folder outlives it.
    ~SceneTest() override {
        engine_.reset();
    }
    Engine& engine() { return *engine_; }
    GameObject* Find(const std::string& name) { return engine_->scene().FindAny(name); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine_->Frame(Time::kFixedStep);
    }

private:
    TempDataFolder data_{"carrom-scene"};
    std::unique_ptr<Engine> engine_;
};

}  // namespace carrom::testing
