// Our files against .NET's BinaryFormatter under Mono: it reads ours, we read its, and where the graph
// allows, our bytes are its bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/records/RecordFile.h"
#include "tests/nrbf/ByteBuilder.h"
#include "tests/nrbf/InteropCases.h"
#include "tests/nrbf/Process.h"

using namespace nrbftest;

namespace {

// The C# program's own library, as Mono writes it into its files.
const std::string kMonoLibrary = "CarromGameLogic, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

class MonoInterop : public ::testing::TestWithParam<InteropCase> {
protected:
    void SetUp() override {
        mono = NRBF_MONO;
        program = NRBF_INTEROP_PROGRAM;
        ASSERT_FALSE(mono.empty() || program.empty())
            << "Mono is required for the interop tests: install the Debian packages mono-mcs and mono-runtime, then "
               "configure the build again";
        ASSERT_TRUE(std::filesystem::exists(program)) << "the interop program " << program << " was not built";
        folder = std::filesystem::temp_directory_path() /
                 ("carrom-interop-" + std::to_string(::getpid()) + "-" + GetParam().name);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    ProgramResult Mono(const std::string& verb, const std::filesystem::path& file) {
        return RunProgram({mono, "--debug", program, verb, GetParam().name, file.string()});
    }

    std::string mono, program;
    std::filesystem::path folder;
};

TEST_P(MonoInterop, MonoReadsOurFile) {
    const auto path = folder / "ours.dat";
    // The game's own library name: Mono's side binds classes by name, whatever the library.
    ASSERT_TRUE(carrom::WriteFileAtomically(path, GetParam().encode(std::string(carrom::kGameLibraryName))).Ok());
    const ProgramResult run = Mono("check", path);
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_P(MonoInterop, WeReadMonosFile) {
    const auto path = folder / "mono.dat";
    const ProgramResult run = Mono("write", path);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto bytes = carrom::ReadFileBytes(path);
    ASSERT_TRUE(bytes.Ok()) << bytes.Err().ToString();
    EXPECT_EQ(GetParam().check(bytes.Value()), "");
}

// Only for graphs our writer can rebuild exactly (lists grown by Add alone).
class MonoBytes : public MonoInterop {};

TEST_P(MonoBytes, OurBytesAreMonosBytes) {
    const auto path = folder / "mono.dat";
    const ProgramResult run = Mono("write", path);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto monoBytes = carrom::ReadFileBytes(path);
    ASSERT_TRUE(monoBytes.Ok()) << monoBytes.Err().ToString();
    const auto ours = GetParam().encode(kMonoLibrary);
    EXPECT_EQ(ours, monoBytes.Value()) << FirstDifference(ours, monoBytes.Value());
}

std::vector<InteropCase> ReproducibleCases() {
    std::vector<InteropCase> cases;
    for (const InteropCase& c : InteropCases())
        if (c.writerReproducesMono) cases.push_back(c);
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<InteropCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Cases, MonoInterop, ::testing::ValuesIn(InteropCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Cases, MonoBytes, ::testing::ValuesIn(ReproducibleCases()), CaseName);

}  // namespace
