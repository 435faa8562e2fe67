// Class-wide game state by class name, for state dumps: each game class registers a writer of its fields.
#pragma once
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::ordered_json;

struct StateRegistry {
    using Writer = std::function<void(Json& out)>;
    // Registers (or replaces) the writer for a class; returns a value for static initialisers.
    static int Register(const std::string& className, Writer writer);
    // {"ClassName": {...fields...}, ...} in class-name order.
    static Json Dump();
    static const std::map<std::string, Writer>& writers();
};

}  // namespace engine
