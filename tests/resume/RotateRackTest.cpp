// The rack rotation before the break: which press starts a drag, how far a drag turns the rack, and the release
// that ends the rack phase.
#include "engine/input/Input.h"
#include "engine/math/Vector2.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "menus/VoumeUpdater.h"
#include "presentation/rotaterack.h"
#include "scene/SceneConstants.h"
#include "tests/resume/ResumeFixture.h"

namespace carrom::testing {
namespace {

enum class Press { OnHandle, OffRack, OnControl };  // OnControl: a click the interface took (the Menu button)
enum class Move { None, Touch10Right, Mouse10Right };

struct RackCase {
    const char* name;
    int counterBefore;  // mouseupcounter when the press comes
    bool colourChosen;
    bool cameraMoving;
    int reminders;      // controls_reminder
    Press press;
    Move move;
    // After the release:
    float turnedDegrees;  // about the rack's up axis
    bool phaseEnded;
    int counterAfter;
};

const RackCase kCases[] = {
    {"PressBeforeTheFirstReleaseOnlyCounts", 0, true, false, 1, Press::OnHandle, Move::Touch10Right, 0, false, 1},
    {"TenTouchPixelsTurnMinusHundred", 1, true, false, 1, Press::OnHandle, Move::Touch10Right, -100, true, 1},
    {"MouseMovesInAxisUnits", 1, true, false, 1, Press::OnHandle, Move::Mouse10Right, -10, true, 1},
    {"PressElsewhereTurnsNothingButEndsThePhase", 1, true, false, 1, Press::OffRack, Move::Touch10Right, 0, true, 1},
    {"RemindersOffLeaveTheHint", 1, true, false, 0, Press::OnHandle, Move::None, 0, true, 1},
    {"NothingBeforeAColourIsChosen", 1, false, false, 1, Press::OnHandle, Move::Touch10Right, 0, false, 1},
    // The game-start tap's release comes while the camera moves down: it arms the handle, and nothing else happens.
    {"TheFirstReleaseCountsWhileTheCameraMoves", 0, true, true, 1, Press::OnHandle, Move::Touch10Right, 0, false, 1},
    {"NothingElseWhileTheCameraMoves", 1, true, true, 1, Press::OnHandle, Move::Touch10Right, 0, false, 1},
    // A click on a control: the game-start click arms the handle, a later one (the Menu button) ends nothing.
    {"TheGameStartClickArmsTheHandle", 0, true, false, 1, Press::OnControl, Move::None, 0, false, 1},
    {"AClickOnAControlLeavesTheRackToTurn", 1, true, false, 1, Press::OnControl, Move::Touch10Right, 0, false, 1},
};

class RackRotation : public RunsTest, public ::testing::WithParamInterface<RackCase> {
protected:
    void PointerAt(const Vector3& world) {
        const Vector3 sp = Camera::main()->WorldToScreenPoint(world);
        Input::SetMousePosition(Vector2(sp.x, sp.y));
    }
};

TEST_P(RackRotation, PressDragAndRelease) {
    const RackCase& c = GetParam();
    Run();
    GameObject* handle = Find("Cover");
    ASSERT_NE(handle->GetComponent<rotaterack>(), nullptr);
    GameObject* rack = Find("geeties");
    Text* hint = Find("controlText")->GetComponent<Text>();
    hint->text = "Drag to rotate pieces";
    VoumeUpdater::SoundVol->controls_reminder = c.reminders;
    AIControl::colorselected = c.colourChosen;
    AIControl::rotating = c.cameraMoving;
    AIControl::mainmenuactive = false;
    rotaterack::mouseupcounter = c.counterBefore;
    const Quaternion before = rack->transform.rotation();

    // The pointer over the rack (a piece lies under it) or over an empty corner of the board.
    PointerAt(c.press == Press::OffRack ? Vector3(7.5f, 0, 4.0f) : Vector3(0.3f, scene::kPieceY, 0.9f));
    if (c.press != Press::OnControl) Input::SetMouseButton(0, true);
    Frames(1);
    if (c.move == Move::Touch10Right) {
        Touch t;
        t.position = Vector2(400, 300);
        t.deltaPosition = Vector2(10, 0);
        t.phase = TouchPhase::Moved;
        Input::SetTouches({t});
        Frames(1);
        Input::SetTouches({});
    } else if (c.move == Move::Mouse10Right) {
        const Vector3 p = Input::mousePosition();
        Input::SetMousePosition(Vector2(p.x + 10, p.y));
        Frames(1);
    }
    if (c.press == Press::OnControl) Input::AddRelease(0);  // the game sees only the release, as the window gives it
    else Input::SetMouseButton(0, false);
    Frames(1);

    const Quaternion expected = before * Quaternion::Euler(0, c.turnedDegrees, 0);
    EXPECT_LT(Quaternion::Angle(rack->transform.rotation(), expected), 0.01f);
    EXPECT_EQ(rotaterack::mouseupcounter, c.counterAfter);
    EXPECT_EQ(handle->activeSelf(), !c.phaseEnded);
    EXPECT_EQ(Find("geeties/arrow")->activeSelf(), !c.phaseEnded);
    const bool hintChanged = c.phaseEnded && c.reminders == 1;
    EXPECT_EQ(hint->text, hintChanged ? std::string(rotaterack::kStrikerHint) : std::string("Drag to rotate pieces"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RackRotation, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(RunsTest, EveryLoadStartsTheRackPhaseWaitingForTheFirstRelease) {
    Run();
    rotaterack::mouseupcounter = 1;
    engine().LoadScene(0);
    Frames(1);
    EXPECT_EQ(rotaterack::mouseupcounter, 0);
}

}  // namespace
}  // namespace carrom::testing
