// What the console and the player are told about the game's files: a save that fails is reported once, and again
// when saving works again (not once a turn); a damaged file set aside is reported with the reason.
#pragma once
#include <map>
#include <string>

#include "core/SharedState.h"
#include "engine/nrbf/Error.h"

namespace carrom {

enum class GameFile { Match, Settings, Version };

struct FileReports {
    // Failed saves in a row, by path; a path is absent while its saves work. Class-wide (core/SharedState.h), left
    // out of the state dump.
    static SharedState& Shared() {
        static SharedState s("FileReports");
        return s;
    }
    static inline auto& failing = Shared().Value<std::map<std::string, int>>("failing", Blank, NotDumped);

    // Takes the outcome of a save of path; true when it was written.
    static bool Saved(GameFile file, const std::string& path, const engine::nrbf::Result<void>& result);
    // Whether the last save of path failed.
    static bool Failing(const std::string& path) { return failing.count(path) != 0; }
    // A damaged file moved aside (aside) or, when even that failed (aside empty), left where it was.
    static void SetAside(GameFile file, const std::string& path, const std::string& reason, const std::string& aside,
                         const std::string& moveError);
};

}  // namespace carrom
