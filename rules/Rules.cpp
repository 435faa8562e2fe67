// The rules component's class-wide first values, its start-up, the score display and the foul message.
#include "rules/Rules.h"

#include "core/DumpHelpers.h"
#include "online/PhotonControl.h"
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
    stored_pocketed_in_turn = std::make_shared<Persistant_GameTracker>();
}

namespace {
template <class T>
T* Wire(Scene* s, const char* name) {
    GameObject* go = s->FindAny(name);
    if (!go) {
        Debug::Log(std::string("Rules: scene object ") + name + " is missing");
        return nullptr;
    }
    if constexpr (std::is_same_v<T, GameObject>) return go;
    else return go->GetComponent<T>();
}
void SetText(Text* t, const std::string& s) {
    if (t) t->text = s;
}
}  // namespace

void Rules::Start() {
    queen = GameObject::Find("Queen");
    board_winner = false;
    Scene* s = gameObject->scene;
    foul_Info_GO = Wire<GameObject>(s, "FoulPanel");
    foul_info = Wire<Text>(s, "FoulText");
    white_gamescore = Wire<Text>(s, "WhiteGameScore");
    black_gamescore = Wire<Text>(s, "BlackGameScore");
    whitescoredisplay = Wire<Text>(s, "WhiteBoardScore");
    blackscoredisplay = Wire<Text>(s, "BlackBoardScore");
    white_owns_pink = Wire<GameObject>(s, "WhiteOwnsPink");
    black_owns_pink = Wire<GameObject>(s, "BlackOwnsPink");
    pausemenu = Wire<GameObject>(s, "pausemenu");
    ios_button = Wire<GameObject>(s, "ios_button");
    nextboardmenu = Wire<GameObject>(s, "nextboardmenu");
    gameovermenu = Wire<GameObject>(s, "gameovermenu");
    gamewinnertext = Wire<Text>(s, "GameWinnerText");
    boardwinnertext = Wire<Text>(s, "BoardWinnerText");
    if (GameObject* pc = s->FindAny("PhotonController")) photon = pc->GetComponent<PhotonControl>();
}

void Rules::Update() {
    if (round_finished) return;
    SetText(whitescoredisplay, std::to_string(Pocket::whitescore));
    SetText(blackscoredisplay, std::to_string(Pocket::blackscore));
    SetText(white_gamescore, std::to_string(Pocket::whitegamescore));
    SetText(black_gamescore, std::to_string(Pocket::blackgamescore));
}

Routine Rules::Set_Foul_Text(std::string text) {
    float elapsed = 0;
    const float limit = 2.0f;
    while (elapsed < limit) {
        elapsed += Time::deltaTime;
        SetText(foul_info, text);
        if (foul_Info_GO) foul_Info_GO->SetActive(true);
        co_await EndOfFrame();
    }
    if (foul_Info_GO) foul_Info_GO->SetActive(false);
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
    if (stored_pocketed_in_turn) {
        Json names = Json::array();
        if (stored_pocketed_in_turn->pocketed_gotis)
            for (auto& n : *stored_pocketed_in_turn->pocketed_gotis) names.push_back(dump::Str(n));
        o["stored_pocketed_in_turn"] = Json{{"pocketed_gotis", names},
                                            {"shot_taker", dump::Str(stored_pocketed_in_turn->shot_taker)},
                                            {"discpotted", stored_pocketed_in_turn->discpotted}};
    } else {
        o["stored_pocketed_in_turn"] = nullptr;
    }
}

}  // namespace carrom
