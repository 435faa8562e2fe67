// Runs of the game on one data folder for the saved-match tests: each Run() is a new run of the program (a new
// Engine on the standard scene), with a hook between building the scene and the start-ups.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "core/AIControl.h"
#include "core/Push.h"
#include "core/SavedMatch.h"
#include "core/records/RecordWriter.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/services/Random.h"
#include "scene/StandardScene.h"
#include "tests/common/TempDataFolder.h"

namespace carrom::testing {

class RunsTest : public ::testing::Test {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

protected:
    RunsTest() = default;
    ~RunsTest() override {
        engine_.reset();
        Input::Reset();
    }

    // A new run of the program on the same data folder; the start-ups run in its first frame.
    void Run(const std::function<void()>& beforeStart = {}) {
        engine_.reset();
        Random::InitState(11);
        engine_ = std::make_unique<Engine>(scene::BuildStandardScene);
        if (beforeStart) beforeStart();
        engine_->Frame(0.0f);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Frame(kFrame);
    }
    void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }

    Engine& engine() { return *engine_; }
    GameObject* Find(const std::string& name) { return engine_->scene().FindAny(name); }
    bool Active(const std::string& name) {
        GameObject* go = Find(name);
        EXPECT_NE(go, nullptr) << name;
        return go && go->activeInHierarchy();
    }
    Push* StrikerPush() { return Find("CueDisk")->GetComponent<Push>(); }

    std::filesystem::path DataDir() const { return data_.path(); }
    // The files' paths, once the saves queued on the writer thread are written: a test looks at them as they are.
    std::string MatchFile() const {
        RecordWriter::WaitAll();
        return SavedMatch::PlayerInfoPath();
    }
    std::string VersionFile() const {
        RecordWriter::WaitAll();
        return SavedMatch::VersionInfoPath();
    }
    static std::string Bytes(const std::string& path) {
        RecordWriter::WaitAll();  // the file as the game's queued saves leave it
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    TempDataFolder data_{"carrom-resume"};
    std::unique_ptr<Engine> engine_;
};

}  // namespace carrom::testing
