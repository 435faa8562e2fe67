// The state dump: objects in creation order with their pose, bodies and screen points, the interface entries,
// the registered class-wide state, and numbers that are not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "app/automation/StateDump.h"
#include "engine/core/GameObject.h"
#include "engine/render/Render.h"
#include "tests/automation/Fixture.h"

namespace carrom::app::test {
namespace {

using engine::Engine;

// Runs the fixture scene for one frame, turns it into JSON with MakeStateDump and compares that
// with the poses, controls and counters the fixture is known to have. Entry looks up a list
// element by its "path"; a miss is recorded as a failure and yields a null value. It returns a
// reference into the list, so callers keep the dump in a local variable. The test class builds a
// new engine for each test, so a test may move or rename objects freely.
const Json& Entry(const Json& list, const std::string& path) {
    for (const Json& e : list) {
        if (e["path"] == path) return e;
    }
    // Static, because the caller gets a reference that must stay valid after the return.
    static const Json none;
    ADD_FAILURE() << "no entry " << path;
    return none;
}

class DumpTest : public ::testing::Test {
protected:
    // One frame of 1/60 s starts the scene; the first test relies on it when it expects frame 1
    // and time 1/60.
    DumpTest() : engine(BuildFixture) { engine.Frame(1.0f / 60.0f); }
    Engine engine;
};

TEST_F(DumpTest, ObjectsInCreationOrderWithTheirPose) {
    Json dump = MakeStateDump(engine);
    EXPECT_EQ(dump["frame"], 1);
    EXPECT_NEAR(dump["time"].get<double>(), 1.0 / 60, 1e-6);
    std::vector<std::string> names;
    for (const Json& o : dump["objects"]) names.push_back(o["name"]);
    // Stops the test here when there are fewer names, since begin() + 6 below would run past the
    // end.
    ASSERT_GE(names.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6),
              (std::vector<std::string>{"Main Camera", "Board", "Disk", "Overhead", "Shelf", "Canvas"}));
    // The count must match the scene's whole list, which includes the inactive Shelf.
    EXPECT_EQ(names.size(), engine.scene().objects().size());

    const Json& disk = Entry(dump["objects"], "Board/Disk");
    EXPECT_EQ(disk["name"], "Disk");
    EXPECT_EQ(disk["tag"], "Disk");
    EXPECT_EQ(disk["active"], true);
    // Board stands at the origin, so the disk's local offset is also its world position. The three
    // values are exact in binary, so no tolerance is needed.
    EXPECT_EQ(disk["position"], Json::parse("[1, 0, 0.5]"));
    EXPECT_EQ(disk["kinematic"], true);
    EXPECT_EQ(disk["velocity"], Json::parse("[0, 0, 0]"));

    const Json& camera = Entry(dump["objects"], "Main Camera");
    EXPECT_EQ(camera["tag"], "MainCamera");
    EXPECT_NEAR(camera["rotation"][0].get<double>(), 90, 1e-3);
    // Only the disk was given a Rigidbody; an object without one lacks these keys altogether.
    EXPECT_FALSE(camera.contains("kinematic"));
    EXPECT_FALSE(camera.contains("velocity"));
    EXPECT_EQ(Entry(dump["objects"], "Shelf")["active"], false);
}

TEST_F(DumpTest, ScreenPointsCountFromTheTopLeftAndOnlyWhereTheCameraSees) {
    Json dump = MakeStateDump(engine);
    const float w = static_cast<float>(engine::Screen::width), h = static_cast<float>(engine::Screen::height);
    // The camera looks straight down at the origin.
    const Json& board = Entry(dump["objects"], "Board");
    ASSERT_TRUE(board.contains("screen"));
    EXPECT_NEAR(board["screen"][0].get<double>(), w / 2, 1e-2);
    EXPECT_NEAR(board["screen"][1].get<double>(), h / 2, 1e-2);
    // +z is up the screen, so the disk (z = 0.5) is above the centre: a smaller top-left y.
    const Json& disk = Entry(dump["objects"], "Board/Disk");
    engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint({1, 0, 0.5f});
    EXPECT_NEAR(disk["screen"][0].get<double>(), s.x, 1e-2);
    // WorldToScreenPoint counts y from the bottom and the dump counts it from the top, hence h -
    // s.y.
    EXPECT_NEAR(disk["screen"][1].get<double>(), h - s.y, 1e-2);
    EXPECT_LT(disk["screen"][1].get<double>(), h / 2);
    EXPECT_GT(disk["screen"][0].get<double>(), w / 2);
    // Behind the camera, at the camera, and interface objects: no screen point.
    EXPECT_FALSE(Entry(dump["objects"], "Overhead").contains("screen"));
    EXPECT_FALSE(Entry(dump["objects"], "Main Camera").contains("screen"));
    EXPECT_FALSE(Entry(dump["objects"], "Canvas/Menu/Play").contains("screen"));
    // Far to the side: in front of the camera but off the screen.
    engine.scene().Find("Board")->transform.SetPosition({100, 0, 0});
    // A second dump is needed, because the first one is a snapshot that does not follow the move.
    // At x = 100 the board is far outside the view of a camera only 10 units up.
    Json moved = MakeStateDump(engine);
    EXPECT_FALSE(Entry(moved["objects"], "Board").contains("screen"));
}

TEST_F(DumpTest, InterfaceEntriesDescribeEachControl) {
    // The "ui" part is copied out of the temporary dump, so the references taken from it below
    // stay valid.
    Json ui = MakeStateDump(engine)["ui"];
    const Json& play = Entry(ui, "Canvas/Menu/Play");
    EXPECT_EQ(play["type"], "Button");
    EXPECT_EQ(play["active"], true);
    EXPECT_EQ(play["label"], "Play Game");
    EXPECT_EQ(play["interactable"], true);
    EXPECT_EQ(play["action"], Json::parse(R"(["Menu.Play"])"));
    EXPECT_EQ(play["rect"].size(), 4u);
    EXPECT_EQ(Entry(ui, "Canvas/Menu/Play/Label")["text"], "Play Game");
    EXPECT_EQ(Entry(ui, "Canvas/Menu/Play/Label")["type"], "Text");
    // The fixture switches off only the Panel above this button, so "active" has to take the
    // parents into account.
    EXPECT_EQ(Entry(ui, "Canvas/Panel/Hidden")["active"], false);
    EXPECT_EQ(Entry(ui, "Canvas/Menu/Locked")["interactable"], false);

    const Json& title = Entry(ui, "Canvas/Menu/Title");
    EXPECT_EQ(title["text"], "Welcome to the board");
    // A plain text has no such key, as opposed to a control where it is false.
    EXPECT_FALSE(title.contains("interactable"));

    EXPECT_EQ(Entry(ui, "Canvas/Menu/Volume")["type"], "Slider");
    EXPECT_EQ(Entry(ui, "Canvas/Menu/Volume")["value"], 0);
    const Json& mode = Entry(ui, "Canvas/Menu/Mode");
    EXPECT_EQ(mode["type"], "Dropdown");
    EXPECT_EQ(mode["value"], 0);
    EXPECT_EQ(mode["options"], Json::parse(R"(["One", "Two", "Three"])"));
    EXPECT_EQ(Entry(ui, "Canvas/Menu/Sound")["value"], false);
    const Json& name = Entry(ui, "Canvas/Menu/Name");
    EXPECT_EQ(name["type"], "InputField");
    EXPECT_EQ(name["value"], "");
    EXPECT_EQ(name["action"], Json::parse(R"(["Settings.Name"])"));

    // Objects without interface components have no entry.
    for (const Json& e : ui) EXPECT_NE(e["path"], "Board");
}

TEST_F(DumpTest, ClassWideStateFromTheRegistry) {
    Json state = MakeStateDump(engine)["state"];
    ASSERT_TRUE(state.contains("AutomationTest"));
    EXPECT_EQ(state["AutomationTest"]["play"], 0);
    EXPECT_EQ(state["AutomationTest"]["broken"], "inf");  // the writer gave infinity
}

TEST_F(DumpTest, NumbersThatAreNotFiniteAreWrittenAsNames) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    engine.scene().Find("Overhead")->transform.SetLocalPosition({nan, inf, -inf});
    engine.scene().FindAny("Shelf")->name = "Bad\xff name";  // broken UTF-8 must not stop the writer either
    Json dump = MakeStateDump(engine);
    const Json& broken = Entry(dump["objects"], "Overhead");
    // JSON has no numerals for these values, so they appear as strings within the array.
    EXPECT_EQ(broken["position"], Json::parse(R"(["nan", "inf", "-inf"])"));
    EXPECT_FALSE(broken.contains("screen"));

    const auto file = std::filesystem::temp_directory_path() / "automation-dump-test.json";
    std::string error;
    // Makes a new dump of the same unchanged engine, this time through a file, to show that the
    // bad name and numbers still give readable JSON.
    ASSERT_TRUE(WriteStateDump(engine, file.string(), error)) << error;
    std::ifstream in(file);
    // The last argument turns exceptions off: broken text gives a discarded value, which the next
    // line checks.
    Json back = Json::parse(in, nullptr, false);
    EXPECT_FALSE(back.is_discarded());
    EXPECT_EQ(Entry(back["objects"], "Overhead")["position"][0], "nan");
    std::filesystem::remove(file);
}

TEST(FloatJson, ShortestFormOfAFloat) {
    // Simply widening 0.1f to double would give about 0.10000000149; the shortest decimal that
    // reads back as the same float is 0.1.
    EXPECT_EQ(FloatJson(0.1f).get<double>(), 0.1);
    EXPECT_EQ(FloatJson(1.0f / 3).dump(), "0.33333334");
    // With false the value keeps its double precision instead of being shortened as a float.
    EXPECT_EQ(FloatJson(1.0 / 3, false).get<double>(), 1.0 / 3);
    EXPECT_EQ(FloatJson(-std::numeric_limits<double>::infinity()), "-inf");
}

}  // namespace
}  // namespace carrom::app::test
