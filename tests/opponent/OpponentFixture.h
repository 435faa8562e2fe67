// A running standard scene with the opponent component at hand, for the computer's tests.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "core/AIControl.h"
#include "scene/StandardScene.h"
#include "tests/opponent/BoardStates.h"

namespace carrom::testing {

class OpponentTest : public ::testing::Test {
protected:
    OpponentTest() {
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("carrom-opponent-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dataDir_);
        Application::persistentDataPath = dataDir_.string();
        Random::InitState(1);
        scene::RegisterGameClasses();
        engine_ = std::make_unique<Engine>(scene::BuildStandardScene);
        engine_->Frame(0.0f);  // start-ups
        ai_ = engine_->scene().FindAny("AIController")->GetComponent<AIControl>();
    }
    ~OpponentTest() override {
        engine_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    Engine& engine() { return *engine_; }
    AIControl& ai() { return *ai_; }
    GameObject* Find(const std::string& name) { return engine_->scene().FindAny(name); }
    striker_collision* Sc(GameObject* g) { return g->GetComponent<striker_collision>(); }
    GameObject* Piece(int i) { return AIControl::allgeeties[i]; }
    // Every piece pocketed (off the board, under the holes) except those placed afterwards.
    void EmptyBoard() {
        BoardState s;
        s.at.assign(19, Vector3());
        s.pocketed.assign(19, true);
        for (int i = 0; i < 19; ++i) s.at[i] = Vector3((i % 2 ? 9.3f : -9.3f) + 0.01f * i, -2.0f, (i % 4 < 2 ? 9.3f : -9.3f));
        ApplyState(*ai_, s);
    }
    void Place(GameObject* g, float x, float z) {
        Sc(g)->pocketed = false;
        g->transform.SetPosition(Vector3(x, scene::kPieceY, z));
        Sc(g)->place_phantom_positions();
    }

private:
    std::filesystem::path dataDir_;
    std::unique_ptr<Engine> engine_;
    AIControl* ai_ = nullptr;
};

}  // namespace carrom::testing
