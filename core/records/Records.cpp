// Registry of all game record classes.
#include "core/records/Records.h"

namespace carrom {

// Registers the three root record classes in one registry, built on the first call and kept until
// exit; IsFileRootClass lists the same classes by name, so a new root must go into both.
const engine::nrbf::TypeRegistry& GameRecordRegistry() {
    static const engine::nrbf::TypeRegistry registry = [] {
        engine::nrbf::TypeRegistry built;
        records::RegisterRecord<Persistant>(built);
        records::RegisterRecord<Version_info>(built);
        records::RegisterRecord<VolumeMemory>(built);
        return built;
    }();
    return registry;
}

bool IsFileRootClass(std::string_view className) {
    return className == Persistant::kClassName || className == Version_info::kClassName ||
           className == VolumeMemory::kClassName;
}

}  // namespace carrom
