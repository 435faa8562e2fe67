// Writes our own encodings of sample records into a folder, as fuzz seeds.
#include <cstdio>
#include <filesystem>

#include "core/records/Records.h"
#include "core/records/testing/SampleRecords.h"

// Builds six records, encodes them all in memory, and then writes each one to the folder named by
// the single argument. The exit code is 2 for a wrong argument count, 1 for a failed write and 0
// when all files are written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: nrbf_seed_writer FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    auto version = std::make_shared<carrom::Version_info>();
    version->version_code = 2;
    // The fresh and empty seeds come from default-constructed records, which covers fields still
    // at their first values.
    const std::pair<const char*, std::vector<std::uint8_t>> seeds[] = {
        {"ours-match-5.dat", carrom::EncodeRecord(carrom::samples::MakeMatch(5))},
        {"ours-match-0.dat", carrom::EncodeRecord(carrom::samples::MakeMatch(0))},
        {"ours-match-fresh.dat", carrom::EncodeRecord(std::make_shared<carrom::Persistant>())},
        {"ours-settings.dat", carrom::EncodeRecord(carrom::samples::MakeSettings())},
        {"ours-settings-empty.dat", carrom::EncodeRecord(std::make_shared<carrom::VolumeMemory>())},
        {"ours-version.dat", carrom::EncodeRecord(version)},
    };
    for (const auto& [name, bytes] : seeds) {
        // The first failure ends the run; seeds written before it stay in the folder.
        if (!carrom::WriteFileAtomically(folder / name, bytes)) {
            std::fprintf(stderr, "nrbf_seed_writer: cannot write %s\n", name);
            return 1;
        }
    }
    return 0;
}
