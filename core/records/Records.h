// Every record the game stores, and the registry of their classes for tools that read any game file.
#pragma once

#include <string_view>

#include "core/records/Persistant.h"
#include "core/records/PlayerObject.h"
#include "core/records/Persistant_GameTracker.h"
#include "core/records/RecordFile.h"
#include "core/records/SPosition.h"
#include "core/records/Version_info.h"
#include "core/records/VolumeMemory.h"

namespace carrom {

// Persistant, Version_info and VolumeMemory with the records they reach.
const engine::nrbf::TypeRegistry& GameRecordRegistry();

// True for the classes a game file may have at its root: Persistant, Version_info and VolumeMemory.
bool IsFileRootClass(std::string_view className);

}  // namespace carrom
