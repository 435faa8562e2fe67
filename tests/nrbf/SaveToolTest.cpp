// carrom-save run as a program: dump and check on a good file, a truncated file, a missing file, bad arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "core/records/Records.h"
#include "core/records/testing/SampleRecords.h"
#include "tests/nrbf/Process.h"

using nrbftest::ProgramResult;
using nrbftest::RunProgram;

namespace {

// Writes encoded records to a folder, runs the program named by CARROM_SAVE_PROGRAM on them and
// checks its exit code and captured text. Write puts the bytes in the folder and returns the path,
// which a test hands to Run together with the command dump or check. The dump of a good file is
// parsed back as JSON and compared with the record that was encoded; bad input must give exit code
// 2 and a reason.
class SaveTool : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("carrom-save-tool-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    ProgramResult Run(std::vector<std::string> args) {
        // The program comes first in the list, so an empty args still starts it, with no
        // arguments.
        args.insert(args.begin(), CARROM_SAVE_PROGRAM);
        return RunProgram(args);
    }
    std::filesystem::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto path = folder / name;
        // The unnamed stream closes when this statement ends, so the file is complete before the
        // program opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::filesystem::path folder;
};

TEST_F(SaveTool, DumpsAMatchInFileOrderWithExactNumbers) {
    auto match = carrom::samples::MakeMatch(40);
    (*match->piece_locations)[0]->x = 0.1f;
    (*match->piece_locations)[1]->y = 1e-38f;
    const auto path = Write("PlayerInfo.dat", carrom::EncodeRecord(match));
    const ProgramResult run = Run({"dump", path.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // ordered_json keeps the keys as the text has them; plain json would sort them and hide the
    // file order.
    const auto json = nlohmann::ordered_json::parse(run.output);
    EXPECT_EQ(json["class"], "Persistant");
    std::vector<std::string> names;
    for (const auto& [name, value] : json["members"].items()) names.push_back(name);
    // ASSERT rather than EXPECT, as names[8] below needs that many entries.
    ASSERT_EQ(names.size(), 29u);
    EXPECT_EQ(names.front(), "photon_game");
    EXPECT_EQ(names[8], "piece_locations");
    EXPECT_EQ(names.back(), "rotatehack");
    const auto& members = json["members"];
    EXPECT_TRUE(members["game_mode"].is_null());
    EXPECT_EQ(members["currentplayer"]["members"]["playername"], "player1");
    EXPECT_EQ(members["piece_locations"].size(), 19u);
    EXPECT_EQ(members["pocketed"].size(), 19u);  // the entries, not the capacity of 32
    EXPECT_EQ(members["CurrentGameTracker"].size(), 40u);
    // JSON numbers are held as double; get<float> narrows them back and must hit the exact float.
    // 1e-38f is subnormal, below the smallest normal float of about 1.18e-38.
    EXPECT_EQ(members["piece_locations"][0]["members"]["x"].get<float>(), 0.1f);
    EXPECT_EQ(members["piece_locations"][1]["members"]["y"].get<float>(), 1e-38f);
    EXPECT_NE(run.output.find("\"x\": 0.1,"), std::string::npos);  // the shortest text, not 0.100000001
    EXPECT_EQ(members["whitescore"], 4);
}

TEST_F(SaveTool, ChecksGoodAndBadFiles) {
    const auto bytes = carrom::EncodeRecord(carrom::samples::MakeSettings());
    const auto good = Write("Sound.dat", bytes);
    // The cut at 200 falls within the member name ai_difficulty: its length byte is at 192 and its
    // 13 characters would fill 193 to 205, so the error names byte 193, where the text starts.
    const auto truncated = Write("truncated.dat", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 200));
    const auto player = Write("player.dat", carrom::EncodeRecord(std::make_shared<carrom::PlayerObject>()));

    const ProgramResult ok = Run({"check", good.string()});
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_EQ(ok.output, "ok\n");

    struct Case {
        std::vector<std::string> args;
        std::string reason;  // part of the message on stderr
    };
    const std::vector<Case> cases = {
        {{"check", truncated.string()}, "at byte 193 (0xC1): unexpected end of data: member name"},
        {{"dump", truncated.string()}, "unexpected end of data"},
        {{"check", (folder / "missing.dat").string()}, "cannot open"},
        {{"dump", (folder / "missing.dat").string()}, "No such file or directory"},
        {{"check", player.string()}, "root object is not a Persistant, Version_info or VolumeMemory"},
        {{"check", folder.string()}, "not a regular file"},
        {{"frobnicate", good.string()}, "usage:"},
        {{"dump"}, "usage:"},
        {{}, "usage:"},
    };
    for (const Case& c : cases) {
        const ProgramResult run = Run(c.args);
        // Data, file and usage errors share exit code 2; the reason tells them apart.
        EXPECT_EQ(run.exitCode, 2) << c.reason;
        EXPECT_NE(run.errorOutput.find(c.reason), std::string::npos) << run.errorOutput;
        if (!c.args.empty() && c.args[0] == "dump") { EXPECT_EQ(run.output, run.errorOutput) << "nothing on stdout"; }
    }
}

}  // namespace
