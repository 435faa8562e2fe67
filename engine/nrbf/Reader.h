// Strict MS-NRBF reader: builds an object graph from a stream, accepting only the classes it is told about.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/nrbf/Error.h"
#include "engine/nrbf/Types.h"

namespace engine::nrbf {

// Bounds on what one stream may make the reader build. Every length is also checked against the bytes left.
struct ReaderLimits {
    std::size_t maxObjects = 1 << 18;           // records that carry an id (objects, strings, arrays, libraries)
    std::size_t maxStringBytes = 1 << 20;       // one string
    std::size_t maxTotalStringBytes = 1 << 25;  // all string values built, counting each reference's copy
    std::size_t maxArrayLength = 1 << 20;       // one array
    std::size_t maxTotalEntries = 1 << 21;      // all array and List entries built
    std::size_t maxDepth = 64;                  // nesting of records inside records and of references
    std::size_t maxMembers = 1024;              // members of one class
};

// Reads one stream: header, records, MessageEnd, and nothing after it. Classes must be in registry with
// the same member names and types (in any order); Lists must be the base library's generic List of a
// primitive, string or registered class. Unknown or unsupported records, dangling or ill-typed
// references, reference cycles, broken Lists and exceeded limits are rejected with the offset and reason.
// Never throws.
Result<ObjectPtr> ReadGraph(std::span<const std::uint8_t> data, const TypeRegistry& registry,
                            const ReaderLimits& limits = {});

}  // namespace engine::nrbf
