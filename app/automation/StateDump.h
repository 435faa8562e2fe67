// The state dump: a JSON picture of the running game (objects, interface, class-wide state) for scripts and tools.
#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/StateRegistry.h"

namespace carrom::app {

using Json = engine::Json;

// {"time", "frame", "objects": [...], "ui": [...], "state": {...}}. Non-finite numbers appear as "nan"/"inf"/"-inf".
Json MakeStateDump(engine::Engine& engine);

// A float as JSON: its shortest decimal form (0.1f is written 0.1), or a string when it is not finite.
Json FloatJson(double value, bool singlePrecision = true);

// Replaces every non-finite number in the tree with its name as a string.
void SanitiseNumbers(Json& value);

// Writes the dump (indented). A regular file is replaced through a temporary one, so a failed write never leaves
// half a dump; a link, device or pipe is written through in place.
bool WriteStateDump(engine::Engine& engine, const std::string& file, std::string& error);

}  // namespace carrom::app
