// Class-wide state of the rules and the pockets: first values per process, resets per pocket start-up.
#include "rules/Rules.h"

#include "core/DumpHelpers.h"

namespace carrom {

void Rules::InitialiseProcess() {
    board_winner = false;
    fouled = false;
    player1 = std::make_shared<PlayerObject>();
    player2 = std::make_shared<PlayerObject>();
    currentplayer = std::make_shared<PlayerObject>();
    opponentplayer = std::make_shared<PlayerObject>();
    in_turn_whitescore = in_turn_blackscore = 0;
    queen = nullptr;
    stored_pocketed_in_turn.reset();
}

void Rules::DumpState(Json& o) {
    o["board_winner"] = Rules::board_winner;
    o["fouled"] = Rules::fouled;
    o["player1"] = dump::Player(Rules::player1);
    o["player2"] = dump::Player(Rules::player2);
    o["currentplayer"] = dump::Player(Rules::currentplayer);
    o["opponentplayer"] = dump::Player(Rules::opponentplayer);
    o["in_turn_whitescore"] = Rules::in_turn_whitescore;
    o["in_turn_blackscore"] = Rules::in_turn_blackscore;
    o["queen"] = dump::Obj(Rules::queen);
}


}  // namespace carrom
