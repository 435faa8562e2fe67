// libFuzzer target for the automation script parser: any text is parsed or refused cleanly, within the language's
// bounds, with messages that print no raw control bytes; what parses resolves and compares its expect paths.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/automation/Script.h"

namespace {

[[noreturn]] void Die(const char* what) {
    std::fprintf(stderr, "script fuzz invariant broken: %s\n", what);
    std::abort();
}

// A small dump shaped like the game's: objects by name, nested state, arrays.
const carrom::app::Json& SampleDump() {
    static const carrom::app::Json dump = carrom::app::Json::parse(R"({
    "objects": [{"name": "CueDisk", "path": "CueDisk", "position": [0, 0.1, -7.1], "active": true},
                {"name": "Play", "path": "Canvas/mainmenu/Play", "label": "Play vs Computer"}],
    "state": {"Pocket": {"whitescore": 3, "blackscore": 0}, "Rules": {"currentplayer": {"playername": "AI"}}},
    "ui": [{"path": "Canvas/notice", "text": "x"}]
  })");
    return dump;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace carrom::app;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = ParseScript(text, "fuzz.txt", error);
    if (!script) {
        if (error.empty()) Die("a refused script without a reason");
        for (char c : error)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f)
                Die("a raw control byte in a message");
        return 0;
    }
    if (!error.empty()) Die("an accepted script with an error");
    for (const Step& step : script->steps) {
        if (step.kind == StepKind::Wait && !(step.x >= 0 && step.x <= kMaxWaitSeconds)) Die("a wait out of bounds");
        if (step.kind == StepKind::Frames && !(step.count >= 0 && step.count <= kMaxFrames))
            Die("frames out of bounds");
        if (step.kind != StepKind::Expect) continue;
        // Printed as the runner prints it (broken UTF-8 replaced); the bounded depth keeps the stack safe.
        (void)step.expected.dump(-1, ' ', false, Json::error_handler_t::replace);
        std::string why;
        if (const Json* actual = ResolveDumpPath(SampleDump(), step.path, why)) {
            bool holds = false;
            (void)CompareJson(*actual, step.op, step.expected, holds, why);
        } else if (why.empty()) {
            Die("an unresolved path without a reason");
        }
    }
    const std::string printed = Printable(text);
    for (char c : printed)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) Die("Printable let a control byte through");
    return 0;
}
