// The saved match's files in the data folder ("/PlayerInfo.dat", "/VersionInfo.dat") and the guarded operations
// used around them: a saved match or marker that exists but cannot be read is moved aside, never deleted; the
// version marker is repaired and its failed writes retried; killed saves' leftovers are removed at start-up.
#pragma once
#include <memory>
#include <string>

#include "core/Common.h"
#include "core/SharedState.h"
#include "core/records/Persistant.h"
#include "engine/services/Application.h"

namespace carrom {

struct SavedMatch {
    static std::string PlayerInfoPath() { return Application::persistentDataPath + "/PlayerInfo.dat"; }
    static std::string VersionInfoPath() { return Application::persistentDataPath + "/VersionInfo.dat"; }
    static std::string SettingsPath() { return Application::persistentDataPath + "/Sound.dat"; }

    // The version marker could not be written: it is written again before the next save of the match, so that a
    // marker lost to a full disk never makes this version's match look like an older version's.
    static SharedState& Shared() {
        static SharedState s("SavedMatch");
        return s;
    }
    static inline auto& markerOwed = Shared().Value<bool>("markerOwed", false, NotDumped);

    // The saved match at path, or null. A missing file is the normal case of no saved match and says nothing. A
    // file that is there but cannot be read as a match (or a folder, link or FIFO in its place) is moved aside
    // (SetAside in core/records), the console and the player are told why, and the caller goes on as if there
    // were no saved match.
    static std::shared_ptr<Persistant> LoadOrSetAside(const std::string& path);

    enum class Marker { Missing, Present };
    // Whether the version marker is there. A marker that is there but cannot be read is not an older version's
    // absence: it is moved aside and written again, and counts as present.
    static Marker CheckMarker();
    // Writes the marker (version_code 2); a failure is remembered in markerOwed.
    static bool WriteMarker();

    // Deletes path once the saves of it still queued are written (else a queued save would bring it back).
    static void Delete(const std::string& path);

    // Once per data folder and run: removes the temporary files that killed saves left behind.
    static void RemoveStaleTemporaries();
    // Makes the data folder again when it vanished while the game ran, so that the next save can succeed.
    static void EnsureDataFolder();
};

}  // namespace carrom
