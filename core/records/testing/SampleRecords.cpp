// Builders of the sample records.
#include "core/records/testing/SampleRecords.h"

#include <string>

namespace carrom::samples {

// Builds sample records from fixed values and remainders, with no randomness, so the same argument
// gives equal contents each time. MakeMatch fills four parallel lists, where one index means one
// piece, then appends turns whose contents follow from the turn number. MakeSettings fills a
// separate record and shares nothing with the match.
std::shared_ptr<Persistant> MakeMatch(int turns) {
    auto match = std::make_shared<Persistant>();
    match->owedwhitepieces = 1;
    match->blackscore = 3;
    match->whitescore = 4;
    match->white_gamescore = 12;
    match->black_gamescore = 7;
    match->player1 = PlayerObject::Make("player1", "player", "white");
    match->player2 = PlayerObject::Make("AI", "AI", "black");
    // Shares the pointer instead of copying, so a change made through currentplayer shows in
    // player1 too.
    match->currentplayer = match->player1;
    match->who_covered = "white";
    match->queencover = true;
    match->ai_break = true;
    match->piece_locations = std::make_shared<std::vector<std::shared_ptr<SPosition>>>();
    match->pieces = std::make_shared<std::vector<NullableString>>();
    match->pocketed = std::make_shared<std::vector<bool>>();
    match->pocketer = std::make_shared<std::vector<NullableString>>();
    // Index 0 is the Queen, 1 to 9 are White1 to White9, and 10 to 18 are Black1 to Black9.
    for (int i = 0; i < 19; ++i) {
        std::string name = i == 0 ? "Queen" : (i <= 9 ? "White" + std::to_string(i) : "Black" + std::to_string(i - 9));
        // True for 1, 5, 9, 13 and 17; below, 1, 9 and 17 are credited to player1, 5 and 13 to AI.
        const bool pocketed = i % 4 == 1;
        auto position = std::make_shared<SPosition>();
        position->x = pocketed ? 9.5f : -3.1f + 0.37f * static_cast<float>(i);
        position->y = 0.2125f;
        position->z = pocketed ? -9.5f : 2.75f - 0.29f * static_cast<float>(i);
        match->piece_locations->push_back(position);
        match->pieces->push_back(name);
        match->pocketed->push_back(pocketed);
        match->pocketer->push_back(pocketed ? (i % 8 == 1 ? "player1" : "AI") : "");
    }
    match->CurrentGameTracker = std::make_shared<std::vector<std::shared_ptr<Persistant_GameTracker>>>();
    for (int t = 0; t < turns; ++t) {
        auto turn = std::make_shared<Persistant_GameTracker>();
        // Turn 3 gets Black4; turn 21 gets Black4 and then the Queen, as it divides by 7 too.
        if (t % 3 == 0)
            turn->pocketed_gotis->push_back(t % 2 ? "Black" + std::to_string(t % 9 + 1)
                                                  : "White" + std::to_string(t % 9 + 1));
        if (t % 7 == 0) turn->pocketed_gotis->push_back("Queen");
        turn->discpotted = t % 11 == 5;
        match->CurrentGameTracker->push_back(turn);
    }
    // With no turns the list is empty and back() would be undefined, so a fresh record is used.
    match->pocketed_in_turn =
        turns > 0 ? match->CurrentGameTracker->back() : std::make_shared<Persistant_GameTracker>();
    return match;
}

std::shared_ptr<VolumeMemory> MakeSettings() {
    auto settings = std::make_shared<VolumeMemory>();
    settings->zenmode = true;
    settings->board_style = 1;
    settings->player1_displayname = "player1";
    settings->player2_displayname = "player2";
    settings->game_mode = "standard";
    settings->volume = 0.8f;
    settings->ai_difficulty = 1;
    settings->controls_reminder = 1;
    settings->games_played = 12;
    settings->games_won = 7;
    settings->asked_to_rate_game = true;
    // The three levels add up to games_won: 1 + 2 + 4 = 7.
    settings->expert_games_won = 1;
    settings->medium_games_won = 2;
    settings->beginner_games_won = 4;
    return settings;
}

}  // namespace carrom::samples
