// carrom-sim: plays headless games between the computer and the scripted human at full speed and prints the
// statistics as one JSON object.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "tools/sim/Simulator.h"

namespace {

// Shown on stdout for --help and on stderr after a bad argument. The ranges and defaults are
// written out by hand, so a change to a number() call in main or to the option defaults must be
// repeated here.
constexpr const char* kUsage =
    "usage: carrom-sim [options]\n"
    "  --games N          games to play (1 to 100000; default 1, or no limit with --boards)\n"
    "  --boards N         stop once N boards have ended (1 to 1000000)\n"
    "  --seed S           random seed (0 to 4294967295; default 1)\n"
    "  --difficulty D     the computer's difficulty: 0, 1 or 2 (default 1)\n"
    "  --rules R          standard or freestyle (default standard)\n"
    "  --data-dir DIR     folder for the settings and saved match (default: a fresh temporary folder, removed)\n"
    "  --max-turns N      turns after which a board counts as stuck (10 to 100000; default 400)\n"
    "  --opponent P       player 1: scripted (the scripted human), computer (self-play) or physics\n"
    "                     (shots tried on copies of the board); default scripted\n"
    "  --opponent-difficulty D  player 1's difficulty when it is the computer: 0, 1 or 2 (default 1)\n"
    "  --hand-aim DEG     the scripted or physics player's aim spread in tenths of a degree (0 to 100; default 10)\n"
    "  --hand-pull PCT    and its pull spread in percent (0 to 100; default 8)\n"
    "  --shot-quality N   at N of the computer's decisions, try its chosen shot and the physics search's best\n"
    "                     on copies of the game and compare their net results (own pieces in, less one for\n"
    "                     a foul and one for each opponent's piece); the run ends with the board in which\n"
    "                     the Nth is measured\n"
    "                     (0 to 100000; default 0)\n"
    "  --trace            one line per judged shot on stderr\n"
    "  --help             this text\n"
    "  --version          print the version\n"
    "Exit status: 0 done, 1 an invariant broke, 2 bad arguments or no usable data folder.\n";

// Carries a refusal from any depth of the argument block to the handler at its end, which prints
// the message with the usage and returns 2. It does not derive from std::exception, so the CLI11
// handlers let it pass.
struct BadArgs {
    std::string message;
};

// Accepts digits only, so "-1", "+5", "1.5" and an empty text fail the first test, while "007"
// passes as 7. Both bounds are inclusive, and lo must not be negative because the comparison is
// made in unsigned arithmetic.
long long Number(const std::string& option, const std::string& text, long long lo, long long hi) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        throw BadArgs{option + " wants a whole number, not '" + text + "'"};
    // strtoull reports overflow through errno but does not clear it on success, so a stale ERANGE
    // would refuse a good number.
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < static_cast<unsigned long long>(lo) || v > static_cast<unsigned long long>(hi))
        throw BadArgs{option + " must lie in " + std::to_string(lo) + " .. " + std::to_string(hi) + ", not " + text};
    return static_cast<long long>(v);
}

// Takes its own copy, so the sort leaves the caller's order alone. With an even count the middle
// two are averaged: 1, 2, 10, 20 gives 6.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
// A zero or negative divisor gives 0, which keeps infinities and NaN out of the JSON. Whole counts
// become double on the way in, so 3 of 4 is 0.75 and not 0.
double Ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

}  // namespace

// The arguments are settled in full before any folder is made, then the run fills the results and
// the JSON is built from them. Each early return happens before the simulation starts.
int main(int argc, char** argv) {
    carrom::sim::SimOptions opt;
    // Left empty when --games is absent, because the default depends on the other limits and is
    // settled only after parsing.
    std::optional<int> games;
    // Set only when main made the folder itself; it keeps the clean-up at the end from deleting a
    // folder the user named.
    bool ownDir = false;
    try {
        // CLI11 reads the command line (each value as text, the last of a repeated option counting); the values
        // are checked here against their ranges.
        CLI::App cli{"carrom-sim"};
        // Drops CLI11's built-in help, which would leave parse() by an exception derived from
        // ParseError and so be reported as a bad argument. --help then becomes a plain flag that
        // prints kUsage.
        cli.set_help_flag();
        // Unknown arguments are gathered in remaining() instead of throwing, so the refusal can be
        // worded below.
        cli.allow_extras();
        bool help = false, version = false;
        cli.add_flag("-h,--help", help);
        cli.add_flag("--version", version);
        cli.add_flag("--trace", opt.trace);
        // add_option keeps a reference to each value, so the container must not move its elements
        // as it grows; map nodes stay put, where a growing vector's would not. An empty optional
        // means the option was not given.
        std::map<std::string, std::optional<std::string>> v;
        for (const char* name : {"--games", "--boards", "--seed", "--difficulty", "--max-turns",
                                 "--opponent-difficulty", "--hand-aim", "--shot-quality", "--hand-pull", "--opponent",
                                 "--rules", "--data-dir"})
            cli.add_option(name, v[name])->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        try {
            // ArgumentMismatch is itself a ParseError, so its handler has to stand first or the
            // general one would take it.
            cli.parse(argc, argv);
        } catch (const CLI::ArgumentMismatch& e) {
            // The text before the colon is the option's name, so the sample becomes "--games needs
            // a value".
            const std::string what = e.what();  // "--games: 1 required TEXT missing"
            throw BadArgs{what.substr(0, what.find(':')) + " needs a value"};
        } catch (const CLI::ParseError& e) {
            throw BadArgs{e.what()};
        }
        // Checked before the help and version flags, so an unknown option beside --help still ends
        // with status 2. Only the first leftover is named.
        if (!cli.remaining().empty()) throw BadArgs{"unknown option '" + cli.remaining().front() + "'"};
        // Help and version are answered before the values are checked: "--help --games 0" prints
        // the usage and returns 0.
        if (help) {
            std::cout << kUsage;
            return 0;
        }
        if (version) {
            // CARROM_VERSION must be a string literal, as it is joined to its neighbours at
            // compile time.
            std::cout << "carrom-sim " CARROM_VERSION "\n";
            return 0;
        }
        // The name must match one in the list above exactly: v[name] creates a missing entry, so a
        // misspelt name would read as an option not given and its value would be ignored.
        auto number = [&](const char* name, long long lo, long long hi) -> std::optional<long long> {
            if (!v[name]) return std::nullopt;
            return Number(name, *v[name], lo, hi);
        };
        // The tests ask whether the option was given, not whether it is nonzero, so "--seed 0"
        // counts. The upper limits keep each narrowing cast within its type.
        if (auto n = number("--games", 1, 100000)) games = static_cast<int>(*n);
        if (auto n = number("--boards", 1, 1000000)) opt.boards = static_cast<int>(*n);
        if (auto n = number("--seed", 0, 4294967295LL)) opt.seed = static_cast<unsigned>(*n);
        if (auto n = number("--difficulty", 0, 2)) opt.difficulty = static_cast<int>(*n);
        if (auto n = number("--max-turns", 10, 100000)) opt.maxTurnsPerBoard = static_cast<int>(*n);
        if (auto n = number("--opponent-difficulty", 0, 2)) opt.opponentDifficulty = static_cast<int>(*n);
        // Given in tenths so that whole numbers suffice: 10 becomes 1.0 degree, and the report
        // shows degrees too.
        if (auto n = number("--hand-aim", 0, 100)) opt.handAimDegrees = static_cast<float>(*n) / 10.0f;
        if (auto n = number("--shot-quality", 0, 100000)) opt.qualityPositions = static_cast<int>(*n);
        // A percentage turned into a share: 8 becomes 0.08.
        if (auto n = number("--hand-pull", 0, 100)) opt.handPull = static_cast<float>(*n) / 100.0f;
        // Stored before it is checked, which is harmless because a refusal ends the program before
        // the options are used.
        if (v["--opponent"]) {
            opt.opponent = *v["--opponent"];
            if (opt.opponent != "scripted" && opt.opponent != "computer" && opt.opponent != "physics")
                throw BadArgs{"--opponent is scripted, computer or physics, not '" + opt.opponent + "'"};
        }
        if (v["--rules"]) {
            const std::string& r = *v["--rules"];
            if (r != "standard" && r != "freestyle") throw BadArgs{"--rules is standard or freestyle, not '" + r + "'"};
            opt.freestyle = r == "freestyle";
        }
        if (v["--data-dir"]) {
            opt.dataDir = *v["--data-dir"];
            // An empty folder name is what selects the temporary folder below, so it cannot also
            // be a user's choice.
            if (opt.dataDir.empty()) throw BadArgs{"--data-dir needs a folder"};
        }
    } catch (const BadArgs& e) {
        std::cerr << "carrom-sim: " << e.message << "\n" << kUsage;
        return 2;
    }
    // An explicit --games wins. Otherwise a board or shot-quality limit is left to end the run, so
    // "--boards 50" alone sets INT_MAX games, and with no limit at all one game is played.
    opt.games = games ? *games : (opt.boards > 0 || opt.qualityPositions > 0 ? INT_MAX : 1);

    namespace fs = std::filesystem;
    std::error_code ec;
    if (opt.dataDir.empty()) {
        // mkdtemp overwrites the six X's in place, so the pattern must be a writable string ending
        // in them; afterwards it holds the real folder's name.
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
    // Removed only after the run, which was given this folder to work in; the results are already
    // in memory. A failed removal goes into ec and does not change the exit status.
    if (ownDir) fs::remove_all(opt.dataDir, ec);

    auto side = [](const carrom::sim::SideCount& c) { return nlohmann::json{{"computer", c.computer}, {"human", c.human}}; };
    // max_element on an empty list returns its end, which must not be dereferenced, hence the test
    // first.
    double worst = r.decisionMs.empty() ? 0 : *std::max_element(r.decisionMs.begin(), r.decisionMs.end());
    // Rates and nets are divided by the shots of the side concerned, so a side that never struck
    // shows 0. nlohmann::json sorts its keys by default, so the printed order is alphabetical and
    // not the one below.
    nlohmann::json out = {
        {"rules", opt.freestyle ? "freestyle" : "standard"},
        {"difficulty", opt.difficulty},
        {"player1", opt.opponent == "computer"
                        ? nlohmann::json{{"kind", "computer"}, {"difficulty", opt.opponentDifficulty}}
                        : nlohmann::json{{"kind", opt.opponent}, {"aim_spread_degrees", opt.handAimDegrees},
                                         {"pull_spread", opt.handPull}}},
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
        // A shot's net result: own pieces in, less one for a foul and one for each of the opponent's pieces.
        {"computer_net_per_shot",
         Ratio(r.computerOwnPocketed - r.computerFouls - r.computerOpponentPocketed, r.shots.computer)},
        {"human_net_per_shot", Ratio(r.humanOwnPocketed - r.humanFouls - r.humanOpponentPocketed, r.shots.human)},
        // What the shots changed on the board once judged (returned and penalty pieces included).
        {"computer_kept_per_shot", Ratio(r.computerKept, r.shots.computer)},
        {"human_kept_per_shot", Ratio(r.humanKept, r.shots.human)},
        {"computer_opponent_pieces_pocketed", r.computerOpponentPocketed},
        {"computer_fouls", r.computerFouls},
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
        {"computer_no_candidate_decisions", r.computerNoCandidate},
        {"longest_no_candidate_run", r.longestNoCandidateRun},
        {"longest_board_turns", r.longestBoardTurns},
    };
    // The key is present only when the measurement was asked for. All but the last are averages
    // per position: chosen net 30 and best net 40 over 50 positions give 0.6, 0.8 and a quality of
    // 0.75. A best net of zero or less makes the quality 0.
    if (opt.qualityPositions > 0)
        out["shot_quality"] = {{"positions", r.qualityPositions},
                               {"chosen_own_pocketed", Ratio(r.qualityChosen, r.qualityPositions)},
                               {"best_own_pocketed", Ratio(r.qualityBest, r.qualityPositions)},
                               {"chosen_striker_pocketed", Ratio(r.qualityChosenFouls, r.qualityPositions)},
                               {"best_striker_pocketed", Ratio(r.qualityBestFouls, r.qualityPositions)},
                               {"chosen_net", Ratio(r.qualityChosenNet, r.qualityPositions)},
                               {"best_net", Ratio(r.qualityBestNet, r.qualityPositions)},
                               // The net results compared: a foul costs a piece, whatever went in with it.
                               {"quality", Ratio(r.qualityChosenNet, r.qualityBestNet)}};
    std::cout << out.dump(2) << "\n";
    // The report is printed even when an invariant broke, so a failed run can be studied. Stalled
    // boards and abandoned games do not by themselves alter the status.
    return r.invariantBreaks.empty() ? 0 : 1;
}
