// A data folder of a test's own: made empty before the test, set as the game's data folder, and removed (with the
// old data folder put back) after it.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/records/RecordWriter.h"
#include "engine/services/Application.h"

namespace carrom::testing {

class TempDataFolder {
public:
    // The folder is named after the prefix, the process and the running test, so parallel runs never share one.
    explicit TempDataFolder(const std::string& prefix)
        : path_(std::filesystem::temp_directory_path() /
                (prefix + "-" + std::to_string(::getpid()) + "-" + TestName())),
          previous_(engine::Application::persistentDataPath) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        engine::Application::persistentDataPath = path_.string();
    }
    ~TempDataFolder() {
        RecordWriter::WaitAll();  // no save of this test lands in the next one's folder
        engine::Application::persistentDataPath = previous_;
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);  // a test may lock it
        std::filesystem::remove_all(path_, ec);
    }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    // The folder as the game's saves leave it: saves still queued on the writer thread are written first.
    const std::filesystem::path& path() const {
        RecordWriter::WaitAll();
        return path_;
    }

private:
    // One path component: a parameterised test's name holds a slash.
    static std::string TestName() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "no-test";
        std::replace(name.begin(), name.end(), '/', '_');
        return name;
    }

    std::filesystem::path path_;
    std::string previous_;
};

}  // namespace carrom::testing
