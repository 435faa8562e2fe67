// Costs of the standard scene: one physics step of a moving board, one headless frame, one scene reload.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/AIControl.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Application.h"
#include "scene/StandardScene.h"

using namespace carrom;

namespace {

std::unique_ptr<Engine> MakeEngine() {
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / "carrom-bench";
        std::filesystem::create_directories(d);
        return d.string();
    }();
    Application::persistentDataPath = dir;
    auto e = std::make_unique<Engine>(scene::BuildStandardScene);
    e->Frame(0.0f);
    return e;
}

// A break at full power: every body moving, the case physics costs most.
void Break() {
    GameObject* s = AIControl::playerdisc;
    s->GetComponent<Rigidbody>()->AddForce(Vector3(0.1f, 0, 1) * 400, ForceMode::Impulse);
}

void BM_PhysicsStepDuringABreak(benchmark::State& state) {
    auto e = MakeEngine();
    int step = 0;
    for (auto _ : state) {
        if (step % 125 == 0) {  // a new break every 2.5 s of play
            state.PauseTiming();
            SceneManager::LoadScene(0);
            e->Frame(0.0f);
            Break();
            state.ResumeTiming();
        }
        PhysicsWorld& world = e->scene().physics();  // each reload builds a new world
        e->scene().RunFixedUpdate();
        world.Step(Time::kFixedStep);
        world.DispatchCollisions();
        ++step;
    }
}
BENCHMARK(BM_PhysicsStepDuringABreak);

void BM_HeadlessFrameAtRest(benchmark::State& state) {
    auto e = MakeEngine();
    for (auto _ : state) e->Frame(1.0f / 60.0f);
}
BENCHMARK(BM_HeadlessFrameAtRest);

void BM_HeadlessFrameDuringABreak(benchmark::State& state) {
    auto e = MakeEngine();
    int frame = 0;
    for (auto _ : state) {
        if (frame % 150 == 0) {
            state.PauseTiming();
            SceneManager::LoadScene(0);
            e->Frame(0.0f);
            Break();
            state.ResumeTiming();
        }
        e->Frame(1.0f / 60.0f);
        ++frame;
    }
}
BENCHMARK(BM_HeadlessFrameDuringABreak);

void BM_SceneReload(benchmark::State& state) {
    auto e = MakeEngine();
    for (auto _ : state) {
        SceneManager::LoadScene(0);
        e->Frame(0.0f);  // the start-ups: rack, tables, grid
    }
}
BENCHMARK(BM_SceneReload);

}  // namespace

BENCHMARK_MAIN();
