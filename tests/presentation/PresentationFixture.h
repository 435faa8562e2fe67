// A running standard scene with a private data folder, for the presentation tests.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>

#include "core/Common.h"
#include "menus/VoumeUpdater.h"
#include "scene/StandardScene.h"

namespace carrom::testing {

class PresentationTest : public ::testing::Test {
protected:
    static constexpr float kDt = 0.02f;  // one physics step a frame

    // Builds the standard scene, then whatever the test adds (menus, dropdowns), and runs the start-ups.
    void Boot(std::function<void(Scene&)> extra = {}) {
        scene::RegisterGameClasses();
        engine_ = std::make_unique<Engine>([extra](Scene& s) {
            scene::BuildStandardScene(s);
            if (extra) extra(s);
        });
        Frame();
    }

    void SetUp() override {
        std::random_device rd;
        dataDir_ = std::filesystem::temp_directory_path() / ("carrom-pres-" + std::to_string(rd()));
        std::filesystem::create_directories(dataDir_);
        savedPath_ = Application::persistentDataPath;
        Application::persistentDataPath = dataDir_.string();
    }
    void TearDown() override {
        engine_.reset();
        Application::persistentDataPath = savedPath_;
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    // A player who has chosen the furnished room before: a first run starts in the zen setting instead.
    void RememberRoomChoice() {
        auto record = std::make_shared<VolumeMemory>();
        record->zenmode = false;
        record->game_mode = "standard";
        record->volume = 1;
        record->controls_reminder = 1;
        ASSERT_TRUE(VoumeUpdater::Save(dataDir_.string() + "/Sound.dat", record));
    }

    void Frame(float dt = kDt) { engine_->Frame(dt); }
    Scene& S() { return engine_->scene(); }
    GameObject* Obj(const std::string& name) {
        GameObject* go = S().FindAny(name);
        EXPECT_NE(go, nullptr) << name;
        return go;
    }

    std::unique_ptr<Engine> engine_;
    std::filesystem::path dataDir_;
    std::string savedPath_;
};

}  // namespace carrom::testing
