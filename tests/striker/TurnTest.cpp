// The turn routine after a shot: judged 2.5 seconds later, saved, handed over; the view transitions.
#include "core/records/RecordFile.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Render.h"
#include "engine/services/Application.h"
#include "tests/striker/ShotFixture.h"

namespace carrom::testing {
namespace {

void FireStraight(ShotTest& t, float impulse) {
    // What a release with an armed line does, through the striker's own turn start.
    Push* push = t.push();
    auto* rb = t.striker()->GetComponent<Rigidbody>();
    t.striker()->GetComponent<Collider>()->isTrigger = false;
    rb->isKinematic = false;
    Push::moving_horizontal = false;
    rb->AddForce(Vector3(0, 0, impulse), ForceMode::Impulse);
    push->StartShotTurn();
}

TEST_F(ShotTest, TheShotIsJudgedTwoAndAHalfSecondsLaterWhateverStillMoves) {
    FireStraight(*this, 40);  // a slow shot
    EXPECT_FALSE(push()->routinehasfinished);
    EXPECT_TRUE(CameraPan::cameralock);
    Seconds(2.4);
    EXPECT_FALSE(push()->routinehasfinished);
    Seconds(0.2);
    EXPECT_TRUE(push()->routinehasfinished);
    // Nothing pocketed, no foul: the computer moves next.
    EXPECT_EQ(Rules::currentplayer->playername, "AI");
    EXPECT_EQ(Push::flipturncolour, "black");
    Frames(2);
    EXPECT_TRUE(AIControl::turntaken);  // the hand-over armed the computer's turn, which has begun
    // The match was saved with the next player.
    auto saved = LoadRecordFile<Persistant>(Application::persistentDataPath + "/PlayerInfo.dat");
    ASSERT_TRUE(saved) << saved.Err().ToString();
    EXPECT_EQ(saved.Value()->currentplayer->playername, "AI");
    EXPECT_EQ(saved.Value()->pieces->size(), 19u);
}

TEST_F(ShotTest, PocketingAnOwnPieceKeepsTheTurnAndPutsTheStrikerBack) {
    // A white piece standing on the lip of a hole, driven in by a straight shot.
    GameObject* piece = AIControl::WhiteGeeties[0];
    piece->transform.SetPosition(Vector3(scene::kHoleCentre - 0.9f, scene::kPieceY, -scene::kHoleCentre + 0.9f));
    striker()->transform.SetPosition(Vector3(scene::kHoleCentre - 0.9f - 2.0f, scene::kStrikerY, -scene::kHoleCentre + 0.9f + 2.0f));
    Frames(1);
    auto* rb = striker()->GetComponent<Rigidbody>();
    striker()->GetComponent<Collider>()->isTrigger = false;
    rb->isKinematic = false;
    Push::moving_horizontal = false;
    rb->AddForce(Vector3(1, 0, -1).normalized() * 80, ForceMode::Impulse);
    push()->StartShotTurn();
    Seconds(2.6);
    ASSERT_TRUE(piece->GetComponent<striker_collision>()->pocketed);
    EXPECT_EQ(piece->GetComponent<striker_collision>()->pocketer, "player1");
    EXPECT_EQ(Rules::currentplayer->playername, "player1");
    EXPECT_EQ(StrikerAt(), Push::originaldiscposition);
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_TRUE(Push::moving_horizontal);
    EXPECT_FALSE(CameraPan::cameralock);
    EXPECT_TRUE(Pocket::pocketed_in_turn->pocketed_gotis.empty());
    EXPECT_EQ(push()->controlText->text, Push::kPlacementHint);
}

// The player's striker sent into the hole by the near right corner; nothing else falls: a foul, the turn passes.
void StrikerIntoTheHole(ShotTest& t) {
    const float c = scene::kHoleCentre;
    t.striker()->transform.SetPosition(Vector3(c - 1.5f, scene::kStrikerY, -c + 1.5f));
    t.Frames(1);
    auto* rb = t.striker()->GetComponent<Rigidbody>();
    t.striker()->GetComponent<Collider>()->isTrigger = false;
    rb->isKinematic = false;
    Push::moving_horizontal = false;
    rb->AddForce(Vector3(1, 0, -1).normalized() * 60, ForceMode::Impulse);
    t.push()->StartShotTurn();
    t.Seconds(2.6);
}

TEST_F(ShotTest, TheStrikerLeftInTheHoleIsNotChargedToTheComputersShot) {
    StrikerIntoTheHole(*this);
    ASSERT_TRUE(Rules::fouled);
    ASSERT_EQ(Rules::currentplayer->playername, "AI");
    // The computer places the striker and strikes two seconds later; up to then nothing of its turn fell in.
    for (int f = 0; f < 110; ++f) {
        Frames(1);
        ASSERT_FALSE(Pocket::pocketed_in_turn->discpotted) << "frame " << f;
    }
    EXPECT_LT(std::fabs(StrikerAt().z - 7.1f), 0.01f);  // on the computer's baseline, not in the hole
}

class TwoPlayerTurn : public ShotTest {
protected:
    TwoPlayerTurn() : ShotTest(true) {}
};

TEST_F(TwoPlayerTurn, TheStrikerLeftInTheHoleIsNotChargedToTheOtherPlayer) {
    StrikerIntoTheHole(*this);
    ASSERT_TRUE(Rules::fouled);
    ASSERT_EQ(Rules::currentplayer->playername, "player2");
    Seconds(1.6);  // the half turn, with the striker in the hole until its end
    EXPECT_EQ(StrikerAt(), Push::flipped_position);
    EXPECT_FALSE(Pocket::pocketed_in_turn->discpotted);
    // The second player's shot that pockets nothing is no foul.
    FireStraight(*this, -40);
    Seconds(2.6);
    EXPECT_FALSE(Rules::fouled);
}

TEST_F(TwoPlayerTurn, TheViewTurnsToTheOtherPlayerAndBack) {
    GameObject* sphere = engine().scene().Find("Sphere");
    FireStraight(*this, 40);
    Seconds(2.6);
    EXPECT_EQ(Rules::currentplayer->playername, "player2");
    Seconds(1.6);  // the half turn
    EXPECT_TRUE(Push::board_flipped);
    EXPECT_TRUE(Push::stored_data->flipboard);
    EXPECT_NEAR(Quaternion::Angle(sphere->transform.rotation(), Quaternion::Euler(0, 180, 0)), 0.0f, 0.1f);
    EXPECT_EQ(StrikerAt(), Push::flipped_position);
    EXPECT_FALSE(AIControl::rotating);
    // The second player shoots from the far side; then the view comes back.
    FireStraight(*this, -40);
    Seconds(2.6 + 1.6);
    EXPECT_EQ(Rules::currentplayer->playername, "player1");
    EXPECT_FALSE(Push::board_flipped);
    EXPECT_NEAR(Quaternion::Angle(sphere->transform.rotation(), Quaternion::identity()), 0.0f, 0.1f);
    EXPECT_EQ(StrikerAt(), Push::originaldiscposition);
}

TEST_F(ShotTest, AgainstTheComputerTheHalfTurnAlwaysGoesToTheNearSide) {
    Push::board_flipped = false;
    push()->StartCoroutine(AIControl::MoveToPosition(1.5f));
    Seconds(1.6);
    EXPECT_FALSE(Push::board_flipped);
    EXPECT_FALSE(Push::stored_data->flipboard);
    EXPECT_EQ(StrikerAt(), Push::originaldiscposition);
}

TEST_F(ShotTest, ATransitionShorterThanAFrameLandsInOneFrameAndEndsInTheNext) {
    GameObject* cam = engine().scene().Find("Main Camera");
    cam->transform.SetRotation(Quaternion::Euler(10, 0, 0));
    RoutineHandle move = push()->StartCoroutine(AIControl::MoveCameraBack(cam, 0.001f));
    EXPECT_TRUE(AIControl::rotating);
    Frames(1);
    EXPECT_NEAR(Quaternion::Angle(cam->transform.rotation(), Quaternion::Euler(55.8f, 0, 0)), 0.0f, 0.01f);
    EXPECT_NEAR(Camera::main()->fieldOfView, PinchZoom::originalzoom, 1e-4);
    Frames(1);
    EXPECT_FALSE(AIControl::rotating);  // finished in the next frame
    Frames(1);
    EXPECT_FALSE(engine().scene().routines().IsRunning(move));
}

}  // namespace
}  // namespace carrom::testing
