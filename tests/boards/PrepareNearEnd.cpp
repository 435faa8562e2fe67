// prepare_near_end: a data folder holding a match one shot from its board's end, saved by the game's own turn
// routine, and the automation script that plays that shot with the pointer numbers it needs filled in.
//
//   prepare_near_end --data-dir DIR [--rules standard|freestyle] [--two-players] [--totals WHITE BLACK]
//                    [--seed N] [--script TEMPLATE --out FILE]
//
// The template's @STRIKER_DX@ (the sideways drag from the striker's home to its spot), @PULL_DX@ and @PULL_DZ@ (the
// pull back from the striker, for `pointer move at CueDisk DX DZ`) are replaced by their numbers; without a
// template the three numbers are printed. The folder must hold no settings or saved match yet: nothing is
// overwritten.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "core/AIControl.h"
#include "core/Push.h"
#include "core/SavedMatch.h"
#include "engine/core/Engine.h"
#include "engine/services/Application.h"
#include "engine/services/Random.h"
#include "menus/VoumeUpdater.h"
#include "scene/StandardScene.h"
#include "tests/boards/NearEnd.h"

using namespace carrom;
using namespace carrom::testing;

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: prepare_near_end --data-dir DIR [--rules standard|freestyle] [--two-players] [--totals WHITE BLACK]\n"
    "                        [--seed N] [--script TEMPLATE --out FILE]\n";

struct Options {
    std::string dataDir, rules = "standard", script, out;
    bool twoPlayers = false;
    int white = 0, black = 0;
    unsigned seed = 12;  // its freestyle toss lets player 1 break
};

bool Number(const std::string& s, long long lo, long long hi, long long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && out >= lo && out <= hi;
}

bool Parse(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](int k) -> std::optional<std::string> {
            if (i + k >= argc) return std::nullopt;
            return std::string(argv[i + k]);
        };
        long long n = 0, m = 0;
        if (a == "--two-players") {
            o.twoPlayers = true;
        } else if (a == "--data-dir" || a == "--rules" || a == "--script" || a == "--out" || a == "--seed") {
            auto v = value(1);
            if (!v || v->empty()) {
                error = a + " needs a value";
                return false;
            }
            ++i;
            if (a == "--data-dir") o.dataDir = *v;
            else if (a == "--script") o.script = *v;
            else if (a == "--out") o.out = *v;
            else if (a == "--rules") {
                if (*v != "standard" && *v != "freestyle") {
                    error = "--rules: not standard or freestyle: " + *v;
                    return false;
                }
                o.rules = *v;
            } else {
                if (!Number(*v, 0, 0xffffffffLL, n)) {
                    error = "--seed: not a whole number: " + *v;
                    return false;
                }
                o.seed = static_cast<unsigned>(n);
            }
        } else if (a == "--totals") {
            auto w = value(1), b = value(2);
            if (!w || !b || !Number(*w, 0, 10000, n) || !Number(*b, 0, 10000, m)) {
                error = "--totals needs two whole numbers from 0 to 10000";
                return false;
            }
            o.white = static_cast<int>(n);
            o.black = static_cast<int>(m);
            i += 2;
        } else {
            error = "unknown option: " + a;
            return false;
        }
    }
    if (o.dataDir.empty()) {
        error = "--data-dir is needed";
        return false;
    }
    if (o.script.empty() != o.out.empty()) {
        error = "--script and --out go together";
        return false;
    }
    return true;
}

// A folder the game can write to that holds no settings or match of its own yet.
bool UsableDataFolder(const std::string& dir, std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        error = "cannot use the data folder " + dir + ": " + (ec ? ec.message() : "not a folder");
        return false;
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        error = "cannot write to the data folder " + dir;
        return false;
    }
    for (const char* name : {"Sound.dat", "PlayerInfo.dat", "VersionInfo.dat"}) {
        if (fs::exists(fs::path(dir) / name, ec)) {
            error = "the data folder " + dir + " already holds " + name + "; give an empty folder (nothing is overwritten)";
            return false;
        }
    }
    return true;
}

bool ReadFile(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the script template " + path;
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

void ReplaceAll(std::string& text, const std::string& token, const std::string& value) {
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
}

std::string Decimal(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v));
    return buf;
}

// Writes through a temporary file next to the target, so that a failure leaves no half script.
bool WriteFile(const std::string& path, const std::string& text, std::string& error) {
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            error = "cannot write the script " + path;
            std::error_code ec;
            fs::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        error = "cannot write the script " + path + ": " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "prepare_near_end: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    if (!Parse(argc, argv, o, error)) {
        std::fprintf(stderr, "prepare_near_end: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    std::string templateText;
    if (!o.script.empty() && !ReadFile(o.script, templateText, error)) return Fail(error);
    if (!UsableDataFolder(o.dataDir, error)) return Fail(error);

    engine::Application::persistentDataPath = o.dataDir;
    engine::Random::InitState(o.seed);
    engine::Engine engine(scene::BuildStandardScene);
    engine.Frame(0.0f);  // the start-ups

    Player p(engine);
    MatchStart start;
    start.mode = o.rules;
    start.vsComputer = !o.twoPlayers;
    if (!StartMatch(p, start, error)) return Fail("cannot start the match: " + error + " (try another --seed)");
    EndRackPhase(p);
    const NearEnd board = o.rules == "freestyle" ? FreestyleNearEnd(o.white, o.black) : StandardNearEnd(o.white, o.black);
    if (!LayNearEnd(p, board, error)) return Fail("cannot lay the board: " + error);
    // The game reports no failed save: check that the match really is on disk, readable.
    if (!Push::Load(SavedMatch::PlayerInfoPath())) return Fail("the saved match could not be written to " + o.dataDir);

    // The numbers the script needs, with the view the match is played in and the striker on its spot. Nothing is
    // saved after this point, so the striker's move stays out of the folder.
    const engine::Vector3 home = AIControl::playerdisc->transform.position();
    const float strikerDx = ShotStrikerSpot().x - home.x;
    AIControl::playerdisc->transform.SetPosition(engine::Vector3(ShotStrikerSpot().x, home.y, home.z));
    const engine::Vector3 pull = ScriptPullOffset();
    AIControl::playerdisc->transform.SetPosition(home);

    if (o.script.empty()) {
        std::printf("striker_dx %s\npull_dx %s\npull_dz %s\n", Decimal(strikerDx).c_str(), Decimal(pull.x).c_str(),
                    Decimal(pull.z).c_str());
        return 0;
    }
    ReplaceAll(templateText, "@STRIKER_DX@", Decimal(strikerDx));
    ReplaceAll(templateText, "@PULL_DX@", Decimal(pull.x));
    ReplaceAll(templateText, "@PULL_DZ@", Decimal(pull.z));
    if (!WriteFile(o.out, templateText, error)) return Fail(error);
    return 0;
}
