// The computer's force on the real board: the motion model the limits use agrees with the physics, and a chosen
// near head-on shot sends its piece in without the striker following it.
#include <cmath>

#include "core/striker_collision.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "opponent/ShotForce.h"
#include "rules/Rules.h"
#include "tests/opponent/OpponentFixture.h"

namespace carrom::testing {
namespace {

constexpr float kDt = 1.0f / 60;

class ShotForce : public OpponentTest {
protected:
    void ComputerToMove() {
        auto cur = std::make_shared<PlayerObject>();
        cur->playername = "AI";
        cur->playertype = "AI";
        cur->playerColour = "black";
        Rules::currentplayer = cur;
        AIControl::breakshot = false;
        AIControl::ai_difficulty = 2;  // no blur
    }
    BoardState OnePiece(float x, float z) {
        BoardState s;
        s.at.assign(19, Vector3());
        s.pocketed.assign(19, true);
        for (int i = 0; i < 19; ++i) s.at[i] = Vector3((i % 2 ? 9.3f : -9.3f) + 0.01f * i, -2.0f, (i % 4 < 2 ? 9.3f : -9.3f));
        s.pocketed[0] = false;
        s.at[0] = Vector3(x, 0, z);
        return s;
    }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) engine().Frame(kDt);
    }
};

TEST_F(ShotForce, TheMotionModelMatchesTheBoardsSlide) {
    // A striker sent along an empty board stops where the model says, within a few per cent: the limits are only
    // as good as this agreement (measure again when the board's friction or spin changes).
    EmptyBoard();
    const BoardFeel& f = ai().feel;
    ASSERT_TRUE(f.Known());
    for (float impulse : {40.0f, 80.0f, 120.0f}) {
        SCOPED_TRACE(impulse);
        GameObject* disc = AIControl::playerdisc;
        auto* rb = disc->GetComponent<Rigidbody>();
        const Vector3 start(-6.0f, disc->transform.position().y, -7.1f);
        disc->transform.SetPosition(start);
        rb->useGravity = true;
        disc->GetComponent<Collider>()->isTrigger = false;
        rb->isKinematic = false;
        rb->SetVelocity(Vector3::zero());
        rb->AddForce(Vector3(0, 0, 1) * (impulse * 0.2f), ForceMode::Impulse);  // a short run: no rail reached
        Run(3.0f);
        const float slid = (disc->transform.position() - start).magnitude();
        const float model = SlideLength(f, impulse * 0.2f / f.strikerMass);
        EXPECT_NEAR(slid, model, 0.06f * model + 0.1f);
    }
}

TEST_F(ShotForce, ModelInversesAgree) {
    BoardFeel f = ai().feel;
    for (float drag : {0.0f, f.drag}) {
        f.drag = drag;
        for (float d : {0.5f, 5.0f, 18.0f})
            for (float vEnd : {0.0f, 10.0f}) {
                const float v0 = SpeedToCover(f, d, vEnd);
                EXPECT_NEAR(SlideLength(f, v0) - SlideLength(f, vEnd), d, 1e-3f * d + 1e-3f) << d << " " << vEnd;
            }
    }
}

// Pieces on the line from a baseline point (x 4 on the computer's baseline) to the bottom-left pocket: the
// computer's best shot is then close to head-on, where a heavy striker struck too hard follows the piece in.
struct LinedUp {
    float t;  // how far along the line from the baseline point to the pocket
};
class LinedUpShot : public ShotForce, public ::testing::WithParamInterface<LinedUp> {};

TEST_P(LinedUpShot, PocketsThePieceAndKeepsTheStrikerOut) {
    const Vector3 from(4.0f, 0, 7.1f);
    Vector3 pocketAt = AIControl::pocketarray[0];
    for (const Vector3& p : AIControl::pocketarray)
        if (p.x < 0 && p.z < 0) pocketAt = p;
    const Vector3 at = from + (Vector3(pocketAt.x, 0, pocketAt.z) - from) * GetParam().t;
    ApplyState(ai(), OnePiece(at.x, at.z));
    ComputerToMove();
    ai().TakeTurn();
    ASSERT_FALSE(AIControl::CurrentShotOptions.empty());
    const float force = ai().shotforce;
    // The lowest each disc got while the shot ran (the turn's end puts a fallen striker back on its baseline).
    float pieceY = 10, strikerY = 10;
    for (int i = 0; i < 200 + static_cast<int>(5.0f / kDt); ++i) {
        engine().Frame(kDt);
        pieceY = std::min(pieceY, Piece(0)->transform.position().y);
        strikerY = std::min(strikerY, AIControl::playerdisc->transform.position().y);
    }
    EXPECT_LT(pieceY, -0.3f) << "the piece stayed on the board (force " << force << ")";
    EXPECT_GT(strikerY, -0.3f) << "the striker followed the piece in (force " << force << ")";
}

INSTANTIATE_TEST_SUITE_P(Along, LinedUpShot,
                         ::testing::Values(LinedUp{0.3f}, LinedUp{0.45f}, LinedUp{0.6f}, LinedUp{0.75f},
                                           LinedUp{0.85f}),
                         [](const ::testing::TestParamInfo<LinedUp>& i) {
                             return "At" + std::to_string(static_cast<int>(i.param.t * 100)) + "Percent";
                         });

}  // namespace
}  // namespace carrom::testing
