// Speed of saving and loading the saved match (19 pieces, 40 turns) and the settings file, in memory and
// through the atomic file save (which includes an fsync).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "core/records/Records.h"
#include "core/records/testing/SampleRecords.h"

namespace {

// Only declared here: each record type needs its own specialization below, and a benchmark for a
// type without one fails to link.
template <class R>
std::shared_ptr<R> Sample();
template <>
std::shared_ptr<carrom::Persistant> Sample() {
    return carrom::samples::MakeMatch(40);
}
template <>
std::shared_ptr<carrom::VolumeMemory> Sample() {
    return carrom::samples::MakeSettings();
}

// The record is built once before the timed loop, so an iteration pays for the encoding and for
// allocating and freeing its buffer.
template <class R>
void Encode(benchmark::State& state) {
    const auto record = Sample<R>();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto encoded = carrom::EncodeRecord(record);
        // The buffer dies with the iteration, so its size is kept for the counters after the loop.
        bytes = encoded.size();
        benchmark::DoNotOptimize(encoded.data());
    }
    state.counters["bytes_written"] = static_cast<double>(bytes);
    // The total over all iterations, from which the library works out bytes per second: 1000
    // iterations of 2000 bytes count as 2000000.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

template <class R>
void Decode(benchmark::State& state) {
    const auto encoded = carrom::EncodeRecord(Sample<R>());
    for (auto _ : state) {
        auto record = carrom::DecodeRecord<R>(encoded);
        if (!record) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(record);
    }
    state.counters["bytes_read"] = static_cast<double>(encoded.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encoded.size()));
}

// The process id keeps two runs at once off each other's files: process 4242 saves to
// carrom-bench-4242-save.dat.
std::filesystem::path BenchFile(const char* name) {
    return std::filesystem::temp_directory_path() / ("carrom-bench-" + std::to_string(::getpid()) + "-" + name);
}

// Every iteration saves to the same path, so from the second one on a save replaces an existing
// file.
template <class R>
void SaveFile(benchmark::State& state) {
    const auto record = Sample<R>();
    const auto path = BenchFile("save.dat");
    for (auto _ : state)
        if (!carrom::SaveRecordFile(path, record)) state.SkipWithError("save failed");
    // Must come before the remove, since file_size throws when the file is gone.
    state.counters["bytes_written"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

template <class R>
void LoadFile(benchmark::State& state) {
    const auto path = BenchFile("load.dat");
    // Saved once, outside the timing, so the loop measures loading alone.
    if (!carrom::SaveRecordFile(path, Sample<R>())) state.SkipWithError("save failed");
    for (auto _ : state) {
        auto record = carrom::LoadRecordFile<R>(path);
        if (!record) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(record);
    }
    state.counters["bytes_read"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

BENCHMARK(Encode<carrom::Persistant>)->Name("Match/Encode");
BENCHMARK(Decode<carrom::Persistant>)->Name("Match/Decode");
BENCHMARK(SaveFile<carrom::Persistant>)->Name("Match/SaveFile");
BENCHMARK(LoadFile<carrom::Persistant>)->Name("Match/LoadFile");
BENCHMARK(Encode<carrom::VolumeMemory>)->Name("Settings/Encode");
BENCHMARK(Decode<carrom::VolumeMemory>)->Name("Settings/Decode");
BENCHMARK(SaveFile<carrom::VolumeMemory>)->Name("Settings/SaveFile");
BENCHMARK(LoadFile<carrom::VolumeMemory>)->Name("Settings/LoadFile");

}  // namespace

// Stays outside the unnamed namespace because it defines the program's main.
BENCHMARK_MAIN();
