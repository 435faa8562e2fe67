// Each program, run as a user runs it, prints "NAME VERSION" for --version and exits 0; the game's option parser
// takes --version beside its other options.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/Options.h"

namespace {

struct Program {
    const char* name;
    const char* path;
};

const std::vector<Program> kPrograms = {
#include "Programs.inc"
};

struct ProgramRun {
    int status = -1;
    std::string out;
};

ProgramRun RunProgram(const std::string& command) {
    ProgramRun r;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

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
