// The scripted human plays through the pointer only: it places, taps, pulls and fires, and an easy piece goes in.
#include <gtest/gtest.h>

#include <cmath>

#include "core/AIControl.h"
#include "core/Push.h"
#include "core/striker_collision.h"
#include "rules/Rules.h"
#include "scene/SceneConstants.h"
#include "scene/StandardScene.h"
#include "tools/sim/MatchSetup.h"
#include "tools/sim/ScriptedHuman.h"
#include "tests/common/TempDataFolder.h"
#include "tests/sim/OnlyPieces.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/services/Random.h"

namespace carrom::testing {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class ScriptedHumanTest : public ::testing::Test {
protected:
    ScriptedHumanTest() : human_([this] { engine_->Frame(kFrame); }, kFrame) {
        Random::InitState(5);
        engine_ = std::make_unique<Engine>(scene::BuildStandardScene);
        engine_->Frame(0.0f);
        sim::StartMatchVsComputer(engine_->scene(), sim::MatchChoice{});  // the human is white and breaks
        human_.aimSpreadDegrees = 0;
        human_.pullSpread = 0;
    }
    ~ScriptedHumanTest() override {
        Input::Reset();
        engine_.reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Frame(kFrame);
    }
    // Every piece off the board except the listed ones, placed where given (test set-up, not play).
    void OnlyPieces(const std::vector<std::pair<const char*, Vector3>>& placed) {
        testing::OnlyPieces(engine_->scene(), placed);
        Frames(2);
    }
    GameObject* Striker() { return AIControl::playerdisc; }

    TempDataFolder data_{"carrom-sim-human"};
    std::unique_ptr<Engine> engine_;
    sim::ScriptedHuman human_;
};

TEST_F(ScriptedHumanTest, PlacesTapsPullsAndFiresThroughThePointer) {
    sim::ShotPlan plan = human_.Plan();  // the rack gives no clean line: a firm shot up the board
    EXPECT_LE(std::fabs(plan.strikerX), 5.22f);
    ASSERT_TRUE(human_.Play(plan));
    Push* push = Striker()->GetComponent<Push>();
    EXPECT_FALSE(push->routinehasfinished);  // the turn routine runs, as after a player's fire
    EXPECT_NEAR(push->originaldiscposition.z, Striker()->transform.position().z, 0.5f);  // fired from the baseline
    EXPECT_EQ(push->aimmode, 0);
}

// One own piece with a clear line to a pocket; a second own piece on a side rail with no better shot keeps the
// pocketed one from being the last.
struct EasyPiece {
    const char* piece;
    Vector3 at;
};
class EasyShot : public ScriptedHumanTest, public ::testing::WithParamInterface<EasyPiece> {};

TEST_P(EasyShot, GoesInAndKeepsTheTurn) {
    const EasyPiece& c = GetParam();
    OnlyPieces({{c.piece, c.at}, {"White9", Vector3(-9.4f, 0, -3)}, {"Black1", Vector3(0, 0, -2)}});
    sim::ShotPlan plan = human_.Plan();
    ASSERT_EQ(plan.target ? plan.target->name : "", c.piece);
    EXPECT_TRUE(plan.cut);
    ASSERT_TRUE(human_.Play(plan));
    Frames(static_cast<int>(3.0f / kFrame));  // past the judgement
    GameObject* piece = engine_->scene().FindAny(c.piece);
    EXPECT_TRUE(piece->GetComponent<striker_collision>()->pocketed)
        << "from x " << plan.strikerX << " with aim distance " << plan.aimDistance << " the piece stopped at "
        << piece->transform.position().x << ", " << piece->transform.position().z;
    EXPECT_EQ(Rules::currentplayer->playername, "player1");  // a pocketed own piece keeps the turn
}

INSTANTIATE_TEST_SUITE_P(Pieces, EasyShot,
                         ::testing::Values(EasyPiece{"White1", Vector3(6.5f, 0, 6.5f)},
                                           EasyPiece{"White2", Vector3(-6.0f, 0, 6.0f)},
                                           EasyPiece{"White3", Vector3(2.0f, 0, 5.0f)},
                                           EasyPiece{"White4", Vector3(-3.0f, 0, 0.0f)}));

TEST_F(ScriptedHumanTest, AvoidsABlockedPieceAndNeverPlacesOnAPiece) {
    // White1's line to every pocket and from the baseline is blocked or hopeless; White2 is open.
    OnlyPieces({{"White1", Vector3(0, 0, -8.6f)}, {"White2", Vector3(-5.5f, 0, 5.5f)}, {"Black1", Vector3(-4.0f, 0, -7.1f)}});
    sim::ShotPlan plan = human_.Plan();
    ASSERT_NE(plan.target, nullptr);
    EXPECT_EQ(plan.target->name, "White2");
    EXPECT_GT(std::fabs(plan.strikerX - (-4.0f)), 1.0f);  // clear of the piece on the baseline
}

}  // namespace
}  // namespace carrom::testing
