// Writes an object graph as an MS-NRBF stream, laid out byte for byte as .NET's BinaryFormatter does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/nrbf/Types.h"

namespace engine::nrbf {

struct WriterOptions {
    // Full display name of the library that holds every non-base-library class of the graph.
    std::string libraryName;
};

// Serialises the graph under root (a class, List or array object). Layout rules, as BinaryFormatter:
// one id counter for objects, strings and libraries in first-reference order (a re-reference still uses
// up an id unless it repeats the reference just before it); records after the root in that order; the
// library record just before the first record that needs it; later objects of a class as ClassWithId;
// a List's array as long as BinaryFormatter's growth by Add makes it (0, 4, 8, 16, ...), unused slots
// null or zero, and `_version` equal to the entry count; empty Lists of one entry type share one empty
// array; equal strings are written once and then referenced.
// Throws std::invalid_argument when a value does not match its declared type.
std::vector<std::uint8_t> WriteGraph(const ObjectPtr& root, const WriterOptions& options);

// The array length BinaryFormatter's List has after `size` calls of Add on a new List.
std::int32_t ListCapacityAfterAdds(std::size_t size);

}  // namespace engine::nrbf
