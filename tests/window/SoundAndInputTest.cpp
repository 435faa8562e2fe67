// The synthesised clips and the SDL-to-engine input bridge, checked without a device: each clip sounds (and
// sounds like itself), and events reach the game's input as a player's hand made them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stb_image.h>

#include "app/window/InputBridge.h"
#include "app/window/Synth.h"
#include "app/window/Window.h"

using namespace carrom::window;
using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;

namespace {

// Measures synthesised clips sample by sample, and checks input by feeding hand-built SDL events
// through an InputBridge and then reading the engine's Input. Frames stands in for the window
// loop: Run delivers one frame's events and End closes the frame. Tests read Input between the
// two, because the states they check, such as a button going down or a touch beginning, last one
// frame. Input is static and shared, so constructing a Frames resets it. The last test writes a
// tiny PNG and reads it back through stb_image.
double Rms(const std::vector<std::int16_t>& s, size_t from, size_t to) {
    double sum = 0;
    // The end may lie past the clip. An empty range gives 0 below instead of dividing by zero.
    to = std::min(to, s.size());
    // Squares are summed as doubles because a full-scale sample squared is about 1.07e9, and three
    // of those would overflow a 32-bit int.
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

}  // namespace

TEST(Synth, EveryClipSoundsAndEndsQuietly) {
    const int rate = 44100;
    struct Case {
        const char* name;
        double minSeconds, maxSeconds;
    } cases[] = {{"striker_hit", 0.05, 0.3}, {"piece_hit", 0.02, 0.1}, {"pocket", 0.3, 0.8},
                 {"frame_hit", 0.1, 0.4},    {"rolling", 0.5, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = SynthesiseClip(c.name, rate);
        double seconds = double(s.size()) / rate;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        int peak = 0;
        // Widening to int first matters for -32768, whose magnitude 32768 does not fit in 16 bits;
        // here it counts as clipped.
        for (auto v : s) peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 3000) << "too quiet to hear";
        EXPECT_LT(peak, 32767) << "clipped";
        // Any noise in a clip has to come from a repeatable source, since the two results are
        // compared sample for sample.
        EXPECT_EQ(s, SynthesiseClip(c.name, rate)) << "not the same clip twice";
        // Rolling is left out because it loops and so must not fade. For a knock of 13230 samples,
        // samples 11907 to 13229 must have under a tenth of the RMS of the first 1323.
        if (std::string(c.name) != "rolling") {
            // A knock dies away: the last tenth is far quieter than the first.
            EXPECT_LT(Rms(s, s.size() * 9 / 10, s.size()), Rms(s, 0, s.size() / 10) * 0.1);
        }
    }
}

TEST(Synth, RollingLoopsWithoutASeamAndKnocksDiffer) {
    auto roll = SynthesiseClip("rolling", 44100);
    // This has to stop the test on failure, because front() and back() below are undefined on an
    // empty vector.
    ASSERT_GT(roll.size(), 100u);
    // Across the loop point the step is no bigger than an ordinary step inside the clip.
    int biggest = 0;
    for (size_t i = 1; i < roll.size(); ++i) biggest = std::max(biggest, std::abs(roll[i] - roll[i - 1]));
    // When the clip repeats, the last sample is followed by the first, so this difference is the
    // step heard at the loop point.
    EXPECT_LE(std::abs(roll.front() - roll.back()), biggest);
    // The pocket's thud is lower than the striker's knock: fewer zero crossings in the first 20 ms.
    auto crossings = [](const std::vector<std::int16_t>& s) {
        int n = 0;
        // At 44100 Hz, 20 ms is 882 samples. Zero counts as not negative, so 5, 0, -3 is one
        // crossing.
        for (size_t i = 1; i < std::min<size_t>(s.size(), 882); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
        return n;
    };
    EXPECT_LT(crossings(SynthesiseClip("pocket", 44100)), crossings(SynthesiseClip("striker_hit", 44100)));
    // An unknown name falls back to the piece's knock instead of giving silence, and it does so at
    // the requested rate.
    EXPECT_EQ(SynthesiseClip("no_such_clip", 22050), SynthesiseClip("piece_hit", 22050));
}

namespace {

// Builds the event SDL would send, with y counted down from the top of the window. Fields not set
// here stay zero.
SDL_Event Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    return e;
}

// SDL gives finger positions as fractions of the window, not pixels: in the 1000 by 500 window of
// Frames, x 0.2 is pixel 200.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// One frame as the window runs it: events, then the game's frame end.
struct Frames {
    InputBridge bridge;
    Frames() {
        Input::Reset();
        // Every expected position below depends on this size, both for scaling fingers and for
        // flipping y.
        bridge.SetWindowSize(1000, 500);
    }
    // Slot 0 is the left button. A test sets it by hand, and it stays set over later frames until
    // the test clears it.
    bool interfaceHolds[3] = {};  // what the interface saw held in the frame before
    // The flags apply to every event in the call, so events that differ in overUi or typing need
    // separate frames.
    void Run(std::initializer_list<SDL_Event> events, bool overUi = false, bool typing = false) {
        bridge.StartEvents(interfaceHolds);
        for (const SDL_Event& e : events) bridge.Handle(e, overUi, typing);
        bridge.FinishEvents();
    }
    void End() { Input::EndFrame(); }
};

}  // namespace

TEST(InputBridge, PointerIsInPixelsFromTheBottomLeft) {
    Frames f;
    f.Run({Motion(100, 50)});
    EXPECT_FLOAT_EQ(Input::mousePosition().x, 100);
    // SDL's y of 50 from the top becomes 500 - 50 = 450 from the bottom.
    EXPECT_FLOAT_EQ(Input::mousePosition().y, 450);
    f.End();
    // The press carries its own position, so the pointer moves to it without a motion event.
    f.Run({Button(SDL_MOUSEBUTTONDOWN, 900, 400)});
    EXPECT_FLOAT_EQ(Input::mousePosition().y, 100);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
}

// On a slow frame a flick's press and its first moves arrive together: the press must be seen where it happened
// (where the striker is), and the move in the next frame.
TEST(InputBridge, AMoveInThePressesFrameWaitsForTheNextFrame) {
    Frames f;
    f.Run({Motion(100, 100)});
    f.End();
    f.Run({Button(SDL_MOUSEBUTTONDOWN, 200, 100), Motion(260, 100), Motion(300, 100)});
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FLOAT_EQ(Input::mousePosition().x, 200);
    f.End();
    // With no new events, the bridge still has to deliver the moves it held back. Only the last
    // one, 300, shows; 260 is passed over.
    f.Run({});
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FLOAT_EQ(Input::mousePosition().x, 300);
    f.End();
    f.Run({Finger(SDL_FINGERDOWN, 3, 0.2f, 0.2f), Finger(SDL_FINGERMOTION, 3, 0.4f, 0.2f)});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Began);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 200);
    f.End();
    f.Run({});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Moved);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 400);
    // Movement is measured from the position shown in the frame before: 400 - 200 = 200.
    EXPECT_FLOAT_EQ(Input::GetTouch(0).deltaPosition.x, 200);
}

TEST(InputBridge, AQuickClickIsHeldForOneFrameThenReleased) {
    Frames f;
    // Applied at once, the release would cancel the press before the game could read it, so the
    // release waits a frame.
    f.Run({Button(SDL_MOUSEBUTTONDOWN, 10, 10), Button(SDL_MOUSEBUTTONUP, 10, 10)});
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    f.End();
    f.Run({});
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    f.End();
    f.Run({});
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST(InputBridge, APressOnTheInterfaceIsNotTheGamesButItsReleaseIsOnceTheInterfaceActed) {
    Frames f;
    f.interfaceHolds[0] = true;
    f.Run({Button(SDL_MOUSEBUTTONDOWN, 10, 10)}, /*overUi=*/true);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "a press on a control starts nothing in the game";
    f.End();
    // The pointer has left the control by now, but where the press began decides whose release
    // this is.
    f.Run({Button(SDL_MOUSEBUTTONUP, 12, 10)}, /*overUi=*/false);
    EXPECT_FALSE(Input::GetMouseButtonUp(0)) << "the interface makes its click in this frame; the game sees it after";
    f.End();
    // The interface still held the button in the frame it built (a click inside one frame): wait for it.
    f.Run({});
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    f.End();
    f.interfaceHolds[0] = false;
    f.Run({});
    EXPECT_TRUE(Input::GetMouseButtonUp(0)) << "the release of an interface press reaches the game once";
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    f.End();
    f.Run({});
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    f.End();
    // A press on the board that is released over a control is still the game's release, in its own frame.
    f.Run({Button(SDL_MOUSEBUTTONDOWN, 500, 300)});
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    f.End();
    // The reverse case: the press began on the board, so overUi does not delay its release.
    f.Run({Button(SDL_MOUSEBUTTONUP, 10, 10)}, /*overUi=*/true);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    f.End();
    f.Run({});
    EXPECT_FALSE(Input::GetMouseButtonUp(0)) << "one release, not two";
}

TEST(InputBridge, ButtonsWheelAndKeys) {
    Frames f;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    // SDL numbers the right button 3 and the engine expects 1, so the bridge cannot simply
    // subtract one.
    f.Run({Button(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT), wheel});
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FLOAT_EQ(Input::mouseScrollDelta().y, 2);
    f.End();
    f.Run({wheel}, /*overUi=*/true);
    EXPECT_FLOAT_EQ(Input::mouseScrollDelta().y, 0) << "scrolling a control does not zoom the board";
    f.End();

    struct Case {
        SDL_Keycode sdl;
        KeyCode key;
    } keys[] = {{SDLK_ESCAPE, KeyCode::Escape}, {SDLK_AC_BACK, KeyCode::Escape}, {SDLK_x, KeyCode::X},
                {SDLK_z, KeyCode::Z},           {SDLK_LEFT, KeyCode::LeftArrow},  {SDLK_RIGHT, KeyCode::RightArrow},
                {SDLK_UP, KeyCode::UpArrow},    {SDLK_DOWN, KeyCode::DownArrow}};
    // Each key is released before the next is pressed. Two SDL keys share Escape, and the second
    // would give no fresh GetKeyDown if the first were still held.
    for (const Case& c : keys) {
        SCOPED_TRACE(c.sdl);
        f.Run({Key(SDL_KEYDOWN, c.sdl)});
        EXPECT_TRUE(Input::GetKeyDown(c.key));
        f.End();
        f.Run({Key(SDL_KEYUP, c.sdl)});
        EXPECT_TRUE(Input::GetKeyUp(c.key));
        EXPECT_FALSE(Input::GetKey(c.key));
        f.End();
    }
    f.Run({Key(SDL_KEYDOWN, SDLK_x)}, false, /*typing=*/true);
    EXPECT_FALSE(Input::GetKey(KeyCode::X)) << "typing a name does not play";
}

TEST(InputBridge, TouchesHavePhasesAndMovementSinceTheLastFrame) {
    Frames f;
    f.Run({Finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f)});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 500);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, 250);
    int id = Input::GetTouch(0).fingerId;
    f.End();

    // Both moves fall in one frame and add up: x goes from 500 to 600, and y from 250 to 350
    // because SDL's y runs downwards.
    f.Run({Finger(SDL_FINGERMOTION, 77, 0.55f, 0.4f), Finger(SDL_FINGERMOTION, 77, 0.6f, 0.3f)});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).fingerId, id);
    EXPECT_NEAR(Input::GetTouch(0).deltaPosition.x, 100, 1e-3);
    EXPECT_NEAR(Input::GetTouch(0).deltaPosition.y, 100, 1e-3);
    f.End();

    f.Run({Finger(SDL_FINGERDOWN, 78, 0.1f, 0.1f)});  // a second finger; the first holds still
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_NE(Input::GetTouch(1).fingerId, id);
    f.End();

    f.Run({Finger(SDL_FINGERUP, 77, 0.6f, 0.3f)});
    // A lifted finger is still listed during the frame in which it ends, so the count stays at 2.
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    f.End();
    // The first finger has now left the list, so the second moves from index 1 to index 0. Only
    // fingerId identifies a finger across frames.
    f.Run({Finger(SDL_FINGERUP, 78, 0.1f, 0.1f)});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    f.End();
    f.Run({});
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST(InputBridge, ATapInsideOneFrameStillBeginsBeforeItEnds) {
    Frames f;
    f.Run({Finger(SDL_FINGERDOWN, 5, 0.2f, 0.2f), Finger(SDL_FINGERUP, 5, 0.2f, 0.2f)});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    f.End();
    f.Run({});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    f.End();
    f.Run({});
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST(InputBridge, TouchesThatBeganOnTheInterfaceAreNotTheGames) {
    Frames f;
    f.Run({Finger(SDL_FINGERDOWN, 9, 0.2f, 0.2f)}, /*overUi=*/true);
    EXPECT_EQ(Input::touchCount(), 0);
    f.End();
    // The finger has slid off the interface and overUi is false, yet it stays hidden because
    // ownership was settled when it went down.
    f.Run({Finger(SDL_FINGERMOTION, 9, 0.5f, 0.5f), Finger(SDL_FINGERUP, 9, 0.5f, 0.5f)});
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST(Screenshot, WritesAReadablePngAndSaysWhyWhenItCannot) {
    const int w = 3, h = 2;
    // Unequal sides and distinct pixels make swapped dimensions, flipped rows or exchanged
    // channels show up in the comparison.
    std::vector<unsigned char> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                       9,   9, 9, 255, 99, 99, 99, 255, 200, 200, 200, 255};
    std::string file = (std::filesystem::temp_directory_path() / "carrom_window_test.png").string();
    std::string error;
    ASSERT_TRUE(WritePng(file, rgba, w, h, error)) << error;
    int rw = 0, rh = 0, n = 0;
    // Asking for 4 channels makes stb_image return RGBA whatever the file stores, so the buffer
    // matches rgba in length.
    unsigned char* back = stbi_load(file.c_str(), &rw, &rh, &n, 4);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    EXPECT_TRUE(std::equal(rgba.begin(), rgba.end(), back)) << "rows or channels out of place";
    stbi_image_free(back);
    std::remove(file.c_str());

    EXPECT_FALSE(WritePng("/no/such/folder/shot.png", rgba, w, h, error));
    EXPECT_NE(error.find("/no/such/folder/shot.png"), std::string::npos);
    EXPECT_FALSE(TakeScreenshot(file, error)) << "no window is open in this test";
    EXPECT_FALSE(error.empty());
}
