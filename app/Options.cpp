// Command-line parsing with exact error messages (no option is guessed or half-read).
#include "app/Options.h"

#include <charconv>
#include <cstring>

#include "engine/net/Client.h"

namespace carrom::app {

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
    const char* end = s + std::strlen(s);
    auto [p, ec] = std::from_chars(s, end, out);
    return ec == std::errc() && p == end && p != s;
}

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char*& v) {
            if (i + 1 >= argc) {
                error = "option " + a + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--data-dir") {
            if (!value(v)) return false;
            if (!*v) { error = "--data-dir needs a folder"; return false; }
            o.dataDir = v;
        } else if (a == "--seed") {
            std::uint64_t n;
            if (!value(v)) return false;
            if (!ParseNumber(v, n)) { error = std::string("--seed: not a whole number: ") + v; return false; }
            o.seed = n;
        } else if (a == "--frames") {
            long n;
            if (!value(v)) return false;
            if (!ParseNumber(v, n) || n < 0) { error = std::string("--frames: not a whole number: ") + v; return false; }
            o.frames = n;
        } else if (a == "--script") {
            if (!value(v)) return false;
            if (!*v) { error = "--script needs a file name"; return false; }
            o.script = v;
        } else if (a == "--dump") {
            if (!value(v)) return false;
            o.dump = v;
        } else if (a == "--server") {
            std::string host;
            std::uint16_t port = 0;
            if (!value(v)) return false;
            if (!net::ParseAddress(v, host, port)) { error = std::string("--server: not HOST:PORT: ") + v; return false; }
            o.server = v;
        } else if (a == "--width" || a == "--height") {
            int n;
            if (!value(v)) return false;
            if (!ParseNumber(v, n) || n < 64 || n > 16384) {
                error = a + ": not a screen size in pixels: " + v;
                return false;
            }
            (a == "--width" ? o.width : o.height) = n;
        } else {
            error = "unknown option: " + a;
            return false;
        }
    }
    return true;
}

}  // namespace carrom::app
