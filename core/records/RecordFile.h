// Saving and loading the game's records as MS-NRBF files: whole-file atomic saves, loads that return
// the record or an error with the byte offset and reason, never an exception; what to do with a damaged file
// (set it aside) and with the leftovers of a killed save.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/records/Binding.h"
#include "core/records/Persistant.h"
#include "core/records/RecordWriter.h"
#include "engine/nrbf/Error.h"
#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"

namespace carrom {

// The library record names the game's code library; readers match classes by their names only.
inline constexpr std::string_view kGameLibraryName =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Files larger than this are not save files; refusing them early bounds memory.
inline constexpr std::uintmax_t kMaxRecordFileBytes = 16u << 20;

// The limits the game reads its files with (the fuzzers use the same).
inline engine::nrbf::ReaderLimits GameReaderLimits() { return {}; }

// Under a file-size limit (ulimit -f) a write past it raises SIGXFSZ, whose default ends the process: a program
// would die where a full disk only fails the save. This ignores the signal (unless the program handles it
// itself), so such a write fails with EFBIG and the save is reported as failing like any other. Programs call it
// at start, before any output to a file; the writes below call it too.
void TreatFileSizeLimitAsFullDisk();

// Writes bytes to path through a temporary file in the same folder (".NAME.tmp-PID-N"): write, flush, fsync,
// rename over the old file, fsync the folder. A failure at any step leaves the old file as it was and removes the
// temporary.
engine::nrbf::Result<void> WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Reads a whole regular file of at most maxBytes. Anything else at path (a folder, a FIFO, a device, a symbolic
// link) is refused before it is opened, and the open itself never blocks. Waits first for the saves of path still
// queued in RecordWriter, so a read always sees the newest save.
engine::nrbf::Result<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path,
                                                              std::uintmax_t maxBytes = kMaxRecordFileBytes);

// What a directory entry is, looked at without following a link or opening it.
enum class EntryKind { Missing, File, Folder, Link, Fifo, Other, Unknown };
struct Entry {
    EntryKind kind = EntryKind::Missing;
    std::string error;  // why it could not be looked at (Unknown)
};
Entry InspectEntry(const std::filesystem::path& path);
// "a folder", "a symbolic link", "a FIFO (named pipe)", "a device or socket", "a file", ...
std::string DescribeEntry(const Entry& entry);

// How many set-aside copies of one file are kept; older ones are removed when a newer one is set aside.
inline constexpr std::size_t kSetAsideKept = 5;

// Moves what is at path (a damaged file, or a folder or link in its place) to "PATH.bad-YYYYMMDDTHHMMSSZ" (with
// "-N" added when that name is taken), never replacing an earlier copy, then removes the oldest copies beyond
// kSetAsideKept. Returns the new name.
engine::nrbf::Result<std::filesystem::path> SetAside(const std::filesystem::path& path);
// The set-aside copies of path, oldest first.
std::vector<std::filesystem::path> SetAsideCopies(const std::filesystem::path& path);

// Removes the temporary files that killed saves of the named files left in folder: ".NAME.tmp-PID-N" whose process
// is gone, or is this one (call it only while none of this process's saves is in flight). Returns how many.
int RemoveStaleTemporaries(const std::filesystem::path& folder, std::span<const std::string_view> names);

template <records::Record R>
std::vector<std::uint8_t> EncodeRecord(const std::shared_ptr<R>& record,
                                       std::string_view libraryName = kGameLibraryName) {
    records::WriteContext context;
    return engine::nrbf::WriteGraph(records::ToObject(record, context), {std::string(libraryName)});
}

// A root object of class R; R and the records its fields reach are the only classes accepted.
template <records::Record R>
engine::nrbf::Result<std::shared_ptr<R>> DecodeRecord(std::span<const std::uint8_t> bytes,
                                                      const engine::nrbf::ReaderLimits& limits = {}) {
    auto graph = engine::nrbf::ReadGraph(bytes, records::RegistryFor<R>(), limits);
    if (!graph) return graph.Err();
    const engine::nrbf::ObjectPtr& root = graph.Value();
    if (root->kind != engine::nrbf::Object::Kind::Class || root->layout->name != R::kClassName)
        return engine::nrbf::Error{1, "the root object is not a " + std::string(R::kClassName)};
    try {
        records::ReadContext context;
        return records::FromObject<R>(root, context);
    } catch (const std::exception& e) {
        return engine::nrbf::Error{std::nullopt, std::string("cannot build the record: ") + e.what()};
    }
}

template <records::Record R>
engine::nrbf::Result<void> SaveRecordFile(const std::filesystem::path& path, const std::shared_ptr<R>& record) {
    if (!record) return engine::nrbf::Error{std::nullopt, "no record to save"};
    std::vector<std::uint8_t> bytes;
    try {
        bytes = EncodeRecord(record);
    } catch (const std::exception& e) {
        return engine::nrbf::Error{std::nullopt, std::string("cannot encode the record: ") + e.what()};
    }
    return WriteFileAtomically(path, bytes);
}

// The same as SaveRecordFile, on RecordWriter's thread; done gets the outcome (an encoding failure at once).
template <records::Record R>
void SaveRecordFileInBackground(const std::filesystem::path& path, const std::shared_ptr<R>& record,
                                RecordWriter::Done done = {}) {
    std::vector<std::uint8_t> bytes;
    std::optional<engine::nrbf::Error> error;
    if (!record) error = engine::nrbf::Error{std::nullopt, "no record to save"};
    else try {
            bytes = EncodeRecord(record);
        } catch (const std::exception& e) {
            error = engine::nrbf::Error{std::nullopt, std::string("cannot encode the record: ") + e.what()};
        }
    if (error) {
        if (done) done(*error);
        return;
    }
    RecordWriter::Submit(path, std::move(bytes), std::move(done));
}

// Board extent a saved piece may lie in: the frame's outer edge across (the playing surface's half width plus
// the rail) and from the pockets' catch under the board to above the rails. Pocketed pieces are kept under the
// board, about 3 units down.
inline constexpr float kSavedPieceMaxAcross = 12.0f;
inline constexpr float kSavedPieceLowest = -10.0f;
inline constexpr float kSavedPieceHighest = 5.0f;

// Why a well-formed saved match still cannot be played (a piece position not finite or off the board), or
// nothing when it can.
std::optional<std::string> CheckSavedMatch(const Persistant& match);

template <records::Record R>
engine::nrbf::Result<std::shared_ptr<R>> LoadRecordFile(const std::filesystem::path& path,
                                                        const engine::nrbf::ReaderLimits& limits = GameReaderLimits()) {
    auto bytes = ReadFileBytes(path);
    if (!bytes) return bytes.Err();
    auto record = DecodeRecord<R>(bytes.Value(), limits);
    if (!record) return record;
    if constexpr (std::is_same_v<R, Persistant>) {
        if (auto why = CheckSavedMatch(*record.Value())) return engine::nrbf::Error{std::nullopt, *why};
    }
    return record;
}

}  // namespace carrom
