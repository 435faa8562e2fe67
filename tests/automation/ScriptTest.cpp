// The script language: its errors with their exit status and place, the control steps, pointer and key frames,
// waiting, expectations and the headless loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <fstream>

#include "app/Options.h"
#include "app/automation/Headless.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Render.h"
#include "engine/services/Application.h"
#include "engine/ui/UI.h"
#include "tests/automation/Fixture.h"

namespace carrom::app::test {
namespace {

using engine::Engine;

// Feeds short scripts to the fixture scene and compares the exit status, the message, the number
// of frames and the recorded input with what is expected. Status 0 means the script passed, 1 that
// an expectation failed or a wait timed out, and 2 that a step was wrong or could not be done.
// Mistakes of form are found before any frame runs, wrong names only when their step is reached.
// Most tests go through RunScript; the Headless ones use RunHeadless with script and dump files.
// Tests that read the static counters, the probe or the camera create their own engine first.
struct ErrorCase {
    const char* script;
    int exitCode;
    const char* message;  // must appear in the runner's message
};

TEST(ScriptErrors, StopWithStatusAndPlace) {
    const ErrorCase cases[] = {
        // Mistakes found when the file is read.
        {"frobnicate 3", 2, "t.txt:1: unknown step 'frobnicate'"},
        {"# a comment\n\n  frames 1\nCLICK Play", 2, "t.txt:4: unknown step 'CLICK'"},
        {"wait 1.5s", 2, "t.txt:1: malformed number '1.5s' in wait"},
        {"wait nan", 2, "t.txt:1: malformed number 'nan'"},
        {"wait -1", 2, "t.txt:1: wait: SECONDS must be 0 or more"},
        {"frames 2.5", 2, "t.txt:1: malformed number '2.5' in frames"},
        {"frames -1", 2, "t.txt:1: malformed number '-1' in frames"},
        {"select Mode x", 2, "t.txt:1: malformed number 'x' in select"},
        {"pointer down 10 2O", 2, "t.txt:1: malformed number '2O' in pointer"},
        {"pointer down at Disk 1 y", 2, "t.txt:1: malformed number 'y' in pointer"},
        {"click Play extra", 2, "t.txt:1: wrong argument count for click (2 given): use click BUTTON; quote a name"},
        {"click", 2, "t.txt:1: wrong argument count for click (0 given)"},
        {"wait", 2, "t.txt:1: wrong argument count for wait"},
        {"quit now", 2, "t.txt:1: wrong argument count for quit (1 given)"},
        {"pointer down 10", 2, "t.txt:1: wrong argument count for pointer (2 given)"},
        {"pointer down at Disk 1", 2, "t.txt:1: wrong argument count for pointer (4 given)"},
        {"pointer press 1 2", 2, "t.txt:1: pointer: expected down, move or up, got 'press'"},
        {"type Name", 2, "t.txt:1: wrong argument count for type (1 given)"},
        {"expect frame ==", 2, "t.txt:1: wrong argument count for expect (2 given)"},
        {"expect frame ~ 3", 2, "t.txt:1: expect: unknown comparison '~'"},
        {"expect objects[Disk.name == x", 2, "t.txt:1: unterminated [ in 'objects[Disk.name == x'"},
        {"expect objects..name == x", 2, "t.txt:1: expect: malformed path 'objects..name': a name is missing"},
        {"key f", 2, "t.txt:1: unknown key 'f'"},
        {"toggle Sound maybe", 2, "t.txt:1: toggle: expected on or off, got 'maybe'"},
        {"click \"Play Game", 2, "t.txt:1: unterminated quote"},
        // Mistakes found when the step runs: the names of things.
        {"click Nope", 2, "t.txt:1: unknown button 'Nope'"},
        {"click action:Menu.Nothing", 2, "t.txt:1: unknown button 'action:Menu.Nothing'"},
        {"frames 2\nclick Hidden", 2, "t.txt:2: button 'Hidden' is hidden (inactive), so it cannot be used"},
        {"click action:Menu.Secret", 2, "t.txt:1: button 'action:Menu.Secret' is hidden"},
        {"click Locked", 2, "t.txt:1: button 'Locked' is not interactable"},
        {"click Volume", 2, "t.txt:1: unknown button 'Volume'"},
        {"slide Nope 1", 2, "t.txt:1: unknown slider 'Nope'"},
        {"select Mode 3", 2, "t.txt:1: dropdown 'Mode' has no option 3 (it has 3)"},
        {"toggle Play on", 2, "t.txt:1: unknown toggle 'Play'"},
        {"type Volume abc", 2, "t.txt:1: unknown input field 'Volume'"},
        {"pointer down at Nowhere", 2, "t.txt:1: unknown object 'Nowhere'"},
        {"pointer down at Overhead", 2, "t.txt:1: pointer at 'Overhead': the point is not in front of the camera"},
        {"dump /nonexistent-folder/d.json", 2, "t.txt:1: dump: cannot write /nonexistent-folder/d.json"},
        {"screenshot shot.png", 2, "t.txt:1: screenshot needs the window"},
        // Failed expectations name both values.
        {"expect state.AutomationTest.play == 5", 1,
         "t.txt:1: expect state.AutomationTest.play == 5 failed: the value is 0, wanted == 5"},
        {"click Play\nexpect state.AutomationTest.last != play", 1,
         "t.txt:2: expect state.AutomationTest.last != \"play\" failed: the value is \"play\", wanted != \"play\""},
        {"expect objects[Disk].position[0] > 1", 1, "the value is 1.0, wanted > 1"},
        {"expect objects[Ghost].position == 1", 1, "t.txt:1: expect objects[Ghost].position == 1 failed: no value at objects[Ghost]"},
        {"expect objects[Disk].position[3] == 1", 1, "no value at objects[Disk].position[3]"},
        // A missing value fails even against null: objects behind the camera have no screen point.
        {"expect objects[Overhead].screen == null", 1, "no value at objects[Overhead].screen"},
        {"expect objects[Disk].name < 3", 1, "the value is \"Disk\"; cannot order a string against a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Each row runs on a fresh fixture, so the counters moved by a click in one row do not
        // reach the next.
        RunResult r = RunScript(c.script);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    }
}

// await runs frames until its comparison holds, and fails with the last value after its time-out; net needs an
// online client to set the fault switch of.
TEST(ScriptAwaitAndNet, WaitForAValueOrFailWithIt) {
    // The last word of await is its time-out and the words before it form the comparison. That is
    // why "play == 1" alone has too few arguments, and "play == 5 0.5" waits half a second for the
    // value 5. A time-out gives status 1, a malformed step 2. "net clear" is well formed and fails
    // only because the fixture has no online client.
    const ErrorCase cases[] = {
        {"await frame >= 30 5\nexpect frame >= 30", 0, ""},
        {"click Play\nawait state.AutomationTest.last == play 1", 0, ""},
        {"await state.AutomationTest.play == 5 0.5", 1,
         "t.txt:1: await state.AutomationTest.play == 5 timed out after 0.5 s: the value is 0"},
        {"await objects[Ghost].position == 1 0.1", 1, "timed out after 0.1 s: no value at objects[Ghost]"},
        {"await state.AutomationTest.play == 1", 2, "t.txt:1: wrong argument count for await"},
        {"await state.AutomationTest.play == 1 soon", 2, "t.txt:1: malformed number 'soon' in await"},
        {"await state.AutomationTest.play == 1 -1", 2, "t.txt:1: await: SECONDS must be from 0 to 3600"},
        {"await state.AutomationTest.play ~ 1 1", 2, "t.txt:1: await: unknown comparison '~'"},
        {"net jitter 5", 2, "t.txt:1: net: expected drop, delay, cut or clear, got 'jitter'"},
        {"net drop 1.5", 2, "t.txt:1: net drop: must be from 0 to 1, got 1.5"},
        {"net delay -3", 2, "t.txt:1: net delay: must be from 0 to 10000"},
        {"net cut maybe", 2, "t.txt:1: net cut: expected on or off, got 'maybe'"},
        {"net clear now", 2, "t.txt:1: wrong argument count for net"},
        {"net clear", 2, "t.txt:1: net: this run has no online client"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        RunResult r = RunScript(c.script);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.message;
        // Rows that should succeed have an empty text, which is found at position 0 of whatever
        // message there is; for them the exit status alone decides.
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    }
}

// place puts an object where a test set-up wants it, keeping its height, and stops it there.
TEST(ScriptPlace, PutsAnObjectAtRestOrNamesTheMistake) {
    // The two numbers are world x and z, and y is kept: Overhead starts at height 20 and ends at
    // [1.0, 20.0, 1.0]. The text "inf" is refused as malformed, so an object cannot be put at
    // infinity.
    const ErrorCase cases[] = {
        {"place Disk -2.5 3\nexpect objects[Disk].position == [-2.5, 0.0, 3.0]\nexpect objects[Disk].velocity == [0.0, 0.0, 0.0]",
         0, ""},
        {"place Overhead 1 1\nexpect objects[Overhead].position == [1.0, 20.0, 1.0]", 0, ""},
        {"place Disk 1", 2, "t.txt:1: wrong argument count for place (2 given): use place OBJECT X Z"},
        {"place Disk 1 2 3", 2, "t.txt:1: wrong argument count for place (4 given)"},
        {"place Disk x 2", 2, "t.txt:1: malformed number 'x' in place"},
        {"place Disk 1 inf", 2, "t.txt:1: malformed number 'inf' in place"},
        {"place Nowhere 1 2", 2, "t.txt:1: unknown object 'Nowhere'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        RunResult r = RunScript(c.script);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.message;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    }
}

// waitfile goes on once its file is there, and fails after its time-out when it never comes.
TEST(ScriptWaitFile, GoesOnWhenTheFileIsThereAndFailsWhenItNeverComes) {
    // The process id keeps test programs that run at the same time out of each other's folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("carrom-waitfile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // An empty file is enough, because only its presence counts.
    std::ofstream(dir / "go") << "";
    const std::string present = (dir / "go").string(), absent = (dir / "never").string();
    // The first row allows a whole second, which would be 60 frames, yet expects frame 2 at the
    // latest: the step must go on as soon as it sees the file. A file that does not come is a
    // failed wait with status 1, while bad arguments give status 2.
    const struct {
        std::string script;
        int exitCode;
        std::string message;
    } cases[] = {
        {"waitfile " + present + " 1\nexpect frame <= 2", 0, ""},
        {"waitfile " + absent + " 0.5", 1, "t.txt:1: waitfile " + absent + ": no such file after 0.5 s"},
        {"waitfile " + absent, 2, "t.txt:1: wrong argument count for waitfile (1 given): use waitfile FILE SECONDS"},
        {"waitfile " + absent + " -1", 2, "t.txt:1: waitfile: SECONDS must be from 0 to 3600, got -1"},
        {"waitfile " + absent + " soon", 2, "t.txt:1: malformed number 'soon' in waitfile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        RunResult r = RunScript(c.script);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.message;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    }
    // The checks above are EXPECT and not ASSERT, so a failed row does not skip this removal.
    std::filesystem::remove_all(dir);
}

// Scripts come from outside: their reach is bounded and nothing in them can crash or hang the game.
TEST(ScriptErrors, HostileScriptsAreRefusedWithTheirLine) {
    // A parser that calls itself for each bracket could run out of stack on text this deep, so the
    // depth has to be limited before the value is parsed that way.
    const std::string deep(100000, '[');
    const std::string deepClosed = deep + std::string(100000, ']');
    // These two lie on either side of the limit: 64 levels are accepted, 65 are refused.
    const std::string nested64 = std::string(64, '[') + std::string(64, ']');
    const std::string nested65 = std::string(65, '[') + std::string(65, ']');
    // The two bounds describe the same span, as 3600 s at 60 frames a second are 216000 frames.
    // 9223372036854775807 is the largest signed 64-bit number, so it is read and then refused by
    // the bound; the value of twenty nines does not fit and counts as malformed.
    const ErrorCase cases[] = {
        {"wait 1e300", 2, "t.txt:1: wait: SECONDS must be at most 3600, got 1e300"},
        {"wait 3600.5", 2, "t.txt:1: wait: SECONDS must be at most 3600"},
        {"frames 9223372036854775807", 2, "t.txt:1: frames: N must be at most 216000"},
        {"frames 216001", 2, "t.txt:1: frames: N must be at most 216000"},
        {"frames 99999999999999999999", 2, "t.txt:1: malformed number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        RunResult r = RunScript(c.script);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    }
    // Nesting: refused past 64 levels, even when the check would pass, and even unclosed.
    struct Nest {
        std::string value;
        int exitCode;
    };
    // The row with 64 levels ends with 0 because a name differs from an array, so != holds. The
    // unclosed text must give the same depth message as the closed one, so the depth is reported
    // ahead of the missing brackets.
    const Nest nests[] = {{deepClosed, 2}, {deep, 2}, {nested65, 2}, {nested64, 0}};
    for (const auto& n : nests) {
        // Only the length goes into the trace, since the values are up to 200000 characters long.
        SCOPED_TRACE(n.value.size());
        RunResult r = RunScript("expect objects[Disk].name != " + n.value);
        EXPECT_EQ(r.exitCode, n.exitCode) << r.message;
        if (n.exitCode == 2) {
            EXPECT_NE(r.message.find("t.txt:1: expect: VALUE nests deeper than 64 levels"), std::string::npos);
        }
    }
    // The bounds themselves are allowed.
    std::string error;
    // Parsed but not run: 216000 frames would exceed the cap of 100000 in the RunScript helper.
    auto script = ParseScript("frames 216000\nwait 3600", "t.txt", error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->steps[0].count, 216000);
    EXPECT_EQ(script->steps[1].x, 3600);
}

TEST(ScriptErrors, MessagesShowTheScriptsBytesEscaped) {
    struct Case {
        // A std::string and not a plain pointer, because some scripts contain a NUL; those rows
        // also pass their length, or the text would end at that byte.
        std::string script;
        const char* shown;  // the message must contain it
    };
    // Being well-formed UTF-8 is not enough to be shown as it is: c2 9b encodes the control
    // character U+009B and is escaped. e0 80 af is an overlong form of "/", hence invalid, and is
    // escaped byte by byte. The accented letter and the check mark in the last row pass unchanged.
    const Case cases[] = {
        {"click \x1b[31mred", "unterminated [ in '\\x1b[31mred'"},
        {std::string("click \"a\0b\"", 11), "unknown button 'a\\x00b'"},
        {std::string("frobnicate\0 and the rest", 24), "unknown step 'frobnicate\\x00'"},
        {"click \"bell\x07\x7f\"", "unknown button 'bell\\x07\\x7f'"},
        {"click \"c1\xc2\x9b\"", "unknown button 'c1\\xc2\\x9b'"},
        {"click \"broken\xff\xfe\"", "unknown button 'broken\\xff\\xfe'"},
        {"click \"overlong\xe0\x80\xaf\"", "unknown button 'overlong\\xe0\\x80\\xaf'"},
        {"click \"Asha \xc3\xa9 \xe2\x9c\x93\"", "unknown button 'Asha \xc3\xa9 \xe2\x9c\x93'"},  // UTF-8 as it is
    };
    for (const auto& c : cases) {
        // Printable keeps the raw control bytes of the script out of the test's own output.
        SCOPED_TRACE(Printable(c.script));
        RunResult r = RunScript(c.script);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.message.find(c.shown), std::string::npos) << Printable(r.message);
        for (char ch : r.message) {
            // The cast matters where char is signed: the bytes of an accented letter would be
            // negative there and count as below 0x20. A newline is allowed because it separates
            // the messages of several mistakes.
            EXPECT_FALSE((static_cast<unsigned char>(ch) < 0x20 && ch != '\n') || ch == 0x7f) << Printable(r.message);
        }
    }
    // Every mistake is reported, the ones after a NUL too.
    RunResult r = RunScript(std::string("bogus \0 x\nnope\nquit", 20));
    EXPECT_NE(r.message.find("t.txt:2: unknown step 'nope'"), std::string::npos) << Printable(r.message);
}

TEST(ScriptErrors, AnEmptyScriptNameIsRefused) {
    const char* argv[] = {"carrom", "--headless", "--script", ""};
    Options o;
    std::string error;
    // The empty name is refused twice, here among the options and below by LoadScript, so a caller
    // that does not go through ParseOptions gets a clear message too.
    EXPECT_FALSE(ParseOptions(4, const_cast<char**>(argv), o, error));
    EXPECT_EQ(error, "--script needs a file name");
    std::string loadError;
    EXPECT_FALSE(LoadScript("", loadError));
    EXPECT_EQ(loadError, "the script's file name is empty");
}

TEST(ScriptErrors, TheWholeFileIsCheckedBeforeTheFirstFrame) {
    Engine engine(BuildFixture);
    RunResult r = RunScript(engine, "click Play\nframes 10\nwait x\nfrobnicate\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.message, "t.txt:3: malformed number 'x' in wait\nt.txt:4: unknown step 'frobnicate'");
    EXPECT_EQ(r.frames, 0u);
    EXPECT_EQ(Actions::play, 0);
}

TEST(ScriptErrors, ABadStepStopsTheRunWhereItIs) {
    Engine engine(BuildFixture);
    RunResult r = RunScript(engine, "click Play\nclick Nope\nclick Play\n");
    EXPECT_EQ(r.exitCode, 2);
    // The first click counted and the third line was not reached; otherwise the count would be 2.
    EXPECT_EQ(Actions::play, 1);
}

TEST(ScriptErrors, ScriptFilesThatCannotBeRead) {
    std::string error;
    EXPECT_FALSE(LoadScript("/nonexistent/script.txt", error));
    EXPECT_EQ(error, "/nonexistent/script.txt: cannot open the script");
    // Not a script at all: every line is reported, nothing crashes.
    std::string binary("\x01\x02\x00\xff\n\"\n[", 8);
    EXPECT_FALSE(ParseScript(binary, "b", error));
    EXPECT_NE(error.find("b:1: unknown step"), std::string::npos) << error;
    EXPECT_NE(error.find("b:2: unterminated quote"), std::string::npos) << error;
    EXPECT_NE(error.find("b:3: unterminated ["), std::string::npos) << error;
}

TEST(ScriptControls, ClickFindsAButtonByNamePathLabelOrAction) {
    // The same button by its object name, its full path, its label text and the name of its bound
    // action.
    const char* scripts[] = {"click Play", "click Canvas/Menu/Play", "click \"Play Game\"", "click action:Menu.Play"};
    for (const char* s : scripts) {
        SCOPED_TRACE(s);
        // A new engine for each form starts the counter at 0, so the count of 1 comes from this
        // click alone.
        Engine engine(BuildFixture);
        RunResult r = RunScript(engine, s);
        EXPECT_EQ(r.exitCode, 0) << r.message;
        EXPECT_EQ(Actions::play, 1);
    }
}

TEST(ScriptControls, AShownButtonIsPreferredToAHiddenOneOfTheSameLabel) {
    Engine engine(BuildFixture);
    RunResult r = RunScript(engine, "click Back");
    EXPECT_EQ(r.exitCode, 0) << r.message;
    // Both buttons are labelled "Back"; the count shows that the visible one named Close was
    // chosen, although the hidden one was created first.
    EXPECT_EQ(Actions::close, 1);
    EXPECT_EQ(Actions::hidden, 0);
}

TEST(ScriptControls, SetValuesAsAPersonWould) {
    Engine engine(BuildFixture);
    RunResult r = RunScript(engine,
                            "select Mode 2\n"
                            "toggle Canvas/Menu/Sound on\n"
                            "slide Volume 0.25\n"
                            "slide action:Settings.Volume 7\n"  // clamped to the slider's range
                            "type Name  Hélène Dupont \n"       // cut to the five-character limit
                            "expect ui[Mode].value == 2\n"
                            "expect ui[Sound].value == true\n"
                            "expect ui[Volume].value == 1\n"
                            "expect ui[Canvas/Menu/Name].value == \"Hélèn\"\n");
    EXPECT_EQ(r.exitCode, 0) << r.message;
    auto* field = engine.scene().Find("Name")->GetComponent<engine::InputField>();
    // The limit counts characters and not bytes: these five letters take seven bytes in UTF-8, and
    // a cut after five bytes would lose the end of the name.
    EXPECT_EQ(field->text(), "Hélèn");
    EXPECT_EQ(engine.scene().Find("Mode")->GetComponent<engine::Dropdown>()->value(), 2);
    // One notification for each step that sets a value: select, toggle, two slides and type. Both
    // slides change the value, first from 0 to 0.25 and then to 1, and the expectations add
    // nothing.
    EXPECT_EQ(Actions::changes, 5);
}

TEST(ScriptControls, QuitEndsTheScriptWithoutRunningTheRest) {
    Engine engine(BuildFixture);
    // The second line has a valid form, so it passes the reading of the script. Had it been
    // reached, its unknown name would have given status 2.
    RunResult r = RunScript(engine, "quit\nclick Nope\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.quit);
    EXPECT_TRUE(r.message.empty());
}

TEST(ScriptControls, ScreenshotGoesThroughTheWindowHook) {
    std::vector<std::string> files;
    // Stands in for the window: it notes the file name before it decides, so a failing request is
    // listed as well. Returning false with a text in error makes the step fail with status 2 and
    // that text in the message.
    ScreenshotHook hook = [&](const std::string& file, std::string& error) {
        files.push_back(file);
        if (file == "full.png") {
            error = "disk full";
            return false;
        }
        return true;
    };
    // The quoted name has to reach the hook as one argument with its space kept.
    RunResult ok = RunScript("screenshot a.png\nscreenshot \"b c.png\"", hook);
    EXPECT_EQ(ok.exitCode, 0) << ok.message;
    RunResult bad = RunScript("screenshot full.png", hook);
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.message, "t.txt:1: screenshot full.png failed: disk full");
    EXPECT_EQ(files, (std::vector<std::string>{"a.png", "b c.png", "full.png"}));
}

// The screen point the camera gives for a world point, in the input model's bottom-left pixels.
engine::Vector3 ScreenOf(const engine::Vector3& world) { return engine::Camera::main()->WorldToScreenPoint(world); }

TEST(ScriptPointer, PressMoveReleaseAtAnObjectLandOnIt) {
    Engine engine(BuildFixture);
    RunResult r = RunScript(engine, "pointer down at Disk\npointer move at Disk 0.5 0\npointer up at Board/Disk 0.5 -0.25\n");
    ASSERT_EQ(r.exitCode, 0) << r.message;
    const engine::Vector3 disk(1, 0, 0.5f);
    // These two must stop the test when they fail, because element 0 is read below.
    ASSERT_EQ(InputProbe::downs.size(), 1u);
    ASSERT_EQ(InputProbe::ups.size(), 1u);
    // Frame 0 starts the scene; then one frame per pointer step.
    EXPECT_EQ(InputProbe::downs[0].frame, 1u);
    // Down, move and up take frames 1, 2 and 3.
    EXPECT_EQ(InputProbe::ups[0].frame, 3u);
    // The point is computed through the main camera, so the engine made above must still exist
    // here.
    engine::Vector3 at = ScreenOf(disk);
    EXPECT_NEAR(InputProbe::downs[0].position.x, at.x, 1e-3);
    EXPECT_NEAR(InputProbe::downs[0].position.y, at.y, 1e-3);
    // The offset is in world units along x and z: (1, 0, 0.5) becomes (1.5, 0, 0.25).
    engine::Vector3 end = ScreenOf(disk + engine::Vector3(0.5f, 0, -0.25f));
    EXPECT_NEAR(InputProbe::ups[0].position.x, end.x, 1e-3);
    EXPECT_NEAR(InputProbe::ups[0].position.y, end.y, 1e-3);
    // Held through the press and the move, not after the release.
    ASSERT_EQ(InputProbe::held.size(), 2u);
    EXPECT_EQ(InputProbe::held[1].frame, 2u);
    // The camera looks down with +z up the screen: the offset moved the pointer right and down.
    EXPECT_GT(end.x, at.x);
    EXPECT_LT(end.y, at.y);
}

TEST(ScriptPointer, PixelsCountFromTheTopLeft) {
    Engine engine(BuildFixture);
    RunResult r = RunScript(engine, "pointer down 100 50\npointer up 100 50\n");
    ASSERT_EQ(r.exitCode, 0) << r.message;
    ASSERT_EQ(InputProbe::downs.size(), 1u);
    EXPECT_FLOAT_EQ(InputProbe::downs[0].position.x, 100);
    // The script counts 50 pixels down from the top, while the input model counts y up from the
    // bottom, so the game sees height - 50. x is the same in both.
    EXPECT_FLOAT_EQ(InputProbe::downs[0].position.y, static_cast<float>(engine::Screen::height - 50));
}

TEST(ScriptKeys, PressInOneFrameReleaseInTheNext) {
    Engine engine(BuildFixture);
    RunResult r = RunScript(engine, "frames 2\nkey escape\nframes 2\n");
    ASSERT_EQ(r.exitCode, 0) << r.message;
    // Frame 0 starts the scene and "frames 2" takes frames 1 and 2, so the press falls in frame 3
    // and the release in frame 4. The key counts as held in the frame of the press only.
    EXPECT_EQ(InputProbe::keyDowns, (std::vector<std::uint64_t>{3}));
    EXPECT_EQ(InputProbe::keyHeld, (std::vector<std::uint64_t>{3}));
    EXPECT_EQ(InputProbe::keyUps, (std::vector<std::uint64_t>{4}));
}

TEST(ScriptTiming, StepsTakeTheirFrames) {
    struct Case {
        const char* script;
        // Includes the opening frame. "wait 0.5" is 30 frames plus that one, 31; two waits of a
        // second make 60 + 60 + 1 = 121; a key takes two frames and a pointer step one. Click and
        // expect take none, so the last row ends at 1.
        std::uint64_t frames;
    };
    // The first frame always runs before the first step.
    const Case cases[] = {
        {"", 1},          {"frames 0", 1},   {"frames 3", 4},          {"wait 0", 1},
        {"wait 0.5", 31}, {"wait 1\nwait 1", 121}, {"key x", 3},        {"pointer move 1 1", 2},
        {"click Play\nexpect frame == 1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        RunResult r = RunScript(c.script);
        EXPECT_EQ(r.exitCode, 0) << r.message;
        EXPECT_EQ(r.frames, c.frames);
    }
}

TEST(ScriptTiming, WaitRunsUntilThatMuchGameTimeHasPassed) {
    Engine engine(BuildFixture);
    RunResult r = RunScript(engine, "wait 2\n");
    ASSERT_EQ(r.exitCode, 0) << r.message;
    // The wait starts after the opening frame, which adds its own 1/60 s. The tolerance allows for
    // rounding in the added-up time.
    EXPECT_NEAR(engine::Time::time, 2.0 + 1.0 / 60, 1e-4);
}

TEST(ScriptExpect, ComparisonsThatHold) {
    // An object can be given by index, name or path. Unquoted words after the comparison form one
    // value, as in Main Camera. The whole number 1 equals 1.0, texts are ordered as text ("Disk"
    // comes after "Abc"), and the infinite state value compares equal to the word inf.
    const char* lines[] = {
        "expect frame >= 1",
        "expect frame == 1.0",
        "expect time > 0",
        "expect time < 1",
        "expect objects[Disk].position[0] == 1",
        "expect objects[Board/Disk].position[2] == 0.5",
        "expect objects[Disk].position[2] <= 0.5",
        "expect objects[Disk].kinematic == true",
        "expect objects[0].name == Main Camera",
        "expect objects[Shelf].active == false",
        "expect ui[Canvas/Menu/Title].text == Welcome to the board",
        "expect ui[Title].text == \"Welcome to the board\"",
        "expect ui[Play].action == [\"Menu.Play\"]",
        "expect ui[Play].label == Play Game",
        "expect ui[Locked].interactable == false",
        "expect state.AutomationTest.broken == inf",
        "expect state.AutomationTest.last == \"\"",
        "expect objects[Disk].name > Abc",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        RunResult r = RunScript(line);
        EXPECT_EQ(r.exitCode, 0) << r.message;
    }
}

// A folder for one test, removed with everything in it when the object goes out of scope, even if
// an ASSERT returns early. It takes its name from the running test, so it can only be made inside
// one: current_test_info() is null elsewhere.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("automation-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted earlier run may have left under the same name.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    // Returns the full path of the written file; the stream is closed by then, so the file can be
    // read at once.
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name) << text;
        return (path / name).string();
    }
};

// A missing or broken file gives a discarded value and no exception, so a test can check for it
// with is_discarded().
Json ReadJson(const std::string& file) {
    std::ifstream in(file);
    return Json::parse(in, nullptr, false);
}

TEST(ScriptDump, TheDumpStepWritesTheStateAtThatPoint) {
    TempDir dir;
    const std::string file = (dir.path / "mid.json").string();
    // The opening frame and four more make 5, which the dump must show although three more frames
    // follow. The click stands before the dump and is therefore already counted.
    RunResult r = RunScript("frames 4\nclick Play\ndump " + file + "\nframes 3\n");
    ASSERT_EQ(r.exitCode, 0) << r.message;
    Json dump = ReadJson(file);
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["frame"], 5);
    EXPECT_EQ(dump["state"]["AutomationTest"]["play"], 1);
    // No file with the added ending .tmp may be left beside the finished dump.
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
}

TEST(ScriptDump, WritesThroughALinkAndRefusesAFolder) {
    TempDir dir;
    const auto target = dir.path / "real.json";
    const auto link = dir.path / "link.json";
    std::ofstream(target) << "old";
    std::filesystem::create_symlink(target, link);
    RunResult r = RunScript("dump " + link.string());
    ASSERT_EQ(r.exitCode, 0) << r.message;
    // The content must reach the target while the link stays a link; renaming a new file onto the
    // link's own path would have replaced the link.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadJson(target.string())["frame"], 1);

    RunResult folder = RunScript("dump " + dir.path.string());
    EXPECT_EQ(folder.exitCode, 2);
    EXPECT_EQ(folder.message, "t.txt:1: dump: cannot write " + dir.path.string());
    // The refused dump must leave the existing folder in place.
    EXPECT_TRUE(std::filesystem::is_directory(dir.path));
}

TEST(Headless, RunsTheScriptAndWritesTheDump) {
    TempDir dir;
    Options options;
    options.script = dir.Write("s.txt", "frames 9\nclick Play\n");
    options.dump = (dir.path / "end.json").string();
    Engine engine(BuildFixture);
    EXPECT_EQ(RunHeadless(engine, options), 0);
    Json dump = ReadJson(options.dump);
    // The opening frame plus the nine of the script.
    EXPECT_EQ(dump["frame"], 10);
    EXPECT_EQ(dump["state"]["AutomationTest"]["play"], 1);
}

TEST(Headless, StopsAtTheFirstOfScriptEndFramesAndQuit) {
    struct Case {
        const char* script;  // nullptr: no script
        // Without a value there is no limit, which differs from 0: a limit of 0 runs no frame at
        // all and still ends with status 0.
        std::optional<long> frames;
        int status;
        std::uint64_t framesRun;
    };
    // The limit of 7 cuts "frames 100" short, while "frames 3" ends at 4 frames, well before its
    // limit of 50. The failed expectation stops at frame 3 with status 1, and the unknown step is
    // found while reading, so status 2 comes with 0 frames.
    const Case cases[] = {
        {nullptr, 5, 0, 5},
        {nullptr, 0, 0, 0},
        {"frames 100", 7, 0, 7},
        {"frames 3", 50, 0, 4},
        {"frames 2\nclick Quit\nframes 100", std::nullopt, 0, 3},  // the game's quit is seen before the next frame
        {"frames 2\nexpect frame == 99\nframes 100", std::nullopt, 1, 3},
        {"frames 2\nbogus", std::nullopt, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script ? c.script : "(no script)");
        // Made anew in each round: the rows share one folder name, and the folder of the round
        // before is removed at the end of its loop body.
        TempDir dir;
        Options options;
        if (c.script) options.script = dir.Write("s.txt", c.script);
        options.frames = c.frames;
        options.dump = (dir.path / "end.json").string();
        Engine engine(BuildFixture);
        EXPECT_EQ(RunHeadless(engine, options), c.status);
        // Read as a total, which relies on a new engine starting the frame count at 0.
        EXPECT_EQ(engine::Time::frameCount, c.framesRun);
        // The dump is written whatever the outcome, to show where it stopped.
        EXPECT_EQ(ReadJson(options.dump)["frame"], c.framesRun);
    }
}

TEST(Headless, WithoutScriptOrFramesRunsUntilTheGameQuits) {
    // A component that asks to quit on its 20th frame stands in for the game's own quit.
    struct Quitter : engine::Component {
        void Update() override {
            // The count is 0 during the first frame, so 19 is the twentieth. Once that frame is
            // done the count is 20, as checked below.
            if (engine::Time::frameCount == 19) engine::Application::Quit();
        }
    };
    Engine engine([](engine::Scene& s) {
        BuildFixture(s);
        s.CreateObject("Quitter")->AddComponent<Quitter>();
    });
    // With neither a script nor a frame limit the quit request is the only thing that ends this
    // run; if it went unseen, the call would not return.
    EXPECT_EQ(RunHeadless(engine, Options{}), 0);
    EXPECT_EQ(engine::Time::frameCount, 20u);
    // The flag belongs to the process and not to the engine, so it is put back here for whatever
    // runs next.
    engine::Application::quitRequested = false;
}

TEST(Headless, AnUnreadableScriptOrDumpIsAnError) {
    Engine engine(BuildFixture);
    Options missing;
    missing.script = "/nonexistent/s.txt";
    // The script is read before the first frame, so the engine is still at frame 0 and can be used
    // again below.
    EXPECT_EQ(RunHeadless(engine, missing), 2);
    EXPECT_EQ(engine::Time::frameCount, 0u);
    Options badDump;
    badDump.frames = 1;
    badDump.dump = "/nonexistent-folder/end.json";
    // The single frame runs without trouble; the dump that cannot be written is enough to turn the
    // status into 2.
    EXPECT_EQ(RunHeadless(engine, badDump), 2);
}

}  // namespace
}  // namespace carrom::app::test
