// Times every headless frame of matches against the computer and reports the frames that judge a turn, where the
// match is saved: their count, median, 99th percentile and worst, beside the same figures for all frames. Wall time
// and the main thread's own processor time are both given: on a busy machine the first includes time spent
// waiting for a core, the second only the frame's own work.
// Usage: judge_frames [TURNS] [DATA_FOLDER]  (defaults: 300 turns, a fresh folder under the system's temp folder)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/AIControl.h"
#include "core/Push.h"
#include "core/SavedMatch.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/services/Application.h"
#include "engine/services/Random.h"
#include "menus/Quit.h"
#include "rules/Rules.h"
#include "scene/StandardScene.h"
#include "tools/sim/MatchSetup.h"
#include "tools/sim/ScriptedHuman.h"

using namespace carrom;
using Clock = std::chrono::steady_clock;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Figures {
    std::size_t count = 0;
    double p50 = 0, p99 = 0, worst = 0;
};

Figures Summarise(std::vector<double> ms) {
    Figures f;
    f.count = ms.size();
    if (ms.empty()) return f;
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * (ms.size() - 1) + 0.5))]; };
    f.p50 = at(0.5);
    f.p99 = at(0.99);
    f.worst = ms.back();
    return f;
}

// The record's first saved position: a new object after every save of the match.
const void* SaveMark() {
    const auto& d = Push::stored_data;
    return d && d->piece_locations && !d->piece_locations->empty() ? d->piece_locations->front().get() : nullptr;
}

double ThreadCpuMs() {
    timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const int turns = argc > 1 ? std::atoi(argv[1]) : 300;
    std::filesystem::path folder = argc > 2 ? std::filesystem::path(argv[2])
                                            : std::filesystem::temp_directory_path() / "carrom-judge-frames";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Application::persistentDataPath = folder.string();

    std::vector<double> all, judging, judgingCpu;
    int judged = 0, game = 0;
    while (judged < turns) {
        Random::InitState(1000 + game);
        SavedMatch::Delete(SavedMatch::PlayerInfoPath());  // a new game, once the last one's saves are written
        auto engine = std::make_unique<Engine>(scene::BuildStandardScene);
        std::unique_ptr<sim::ScriptedHuman> human;
        auto step = [&] {
            const void* before = SaveMark();
            const double c0 = ThreadCpuMs();
            const auto t0 = Clock::now();
            engine->Frame(kFrame);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            const double cpu = ThreadCpuMs() - c0;
            all.push_back(ms);
            // A save in this frame that is not a new board's set-up: the judging frame.
            if (SaveMark() != before && before && AIControl::colorselected) {
                judging.push_back(ms);
                judgingCpu.push_back(cpu);
                ++judged;
            }
        };
        human = std::make_unique<sim::ScriptedHuman>(step, kFrame, 77u + static_cast<unsigned>(game));
        engine->Frame(0.0f);
        sim::MatchChoice choice;
        choice.difficulty = 0;
        choice.humanWhite = game % 2 == 0;
        sim::StartMatchVsComputer(engine->scene(), choice);
        Push* push = AIControl::playerdisc->GetComponent<Push>();
        int idle = 0;
        while (judged < turns && idle < 60 * 60) {
            const bool humanToPlay = !Rules::board_winner && Rules::currentplayer &&
                                     Rules::currentplayer->playertype == "player" && push->routinehasfinished &&
                                     !AIControl::rotating;
            if (humanToPlay) {
                for (int i = 0; i < 10; ++i) step();
                if (!human->TakeShot()) break;
                idle = 0;
                continue;
            }
            const int before = judged;
            step();
            idle = judged == before ? idle + 1 : 0;
            if (Rules::board_winner) break;  // a new game is simpler than the next board for this measure
        }
        engine.reset();
        Input::Reset();
        ++game;
    }
    const Figures a = Summarise(all), j = Summarise(judging), jc = Summarise(judgingCpu);
    const std::size_t over4 = std::count_if(judging.begin(), judging.end(), [](double ms) { return ms > 4.0; });
    std::printf("{\"games\": %d, \"frames\": {\"count\": %zu, \"p50_ms\": %.3f, \"p99_ms\": %.3f, \"worst_ms\": %.3f},\n"
                " \"judging_frames\": {\"count\": %zu, \"p50_ms\": %.3f, \"p99_ms\": %.3f, \"worst_ms\": %.3f, "
                "\"over_4ms\": %zu,\n  \"cpu_p50_ms\": %.3f, \"cpu_p99_ms\": %.3f, \"cpu_worst_ms\": %.3f}}\n",
                game, a.count, a.p50, a.p99, a.worst, j.count, j.p50, j.p99, j.worst, over4, jc.p50, jc.p99, jc.worst);
    std::filesystem::remove_all(folder);
    return 0;
}
