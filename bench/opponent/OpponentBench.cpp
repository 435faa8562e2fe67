// Times the computer's whole decision (TakeTurn, without the strike 2 seconds later) over a fixed corpus of
// boards: opening, mid-board and end-board, both rule sets, the advanced stages on and off, the baseline crowded
// and free. Reports the median and worst decision, the same search done by the plain reference, and the heap
// allocations per decision (counted by the replaced global operator new below).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "core/AIControl.h"
#include "core/records/PlayerObject.h"
#include "engine/core/Engine.h"
#include "engine/services/Application.h"
#include "engine/services/Random.h"
#include "rules/Rules.h"
#include "scene/StandardScene.h"
#include "tests/opponent/BoardStates.h"
#include "tests/opponent/ReferenceSearch.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

// The counting replacements allocate with malloc and free with free. GCC sees the replaced new inline beside a
// free and takes the pair for a mismatch, which it is not.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {
using namespace carrom;
using carrom::testing::BoardState;
using carrom::testing::Phase;

struct World {
    std::unique_ptr<engine::Engine> engine;
    AIControl* ai = nullptr;
    std::vector<BoardState> corpus;
    World() {
        auto dir = std::filesystem::temp_directory_path() / ("carrom-opponent-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::Application::persistentDataPath = dir.string();
        engine::Random::InitState(1);
        engine = std::make_unique<engine::Engine>(scene::BuildStandardScene);
        engine->Frame(0.0f);
        ai = engine->scene().FindAny("AIController")->GetComponent<AIControl>();
        std::uint32_t seed = 100;
        for (Phase phase : {Phase::Opening, Phase::Mid, Phase::End})
            for (int rules : {0, 1})
                for (int advanced : {0, 1})
                    for (int crowd : {0, 1})
                        for (int k = 0; k < 3; ++k) corpus.push_back(testing::RandomState(seed++, phase, crowd, rules, advanced));
        auto cur = std::make_shared<PlayerObject>();
        cur->playername = "AI";
        cur->playertype = "AI";
        Rules::currentplayer = cur;
    }
    // One decision as the trigger runs it; the strike itself is left pending and dropped.
    void Decide(const BoardState& s) {
        testing::ApplyState(*ai, s);
        AIControl::breakshot = false;
        ai->TakeTurn();
        ai->StopAllCoroutines();
    }
    void DecideReference(const BoardState& s) {
        testing::ApplyState(*ai, s);
        testing::ReferenceSearch reference(*ai);
        ai->FindCandidatePositions();
        for (const Vector3& p : ai->list) reference.SearchAt(p);
        benchmark::DoNotOptimize(reference.shots().size());
    }
};
World& TheWorld() {
    static World w;
    return w;
}

template <class F>
void Corpus(benchmark::State& state, F decide) {
    World& w = TheWorld();
    std::vector<double> times;
    std::vector<std::vector<double>> perState(w.corpus.size());
    long allocations = 0, decisions = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < w.corpus.size(); ++i) {
            const BoardState& s = w.corpus[i];
            testing::ApplyState(*w.ai, s);  // warm the lists' capacity as a running game has
            long before = gAllocations.load();
            auto t0 = std::chrono::steady_clock::now();
            decide(w, s);
            auto t1 = std::chrono::steady_clock::now();
            allocations += gAllocations.load() - before;
            ++decisions;
            times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            perState[i].push_back(times.back());
        }
    }
    std::sort(times.begin(), times.end());
    // The slowest board by its own median time: the worst decision without the machine's scheduling noise.
    double worstBoard = 0;
    for (auto& v : perState) {
        std::sort(v.begin(), v.end());
        worstBoard = std::max(worstBoard, v[v.size() / 2]);
    }
    state.counters["worst_board_median_us"] = worstBoard;
    state.counters["p99_us"] = times[times.size() * 99 / 100];
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["worst_us"] = times.back();
    state.counters["allocs_per_decision"] = static_cast<double>(allocations) / static_cast<double>(decisions);
    state.counters["candidates_last"] = static_cast<double>(AIControl::CurrentShotOptions.size());
}

void BM_TakeTurn(benchmark::State& state) {
    Corpus(state, [](World& w, const BoardState& s) { w.Decide(s); });
}
void BM_ReferenceSearch(benchmark::State& state) {
    Corpus(state, [](World& w, const BoardState& s) { w.DecideReference(s); });
}
BENCHMARK(BM_TakeTurn)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ReferenceSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
