// Player 1 as a second computer and as the physics-search player: each decides on the board as it stands, leaves
// the board and the computer's own records as they were, strikes from the near baseline, and an easy piece goes in.
#include <gtest/gtest.h>

#include "core/AIControl.h"
#include "core/Push.h"
#include "core/striker_collision.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Random.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"
#include "scene/SceneConstants.h"
#include "scene/StandardScene.h"
#include "tests/common/TempDataFolder.h"
#include "tests/sim/OnlyPieces.h"
#include "tools/sim/ComputerHand.h"
#include "tools/sim/MatchSetup.h"
#include "tools/sim/PhysicsHand.h"
#include "tools/sim/PhysicsProbe.h"

namespace carrom::testing {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class PlayersTest : public ::testing::Test {
protected:
    PlayersTest() {
        Random::InitState(5);
        engine_ = std::make_unique<Engine>(scene::BuildStandardScene);
        engine_->Frame(0.0f);
        sim::StartMatchVsComputer(engine_->scene(), sim::MatchChoice{});  // player 1 is white and breaks
    }
    ~PlayersTest() override {
        Input::Reset();
        engine_.reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Frame(kFrame);
    }
    // Every piece off the board except the listed ones (test set-up, not play).
    void OnlyPieces(const std::vector<std::pair<const char*, Vector3>>& placed) {
        testing::OnlyPieces(engine_->scene(), placed);
        AIControl::UpdateGeetiCount();
        Frames(2);
    }
    bool Pocketed(const char* name) {
        return engine_->scene().FindAny(name)->GetComponent<striker_collision>()->pocketed;
    }

    TempDataFolder data_{"carrom-sim-players"};
    std::unique_ptr<Engine> engine_;
};

TEST_F(PlayersTest, TheSecondComputerDecidesOnTheTurnedBoardAndLeavesItAsItWas) {
    // White's piece with a clear line to the top-right pocket from the near baseline.
    OnlyPieces({{"White1", Vector3(6.5f, 0, 6.5f)}, {"Black1", Vector3(-3.0f, 0, 2.0f)}});
    std::vector<Vector3> before;
    for (GameObject* g : AIControl::allgeeties) before.push_back(g->transform.position());
    const auto computersPieces = AIControl::AIpiecearray;
    AIControl* ai = engine_->scene().FindAny("AIController")->GetComponent<AIControl>();
    const int score = ai->AIScore;

    sim::ComputerHand hand(2);
    hand.Decide(false);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(AIControl::allgeeties[i]->transform.position() == before[i]) << AIControl::allgeeties[i]->name;
    EXPECT_EQ(AIControl::AIpiecearray, computersPieces);
    EXPECT_EQ(ai->AIScore, score);
    EXPECT_FALSE(ai->moved);
    EXPECT_NE(hand.kind, "fallback");
    EXPECT_NEAR(hand.cue.z, Push::originaldiscposition.z, 0.05f) << "on player 1's baseline";
    EXPECT_GT(hand.aim.x, 0.0f) << "towards the top-right corner";

    // Struck from there towards the aim point, as the computer strikes: the piece aimed at is hit.
    hand.Strike();
    const Vector3 v = AIControl::playerdisc->GetComponent<Rigidbody>()->velocity();
    const Vector3 toAim = hand.aim - hand.cue;
    EXPECT_GT(Vector3::Dot(Vector3(v.x, 0, v.z).normalized(), Vector3(toAim.x, 0, toAim.z).normalized()), 0.999f);
    GameObject* white = engine_->scene().FindAny("White1");
    Frames(200);
    EXPECT_TRUE(Pocketed("White1") || (white->transform.position() - Vector3(6.5f, scene::kPieceY, 6.5f)).magnitude() > 0.5f);
    EXPECT_FALSE(Pocketed("Black1"));
}

TEST_F(PlayersTest, TheSecondComputerPlaysTheComputersShotTurnedRound) {
    // Self-play is fair only if a seat makes no difference: on a board turned half round, with the colours
    // swapped, the second computer must choose the computer's own shot turned round, at the same force.
    struct Layout {
        std::vector<std::pair<const char*, Vector3>> pieces;
    } layouts[] = {
        {{{"Black1", Vector3(6.5f, 0, -6.5f)}, {"White1", Vector3(-3.0f, 0, 2.0f)}}},
        {{{"Black1", Vector3(-2.0f, 0, -1.0f)}, {"Black2", Vector3(4.0f, 0, 3.0f)}, {"White1", Vector3(0.5f, 0, 0.5f)},
          {"White2", Vector3(-8.9f, 0, 5.0f)}, {"Queen", Vector3(1.0f, 0, -4.0f)}}},
        {{{"Black1", Vector3(9.2f, 0, 2.0f)}, {"Black2", Vector3(-5.0f, 0, 8.0f)}, {"White1", Vector3(6.0f, 0, 6.0f)},
          {"White2", Vector3(-1.0f, 0, -7.5f)}}},
    };
    AIControl* ai = engine_->scene().FindAny("AIController")->GetComponent<AIControl>();
    AIControl::ai_difficulty = 2;  // no blur on either side
    auto turned = [](const Vector3& v) { return Vector3(-v.x, v.y, -v.z); };
    for (size_t n = 0; n < std::size(layouts); ++n) {
        SCOPED_TRACE("layout " + std::to_string(n));
        // The computer (black, the far baseline) decides; it would strike two seconds later.
        OnlyPieces(layouts[n].pieces);
        Rules::currentplayer = Rules::player2;
        AIControl::breakshot = false;
        AIControl::turntaken = false;
        Frames(1);
        ASSERT_TRUE(AIControl::turntaken);
        const int best = AIControl::BestCandidate(AIControl::CurrentShotOptions);
        ASSERT_GE(best, 0);
        const Vector3 cue = AIControl::playerdisc->transform.position();
        const Vector3 aim = AIControl::CurrentShotOptions[best]->target_vector;
        const float force = ai->shotforce;
        ai->StopAllCoroutines();

        // The same board turned round, white's pieces where black's were: player 1 (white) decides.
        std::vector<std::pair<const char*, Vector3>> mirrored;
        std::vector<std::string> names;
        for (const auto& [name, at] : layouts[n].pieces) {
            std::string other = name;
            if (other.rfind("Black", 0) == 0) other.replace(0, 5, "White");
            else if (other.rfind("White", 0) == 0) other.replace(0, 5, "Black");
            names.push_back(other);
        }
        for (size_t i = 0; i < names.size(); ++i) mirrored.push_back({names[i].c_str(), turned(layouts[n].pieces[i].second)});
        OnlyPieces(mirrored);
        Rules::currentplayer = Rules::player1;
        sim::ComputerHand hand(2);
        hand.Decide(false);
        EXPECT_NE(hand.kind, "fallback");
        EXPECT_NEAR(hand.cue.x, -cue.x, 1e-4f);
        EXPECT_NEAR(hand.cue.z, -cue.z, 1e-4f);
        EXPECT_NEAR(hand.aim.x, -aim.x, 1e-4f);
        EXPECT_NEAR(hand.aim.z, -aim.z, 1e-4f);
        EXPECT_NEAR(hand.force, force, 1e-3f);
    }
}

TEST_F(PlayersTest, ThePhysicsPlayerPlaysTheShotItsCopiesFoundBest) {
    OnlyPieces({{"White1", Vector3(6.5f, 0, 6.5f)}, {"Black1", Vector3(-3.0f, 0, 2.0f)}});
    std::vector<Vector3> before;
    for (GameObject* g : AIControl::allgeeties) before.push_back(g->transform.position());
    sim::PhysicsHand hand(0.0f, 0.0f, 1);  // a steady hand: the shot as tried
    hand.Decide(false);
    EXPECT_EQ(hand.kind, "search");
    EXPECT_GT(hand.tried, 1);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(AIControl::allgeeties[i]->transform.position() == before[i]) << "the copies leave the game alone";
    EXPECT_TRUE(Pocket::pocketed_in_turn->pocketed_gotis.empty());
    hand.Strike();
    Frames(200);
    EXPECT_TRUE(Pocketed("White1"));
}

}  // namespace
}  // namespace carrom::testing

namespace carrom::sim {
namespace {

// A shot's net result, which the shot-quality figure compares: a striker in or an opponent's piece costs a piece.
TEST(ShotNetResult, CountsFoulsAndTheOpponentsPiecesAgainst) {
    struct Case {
        int white, black;
        bool queen, striker, standard;
        const char* colour;
        int net;
    };
    for (const Case& c : {Case{1, 0, false, false, true, "white", 1}, Case{1, 0, false, true, true, "white", 0},
                          Case{2, 1, false, false, true, "white", 1}, Case{0, 2, false, true, true, "black", 1},
                          Case{0, 1, true, false, true, "white", -1}, Case{0, 0, false, true, true, "white", -1},
                          Case{1, 2, false, false, false, "white", 3}, Case{1, 2, false, true, false, "white", 2}}) {
        ProbeOutcome o;
        o.ok = true;
        o.white = c.white;
        o.black = c.black;
        o.queen = c.queen;
        o.striker = c.striker;
        EXPECT_EQ(NetPocketed(o, c.standard, c.colour), c.net)
            << c.white << " white, " << c.black << " black, striker " << c.striker << ", " << c.colour
            << (c.standard ? " standard" : " freestyle");
    }
}

}  // namespace
}  // namespace carrom::sim
