// A running standard scene for tests: one engine, started, in a temporary data folder.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "core/AIControl.h"
#include "scene/SceneConstants.h"
#include "scene/StandardScene.h"

namespace carrom::testing {

class SceneTest : public ::testing::Test {
protected:
    SceneTest() {
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("carrom-scene-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dataDir_);
        Application::persistentDataPath = dataDir_.string();
        Random::InitState(1);
        scene::RegisterGameClasses();
        engine_ = std::make_unique<Engine>(scene::BuildStandardScene);
        engine_->Frame(0.0f);  // start-ups
    }
    ~SceneTest() override {
        engine_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    Engine& engine() { return *engine_; }
    GameObject* Find(const std::string& name) { return engine_->scene().FindAny(name); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine_->Frame(Time::kFixedStep);
    }

private:
    std::filesystem::path dataDir_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace carrom::testing
