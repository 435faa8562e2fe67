// The saved match: saving and loading the match record and the version marker, filling the record from the board,
// discarding a match saved by an older version, and setting aside a saved match that cannot be read.
#include "core/SavedMatch.h"

#include <filesystem>
#include <system_error>

#include "core/AIControl.h"
#include "core/Push.h"
#include "core/records/RecordFile.h"
#include "opponent/striker_collision.h"
#include "rules/Pocket.h"

namespace carrom {

// Every save replaces the whole file atomically (temporary file, fsync, rename): a failed save leaves the old file.
bool Push::Save(const std::string& path, const std::shared_ptr<Persistant>& persistant_Score) {
    auto result = SaveRecordFile(path, persistant_Score);
    if (!result) {
        Debug::Log("saved match not written to " + path + ": " + result.Err().ToString());
        return false;
    }
    return true;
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
    auto result = SaveRecordFile(path, version);
    if (!result) {
        Debug::Log("version file not written to " + path + ": " + result.Err().ToString());
        return false;
    }
    return true;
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
    Save(SavedMatch::PlayerInfoPath(), stored_data);
}

void AIControl::Create_VersionInfoFile() {
    auto version = std::make_shared<Version_info>();
    version->version_code = 2;
    Push::SaveVersionCode(SavedMatch::VersionInfoPath(), version);
    File::Delete(SavedMatch::PlayerInfoPath());
    SceneManager::LoadScene(0);
}

std::shared_ptr<Persistant> SavedMatch::LoadOrSetAside(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return nullptr;
    auto result = LoadRecordFile<Persistant>(path);
    if (result) return std::move(result).Value();

    const std::string reason = result.Err().ToString();
    const std::string aside = SetAsidePath(path);
    std::filesystem::rename(path, aside, ec);  // replaces an older set-aside file
    if (ec)
        Debug::Log("saved match " + path + " cannot be read (" + reason + ") and was not moved aside to " + aside +
                   ": " + ec.message() + "; it is treated as no saved match");
    else
        Debug::Log("saved match " + path + " cannot be read (" + reason + "); moved aside to " + aside +
                   " and treated as no saved match");
    return nullptr;
}

}  // namespace carrom
