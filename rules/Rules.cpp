// Class-wide state of the rules and the pockets: first values per process, resets per pocket start-up.
#include "rules/Rules.h"

#include "core/DumpHelpers.h"
#include "rules/Pocket.h"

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

void Pocket::InitialiseProcess() {
    whitescore = blackscore = whitegamescore = blackgamescore = 0;
    owedwhitepieces = owedblackpieces = 0;
    pocketed_in_turn = std::make_shared<GameTracker>();
    CurrentGameTracker.clear();
    audioplayed = false;
}

void Pocket::Start() {
    whitescore = blackscore = 0;
    owedwhitepieces = owedblackpieces = 0;
    audio = gameObject->GetComponent<AudioSource>();
    starting_volume = audio ? audio->volume : 1.0f;
    striker = GameObject::Find("CueDisk");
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

void Pocket::DumpState(Json& o) {
    o["whitescore"] = Pocket::whitescore;
    o["blackscore"] = Pocket::blackscore;
    o["whitegamescore"] = Pocket::whitegamescore;
    o["blackgamescore"] = Pocket::blackgamescore;
    o["owedwhitepieces"] = Pocket::owedwhitepieces;
    o["owedblackpieces"] = Pocket::owedblackpieces;
    o["pocketed_in_turn"] = Pocket::pocketed_in_turn ? dump::Tracker(*Pocket::pocketed_in_turn) : Json(nullptr);
    Json list = Json::array();
    for (auto& t : Pocket::CurrentGameTracker) list.push_back(dump::Tracker(*t));
    o["CurrentGameTracker"] = list;
    o["audioplayed"] = Pocket::audioplayed;
}

}  // namespace carrom
