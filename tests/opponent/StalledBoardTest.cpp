// Boards the computer's search alone would never finish: a shot struck again and again without moving its target,
// and the shot without a candidate fired the same way every turn. Both must vary until the board moves on.
#include <set>
#include <tuple>

#include "rules/Rules.h"
#include "tests/opponent/OpponentFixture.h"

namespace carrom::testing {
namespace {

class StalledBoard : public OpponentTest {
protected:
    void ComputerToMove() {
        auto cur = std::make_shared<PlayerObject>();
        cur->playername = "AI";
        cur->playertype = "AI";
        cur->playerColour = "black";
        Rules::currentplayer = cur;
        AIControl::breakshot = false;
        AIControl::ai_difficulty = 2;  // no blur: the same board gives the same choice
    }
    // One piece straight in front of the top-right pocket, another one the search can also play; `shift` moves
    // both along the board.
    BoardState TwoPieces(float shift = 0) {
        BoardState s;
        s.at.assign(19, Vector3());
        s.pocketed.assign(19, true);
        for (int i = 0; i < 19; ++i) s.at[i] = Vector3((i % 2 ? 9.3f : -9.3f) + 0.01f * i, -2.0f, (i % 4 < 2 ? 9.3f : -9.3f));
        s.pocketed[0] = false;
        s.at[0] = Vector3(7 + shift, 0, 7);
        s.pocketed[2] = false;
        s.at[2] = Vector3(-6 + shift, 0, 4);
        return s;
    }
    // Decides and lets the strike happen (2 seconds later): where the striker stood and the way it was sent.
    std::pair<Vector3, Vector3> DecideAndStrike(const BoardState& s) {
        ApplyState(ai(), s);
        ComputerToMove();
        ai().TakeTurn();
        const Transform& t = AIControl::playerdisc->transform;
        const Vector3 from = t.position();
        for (int i = 0; i < 200 && ai().fired == 1; ++i) engine().Frame(1.0f / 60);
        EXPECT_EQ(ai().fired, 0) << "struck";
        ai().StopAllCoroutines();
        return {from, t.forward()};
    }
};

TEST_F(StalledBoard, AShotThatLeftItsTargetInPlaceIsNotStruckAgain) {
    // The same board each time, as if every strike had missed: each decision plays a shot not yet tried.
    std::vector<std::pair<Vector3, Vector3>> played;
    for (int turn = 0; turn < 6; ++turn) {
        const auto shot = DecideAndStrike(TwoPieces());
        for (const auto& earlier : played)
            EXPECT_FALSE(earlier.first == shot.first && (earlier.second - shot.second).magnitude() < 1e-3f)
                << "turn " << turn << " repeats a shot";
        played.push_back(shot);

    }
}

TEST_F(StalledBoard, ATargetThatMovedGetsTheBestShotAgain) {
    DecideAndStrike(TwoPieces());
    ApplyState(ai(), TwoPieces(0.3f));  // the pieces were hit and moved: nothing was tried on this board
    ComputerToMove();
    ai().TakeTurn();
    const int best = AIControl::BestCandidate(AIControl::CurrentShotOptions);
    ASSERT_GE(best, 0);

    EXPECT_TRUE(AIControl::playerdisc->transform.position() == AIControl::CurrentShotOptions[best]->cueposition);
    ai().StopAllCoroutines();
}

TEST_F(StalledBoard, ADecisionStoppedBeforeItsStrikeCountsAsNoTry) {
    ApplyState(ai(), TwoPieces());
    ComputerToMove();
    ai().TakeTurn();
    const Vector3 firstCue = AIControl::playerdisc->transform.position();
    ai().StopAllCoroutines();  // never struck
    ApplyState(ai(), TwoPieces());
    ComputerToMove();
    ai().TakeTurn();
    EXPECT_TRUE(AIControl::playerdisc->transform.position() == firstCue);
    ai().StopAllCoroutines();
}

TEST_F(StalledBoard, FallbacksVaryFromTheSecondOn) {
    ApplyState(ai(), TwoPieces());
    ComputerToMove();
    ai().FindCandidatePositions();
    ASSERT_GE(ai().list.size(), 10u);
    const Vector3 scanEnd = AIControl::playerdisc->transform.position();
    Vector3 aim;
    float force = 0;
    ai().FallbackShot(aim, force);
    EXPECT_TRUE(aim == Vector3(0, 0, 0));  // the first is the plain one: the centre, force 150, where the scan ended
    EXPECT_EQ(force, 150.0f);
    EXPECT_TRUE(AIControl::playerdisc->transform.position() == scanEnd);

    std::set<std::tuple<float, float, float, float, float>> seen;
    for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE("fallback " + std::to_string(k));
        ai().FallbackShot(aim, force);
        const Vector3 at = AIControl::playerdisc->transform.position();
        bool scanned = false;
        for (const Vector3& p : ai().list) scanned = scanned || p == at;
        EXPECT_TRUE(scanned) << "from a scanned point";
        EXPECT_FLOAT_EQ(aim.y, at.y) << "level";
        EXPECT_GT(force, 0.0f);
        EXPECT_LE(force, 400.0f);
        EXPECT_TRUE(seen.insert({at.x, aim.x, aim.z, force, 0}).second) << "repeats an earlier fallback";
    }
}

}  // namespace
}  // namespace carrom::testing
