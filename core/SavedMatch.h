// The saved match's files in the data folder ("/PlayerInfo.dat", "/VersionInfo.dat") and the guarded load used at
// start-up: a saved match that exists but cannot be read is moved aside, never deleted, and treated as none.
#pragma once
#include <memory>
#include <string>

#include "core/Common.h"
#include "core/records/Persistant.h"

namespace carrom {

struct SavedMatch {
    static std::string PlayerInfoPath() { return Application::persistentDataPath + "/PlayerInfo.dat"; }
    static std::string VersionInfoPath() { return Application::persistentDataPath + "/VersionInfo.dat"; }
    // Where an unreadable saved match is kept for a bug report: the file's path followed by ".bad".
    static std::string SetAsidePath(const std::string& path) { return path + ".bad"; }

    // The saved match at path, or null. A missing file is the normal case of no saved match and says nothing. A
    // file that is there but cannot be read as a match is renamed to SetAsidePath(path), replacing an older one
    // there, and the console says why; the caller then goes on as if there were no saved match.
    static std::shared_ptr<Persistant> LoadOrSetAside(const std::string& path);
};

}  // namespace carrom
