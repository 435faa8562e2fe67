// A running standard scene with a private data folder, for the presentation tests.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/Common.h"
#include "engine/core/Engine.h"
#include "menus/VoumeUpdater.h"
#include "scene/StandardScene.h"
#include "tests/common/TempDataFolder.h"

namespace carrom::testing {

class PresentationTest : public ::testing::Test {
protected:
    static constexpr float kDt = 0.02f;  // one physics step a frame

    // Builds the standard scene, then whatever the test adds (menus, dropdowns), and runs the start-ups.
    void Boot(std::function<void(Scene&)> extra = {}) {
        engine_ = std::make_unique<Engine>([extra](Scene& s) {
            scene::BuildStandardScene(s);
            if (extra) extra(s);
        });
        Frame();
    }

    void TearDown() override {
        engine_.reset();
    }

    // A player who has chosen the furnished room before: a first run starts in the zen setting instead.
    void RememberRoomChoice() {
        auto record = std::make_shared<VolumeMemory>();
        record->zenmode = false;
        record->game_mode = "standard";
        record->volume = 1;
        record->controls_reminder = 1;
        ASSERT_TRUE(VoumeUpdater::Save(data_.path().string() + "/Sound.dat", record));
    }

    void Frame(float dt = kDt) { engine_->Frame(dt); }
    Scene& S() { return engine_->scene(); }
    GameObject* Obj(const std::string& name) {
        GameObject* go = S().FindAny(name);
        EXPECT_NE(go, nullptr) << name;
        return go;
    }

    TempDataFolder data_{"carrom-pres"};
    std::unique_ptr<Engine> engine_;
};

}  // namespace carrom::testing
