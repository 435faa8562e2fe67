// VolumeMemory: the settings record ("/Sound.dat"). A new record has every member zero, false or absent.
#pragma once

#include <cstdint>
#include <tuple>

#include "core/records/Binding.h"

namespace carrom {

// Holds the player's settings as plain values, together with a table that ties each stored name to
// its member. Fields returns pointers to members rather than values, so one table serves every
// instance, for reading as well as writing. The type has to be listed in GameRecordRegistry to be
// known there.
struct VolumeMemory {
    bool zenmode = false;
    std::int32_t board_style = 0;  // 0 first design, 1 Artisan
    NullableString player1_displayname;
    NullableString player2_displayname;
    NullableString game_mode;  // "standard" or "freestyle"
    // Scales the pieces' collision sound: at 0, the value in a new record, that sound plays at
    // level 0.
    float volume = 0;
    std::int32_t ai_difficulty = 0;      // 0, 1 or 2
    std::int32_t controls_reminder = 0;  // 1 show control hints
    bool ad_finished = false;            // kept as loaded
    bool ad_already_played_recently = false;
    std::int32_t games_played = 0;
    std::int32_t games_won = 0;
    bool asked_to_rate_game = false;
    bool game_rated = false;
    std::int32_t expert_games_won = 0;
    std::int32_t medium_games_won = 0;
    std::int32_t beginner_games_won = 0;
    bool update_reset = false;  // kept as loaded

    static constexpr std::string_view kClassName = "VolumeMemory";
    // Lists all eighteen members in declaration order. A member added above but left out here
    // still compiles, yet is missing from the table.
    static auto Fields() {
        using R = VolumeMemory;
        using records::Field;
        return std::make_tuple(
            Field{"zenmode", &R::zenmode}, Field{"board_style", &R::board_style},
            Field{"player1_displayname", &R::player1_displayname},
            Field{"player2_displayname", &R::player2_displayname}, Field{"game_mode", &R::game_mode},
            Field{"volume", &R::volume}, Field{"ai_difficulty", &R::ai_difficulty},
            Field{"controls_reminder", &R::controls_reminder}, Field{"ad_finished", &R::ad_finished},
            Field{"ad_already_played_recently", &R::ad_already_played_recently},
            Field{"games_played", &R::games_played}, Field{"games_won", &R::games_won},
            Field{"asked_to_rate_game", &R::asked_to_rate_game}, Field{"game_rated", &R::game_rated},
            Field{"expert_games_won", &R::expert_games_won}, Field{"medium_games_won", &R::medium_games_won},
            Field{"beginner_games_won", &R::beginner_games_won}, Field{"update_reset", &R::update_reset});
    }
};

}  // namespace carrom
