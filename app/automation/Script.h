// The automation language: one step a line, parsed whole before the first frame so that mistakes show up early.
//
//   wait SECONDS | frames N
//   click BUTTON | select DROPDOWN INDEX | toggle TOGGLE on|off | slide SLIDER VALUE | type FIELD TEXT
//   key escape|x|z|left|right|up|down|space|return
//   pointer down|move|up X Y            (screen pixels, origin top-left)
//   pointer down|move|up at OBJECT [DX DZ]
//   dump FILE | expect PATH OP VALUE | screenshot FILE | quit
//   await PATH OP VALUE SECONDS         (frames run until the comparison holds; failing after SECONDS)
//   net drop SHARE | net delay MS | net cut on|off | net clear   (the online client's fault switch)
//   place OBJECT X Z                    (test set-up: the object to (X, its height, Z) in the world, at rest)
//   waitfile FILE SECONDS               (frames run until FILE exists, a go-ahead from the program driving the
//                                        run; failing after SECONDS of game time)
//
// Words are separated by spaces; a word may be "quoted" (with \" and \\) to hold spaces, and a [bracketed]
// part of a word may hold spaces too (expect ui[Canvas/Play Button].label == Play). TEXT of `type` and VALUE of
// `expect` are the rest of the line, trailing blanks removed. A line whose first non-blank character is # is a
// comment.
//
// Scripts come from outside, so their reach is bounded: a wait of at most kMaxWaitSeconds, at most kMaxFrames
// frames in one step, an expected VALUE nested at most kMaxValueDepth deep. Beyond them a step is a mistake (exit 2
// with its line). Messages show the script's bytes escaped (\xNN for control bytes and broken UTF-8).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/StateRegistry.h"
#include "engine/input/Input.h"

namespace carrom::app {

using Json = engine::Json;

enum class StepKind { Wait, Frames, Click, Select, Toggle, Slide, Type, Key, Pointer, Dump, Expect, Screenshot, Quit, Await, Net, Place, WaitFile };
enum class NetFault { Drop, Delay, Cut, Clear };
enum class PointerAction { Down, Move, Up };
enum class CompareOp { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };

// One part of a dump path: a field (".name") or a selector ("[key]": an index, or an element's path or name).
struct PathPart {
    bool selector = false;
    std::string key;
};

struct Step {
    int line = 0;
    StepKind kind = StepKind::Quit;
    std::string word;    // the step's word as written, for messages
    std::string target;  // control or object name, file, or the expect path as written
    std::string text;    // the typed text of `type`
    double x = 0, y = 0; // wait seconds, slide value, pointer point or offset, place X and Z
    long long count = 0; // frames, dropdown index
    bool on = false;     // toggle
    engine::KeyCode key = engine::KeyCode::None;
    PointerAction pointer = PointerAction::Move;
    bool atObject = false;
    CompareOp op = CompareOp::Equal;
    std::string opText;
    std::vector<PathPart> path;
    Json expected;
    double timeout = 0;           // await, waitfile: seconds of game time before it fails
    NetFault fault = NetFault::Clear;
};

inline constexpr double kMaxWaitSeconds = 3600;           // an hour of game time
inline constexpr long long kMaxFrames = 60LL * 60 * 60;  // an hour of frames at 60 a second
inline constexpr int kMaxValueDepth = 64;

// Text as it may be printed: control bytes, DEL, C1 controls and bytes that are not UTF-8 become \xNN (so a NUL
// cannot cut a message short and an escape sequence cannot reach the terminal); a backslash stays as it is.
std::string Printable(std::string_view text);

struct Script {
    std::string file;  // the name messages start with
    std::vector<Step> steps;
};

// Parses a whole script; on mistakes returns nothing, with one "FILE:LINE: reason" line per mistake in error.
std::optional<Script> ParseScript(std::string_view text, const std::string& file, std::string& error);
// Reads and parses a script file.
std::optional<Script> LoadScript(const std::string& path, std::string& error);

// Parses a dump path such as objects[CueDisk].position[0] or state.Pocket.whitescore.
bool ParseDumpPath(std::string_view text, std::vector<PathPart>& out, std::string& error);
// The value at the path, or nullptr with where it stopped in why.
const Json* ResolveDumpPath(const Json& root, const std::vector<PathPart>& path, std::string& why);

// Compares a dump value with an expected one: numbers as numbers, strings as text; == and != compare anything.
// Returns false with a reason when the two cannot be ordered.
bool CompareJson(const Json& actual, CompareOp op, const Json& expected, bool& result, std::string& why);

// The names the key step knows, as written in scripts.
std::optional<engine::KeyCode> KeyFromName(std::string_view name);

}  // namespace carrom::app
