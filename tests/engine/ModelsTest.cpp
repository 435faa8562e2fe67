// Input, interface and random-number models.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/services/Random.h"
#include "engine/ui/UI.h"

using namespace engine;

// Checks input that lasts a single frame, the limits that interface controls put on presses and
// values, and the ranges and repeatability of random numbers. Input tests set state through static
// calls, read it back at once, and then run a frame to see which part of it expires. The interface
// test builds its controls under one panel, so that hiding the panel reaches them all. This
// counter is raised by the button's listener and shows whether a press really got through.
static int gPresses = 0;

TEST(Input, DownAndUpLastOneFrame) {
    Engine e([](Scene&) {});
    // The press can be read before a frame has run; "Fire1" answers to button 0 as well.
    Input::SetMouseButton(0, true);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
    // The frame's end clears the down flag but leaves the button held.
    e.Frame(0.02f);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    Input::SetMouseButton(0, false);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    e.Frame(0.02f);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    // Sets the starting point; only the move after it counts, so x gives 130 - 100 = 30 and y
    // gives 90 - 100 = -10.
    Input::SetMousePosition(Vector2(100, 100));
    Input::SetMousePosition(Vector2(130, 90));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 30 * Input::kMouseAxisScale);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -10 * Input::kMouseAxisScale);
    e.Frame(0.02f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
}

// A release whose press the interface took is told apart from one the game saw go down, for one frame.
TEST(Input, ReleaseOfAnInterfacePressIsToldApart) {
    Engine e([](Scene&) {});
    // Gives an up without a down having been seen before it.
    Input::AddRelease(0);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::ReleasedFromInterface(0));
    EXPECT_FALSE(Input::ReleasedFromInterface(1));
    e.Frame(0.02f);
    EXPECT_FALSE(Input::ReleasedFromInterface(0));
    Input::SetMouseButton(0, true);
    e.Frame(0.02f);
    Input::SetMouseButton(0, false);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::ReleasedFromInterface(0));  // the game's own press
    e.Frame(0.02f);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST(Input, TouchesKeepPlaceAndLoseDeltaNextFrame) {
    Engine e([](Scene&) {});
    Input::SetTouches({Touch{1, {10, 10}, {4, 0}, TouchPhase::Moved}, Touch{2, {50, 50}, {0, 0}, TouchPhase::Ended}});
    EXPECT_EQ(Input::touchCount(), 2);
    e.Frame(0.02f);
    // The ended touch was still counted in its own frame and is dropped after it; the moved one
    // stays, now at rest.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2::zero());
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
}

TEST(UI, ControlsRefuseWhenHiddenAndClampValues) {
    Engine e([](Scene& s) {
        auto* panel = s.CreateObject("panel");
        auto* b = s.CreateObject("button", &panel->transform)->AddComponent<Button>();
        b->onClick.AddListener("Menu.Play", [] { ++gPresses; });
        auto* sl = s.CreateObject("slider", &panel->transform)->AddComponent<Slider>();
        sl->minValue = 0;
        sl->maxValue = 1;
        s.CreateObject("field", &panel->transform)->AddComponent<InputField>()->characterLimit = 10;
        auto* d = s.CreateObject("dropdown", &panel->transform)->AddComponent<Dropdown>();
        d->options = {"a", "b"};
    });
    Scene& s = e.scene();
    auto* b = s.Find("button")->GetComponent<Button>();
    // The counter is shared by the file, so it starts from zero here.
    gPresses = 0;
    EXPECT_TRUE(b->Press());
    EXPECT_EQ(gPresses, 1);
    EXPECT_EQ(b->onClick.listeners()[0].name, "Menu.Play");
    // Only the parent is switched off; the button below it must refuse all the same.
    s.Find("panel")->SetActive(false);
    EXPECT_FALSE(b->Press());  // a hidden button cannot be pressed
    EXPECT_EQ(gPresses, 1);
    // Find skips inactive objects, hence FindAny. The panel is shown again so that the next
    // refusal comes from interactable alone.
    s.FindAny("panel")->SetActive(true);
    b->interactable = false;
    EXPECT_FALSE(b->Press());

    auto* sl = s.Find("slider")->GetComponent<Slider>();
    sl->SetValue(3.0f);
    EXPECT_FLOAT_EQ(sl->value(), 1.0f);
    auto* f = s.Find("field")->GetComponent<InputField>();
    f->SetText("Jörg Müller-Lüdenscheidt");  // counted in characters, not bytes
    // Ten characters but twelve bytes in UTF-8; a cut at ten bytes would end at "Jörg Mül".
    EXPECT_EQ(f->text(), "Jörg Mülle");
    auto* d = s.Find("dropdown")->GetComponent<Dropdown>();
    // With two options the valid indices are 0 and 1. An index beyond them is refused, not clamped
    // as the slider's value is.
    EXPECT_FALSE(d->SetValue(2));
    EXPECT_TRUE(d->SetValue(1));
    EXPECT_EQ(d->value(), 1);
}

TEST(Random, IntegersExcludeTheMaximumFloatsIncludeIt) {
    Random::InitState(7);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        int v = Random::Range(1, 6);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 6);
        seen.insert(v);
        float f = Random::Range(-2.0f, 2.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 2.0f);
    }
    // The range 1 to 6 yields 1, 2, 3, 4 and 5; with 5000 draws a missing value is practically
    // impossible.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(Random::Range(3, 3), 3);
    // An empty or reversed range returns its first argument.
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_FLOAT_EQ(Random::Range(1.0f, 1.0f), 1.0f);
}

TEST(Random, TheSameSeedGivesTheSameNumbers) {
    Random::InitState(42);
    std::vector<int> a;
    for (int i = 0; i < 20; ++i) a.push_back(Random::Range(0, 1000));
    Random::InitState(42);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(0, 1000), a[i]);
    Random::InitState(43);
    int same = 0;
    for (int i = 0; i < 20; ++i) same += Random::Range(0, 1000) == a[i];
    // Two seeds may agree by chance: 20 draws from 1000 values match about 0.02 times on average,
    // so up to two matches are let through.
    EXPECT_LT(same, 3);
}
