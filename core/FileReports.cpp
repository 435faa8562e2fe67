// Reports about the game's files, on the console and as notices in the window.
#include "core/FileReports.h"

#include "core/Common.h"
#include "engine/core/Engine.h"
#include "menus/Notice.h"

namespace carrom {

namespace {

// Turns the outcome of a save, or a file that could not be read, into console lines and window
// notices. Wording is chosen by the kind of file, but failures are counted by path in the shared
// map failing, so two paths of one kind are tracked apart. Saved adds an entry at the first
// failure, raises it at later ones and removes it on success. SetAside leaves that map alone.
struct Words {
    const char* notWritten;  // console, first failure: "... PATH: reason"
    const char* what;        // console, recovery
    const char* failNotice;  // window; empty: the player is not told (the version marker)
    const char* backNotice;
    const char* asideNotice;
};

const Words& WordsFor(GameFile file) {
    static const Words kMatch{"saved match not written to", "saved match",
                              "The match cannot be saved. The game keeps trying.", "The match is saved again.",
                              "The saved match could not be read and was set aside."};
    static const Words kSettings{"settings not saved to", "settings",
                                 "Settings cannot be saved. The game keeps trying.", "Settings are saved again.",
                                 "The settings file could not be read and was set aside."};
    static const Words kVersion{"version file not written to", "version file", "", "", ""};
    return file == GameFile::Match ? kMatch : file == GameFile::Settings ? kSettings : kVersion;
}

}  // namespace

// Three failures and then a success give one failure report, counts 1, 2 and 3, and a recovery
// line ending "after 3 failed saves". A success with no entry for the path says nothing.
bool FileReports::Saved(GameFile file, const std::string& path, const engine::nrbf::Result<void>& result) {
    const Words& w = WordsFor(file);
    auto it = failing.find(path);
    if (result) {
        if (it != failing.end()) {
            Debug::Log(std::string(w.what) + " written again to " + path + " after " + std::to_string(it->second) +
                       " failed save" + (it->second == 1 ? "" : "s"));
            if (*w.backNotice) Notice::Post(w.backNotice);
            // Erased last because the log line above still reads the count through it. With the
            // entry gone, the next failure counts as a first one and is reported anew.
            failing.erase(it);
        }
        return true;
    }
    if (it == failing.end()) {
        Debug::Log(std::string(w.notWritten) + " " + path + ": " + result.Err().ToString() +
                   "; the game goes on and tries again at the next save");
        if (*w.failNotice) Notice::Post(w.failNotice);
        failing[path] = 1;
    } else {
        // Later failures are only counted; their reason is not logged, even if it differs from the
        // first.
        ++it->second;
    }
    return false;
}

void FileReports::SetAside(GameFile file, const std::string& path, const std::string& reason, const std::string& aside,
                           const std::string& moveError) {
    const Words& w = WordsFor(file);
    const std::string what = file == GameFile::Match ? "saved match" : file == GameFile::Settings ? "settings file"
                                                                                                 : "version file";
    if (!aside.empty())
        Debug::Log(what + " " + path + " cannot be read (" + reason + "); moved aside to " + aside);
    else
        Debug::Log(what + " " + path + " cannot be read (" + reason + ") and was not moved aside: " + moveError);
    if (*w.asideNotice) Notice::Post(w.asideNotice);
}

}  // namespace carrom
