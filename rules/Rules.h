// The rules component on "AIController": judges each turn under the standard or the freestyle rules, puts pieces
// back on the board, ends boards and games, and shows the foul message and the scores.
#pragma once
#include "core/Common.h"
#include "core/DumpHelpers.h"
#include "core/SharedState.h"
#include "core/records/Persistant_GameTracker.h"
#include "core/records/PlayerObject.h"
#include "engine/ui/UI.h"

namespace carrom {

using PlayerRef = std::shared_ptr<PlayerObject>;
class PhotonControl;
class striker_collision;

class Rules : public Component {
public:
    // Class-wide match state: field, first value, scene references (core/SharedState.h).
    static SharedState& Shared() {
        static SharedState s("Rules");
        return s;
    }
    static inline auto& board_winner = Shared().Value<bool>("board_winner");
    static inline auto& fouled = Shared().Value<bool>("fouled");
    static inline auto& player1 = Shared().Value<PlayerRef>("player1", Fresh, dump::Player);
    static inline auto& player2 = Shared().Value<PlayerRef>("player2", Fresh, dump::Player);
    static inline auto& currentplayer = Shared().Value<PlayerRef>("currentplayer", Fresh, dump::Player);
    static inline auto& opponentplayer = Shared().Value<PlayerRef>("opponentplayer", Fresh, dump::Player);
    static inline auto& in_turn_whitescore = Shared().Value<int>("in_turn_whitescore");
    static inline auto& in_turn_blackscore = Shared().Value<int>("in_turn_blackscore");
    static inline auto& queen = Shared().SceneRef<GameObject*>("queen");
    static inline auto& stored_pocketed_in_turn = Shared().Value<std::shared_ptr<Persistant_GameTracker>>(
        "stored_pocketed_in_turn", Fresh, dump::StoredTurn);

    // Scene references, wired by name at start-up (scene/RulesScene.cpp builds them).
    GameObject* foul_Info_GO = nullptr;
    Text* foul_info = nullptr;
    Text* white_gamescore = nullptr;
    Text* black_gamescore = nullptr;
    Text* whitescoredisplay = nullptr;
    Text* blackscoredisplay = nullptr;
    GameObject* white_owns_pink = nullptr;
    GameObject* black_owns_pink = nullptr;
    GameObject* pausemenu = nullptr;
    GameObject* ios_button = nullptr;
    GameObject* nextboardmenu = nullptr;
    GameObject* gameovermenu = nullptr;
    Text* gamewinnertext = nullptr;
    Text* boardwinnertext = nullptr;

    bool round_finished = false;  // the board is won; the score display stops
    std::int32_t currentplayer_whitepieces = 0, currentplayer_blackpieces = 0;
    std::int32_t white_underboardcount = 0, black_underboardcount = 0;

    // The last judgement's foul message ("" when it was no foul) and its last-piece flag.
    std::string foulMessage;
    bool lastPieceFoul = false;

    void Start() override;
    void Update() override;  // the score display

    // Judging a turn: each returns the player who moves next (currentplayer or opponentplayer).
    PlayerRef Assess_Turn_NewStandard();
    PlayerRef Assess_Turn_Freestyle();
    void CoverTheQueen();
    void Freestyle_CoverQueen();
    // Shows text in the foul panel for 2 seconds; start it with StartCoroutine.
    Routine Set_Foul_Text(std::string text);

    // Putting pieces back on the board.
    void Returnpiece(GameObject* piece);
    void Check_piece_overlap(GameObject* piece);
    void Check_Underboard();
    void ReturnSystem_new();
    void CheckOffBoardPieces();

    // The end of a board and of a game (offline); PhotonWinnerCheck is its online counterpart.
    void CheckForWinner();
    void PhotonWinnerCheck();
    // The online next board: this device starts it, or hands it to the other.
    void Photon_NextRound();
    // A new board online (no scene reload): the board's turn list empties, and so does the saved match's copy of
    // it, as a start-up empties it offline; the last board's turns must not count as this board's.
    static void ClearBoardTurnLists();

private:
    void RecordTurn();
    void UpdateStatistics(const std::string& winnerColour);
    void AddBoardWinToGameScore(const std::string& winner, const striker_collision* q);
    int& BoardScoreOf(const PlayerRef& p);
    // The saved turn list holds more than one turn and the one before the current turn lists the queen.
    bool QueenInPreviousSavedTurn() const;
    PhotonControl* photon = nullptr;
    // Pieces of the turn being judged that its foul has already sent back: they cannot pay a debt as well.
    std::vector<GameObject*> sentBackByFoul_;
};

}  // namespace carrom
