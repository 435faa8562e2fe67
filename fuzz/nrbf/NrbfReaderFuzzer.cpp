// libFuzzer target for the save-file reader: any input must be read or rejected cleanly, and whatever is
// accepted must write out and read back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <span>
#include <type_traits>

#include "core/records/Records.h"
#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"

namespace {

[[noreturn]] void Die(const char* what) {
    std::fprintf(stderr, "nrbf fuzz invariant broken: %s\n", what);
    std::abort();
}

// The limits the game itself reads its files with: whatever a file can make the game do, the fuzzer sees.
engine::nrbf::ReaderLimits FuzzLimits() { return carrom::GameReaderLimits(); }

// Our writer lays a List out with the capacity Add would have grown it to, up to twice its entries: a rewrite of an
// input at the limits may need that much room to be read back.
engine::nrbf::ReaderLimits RereadLimits() {
    engine::nrbf::ReaderLimits limits = FuzzLimits();
    limits.maxArrayLength *= 2;
    limits.maxTotalEntries *= 2;
    return limits;
}

template <class R>
void CheckTypedRoundTrip(std::span<const std::uint8_t> data) {
    auto record = carrom::DecodeRecord<R>(data, FuzzLimits());
    if (!record) Die("a graph with a game root did not build its record");
    auto again = carrom::DecodeRecord<R>(carrom::EncodeRecord(record.Value()), RereadLimits());
    if (!again) Die("a record did not read back");
    if constexpr (std::is_same_v<R, carrom::Persistant>) {
        // The game's check of a loaded match gives the same verdict on the record and on its rewrite.
        if (carrom::CheckSavedMatch(*record.Value()).has_value() != carrom::CheckSavedMatch(*again.Value()).has_value())
            Die("the saved-match check changed across a rewrite");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    const auto& registry = carrom::GameRecordRegistry();
    auto graph = engine::nrbf::ReadGraph(input, registry, FuzzLimits());
    if (!graph) {
        const auto& error = graph.Err();
        if (!error.offset || *error.offset > size || error.message.empty()) Die("an error without a usable offset");
        return 0;
    }
    const engine::nrbf::WriterOptions options{std::string(carrom::kGameLibraryName)};
    const auto first = engine::nrbf::WriteGraph(graph.Value(), options);
    auto reread = engine::nrbf::ReadGraph(first, registry, RereadLimits());
    if (!reread) Die("our own output was rejected");
    if (engine::nrbf::WriteGraph(reread.Value(), options) != first) Die("writing is not stable across a read");

    const engine::nrbf::Object& root = *graph.Value();
    if (root.kind == engine::nrbf::Object::Kind::Class) {
        if (root.layout->name == carrom::Persistant::kClassName) CheckTypedRoundTrip<carrom::Persistant>(input);
        if (root.layout->name == carrom::VolumeMemory::kClassName) CheckTypedRoundTrip<carrom::VolumeMemory>(input);
        if (root.layout->name == carrom::Version_info::kClassName) CheckTypedRoundTrip<carrom::Version_info>(input);
    }
    return 0;
}
