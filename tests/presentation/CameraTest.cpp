// The orbit drag, the pinch and wheel zoom and the orthographic touch gestures, driven through the input model.
#include <cmath>

#include "core/AIControl.h"
#include "core/Push.h"
#include "engine/input/Input.h"
#include "engine/math/Vector2.h"
#include "engine/render/Render.h"
#include "presentation/CameraPan.h"
#include "presentation/PinchZoom.h"
#include "presentation/TouchCamera.h"
#include "rules/Rules.h"
#include "tests/presentation/PresentationFixture.h"

namespace carrom::testing {
namespace {

// Away from the striker and every control, so a press belongs to the view.
const Vector2 kFreeSpot(1100, 600);

// Boots the game to the point where a drag turns the camera pivot, then plays the pointer frame by
// frame. Press, Release and each step of Move run a frame themselves; a test that sets input
// directly has to call Frame too. CameraPan keeps its angles and limits in static members, which
// the tests read and write without an object.
class OrbitTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        Boot();
        // In play: the rack phase is over, so its cover no longer holds the pointer.
        Obj("Cover")->SetActive(false);
        Input::SetMousePosition(kFreeSpot);
        pointer_ = kFreeSpot;
    }
    void Press() {
        Input::SetMouseButton(0, true);
        Frame();
    }
    void Release() {
        Input::SetMouseButton(0, false);
        Frame();
    }
    // Moves the pointer by `pixels` in steps of at most 100 pixels a frame.
    void Move(Vector2 pixels) {
        // The longer side sets the step count: {500, -300} takes 5 frames of {100, -60}. A zero
        // move still gets one frame, and the divisor below stays at least 1.
        int steps = static_cast<int>(std::ceil(std::max(std::fabs(pixels.x), std::fabs(pixels.y)) / 100.0f));
        for (int i = 0; i < std::max(steps, 1); ++i) {
            pointer_ += pixels / static_cast<float>(std::max(steps, 1));
            Input::SetMousePosition(pointer_);
            Frame();
        }
    }
    Quaternion PivotRotation() { return Obj("Sphere")->transform.localRotation(); }
    Vector2 pointer_;
};

struct OrbitCase {
    const char* name;
    float startX, minX, maxX, minY, maxY;
    Vector2 drag;  // pixels
    float expectX, expectY;
};

class OrbitLimits : public OrbitTest, public ::testing::WithParamInterface<OrbitCase> {};

// Steps of 100 pixels turn 3 degrees each, so nearRight reaches 39 after thirteen steps and stops
// at 40 on the fourteenth while the pointer goes on. The far side's range lies round 180: farRight
// would come to 240 and is held at 220.
TEST_P(OrbitLimits, DragTurnsThePivotWithinTheSidesLimits) {
    const OrbitCase& c = GetParam();
    CameraPan::rotationX = c.startX;
    CameraPan::minimumX = c.minX;
    CameraPan::maximumX = c.maxX;
    CameraPan::minimumY = c.minY;
    CameraPan::maximumY = c.maxY;
    Press();
    Move(c.drag);
    Release();
    EXPECT_NEAR(CameraPan::rotationX, c.expectX, 1e-3f);
    EXPECT_NEAR(CameraPan::rotationY, c.expectY, 1e-3f);
    // Dragging up raises rotationY but lowers the pivot's pitch, hence the minus: tiltUpAtStart
    // ends at rotationY 30 and pitch -30.
    EXPECT_EQ(PivotRotation(), Quaternion::Euler(-c.expectY, c.expectX, 0));
}

// 15 degrees per axis unit per second, 0.1 axis units a pixel, 0.02 s a frame: 0.03 degrees a pixel.
INSTANTIATE_TEST_SUITE_P(
    Camera, OrbitLimits,
    ::testing::Values(OrbitCase{"within", 0, -40, 40, -30, 30, {500, 0}, 15, 0},
                      OrbitCase{"nearRight", 0, -40, 40, -30, 30, {2000, 0}, 40, 0},
                      OrbitCase{"nearLeft", 0, -40, 40, -30, 30, {-2000, 0}, -40, 0},
                      OrbitCase{"farRight", 180, 140, 220, -40, 30, {2000, 0}, 220, 0},
                      OrbitCase{"farLeft", 180, 140, 220, -40, 30, {-2000, 0}, 140, 0},
                      OrbitCase{"tiltUpAtStart", 0, -40, 40, -30, 30, {0, 2000}, 0, 30},
                      OrbitCase{"tiltDownNearView", 0, -40, 40, -40, 30, {0, -2000}, 0, -40}),
    [](const auto& test) { return std::string(test.param.name); });

struct BlockCase {
    const char* name;
    std::function<void(Scene&)> block;
};

class OrbitBlocked : public OrbitTest, public ::testing::WithParamInterface<BlockCase> {};

// The drag would amount to 18 degrees across and 9 up if it were accepted, so exact zeros show
// that no step got through.
TEST_P(OrbitBlocked, PressDoesNotStartADrag) {
    GetParam().block(S());
    Press();
    Move({600, 300});
    Release();
    EXPECT_EQ(CameraPan::rotationX, 0);
    EXPECT_EQ(CameraPan::rotationY, 0);
    EXPECT_EQ(PivotRotation(), Quaternion::identity());
}

// Each row changes one thing in a scene where a drag would otherwise start. SetUp hid the cover,
// so the last two rows bring in an active one: a new object of that name, or the one under
// geeties.
INSTANTIATE_TEST_SUITE_P(
    Camera, OrbitBlocked,
    ::testing::Values(BlockCase{"computerToMove", [](Scene&) { Rules::currentplayer->playertype = "AI"; }},
                      BlockCase{"menuLock", [](Scene&) { CameraPan::cameralock = true; }},
                      BlockCase{"strikerHeld", [](Scene&) { Push::cuemoving = 1; }},
                      BlockCase{"cameraMoving", [](Scene&) { AIControl::rotating = true; }},
                      BlockCase{"coverShown", [](Scene& s) { s.CreateObject("Cover"); }},
                      BlockCase{"rackCanBeTurned", [](Scene& s) { s.FindAny("geeties/Cover")->SetActive(true); }}),
    [](const auto& test) { return std::string(test.param.name); });

// The lock counts when the press arrives, not during the drag. The first 200 pixels give 6
// degrees, the next 200 reach 12 although the lock is set, and the second press, made under the
// lock, adds nothing.
TEST_F(OrbitTest, ADragUnderWayOutlastsALockUntilRelease) {
    Press();
    Move({200, 0});
    CameraPan::cameralock = true;  // a shot starts mid-drag
    Move({200, 0});
    EXPECT_NEAR(CameraPan::rotationX, 12, 1e-3f);
    Release();
    Press();
    Move({200, 0});
    EXPECT_NEAR(CameraPan::rotationX, 12, 1e-3f);
}

TEST_F(OrbitTest, PointerMovingWithoutAPressChangesNothing) {
    Move({800, 400});
    EXPECT_EQ(CameraPan::rotationX, 0);
    EXPECT_EQ(PivotRotation(), Quaternion::identity());
}

// The same 10 pixels count as 1 axis unit for the mouse and as 10 for a finger: 1 x 15 x 0.02 =
// 0.3 degrees against 10 x 15 x 0.02 = 3.
TEST_F(OrbitTest, AFingerMovesInPixelsAMouseInAxisUnits) {
    struct Step {
        bool finger;
        float pixels;
        float degrees;
    };
    for (Step step : {Step{false, 10, 0.3f}, Step{true, 10, 3.0f}}) {
        CameraPan::rotationX = 0;
        Press();
        pointer_ += Vector2(step.pixels, 0);
        Input::SetMousePosition(pointer_);
        if (step.finger) Input::SetTouches({Touch{0, pointer_, {step.pixels, 0}, TouchPhase::Moved}});
        Frame();
        // Taken away before Release runs its frame, so that frame has no finger movement to add.
        Input::SetTouches({});
        Release();
        EXPECT_NEAR(CameraPan::rotationX, step.degrees, 1e-4f) << (step.finger ? "finger" : "mouse");
    }
}

// Double taps on the board: two quick taps close together turn the view back to the side's own; anything slower,
// longer or further apart leaves the view where the drag put it.
struct DoubleTapCase {
    const char* name;
    bool farSide;          // the board is turned for the far player
    int heldFrames;        // frames each tap's press is held (0.02 s each)
    int gapFrames;         // frames between the first release and the second press
    Vector2 secondOffset;  // pixels from the first tap
    bool resets;
};

class DoubleTap : public OrbitTest, public ::testing::WithParamInterface<DoubleTapCase> {
protected:
    void Tap(int held) {
        Press();
        // Press has already run one frame with the button down, so held - 1 more make up the full
        // count.
        Frames(held - 1);
        Release();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
};

// The drag of {500, -300} adds 15 degrees across and takes 9 off the tilt, so the far side stands
// at 195 and -9 before the taps. A reset goes to the side's own angle, 180 for the far player, not
// to 0.
TEST_P(DoubleTap, TurnsTheViewBackToTheSidesOwn) {
    const DoubleTapCase& c = GetParam();
    Push::board_flipped = c.farSide;
    const float side = c.farSide ? 180.0f : 0.0f;
    CameraPan::rotationX = side;
    CameraPan::minimumX = side - 40;
    CameraPan::maximumX = side + 40;
    CameraPan::minimumY = -40;
    Press();
    Move({500, -300});  // swung and tilted away
    Release();
    const float swung = CameraPan::rotationX, tilted = CameraPan::rotationY;
    // Without a real swing the reset cases would pass with no reset at all.
    ASSERT_NE(swung, side);
    ASSERT_NE(tilted, 0);

    Tap(c.heldFrames);
    // With the frame inside Release and the pointer's frame below, the second press lands
    // gapFrames + 2 frames after the first release: 4 gives 6, or 0.12 s.
    Frames(c.gapFrames);
    pointer_ += c.secondOffset;
    Input::SetMousePosition(pointer_);
    Frame();  // the pointer arrives before the press
    Tap(c.heldFrames);
    if (c.resets) {
        EXPECT_EQ(CameraPan::rotationX, side);
        EXPECT_EQ(CameraPan::rotationY, 0);
        EXPECT_LT(Quaternion::Angle(PivotRotation(), Quaternion::Euler(0, side, 0)), 0.01f);
    } else {
        EXPECT_NEAR(CameraPan::rotationX, swung, 0.5f);
        EXPECT_NEAR(CameraPan::rotationY, tilted, 0.5f);
    }
    // A static flag outlives the test, so it goes back to the near side.
    Push::board_flipped = false;
}

// Each row that must not reset breaks one condition: 30 frames between the taps, a press held for
// 20 frames (0.4 s), or a second tap 120 pixels away. In nearSide the second tap is 3 and 2 pixels
// off and still counts.
INSTANTIATE_TEST_SUITE_P(
    Camera, DoubleTap,
    ::testing::Values(DoubleTapCase{"nearSide", false, 2, 4, {3, 2}, true},
                      DoubleTapCase{"farSide", true, 2, 5, {0, 0}, true},
                      DoubleTapCase{"tooSlowApart", false, 2, 30, {0, 0}, false},
                      DoubleTapCase{"heldTooLong", false, 20, 2, {0, 0}, false},
                      DoubleTapCase{"tooFarApart", false, 2, 5, {120, 0}, false}),
    [](const auto& test) { return std::string(test.param.name); });

// The pinch and the wheel, with the six menus of the zoom present in the scene.
class ZoomTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        Boot([](Scene& s) {
            auto* zoom = s.FindAny("Main Camera")->GetComponent<PinchZoom>();
            // Addresses of the component's own fields, so the loop below fills them in place.
            GameObject** menus[] = {&zoom->mainmenu,     &zoom->moresettingsmenu, &zoom->settingsmenu,
                                    &zoom->gameovermenu, &zoom->quitgamemenu,     &zoom->nextroundmenu};
            for (GameObject** m : menus) {
                *m = s.CreateObject("TestMenu" + std::to_string(m - menus[0]));
                (*m)->SetActive(false);
            }
        });
        camera_ = Obj("Main Camera")->GetComponent<Camera>();
        zoom_ = Obj("Main Camera")->GetComponent<PinchZoom>();
    }
    // Two fingers on a horizontal line through the screen centre, from one spread to another in one frame.
    void Pinch(float before, float after) {
        Vector2 c(640, 360);
        // Both fingers share the change: 200 to 210 pixels puts them 105 from the centre with
        // deltas of 5 outward, so position less delta gives back the old spread of 200.
        float move = (after - before) / 2;
        Input::SetTouches({Touch{0, c + Vector2(-after / 2, 0), {-move, 0}, TouchPhase::Moved},
                           Touch{1, c + Vector2(after / 2, 0), {move, 0}, TouchPhase::Moved}});
        Frame();
        Input::SetTouches({});
    }
    Camera* camera_ = nullptr;
    PinchZoom* zoom_ = nullptr;
};

// From 80, 200 to 210 pixels gives 80 - 4 = 76. A spread from 100 to 200 would give 40 and is held
// at 60; closing from 200 to 150 would give 100 and is held at 90.
TEST_F(ZoomTest, PinchChangesTheFieldOfViewWithinSixtyToNinety) {
    struct Case {
        float before, after, fov;
    };
    // 0.4 degrees per pixel of change; spreading narrows.
    for (Case c : {Case{200, 210, 76}, Case{200, 190, 84}, Case{100, 200, 60}, Case{200, 150, 90}}) {
        camera_->fieldOfView = 80;
        Pinch(c.before, c.after);
        EXPECT_NEAR(camera_->fieldOfView, c.fov, 1e-3f) << c.before << " to " << c.after;
    }
}

// A notch is 2 degrees and positive notches narrow: 3 take 80 to 74, while 20 would reach 40 and
// stop at 60. In the last case a resting finger makes the wheel do nothing.
TEST_F(ZoomTest, WheelZoomsWithinTheSameLimitsWhenNoFingerIsDown) {
    struct Case {
        float notches, fov;
        bool finger;
    };
    for (Case c : {Case{3, 74, false}, Case{-2, 84, false}, Case{20, 60, false}, Case{-20, 90, false},
                   Case{3, 80, true}}) {
        camera_->fieldOfView = 80;
        if (c.finger) Input::SetTouches({Touch{0, {640, 360}, {0, 0}, TouchPhase::Stationary}});
        Input::AddScroll({0, c.notches});
        Frame();
        Input::SetTouches({});
        EXPECT_NEAR(camera_->fieldOfView, c.fov, 1e-3f) << c.notches << (c.finger ? " with a finger down" : "");
    }
}

TEST_F(ZoomTest, NothingZoomsWhileAMenuIsShownOrTheViewIsLocked) {
    GameObject* menus[] = {zoom_->mainmenu,     zoom_->moresettingsmenu, zoom_->settingsmenu,
                           zoom_->gameovermenu, zoom_->quitgamemenu,     zoom_->nextroundmenu};
    // Pinch and wheel both narrow the view here, by 20 and 6 degrees if let through, so they
    // cannot cancel out and one check covers both. Pinch clears its touches before the scroll, so
    // a finger cannot be what stops the wheel.
    auto tryBoth = [&](const std::string& why) {
        camera_->fieldOfView = 80;
        Pinch(100, 150);
        Input::AddScroll({0, 3});
        Frame();
        EXPECT_EQ(camera_->fieldOfView, 80) << why;
    };
    for (GameObject* m : menus) {
        m->SetActive(true);
        tryBoth(m->name);
        m->SetActive(false);
    }
    CameraPan::cameralock = true;
    tryBoth("locked");
    // Unlocked before the three-finger check; otherwise the lock would stop the zoom and hide what
    // the finger count does.
    CameraPan::cameralock = false;

    camera_->fieldOfView = 80;  // three fingers are no pinch
    // The first two touches alone would be a pinch widening by 100 pixels, enough to bring the
    // view down to 60.
    Input::SetTouches({Touch{0, {400, 360}, {-50, 0}, TouchPhase::Moved}, Touch{1, {880, 360}, {50, 0}, TouchPhase::Moved},
                       Touch{2, {640, 500}, {0, 0}, TouchPhase::Stationary}});
    Frame();
    Input::SetTouches({});
    EXPECT_EQ(camera_->fieldOfView, 80);
}

// The resting values are static and survive a scene load, so both are spoiled first; finding them
// right afterwards shows that start-up writes them.
TEST_F(ZoomTest, StartUpSetsTheRestingView) {
    PinchZoom::originalzoom = 55;
    PinchZoom::original_position = Vector3::zero();
    engine_->LoadScene(0);
    Frame();
    EXPECT_EQ(PinchZoom::originalzoom, 80);
    EXPECT_EQ(PinchZoom::original_position, Vector3(0, 22.81f, -15.03f));
}

// The orthographic gestures, on the scene's (otherwise switched off) touch control.
class TouchViewTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        Boot();
        // Keep the orbit and the zoom out of the way: only the touch control acts on the fingers.
        CameraPan::cameralock = true;
        view_ = Obj("Main Camera");
        touch_ = view_->GetComponent<TouchCamera>();
        touch_->enabled = true;
        touch_->orthographicSize = 10;
    }
    // Plays one frame with the given fingers down; an empty list lifts them. Ids follow the list
    // order and the deltas stay zero, so movement shows only as a change of position between two
    // calls.
    void Fingers(std::vector<Vector2> at) {
        std::vector<Touch> t;
        for (size_t i = 0; i < at.size(); ++i) t.push_back(Touch{static_cast<int>(i), at[i], {0, 0}, TouchPhase::Moved});
        Input::SetTouches(t);
        Frame();
    }
    Vector3 Position() { return view_->transform.position(); }
    Quaternion Rotation() { return view_->transform.localRotation(); }
    GameObject* view_ = nullptr;
    TouchCamera* touch_ = nullptr;
};

// A change in the number of fingers starts a new gesture, whose first frame has no earlier
// positions to compare with. If old ones were used, fingerPutDownElsewhere would jump by the 600
// pixels between its two touches; its empty frame is what ends the first gesture.
TEST_F(TouchViewTest, TheFirstFrameOfAGestureOnlyRecords) {
    struct Case {
        const char* name;
        std::vector<std::vector<Vector2>> frames;  // the last frame starts a gesture
    };
    using F = std::vector<Vector2>;
    const Case cases[] = {
        {"oneFinger", {F{{900, 200}}}},
        {"twoFingers", {F{{900, 200}, {1000, 500}}}},
        {"twoAfterOne", {F{{300, 300}}, F{{900, 200}, {1000, 500}}}},
        {"oneAfterTwo", {F{{300, 300}, {500, 600}}, F{{900, 200}}}},
        {"fingerPutDownElsewhere", {F{{300, 300}}, F{}, F{{900, 200}}}},
    };
    for (const Case& c : cases) {
        // Ends the gesture left by the previous case, which could otherwise run on into this one.
        Fingers({});
        for (size_t i = 0; i + 1 < c.frames.size(); ++i) Fingers(c.frames[i]);
        Vector3 p = Position();
        Quaternion q = Rotation();
        Fingers(c.frames.back());
        EXPECT_EQ(Position(), p) << c.name;
        EXPECT_EQ(Rotation(), q) << c.name;
        EXPECT_EQ(touch_->orthographicSize, 10) << c.name;
    }
}

TEST_F(TouchViewTest, OneFingerPansAlongTheViewsOwnAxes) {
    Fingers({{600, 300}});
    Vector3 p = Position();
    Fingers({{636, 300}});  // 36 pixels right: 36 x 10 / 720 x 2 = 1 unit, the view moves the other way
    Vector3 expected = p + view_->transform.TransformDirection(Vector3(-1, 0, 0));
    EXPECT_LT(Vector3::Distance(Position(), expected), 1e-4f);
}

// The midpoint of these fingers is (350, 375), well off the screen centre at (640, 360). Two
// repeats of the same frame show that this offset alone causes no pan and that nothing creeps from
// frame to frame.
TEST_F(TouchViewTest, StillFingersAwayFromTheCentreMoveNothing) {
    Fingers({{200, 100}, {500, 650}});
    Vector3 p = Position();
    Quaternion q = Rotation();
    Fingers({{200, 100}, {500, 650}});
    Fingers({{200, 100}, {500, 650}});
    EXPECT_LT(Vector3::Distance(Position(), p), 1e-4f);
    EXPECT_EQ(Rotation(), q);
    EXPECT_NEAR(touch_->orthographicSize, 10, 1e-5f);
}

// The midpoint stays at the centre throughout, so neither step may pan. Going from 200 to 400
// pixels apart gives 10 x 200 / 400 = 5.
TEST_F(TouchViewTest, SpreadingAroundTheCentreZoomsAndTurningTurns) {
    Fingers({{540, 360}, {740, 360}});
    Vector3 p = Position();
    Quaternion q = Rotation();
    Fingers({{440, 360}, {840, 360}});  // twice as far apart: half the size, nothing else
    EXPECT_NEAR(touch_->orthographicSize, 5, 1e-4f);
    EXPECT_LT(Vector3::Distance(Position(), p), 1e-4f);
    EXPECT_EQ(Rotation(), q);

    // The line from the first finger to the second goes from pointing right to pointing down, a
    // clockwise quarter turn, and the view rolls by +90 about its own axis. The fingers stay 400
    // pixels apart, so no zoom comes into it.
    Fingers({{640, 560}, {640, 160}});  // a quarter turn of the fingers about the centre
    EXPECT_EQ(Rotation(), q * Quaternion::Euler(0, 0, 90));
    EXPECT_LT(Vector3::Distance(Position(), p), 1e-4f);
}

// Fingers on one point have a spread of 0 and no direction. The spreads 0, 80, 0, 200 put that
// zero on both sides of the zoom ratio, where it could yield a size of zero, infinity or
// not-a-number.
TEST_F(TouchViewTest, FingersThatMeetLeaveTheViewUsable) {
    Fingers({{640, 360}, {640, 360}});
    Fingers({{600, 360}, {680, 360}});
    Fingers({{640, 360}, {640, 360}});
    Fingers({{500, 300}, {700, 300}});
    EXPECT_TRUE(std::isfinite(touch_->orthographicSize));
    EXPECT_GT(touch_->orthographicSize, 0);
    Vector3 p = Position();
    Quaternion q = Rotation();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w));
}

}  // namespace
}  // namespace carrom::testing
