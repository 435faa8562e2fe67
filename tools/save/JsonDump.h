// Prints an MS-NRBF object graph as JSON: {"class": NAME, "members": {...}} in file order, lists as arrays, indented
// by two spaces.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "engine/nrbf/Types.h"

namespace carromsave {

// The JSON text of the graph under root, or nothing when it would be longer than maxBytes (shared objects
// are printed in full at every reference, so a small file can stand for a huge text).
std::optional<std::string> DumpJson(const engine::nrbf::ObjectPtr& root, std::size_t maxBytes);

}  // namespace carromsave
