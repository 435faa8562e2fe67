// Sliding the striker along the baseline: limits, end snaps, refusal on a piece, what may start a drag.
#include "tests/striker/ShotFixture.h"

namespace carrom::testing {
namespace {

TEST_F(ShotTest, DragFollowsThePointerWithinTheBaselineLimitsAndSnapsAtTheEnds) {
    struct Case {
        float toX, toZ;
        float heldX;               // where the drag holds it
        float releasedX, releasedZ;  // after the release
    } cases[] = {
        {3.0f, -7.1f, 3.0f, 3.0f, -7.1f},
        {9.0f, -7.1f, 6.25f, 6.16f, -7.0f},  // held at the limit, snapped to the end point
        {-9.0f, -7.1f, -6.25f, -6.16f, -7.0f},
        {5.23f, -7.1f, 5.23f, 6.16f, -7.0f},
        {5.21f, -7.1f, 5.21f, 5.21f, -7.1f},
        {0.0f, -3.0f, 0.0f, 0.0f, -7.0f},    // z held within [-7.2, -7.0]
        {0.0f, -9.0f, 0.0f, 0.0f, -7.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.toX) + "," + std::to_string(c.toZ));
        striker()->transform.SetPosition(Push::originaldiscposition);
        Frames(1);
        PressAt(StrikerAt());
        Frames(20);
        // Move in the striker's screen plane: first along x (exact), then along z.
        DragTo(StrikerAt() + Vector3(c.toX - StrikerAt().x, 0, 0));
        if (c.toZ != -7.1f) DragTo(Vector3(StrikerAt().x, StrikerAt().y, c.toZ));
        EXPECT_NEAR(StrikerAt().x, c.heldX, 1e-3);
        EXPECT_FLOAT_EQ(StrikerAt().y, scene::kStrikerY);  // placement never changes the height
        EXPECT_TRUE(striker()->GetComponent<Rigidbody>()->isKinematic);
        Release();
        EXPECT_NEAR(StrikerAt().x, c.releasedX, 1e-3);
        EXPECT_NEAR(StrikerAt().z, c.releasedZ, 1e-3);
    }
}

TEST_F(ShotTest, TheFarBaselineHoldsZBetweenSevenAndSevenPointTwo) {
    Push::board_flipped = true;
    striker()->transform.SetPosition(Push::flipped_position);
    Frames(1);
    PressAt(StrikerAt());
    Frames(20);
    DragTo(Vector3(StrikerAt().x, StrikerAt().y, 0.0f));
    EXPECT_NEAR(StrikerAt().z, 7.0f, 1e-3);
    Release();
    PressAt(StrikerAt());
    Frames(20);
    DragTo(StrikerAt() + Vector3(8, 0, 0));
    Release();
    EXPECT_NEAR(StrikerAt().x, 6.16f, 1e-3);
    EXPECT_NEAR(StrikerAt().z, 7.0f, 1e-3);
}

TEST_F(ShotTest, ReleaseOnAPieceIsRefusedUntilTheStrikerIsDraggedClear) {
    GameObject* piece = AIControl::WhiteGeeties[0];
    piece->transform.SetPosition(Vector3(2.0f, scene::kPieceY, -6.6f));
    Frames(1);
    DragStriker(StrikerAt() + Vector3(2.0f - StrikerAt().x, 0, 0));
    EXPECT_EQ(Push::touching_geeti, 1);
    EXPECT_EQ(push()->controlText->text, Push::kOnPieceHint);
    EXPECT_NEAR(StrikerAt().x, 2.0f, 1e-3);
    // A tap there does not enter strike mode: the release stops at the overlap.
    Tap();
    EXPECT_EQ(push()->aimmode, 0);
    DragStriker(StrikerAt() + Vector3(-3.0f, 0, 0));
    EXPECT_EQ(Push::touching_geeti, 0);
    EXPECT_EQ(push()->controlText->text, Push::kPlacementHint);
}

// A turn that starts with the striker on a piece (one came to rest on the baseline spot) tints the board red and
// says why in the hint line at once, with nothing dragged; once the spot is clear the placement hint is back.
TEST_F(ShotTest, ATurnStartingOnAPieceSaysSoWithoutADrag) {
    push()->ReturnToBaseline();
    GameObject* piece = AIControl::WhiteGeeties[0];
    piece->transform.SetPosition(Vector3(StrikerAt().x, scene::kPieceY, StrikerAt().z));
    Frames(3);
    EXPECT_EQ(Push::touching_geeti, 1);
    EXPECT_EQ(push()->controlText->text, Push::kOnPieceHint);
    piece->transform.SetPosition(Vector3(4.0f, scene::kPieceY, 0.0f));
    Frames(3);
    EXPECT_EQ(Push::touching_geeti, 0);
    EXPECT_EQ(push()->controlText->text, Push::kPlacementHint);
}

TEST_F(ShotTest, APressOnTheCursorStartsADragLikeTheStriker) {
    GameObject* cursor = engine().scene().Find("Cursor");
    ASSERT_NE(cursor, nullptr);
    // Beside the striker's rim but on the wider press target.
    Vector3 beside = StrikerAt() + Vector3(0.85f, 0, 0);
    PressAt(beside);
    EXPECT_TRUE(push()->isMouseDragging);
    EXPECT_EQ(push()->getTarget, cursor);
    Frames(20);
    DragTo(beside + Vector3(2, 0, 0));
    Release();
    EXPECT_NEAR(StrikerAt().x, Push::originaldiscposition.x + 2, 1e-3);
}

TEST_F(ShotTest, PressesAreIgnoredWhileAMenuHoldsTheInputOrTheRackArrowShows) {
    struct Case {
        const char* what;
        std::function<void(ShotTest&)> block, unblock;
    } cases[] = {
        {"menulock", [](ShotTest&) { Quit::menulock = true; }, [](ShotTest&) { Quit::menulock = false; }},
        {"arrow", [](ShotTest& t) { t.engine().scene().FindAny("geeties/arrow")->SetActive(true); },
         [](ShotTest& t) { t.engine().scene().FindAny("geeties/arrow")->SetActive(false); }},
        {"menu button hidden", [](ShotTest& t) { t.push()->ios_button->SetActive(false); },
         [](ShotTest& t) { t.push()->ios_button->SetActive(true); }},
        {"computer to move", [](ShotTest&) { AIControl::turntaken = true; Rules::currentplayer = Rules::player2; },
         [](ShotTest&) { Rules::currentplayer = Rules::player1; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 before = StrikerAt();
        c.block(*this);
        DragStriker(before + Vector3(2, 0, 0));
        EXPECT_EQ(StrikerAt(), before);
        c.unblock(*this);
    }
    DragStriker(StrikerAt() + Vector3(2, 0, 0));
    EXPECT_NEAR(StrikerAt().x, Push::originaldiscposition.x + 2, 0.01f);
}

}  // namespace
}  // namespace carrom::testing
