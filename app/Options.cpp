// Command-line parsing through CLI11, with exact error messages (no option is guessed or half-read).
#include "app/Options.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <tuple>
#include <utility>

#include <CLI/CLI.hpp>

#include "engine/net/Client.h"

namespace carrom::app {

// Turns the command line into an Options record in two stages: CLI11 splits the arguments into
// flags and raw text, then ParseOptions converts and checks each text itself. Flags go straight
// into the record, while valued options wait in optional strings, so an option that was not given
// leaves the caller's default alone. The first mistake ends the work with false and a message.
// Fields handled before it may already be written, so the record is to be used only after true.
const char* Usage() {
    return "usage: carrom [--headless] [--data-dir DIR] [--seed N] [--frames N] [--script FILE]\n"
           "              [--dump FILE] [--width W --height H] [--server HOST:PORT]\n"
           "  --headless       run the frame loop with no window and no sound, as fast as possible\n"
           "  --data-dir DIR   folder for settings and the saved match (default: ~/.local/share/carrom)\n"
           "  --seed N         seed of the random numbers\n"
           "  --frames N       stop after N frames\n"
           "  --script FILE    run an automation script\n"
           "  --dump FILE      write the state dump as JSON when the run ends\n"
           "  --width W, --height H   screen size in pixels (1280x720)\n"
           "  --server HOST:PORT      room service for online play (default: the \"server\" of online.json in\n"
           "                   the data folder, else this machine, which hosts one itself if none answers)\n"
           "  --version        print the version and exit\n";
}

const char* VersionText() { return "carrom " CARROM_VERSION "\n"; }

template <class T>
static bool ParseNumber(const char* s, T& out) {
    // from_chars stops at the first character it cannot use and still reports success, so the p ==
    // end test is what refuses "12x". Leading blanks, a plus sign and values too large for T fail
    // as well.
    const char* end = s + std::strlen(s);
    auto [p, ec] = std::from_chars(s, end, out);
    return ec == std::errc() && p == end && p != s;
}

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    // CLI11 reads the command line (each value as text, the last of a repeated option counting); the values are
    // checked here, so that a number is a number with nothing after it and each mistake is named as before.
    CLI::App cli{"carrom"};
    // Called with no name, this removes CLI11's own help flag. Left in, it would clash with the
    // -h,--help flag added below, which only sets o.help.
    cli.set_help_flag();
    // Unrecognised words are collected in remaining() instead of throwing, so the first of them
    // can be named after the parse.
    cli.allow_extras();
    std::optional<std::string> dataDir, seed, frames, script, dump, server, width, height;
    cli.add_flag("--headless", o.headless);
    cli.add_flag("-h,--help", o.help);
    cli.add_flag("--version", o.version);
    for (auto [name, value] : {std::pair{"--data-dir", &dataDir}, {"--seed", &seed}, {"--frames", &frames},
                               {"--script", &script}, {"--dump", &dump}, {"--server", &server},
                               {"--width", &width}, {"--height", &height}})
        cli.add_option(name, *value)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ArgumentMismatch& e) {
        // The text before the colon is the option's name: the message shown here becomes "option
        // --seed needs a value". This handler must stand before the ParseError one, its base
        // class, which would otherwise take the exception.
        const std::string what = e.what();  // "--seed: 1 required TEXT missing"
        error = "option " + what.substr(0, what.find(':')) + " needs a value";
        return false;
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return false;
    }
    if (!cli.remaining().empty()) {
        error = "unknown option: " + cli.remaining().front();
        return false;
    }
    if (dataDir) {
        if (dataDir->empty()) { error = "--data-dir needs a folder"; return false; }
        o.dataDir = *dataDir;
    }
    if (seed) {
        std::uint64_t n;
        if (!ParseNumber(seed->c_str(), n)) { error = "--seed: not a whole number: " + *seed; return false; }
        o.seed = n;
    }
    if (frames) {
        long n;
        if (!ParseNumber(frames->c_str(), n) || n < 0) {
            error = "--frames: not a whole number: " + *frames;
            return false;
        }
        o.frames = n;
    }
    if (script) {
        if (script->empty()) { error = "--script needs a file name"; return false; }
        o.script = *script;
    }
    if (dump) o.dump = *dump;
    if (server) {
        std::string host;
        std::uint16_t port = 0;
        // Host and port are parsed only as a check and then dropped; the record keeps the text,
        // which ConfigureOnlineService parses again.
        if (!net::ParseAddress(*server, host, port)) { error = "--server: not HOST:PORT: " + *server; return false; }
        o.server = *server;
    }
    // Both sizes share one check with inclusive bounds: 64 and 16384 pass, 63 and "800px" do not.
    // A size that was not given is skipped and keeps its default.
    for (auto [name, text, out] : {std::tuple{"--width", &width, &o.width}, {"--height", &height, &o.height}}) {
        if (!*text) continue;
        int n;
        if (!ParseNumber((*text)->c_str(), n) || n < 64 || n > 16384) {
            error = std::string(name) + ": not a screen size in pixels: " + **text;
            return false;
        }
        *out = n;
    }
    return true;
}

}  // namespace carrom::app
