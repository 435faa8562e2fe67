// carrom-sim: plays headless games between the computer and the scripted human at full speed and prints the
// statistics as one JSON object.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/sim/Simulator.h"

namespace {

constexpr const char* kUsage =
    "usage: carrom-sim [options]\n"
    "  --games N          games to play (1 to 100000; default 1, or no limit with --boards)\n"
    "  --boards N         stop once N boards have ended (1 to 1000000)\n"
    "  --seed S           random seed (0 to 4294967295; default 1)\n"
    "  --difficulty D     the computer's difficulty: 0, 1 or 2 (default 1)\n"
    "  --rules R          standard or freestyle (default standard)\n"
    "  --data-dir DIR     folder for the settings and saved match (default: a fresh temporary folder, removed)\n"
    "  --max-turns N      turns after which a board counts as stuck (10 to 100000; default 400)\n"
    "  --trace            one line per judged shot on stderr\n"
    "  --help             this text\n"
    "  --version          print the version\n"
    "Exit status: 0 done, 1 an invariant broke, 2 bad arguments or no usable data folder.\n";

struct BadArgs {
    std::string message;
};

long long Number(const std::string& option, const std::string& text, long long lo, long long hi) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        throw BadArgs{option + " wants a whole number, not '" + text + "'"};
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < static_cast<unsigned long long>(lo) || v > static_cast<unsigned long long>(hi))
        throw BadArgs{option + " must lie in " + std::to_string(lo) + " .. " + std::to_string(hi) + ", not " + text};
    return static_cast<long long>(v);
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
double Ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

}  // namespace

int main(int argc, char** argv) {
    carrom::sim::SimOptions opt;
    std::optional<int> games;
    bool ownDir = false;
    try {
        for (int i = 1; i < argc; ++i) {
            std::string a = argv[i];
            if (a == "--help" || a == "-h") {
                std::cout << kUsage;
                return 0;
            }
            if (a == "--version") {
                std::cout << "carrom-sim " CARROM_VERSION "\n";
                return 0;
            }
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw BadArgs{a + " needs a value"};
                return argv[++i];
            };
            if (a == "--games") games = static_cast<int>(Number(a, value(), 1, 100000));
            else if (a == "--boards") opt.boards = static_cast<int>(Number(a, value(), 1, 1000000));
            else if (a == "--seed") opt.seed = static_cast<unsigned>(Number(a, value(), 0, 4294967295LL));
            else if (a == "--difficulty") opt.difficulty = static_cast<int>(Number(a, value(), 0, 2));
            else if (a == "--max-turns") opt.maxTurnsPerBoard = static_cast<int>(Number(a, value(), 10, 100000));
            else if (a == "--trace") opt.trace = true;
            else if (a == "--rules") {
                std::string r = value();
                if (r != "standard" && r != "freestyle") throw BadArgs{"--rules is standard or freestyle, not '" + r + "'"};
                opt.freestyle = r == "freestyle";
            } else if (a == "--data-dir") {
                opt.dataDir = value();
                if (opt.dataDir.empty()) throw BadArgs{"--data-dir needs a folder"};
            } else {
                throw BadArgs{"unknown option '" + a + "'"};
            }
        }
    } catch (const BadArgs& e) {
        std::cerr << "carrom-sim: " << e.message << "\n" << kUsage;
        return 2;
    }
    opt.games = games ? *games : (opt.boards > 0 ? INT_MAX : 1);

    namespace fs = std::filesystem;
    std::error_code ec;
    if (opt.dataDir.empty()) {
        std::string pattern = (fs::temp_directory_path(ec) / "carrom-sim-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::cerr << "carrom-sim: cannot make a temporary folder at " << pattern << "\n";
            return 2;
        }
        opt.dataDir = pattern;
        ownDir = true;
    } else if (!fs::is_directory(opt.dataDir, ec)) {
        std::cerr << "carrom-sim: --data-dir " << opt.dataDir << " is not an existing folder\n";
        return 2;
    }

    carrom::sim::SimResults r = carrom::sim::RunSimulation(opt);
    if (ownDir) fs::remove_all(opt.dataDir, ec);

    auto side = [](const carrom::sim::SideCount& c) { return nlohmann::json{{"computer", c.computer}, {"human", c.human}}; };
    double worst = r.decisionMs.empty() ? 0 : *std::max_element(r.decisionMs.begin(), r.decisionMs.end());
    nlohmann::json out = {
        {"rules", opt.freestyle ? "freestyle" : "standard"},
        {"difficulty", opt.difficulty},
        {"seed", opt.seed},
        {"games", r.games},
        {"boards", r.boards},
        {"abandoned_games", r.abandonedGames},
        {"shots", side(r.shots)},
        {"computer_pocket_rate", Ratio(r.computerOwnPocketed, r.shots.computer)},
        {"computer_scoring_shot_share", Ratio(r.computerScoringShots, r.shots.computer)},
        {"computer_foul_rate", Ratio(r.computerFouls, r.shots.computer)},
        {"human_pocket_rate", Ratio(r.humanOwnPocketed, r.shots.human)},
        {"human_scoring_shot_share", Ratio(r.humanScoringShots, r.shots.human)},
        {"human_foul_rate", Ratio(r.humanFouls, r.shots.human)},
        {"ended_boards_only",
         {{"shots", side(r.endedShots)},
          {"computer_pocket_rate", Ratio(r.endedComputerOwnPocketed, r.endedShots.computer)},
          {"computer_scoring_shot_share", Ratio(r.endedComputerScoringShots, r.endedShots.computer)},
          {"human_scoring_shot_share", Ratio(r.endedHumanScoringShots, r.endedShots.human)}}},
        {"boards_won", side(r.boardsWon)},
        {"games_won", side(r.gamesWon)},
        {"decision_ms", {{"median", Median(r.decisionMs)}, {"worst", worst}, {"count", r.decisionMs.size()}}},
        {"simulated_seconds", r.simSeconds},
        {"wall_seconds", r.wallSeconds},
        {"sim_speed", Ratio(r.simSeconds, r.wallSeconds)},
        {"invariant_breaks", r.invariantBreaks},
        {"stalled_boards", r.stalledBoards},
    };
    std::cout << out.dump(2) << "\n";
    return r.invariantBreaks.empty() ? 0 : 1;
}
