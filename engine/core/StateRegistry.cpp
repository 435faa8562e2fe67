// State dump registry.
#include "engine/core/StateRegistry.h"

namespace engine {

// Keeps the writers in a function-local map, created on first use so that static initialisers in
// other files can register in any order, and Dump calls each one on a fresh object.
static std::map<std::string, StateRegistry::Writer>& Writers() {
    static std::map<std::string, StateRegistry::Writer> w;
    return w;
}

int StateRegistry::Register(const std::string& className, Writer writer) {
    Writers()[className] = std::move(writer);
    return static_cast<int>(Writers().size());
}

Json StateRegistry::Dump() {
    Json out = Json::object();
    for (auto& [name, writer] : Writers()) {
        Json fields = Json::object();
        writer(fields);
        out[name] = std::move(fields);
    }
    return out;
}

const std::map<std::string, StateRegistry::Writer>& StateRegistry::writers() { return Writers(); }

}  // namespace engine
