// The record graphs of the Mono interop cases; interop/NrbfInterop.cs builds the very same graphs.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace nrbftest {

struct InteropCase {
    std::string name;
    bool writerReproducesMono;  // false when .NET's own list history (capacity, removals) is part of the case
    // Our file of the case, with the given library name.
    std::function<std::vector<std::uint8_t>(const std::string& libraryName)> encode;
    // Loads bytes as the case's record and compares it with the case; empty when equal, else what differs.
    std::function<std::string(std::span<const std::uint8_t> bytes)> check;
};

const std::vector<InteropCase>& InteropCases();

inline void PrintTo(const InteropCase& c, std::ostream* os) { *os << c.name; }

}  // namespace nrbftest
