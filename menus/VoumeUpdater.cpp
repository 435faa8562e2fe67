// The settings controller: loading and saving "/Sound.dat", first-run defaults, showing the stored settings on the
// menus at start-up, the player rating and the rate-the-game check.
//
// Start-up shows the stored values on the controls without firing their change handlers: the handlers would only
// write back what was just read, and the other components they reach have not started yet.
#include "menus/VoumeUpdater.h"

#include <cmath>
#include <cstdio>

#include "core/AIControl.h"
#include "core/DumpHelpers.h"
#include "core/FileReports.h"
#include "core/SavedMatch.h"
#include "core/records/RecordFile.h"
#include "engine/core/Engine.h"
#include "engine/core/StateRegistry.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace carrom {

namespace {

// 32-bit two's-complement wrap-around, as the counters' arithmetic has always behaved.
std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

void Show(Dropdown* d, int index) {
    if (!d) return;
    if (!d->options.empty() && (index < 0 || index >= static_cast<int>(d->options.size()))) {
        Debug::Log("settings: " + d->gameObject->name + " has no option " + std::to_string(index));
        return;
    }
    d->SetValueWithoutNotify(index);
}

}  // namespace

bool VoumeUpdater::Save(const std::string& path, const std::shared_ptr<VolumeMemory>& record) {
    RecordWriter::Wait(path);  // saves queued before this one are older
    SavedMatch::EnsureDataFolder();
    return FileReports::Saved(GameFile::Settings, path, SaveRecordFile(path, record));
}

std::shared_ptr<VolumeMemory> VoumeUpdater::Load(const std::string& path) {
    auto result = LoadRecordFile<VolumeMemory>(path);
    if (!result) {
        Debug::Log("settings file " + path + " cannot be read: " + result.Err().ToString() +
                   "; the settings keep their current values");
        return nullptr;
    }
    return std::move(result).Value();
}

bool VoumeUpdater::SaveSettings() {
    // On the writer thread: a change of a setting never waits for the disk. The outcome is reported once a frame.
    const std::string path = SettingsPath();
    SavedMatch::EnsureDataFolder();
    SaveRecordFileInBackground(path, SoundVol, [path](const engine::nrbf::Result<void>& r) {
        FileReports::Saved(GameFile::Settings, path, r);
    });
    return true;
}

void VoumeUpdater::Start() {
    const std::string path = SettingsPath();
    SavedMatch::RemoveStaleTemporaries();  // the first start-up of a run, before anything is written
    RecordWriter::Wait(path);
    // Within a run the settings in memory stand once they were loaded or made: a later scene load must not bring
    // back a stale file, or the first-run defaults, because a save failed. The failed save is tried again.
    if (settingsInMemory && FileReports::Failing(path)) {
        ApplyToScene(*SoundVol);
        SaveSettings();
        return;
    }
    const Entry entry = InspectEntry(path);
    if (entry.kind == EntryKind::Missing) {
        if (settingsInMemory) {  // the file went away during the run: written again from memory
            ApplyToScene(*SoundVol);
            SaveSettings();
            return;
        }
        Debug::Log("sound file not found");
        FirstRun();
        return;
    }
    auto loaded = LoadRecordFile<VolumeMemory>(path);
    if (!loaded) {
        // Set aside as a damaged saved match is; the game goes on with the settings in memory, or else with the
        // first-run defaults (not an empty record, which would be written back over the player's counters).
        auto aside = SetAside(path);
        FileReports::SetAside(GameFile::Settings, path, loaded.Err().ToString(), aside ? aside.Value().string() : "",
                              aside ? "" : aside.Err().ToString());
        if (settingsInMemory) {
            ApplyToScene(*SoundVol);
            SaveSettings();
        } else {
            SoundVol = std::make_shared<VolumeMemory>();
            FirstRun();
        }
        return;
    }
    SoundVol = std::move(loaded).Value();
    settingsInMemory = true;
    ApplyToScene(*SoundVol);
}

void VoumeUpdater::ApplyToScene(VolumeMemory& v) {
    if (mainmenu_slider) mainmenu_slider->SetValueWithoutNotify(v.volume);
    if (v.zenmode) ApplyZenAtStartUp();
    ApplyBoardStyle(v.board_style == 1);
    if (v.game_mode == "freestyle") {
        Show(game_mode_dropdown, 1);
    } else {
        Show(game_mode_dropdown, 0);
        v.game_mode = "standard";
    }
    AIControl::ai_difficulty = v.ai_difficulty;
    Show(dropdowndifficulty, v.ai_difficulty);
    if (control_reminders_toggle) control_reminders_toggle->SetIsOnWithoutNotify(v.controls_reminder != 0);
    if (v.games_played != 0) {
        AdjustWins(v);  // saved with the next save
        if (player_rating) player_rating->text = RatingText(Rating(v));
    }
}

void VoumeUpdater::FirstRun() {
    ApplyZenAtStartUp();
    VolumeMemory& v = *SoundVol;
    v.game_mode = "standard";
    v.zenmode = true;
    if (mainmenu_slider) v.volume = mainmenu_slider->value();
    if (dropdowndifficulty) v.ai_difficulty = dropdowndifficulty->value();
    AIControl::ai_difficulty = v.ai_difficulty;
    v.controls_reminder = 1;
    if (control_reminders_toggle) control_reminders_toggle->SetIsOnWithoutNotify(true);
    v.player1_displayname = "player1";
    v.player2_displayname = "player2";
    settingsInMemory = true;
    SaveSettings();
}

void VoumeUpdater::ApplyZenAtStartUp() {
    if (GameObject* room = GameObject::Find("Room")) room->SetActive(false);
    if (directional_light) directional_light->transform().SetRotation(Quaternion::Euler(331.5f, 180, 180));
    if (area_light) area_light->intensity = 10.6f;
    Show(backgroundoptions, 1);
    Show(moresettings_backgroundoptions, 1);
}

void VoumeUpdater::ShowBoardStyle(GameObject* artisanDesign, GameObject* artisanFrame, GameObject* firstDesign,
                                  GameObject* firstFrame, bool artisan) {
    if (artisanDesign) artisanDesign->SetActive(artisan);
    if (artisanFrame) artisanFrame->SetActive(artisan);
    if (firstDesign) firstDesign->SetActive(!artisan);
    if (firstFrame) {
        // The first frame stays active; only its renderers are switched.
        std::vector<Renderer*> renderers;
        firstFrame->GetComponentsInChildren<Renderer>(renderers, true);
        for (Renderer* r : renderers) r->enabled = !artisan;
    }
}

void VoumeUpdater::ApplyBoardStyle(bool artisan) {
    ShowBoardStyle(Artisan_board_design, Artisan_Board_frame, OG_board_design, OG_Board_frame, artisan);
    Show(main_menu_board_options, artisan ? 1 : 0);
    Show(board_options, artisan ? 1 : 0);
}

void VoumeUpdater::AdjustWins(VolumeMemory& v) {
    std::int32_t sum = Wrap(std::int64_t{v.beginner_games_won} + v.medium_games_won + v.expert_games_won);
    if (sum < v.games_won) v.beginner_games_won = Wrap(std::int64_t{v.beginner_games_won} + v.games_won - sum);
}

float VoumeUpdater::Rating(const VolumeMemory& v) {
    std::int32_t points = Wrap(std::int64_t{v.beginner_games_won} + 2 * std::int64_t{v.medium_games_won} +
                               3 * std::int64_t{v.expert_games_won});
    float E = static_cast<float>(points) / static_cast<float>(v.games_won);
    if (std::isnan(E)) E = 1;
    std::int32_t W = 0;
    if (v.games_played == -1) W = Wrap(-std::int64_t{v.games_won});
    else if (v.games_played != 0) W = v.games_won / v.games_played;
    float F = static_cast<float>(v.games_played) / static_cast<float>(Wrap(std::int64_t{v.games_played} + 3));
    return E * (static_cast<float>(W) * F + F * 50);
}

std::string VoumeUpdater::RatingText(float rating) {
    if (std::isnan(rating)) return "NaN";
    if (std::isinf(rating)) return rating > 0 ? "Infinity" : "-Infinity";
    double r = rating;
    if (std::fabs(r) < 1e15) r = std::nearbyint(r * 100.0) / 100.0;  // the default rounding mode: ties to even
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, std::fabs(r) < 1e15 ? "%.2f" : "%.17g", r);
    std::string s = buffer;
    if (s.find('.') != std::string::npos && s.find('e') == std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

bool VoumeUpdater::RatePromptDue() { return SoundVol->games_played == 3 && !SoundVol->asked_to_rate_game; }

void VoumeUpdater::Check_Playstore() {
    if (!RatePromptDue()) return;
    if (mainmenu) mainmenu->SetActive(false);
    if (rategamemenu) rategamemenu->SetActive(true);
    if (iosbutton) iosbutton->SetActive(false);
    SoundVol->asked_to_rate_game = true;
    SaveSettings();
}

Json VoumeUpdater::SettingsJson(const std::shared_ptr<VolumeMemory>& record) {
    if (!record) return nullptr;
    Json s;
    const VolumeMemory& v = *record;
    s["zenmode"] = v.zenmode;
    s["board_style"] = v.board_style;
    s["player1_displayname"] = dump::Str(v.player1_displayname);
    s["player2_displayname"] = dump::Str(v.player2_displayname);
    s["game_mode"] = dump::Str(v.game_mode);
    s["volume"] = dump::Num(v.volume);
    s["ai_difficulty"] = v.ai_difficulty;
    s["controls_reminder"] = v.controls_reminder;
    s["ad_finished"] = v.ad_finished;
    s["ad_already_played_recently"] = v.ad_already_played_recently;
    s["games_played"] = v.games_played;
    s["games_won"] = v.games_won;
    s["asked_to_rate_game"] = v.asked_to_rate_game;
    s["game_rated"] = v.game_rated;
    s["expert_games_won"] = v.expert_games_won;
    s["medium_games_won"] = v.medium_games_won;
    s["beginner_games_won"] = v.beginner_games_won;
    s["update_reset"] = v.update_reset;
    return s;
}

void VoumeUpdater::DumpSceneValues(Json& o) {
    // The rating as the settings controller in the scene shows it.
    o["player_rating"] = nullptr;
    if (Engine::current) {
        for (const auto& go : Engine::current->scene().objects()) {
            if (auto* u = go->GetComponent<VoumeUpdater>(); u && u->player_rating) {
                o["player_rating"] = u->player_rating->text;
                break;
            }
        }
    }
}

}  // namespace carrom
