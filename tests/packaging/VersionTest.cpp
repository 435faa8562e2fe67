// Each program, run as a user runs it, prints "NAME VERSION" for --version and exits 0; the game's option parser
// takes --version beside its other options.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/Options.h"
#include "tests/common/RunCommand.h"

namespace {

struct Program {
    const char* name;
    const char* path;
};

const std::vector<Program> kPrograms = {
#include "Programs.inc"
};

using ProgramRun = carrom::testing::CommandRun;

ProgramRun RunProgram(const std::string& command) { return carrom::testing::RunCommand(command + " 2>&1"); }

TEST(Version, EveryProgramPrintsItsNameAndTheProjectVersion) {
    ASSERT_GE(kPrograms.size(), 3u);  // the game and its two tools at least
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        ProgramRun r = RunProgram(std::string("'") + program.path + "' --version");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, std::string(program.name) + " " + CARROM_PROJECT_VERSION + "\n");
    }
}

TEST(Version, TheGameTakesVersionAmongItsOptions) {
    const char* argv[] = {"carrom", "--seed", "7", "--version"};
    carrom::app::Options options;
    std::string error;
    ASSERT_TRUE(carrom::app::ParseOptions(4, const_cast<char**>(argv), options, error)) << error;
    EXPECT_TRUE(options.version);
    EXPECT_EQ(options.seed, 7u);
    EXPECT_EQ(std::string(carrom::app::VersionText()), std::string("carrom ") + CARROM_PROJECT_VERSION + "\n");
}

TEST(Version, TheGameStillRefusesAnUnknownOptionBesideVersion) {
    const char* argv[] = {"carrom", "--version", "--colour"};
    carrom::app::Options options;
    std::string error;
    EXPECT_FALSE(carrom::app::ParseOptions(3, const_cast<char**>(argv), options, error));
    EXPECT_EQ(error, "unknown option: --colour");
}

}  // namespace
