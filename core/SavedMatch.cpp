// The saved match: saving and loading the match record and the version marker, filling the record from the board,
// discarding a match saved by an older version, and setting aside a saved match that cannot be read.
#include "core/SavedMatch.h"

#include <string_view>

#include "core/AIControl.h"
#include "core/Push.h"
#include "core/FileReports.h"
#include "core/records/RecordFile.h"
#include "core/striker_collision.h"
#include "rules/Pocket.h"
#include "engine/core/Engine.h"
#include "engine/services/Application.h"

namespace carrom {

// Every save replaces the whole file atomically (temporary file, fsync, rename): a failed save leaves the old file.
// Saves queued for the writer thread go first, so this one is the newest.
bool Push::Save(const std::string& path, const std::shared_ptr<Persistant>& persistant_Score) {
    RecordWriter::Wait(path);
    SavedMatch::EnsureDataFolder();
    return FileReports::Saved(GameFile::Match, path, SaveRecordFile(path, persistant_Score));
}

std::shared_ptr<Persistant> Push::Load(const std::string& path) {
    auto result = LoadRecordFile<Persistant>(path);
    if (!result) {
        Debug::Log("saved match not read from " + path + ": " + result.Err().ToString());
        return nullptr;
    }
    return std::move(result).Value();
}

bool Push::SaveVersionCode(const std::string& path, const std::shared_ptr<Version_info>& version) {
    RecordWriter::Wait(path);
    SavedMatch::EnsureDataFolder();
    return FileReports::Saved(GameFile::Version, path, SaveRecordFile(path, version));
}

namespace {
template <class T>
void EmptyOrCreate(SharedList<T>& list) {
    if (list) list->clear();  // kept in place: the record may share the list
    else list = std::make_shared<std::vector<T>>();
}
}  // namespace

void Push::Update_Persistant_Data(const std::shared_ptr<PlayerObject>& nextplayer) {
    Persistant& d = *stored_data;
    EmptyOrCreate(d.pieces);
    EmptyOrCreate(d.piece_locations);
    EmptyOrCreate(d.pocketed);
    EmptyOrCreate(d.pocketer);
    for (GameObject* piece : AIControl::allgeeties) {
        const auto* flags = piece->GetComponent<striker_collision>();
        Vector3 p = piece->transform.position();
        d.pieces->push_back(piece->name);
        d.piece_locations->push_back(std::make_shared<SPosition>(SPosition{p.x, p.y, p.z}));
        d.pocketed->push_back(flags && flags->pocketed);
        d.pocketer->push_back(flags ? flags->pocketer : std::string());
    }
    GameObject* queen = GameObject::Find("Queen");
    if (!queen) queen = AIControl::queengeetie;  // a hidden queen is still the queen
    const auto* queenFlags = queen ? queen->GetComponent<striker_collision>() : nullptr;
    d.queencover = queenFlags && queenFlags->covered;
    d.whitescore = Pocket::whitescore;
    d.blackscore = Pocket::blackscore;
    d.owedwhitepieces = Pocket::owedwhitepieces;
    d.owedblackpieces = Pocket::owedblackpieces;
    d.currentplayer = nextplayer;
    // The file work happens on the writer thread: the frame that judges a turn does not wait for the disk.
    SavedMatch::EnsureDataFolder();
    if (SavedMatch::markerOwed) {
        auto version = std::make_shared<Version_info>();
        version->version_code = 2;
        const std::string markerPath = SavedMatch::VersionInfoPath();
        SaveRecordFileInBackground(markerPath, version, [markerPath](const engine::nrbf::Result<void>& r) {
            SavedMatch::markerOwed = !FileReports::Saved(GameFile::Version, markerPath, r);
        });
    }
    const std::string path = SavedMatch::PlayerInfoPath();
    SaveRecordFileInBackground(path, stored_data, [path](const engine::nrbf::Result<void>& r) {
        FileReports::Saved(GameFile::Match, path, r);
    });
}

void AIControl::Create_VersionInfoFile() {
    const bool written = SavedMatch::WriteMarker();
    // An older version's match is discarded once: moved aside, so that nothing is ever lost for good.
    const std::string path = SavedMatch::PlayerInfoPath();
    RecordWriter::Wait(path);
    bool gone = InspectEntry(path).kind == EntryKind::Missing;
    if (!gone) {
        auto aside = SetAside(path);
        if (aside) Debug::Log("saved match " + path + " has no version marker (an older version's); moved aside to " +
                              aside.Value().string());
        gone = bool(aside);
    }
    // With neither done (a folder that cannot be written) a reload would only come back here.
    if (!written && !gone) {
        Debug::Log("saved match " + path + " could neither be moved aside nor be marked as this version's; it is "
                   "left as it is");
        return;
    }
    SceneManager::LoadScene(0);
}

std::shared_ptr<Persistant> SavedMatch::LoadOrSetAside(const std::string& path) {
    RecordWriter::Wait(path);
    const Entry entry = InspectEntry(path);
    if (entry.kind == EntryKind::Missing) return nullptr;
    auto result = LoadRecordFile<Persistant>(path);
    if (result) return std::move(result).Value();
    auto aside = SetAside(path);
    FileReports::SetAside(GameFile::Match, path, result.Err().ToString(), aside ? aside.Value().string() : "",
                          aside ? "" : aside.Err().ToString());
    return nullptr;
}

SavedMatch::Marker SavedMatch::CheckMarker() {
    const std::string path = VersionInfoPath();
    RecordWriter::Wait(path);
    const Entry entry = InspectEntry(path);
    if (entry.kind == EntryKind::Missing) return Marker::Missing;
    auto marker = LoadRecordFile<Version_info>(path);
    if (marker) return Marker::Present;
    // Something is there, so the match beside it is this version's: it is read on its own merits. The marker is
    // made good again (a folder in its way is moved aside first; a file would simply be replaced).
    std::string reason = marker.Err().ToString();
    if (entry.kind == EntryKind::Unknown) {
        Debug::Log("version file " + path + " cannot be looked at (" + entry.error + "); the saved match is kept");
        return Marker::Present;
    }
    auto aside = SetAside(path);
    Debug::Log("version file " + path + " cannot be read (" + reason + "); the saved match is kept" +
               (aside ? ", the marker moved aside to " + aside.Value().string() : std::string()) +
               " and written again");
    WriteMarker();
    return Marker::Present;
}

bool SavedMatch::WriteMarker() {
    auto version = std::make_shared<Version_info>();
    version->version_code = 2;
    markerOwed = !Push::SaveVersionCode(VersionInfoPath(), version);
    return !markerOwed;
}

void SavedMatch::Delete(const std::string& path) {
    RecordWriter::Wait(path);
    if (InspectEntry(path).kind == EntryKind::File) File::Delete(path);
}

void SavedMatch::RemoveStaleTemporaries() {
    static std::string swept;
    const std::string folder = Application::persistentDataPath;
    if (folder == swept) return;
    swept = folder;
    RecordWriter::WaitAll();  // this run's own saves are not leftovers
    static constexpr std::string_view kNames[] = {"PlayerInfo.dat", "VersionInfo.dat", "Sound.dat"};
    if (int n = carrom::RemoveStaleTemporaries(folder, kNames))
        Debug::Log("removed " + std::to_string(n) + " temporary file" + (n == 1 ? "" : "s") +
                   " left by interrupted saves in " + folder);
}

void SavedMatch::EnsureDataFolder() {
    const std::string folder = Application::persistentDataPath;
    if (InspectEntry(folder).kind != EntryKind::Missing) return;
    std::string error;
    if (Application::EnsureFolder(folder, &error)) Debug::Log("data folder " + folder + " was gone; made again");
}

}  // namespace carrom
