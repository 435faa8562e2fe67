// Settings record persistence.
#include "menus/VoumeUpdater.h"

#include "core/DumpHelpers.h"
#include "core/records/RecordFile.h"

namespace carrom {

bool VoumeUpdater::SaveSettings() {
    auto result = SaveRecordFile(SettingsPath(), SoundVol);
    if (!result) {
        Debug::Log("settings not saved to " + SettingsPath() + ": " + result.Err().ToString());
        return false;
    }
    return true;
}

void VoumeUpdater::DumpState(Json& o) {
    Json s;
    const VolumeMemory& v = *SoundVol;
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
    o["SoundVol"] = s;
}

}  // namespace carrom
