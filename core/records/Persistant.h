// Persistant: the saved match. Field order is the order of the members in the file.
#pragma once

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "core/records/Binding.h"
#include "core/records/PlayerObject.h"
#include "core/records/Persistant_GameTracker.h"
#include "core/records/SPosition.h"

namespace carrom {

struct Persistant {
    bool photon_game = false;  // an online match
    NullableString game_mode;  // never set; always absent
    std::int32_t owedwhitepieces = 0;
    std::int32_t owedblackpieces = 0;
    std::int32_t blackscore = 0;  // board scores
    std::int32_t whitescore = 0;
    std::int32_t black_gamescore = 0;  // game totals
    std::int32_t white_gamescore = 0;
    SharedList<std::shared_ptr<SPosition>> piece_locations;  // absent until the first save; then one per piece
    bool boardrotation = false;                              // never set
    SharedList<NullableString> pieces;                       // scene name of each piece
    SharedList<bool> pocketed;                               // each piece's pocketed flag
    SharedList<NullableString> pocketer;                     // playername of whoever's turn pocketed it, or empty
    bool queencover = false;
    bool loadnextgame = false;
    std::shared_ptr<PlayerObject> player1;
    std::shared_ptr<PlayerObject> player2;
    std::shared_ptr<PlayerObject> currentplayer;  // the same record as player1 or player2
    NullableString who_covered;
    SharedList<std::shared_ptr<Persistant_GameTracker>> CurrentGameTracker;  // judged turns, oldest first
    std::shared_ptr<Persistant_GameTracker> pocketed_in_turn;                // the last judged turn
    bool gamewon = false;
    bool nextboardmenu = false;
    bool replacementmode = false;  // never set
    bool ai_break = false;
    bool two_player = false;
    bool flipboard = false;
    bool extra_reset = false;
    bool rotatehack = false;

    static constexpr std::string_view kClassName = "Persistant";
    static auto Fields() {
        using R = Persistant;
        using records::Field;
        return std::make_tuple(
            Field{"photon_game", &R::photon_game}, Field{"game_mode", &R::game_mode},
            Field{"owedwhitepieces", &R::owedwhitepieces}, Field{"owedblackpieces", &R::owedblackpieces},
            Field{"blackscore", &R::blackscore}, Field{"whitescore", &R::whitescore},
            Field{"black_gamescore", &R::black_gamescore}, Field{"white_gamescore", &R::white_gamescore},
            Field{"piece_locations", &R::piece_locations}, Field{"boardrotation", &R::boardrotation},
            Field{"pieces", &R::pieces}, Field{"pocketed", &R::pocketed}, Field{"pocketer", &R::pocketer},
            Field{"queencover", &R::queencover}, Field{"loadnextgame", &R::loadnextgame}, Field{"player1", &R::player1},
            Field{"player2", &R::player2}, Field{"currentplayer", &R::currentplayer},
            Field{"who_covered", &R::who_covered}, Field{"CurrentGameTracker", &R::CurrentGameTracker},
            Field{"pocketed_in_turn", &R::pocketed_in_turn}, Field{"gamewon", &R::gamewon},
            Field{"nextboardmenu", &R::nextboardmenu}, Field{"replacementmode", &R::replacementmode},
            Field{"ai_break", &R::ai_break}, Field{"two_player", &R::two_player}, Field{"flipboard", &R::flipboard},
            Field{"extra_reset", &R::extra_reset}, Field{"rotatehack", &R::rotatehack});
    }
};

}  // namespace carrom
