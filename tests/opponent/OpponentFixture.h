// A running standard scene with the opponent component at hand, for the computer's tests.
#pragma once
#include <gtest/gtest.h>

#include "core/AIControl.h"
#include "scene/StandardScene.h"
#include "tests/opponent/BoardStates.h"
#include "tests/common/TempDataFolder.h"
#include "engine/core/Engine.h"
#include "engine/services/Random.h"

namespace carrom::testing {

// Builds a fresh scene for each test. A test usually calls EmptyBoard, then Place for the pieces
// it needs, and then runs the search.
class OpponentTest : public ::testing::Test {
protected:
    // Seeding comes before the scene is built so that start-up draws repeat. The frame of zero
    // length runs before the component is fetched.
    OpponentTest() {
        Random::InitState(1);
        engine_ = std::make_unique<Engine>(scene::BuildStandardScene);
        engine_->Frame(0.0f);  // start-ups
        ai_ = engine_->scene().FindAny("AIController")->GetComponent<AIControl>();
    }
    ~OpponentTest() override {
        engine_.reset();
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
        // The small step in x keeps the points distinct: piece 1 lies at x = 9.31 and piece 5 at
        // 9.35, both at z = 9.3.
        for (int i = 0; i < 19; ++i) s.at[i] = Vector3((i % 2 ? 9.3f : -9.3f) + 0.01f * i, -2.0f, (i % 4 < 2 ? 9.3f : -9.3f));
        ApplyState(*ai_, s);
    }
    // The images are placed after the move because they follow from the piece's position.
    void Place(GameObject* g, float x, float z) {
        Sc(g)->pocketed = false;
        g->transform.SetPosition(Vector3(x, scene::kPieceY, z));
        Sc(g)->place_phantom_positions();
    }

private:
    TempDataFolder data_{"carrom-opponent"};
    std::unique_ptr<Engine> engine_;
    // Owned by the scene, so it is valid only while engine_ lives.
    AIControl* ai_ = nullptr;
};

}  // namespace carrom::testing
