// The board's fit to the window in the playing view: at any window shape the whole board, frame included, fills
// at least 85 % of the binding side and stays inside the window; pinch zoom still narrows and widens the view.
#include <algorithm>

#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "presentation/BoardFraming.h"
#include "presentation/PinchZoom.h"
#include "scene/SceneConstants.h"
#include "tests/presentation/PresentationFixture.h"

namespace carrom::testing {
namespace {

struct WindowShape {
    const char* name;
    int width, height;
};

class BoardFit : public PresentationTest, public ::testing::WithParamInterface<WindowShape> {
protected:
    void TearDown() override {
        Screen::width = 1280;
        Screen::height = 720;
        PresentationTest::TearDown();
    }
    // The camera where the camera-return routines leave it in play.
    Camera* RestingCamera() {
        GameObject* cam = Obj("Main Camera");
        Obj("Sphere")->transform.SetRotation(Quaternion::identity());
        cam->transform.SetPosition(PinchZoom::original_position);
        cam->transform.SetRotation(Quaternion::Euler(PinchZoom::kRestingPitch, 0, 0));
        auto* camera = cam->GetComponent<Camera>();
        camera->fieldOfView = PinchZoom::originalzoom;
        return camera;
    }
    // The board's screen box (pixels, origin bottom-left) through the camera's own projection.
    Rect BoardOnScreen(const Camera& camera) {
        const float h = scene::kSurfaceHalf + scene::kRailWidth;
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (float x : {-h, h}) {
            for (float z : {-h, h}) {
                for (float y : {scene::kSurfaceY - scene::kBoardThickness, scene::kSurfaceY + scene::kRailHeight}) {
                    Vector3 s = camera.WorldToScreenPoint(Vector3(x, y, z));
                    x0 = std::min(x0, s.x);
                    x1 = std::max(x1, s.x);
                    y0 = std::min(y0, s.y);
                    y1 = std::max(y1, s.y);
                }
            }
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

TEST_P(BoardFit, TheBoardFillsTheBindingSideAndStaysInside) {
    const WindowShape& w = GetParam();
    Screen::width = w.width;
    Screen::height = w.height;
    Boot();
    Camera* camera = RestingCamera();
    Frame();
    Rect r = BoardOnScreen(*camera);
    // Below a wide shape the in-game interface takes a band above the board (all of it on a narrow window, its
    // top row on a 4:3 one) and one below it: the board keeps clear of both and fills the room between.
    const auto* framing = Obj("Main Camera")->GetComponent<BoardFraming>();
    ASSERT_NE(framing->hud, nullptr);
    const float aspect = static_cast<float>(w.width) / static_cast<float>(w.height);
    const float scale = framing->hud->ScaleFor(static_cast<float>(w.width), static_cast<float>(w.height));
    float top = 0, bottom = 0;
    if (aspect < framing->wideAspect) {
        top = (aspect < framing->narrowAspect ? framing->hudTop : framing->hudTopRow) * scale;
        bottom = framing->hudBottom * scale;
    }
    const float room = static_cast<float>(w.height) - top - bottom;
    const float share = std::max(r.height / room, r.width / static_cast<float>(w.width));
    EXPECT_GE(share, 0.85f) << "board box " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    EXPECT_GE(r.y, bottom - 0.5f) << "over the band below the board";
    EXPECT_LE(r.y + r.height, w.height - top + 0.5f) << "under the interface's band above the board";
    EXPECT_GE(r.x, -0.5f);
    EXPECT_GE(r.y, -0.5f);
    EXPECT_LE(r.x + r.width, w.width + 0.5f);
    EXPECT_LE(r.y + r.height, w.height + 0.5f);
    EXPECT_NEAR(r.x + r.width / 2, w.width / 2.0f, 1.0f) << "centred across";
    // A press on a screen point finds the world point drawn there (the fit and shift apply both ways).
    const Vector3 striker(0, scene::kStrikerY, scene::kStrikerHomeZ);
    Vector3 s = camera->WorldToScreenPoint(striker);
    Vector3 back = camera->ScreenToWorldPoint(s);
    EXPECT_LT((back - striker).magnitude(), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, BoardFit,
                         ::testing::Values(WindowShape{"landscape720", 1280, 720}, WindowShape{"wide", 2560, 1080},
                                           WindowShape{"fourThree", 1024, 768}, WindowShape{"square", 800, 800},
                                           WindowShape{"portrait", 720, 1280}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PresentationTest, PinchZoomStillNarrowsAndWidensTheFittedView) {
    Boot();
    auto* camera = Obj("Main Camera")->GetComponent<Camera>();
    Frame();
    camera->fieldOfView = PinchZoom::originalzoom;
    const float resting = camera->TanHalfView();
    camera->fieldOfView = PinchZoom::kMinFov;
    EXPECT_LT(camera->TanHalfView(), resting);
    camera->fieldOfView = PinchZoom::kMaxFov;
    EXPECT_GT(camera->TanHalfView(), resting);
}

}  // namespace
}  // namespace carrom::testing
