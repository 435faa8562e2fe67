// Saving and loading the game's records as MS-NRBF files: whole-file atomic saves, loads that return
// the record or an error with the byte offset and reason, never an exception.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/records/Binding.h"
#include "engine/nrbf/Error.h"
#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"

namespace carrom {

// The library record names the game's code library; readers match classes by their names only.
inline constexpr std::string_view kGameLibraryName =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Files larger than this are not save files; refusing them early bounds memory.
inline constexpr std::uintmax_t kMaxRecordFileBytes = 16u << 20;

// Writes bytes to path through a temporary file in the same folder: write, flush, fsync, rename over the
// old file, fsync the folder. A failure at any step leaves the old file as it was and removes the temporary.
engine::nrbf::Result<void> WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Reads a whole regular file of at most maxBytes.
engine::nrbf::Result<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path,
                                                               std::uintmax_t maxBytes = kMaxRecordFileBytes);

template <records::Record R>
std::vector<std::uint8_t> EncodeRecord(const std::shared_ptr<R>& record, std::string_view libraryName = kGameLibraryName) {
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

template <records::Record R>
engine::nrbf::Result<std::shared_ptr<R>> LoadRecordFile(const std::filesystem::path& path,
                                                        const engine::nrbf::ReaderLimits& limits = {}) {
  auto bytes = ReadFileBytes(path);
  if (!bytes) return bytes.Err();
  return DecodeRecord<R>(bytes.Value(), limits);
}

}  // namespace carrom
