// The rules component's class-wide first values, its start-up, the score display and the foul message.
#include "rules/Rules.h"

#include "core/DumpHelpers.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/UI.h"
#include "online/PhotonControl.h"
#include "rules/Pocket.h"

namespace carrom {

namespace {
// Finds the object by name and hands back either the object itself or its component of type T. A
// missing object is logged and gives null, so the fields filled from here can be null and need a
// test before use.
template <class T>
T* Wire(Scene* s, const char* name) {
    GameObject* go = s->FindAny(name);
    if (!go) {
        Debug::Log(std::string("Rules: scene object ") + name + " is missing");
        return nullptr;
    }
    // The two branches return different types, so the choice must be made at compile time; with a
    // plain if, GetComponent would also be instantiated for GameObject.
    if constexpr (std::is_same_v<T, GameObject>) return go;
    else return go->GetComponent<T>();
}
void SetText(Text* t, const std::string& s) {
    if (t) t->text = s;
}
}  // namespace

void Rules::Start() {
    // queen and board_winner are class-wide and outlive one scene. A true left over in
    // board_winner would carry CheckForWinner past its last test with no ninth piece pocketed.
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
    // AddBoardWinToGameScore blanks the board scores when a board is won; without this return the
    // next frame would write the numbers back.
    if (round_finished) return;
    SetText(whitescoredisplay, std::to_string(Pocket::whitescore));
    SetText(blackscoredisplay, std::to_string(Pocket::blackscore));
    SetText(white_gamescore, std::to_string(Pocket::whitegamescore));
    SetText(black_gamescore, std::to_string(Pocket::blackgamescore));
}

// The text is taken by value, so the running coroutine keeps its own copy even after foulMessage
// is cleared for the next judgement. With frames of 0.5 seconds the loop runs four times.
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


}  // namespace carrom
