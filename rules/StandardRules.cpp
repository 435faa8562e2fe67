// The standard rules: each side owns a colour, the queen must be covered by an own piece, a foul costs a piece.
#include "core/Push.h"
#include "online/PhotonControl.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"
#include "rules/RulesHelpers.h"

namespace carrom {

using namespace rules;

int& Rules::BoardScoreOf(const PlayerRef& p) {
    return ColourOf(p) == "white" ? Pocket::whitescore : Pocket::blackscore;
}

void Rules::RecordTurn() {
    const GameTracker& turn = *Pocket::pocketed_in_turn;
    // The board's list keeps a copy: the turn cycle empties the live record at the end of every turn.
    Pocket::CurrentGameTracker.push_back(std::make_shared<GameTracker>(turn));
    // A new saved record per turn, so that each judged turn keeps only its own pieces.
    stored_pocketed_in_turn = std::make_shared<Persistant_GameTracker>();
    std::vector<std::string> names;
    for (GameObject* piece : turn.pocketed_gotis) {
        stored_pocketed_in_turn->pocketed_gotis->push_back(piece->name);
        names.push_back(piece->name);
    }
    stored_pocketed_in_turn->discpotted = turn.discpotted;
    stored_pocketed_in_turn->shot_taker = turn.shot_taker.empty() ? NullableString() : NullableString(turn.shot_taker);
    Persistant& data = *Push::stored_data;
    data.pocketed_in_turn = stored_pocketed_in_turn;
    if (!data.CurrentGameTracker)
        data.CurrentGameTracker = std::make_shared<std::vector<std::shared_ptr<Persistant_GameTracker>>>();
    data.CurrentGameTracker->push_back(stored_pocketed_in_turn);
    if (PhotonControl::PhotonGame && photon) photon->SendAddToGameTracker(turn.discpotted, turn.shot_taker, names);
}

bool Rules::QueenInPreviousSavedTurn() const {
    const auto& list = Push::stored_data->CurrentGameTracker;
    if (!queen || !list || list->size() <= 1) return false;
    const auto& previous = (*list)[list->size() - 2];
    if (!previous || !previous->pocketed_gotis) return false;
    for (const NullableString& n : *previous->pocketed_gotis)
        if (n && *n == queen->name) return true;
    return false;
}

PlayerRef Rules::Assess_Turn_NewStandard() {
    // 1. Reset.
    fouled = false;
    foulMessage.clear();
    lastPieceFoul = false;
    sentBackByFoul_.clear();
    white_underboardcount = black_underboardcount = 0;
    in_turn_whitescore = in_turn_blackscore = 0;
    const std::string mine = ColourOf(currentplayer);
    const std::string theirs = OtherColour(mine);
    auto foul = [this](const char* message) {
        if (!fouled) foulMessage = message;
        fouled = true;
    };

    // 2-3. Record and count the turn.
    RecordTurn();
    const std::vector<GameObject*> turn = Pocket::pocketed_in_turn->pocketed_gotis;
    for (GameObject* piece : turn) {
        if (piece->CompareTag("white")) ++in_turn_whitescore;
        else if (piece->CompareTag("black")) ++in_turn_blackscore;
    }
    const int ownInTurn = mine == "white" ? in_turn_whitescore : in_turn_blackscore;
    const int theirsInTurn = mine == "white" ? in_turn_blackscore : in_turn_whitescore;
    const bool queenInTurn = Contains(turn, queen);

    // 4-5. Fouls; the first one found gives the message.
    Check_Underboard();
    striker_collision* q = Flags(queen);
    if (Pocket::pocketed_in_turn->discpotted) foul("Foul - Striker pocketed");
    if (theirsInTurn > 0 && Pocket::CurrentGameTracker.size() > 1) foul("Foul - Opponent piece pocketed");
    if ((white_underboardcount == 9 || black_underboardcount == 9) && q && !q->covered && !q->pocketed) {
        foul("Foul - last piece pocketed");
        lastPieceFoul = true;
    }

    // 6. The penalty; an uncovered queen does not stay pocketed through a foul.
    if (fouled) {
        ReturnSystem_new();
        if (q && q->pocketed && !q->covered) Returnpiece(queen);
    }

    // 7. Pieces owed to the board are paid from this turn's pieces, whoever pocketed them. A piece the foul has
    // already put back pays nothing: otherwise a foul with one's first own piece would owe nothing at all.
    for (GameObject* piece : turn) {
        if (Contains(sentBackByFoul_, piece)) continue;
        if (piece->CompareTag("white") && Pocket::owedwhitepieces > 0) {
            Returnpiece(piece);
            --Pocket::owedwhitepieces;
        } else if (piece->CompareTag("black") && Pocket::owedblackpieces > 0) {
            Returnpiece(piece);
            --Pocket::owedblackpieces;
        }
    }

    // 8. The queen: covered, returned or left to await a cover in the next turn.
    if (q && q->pocketed && !q->covered) {
        const int scoreBefore = BoardScoreOf(currentplayer);
        const bool recently = queenInTurn || QueenInPreviousSavedTurn();
        if (recently && (mine == "white" || mine == "black") && ownInTurn >= 1 && scoreBefore >= 1 &&
            theirsInTurn == 0) {
            CoverTheQueen();
        } else if (!queenInTurn || scoreBefore < 1) {
            Returnpiece(queen);
        }
    }

    // 9-10. Board scores: own pieces pocketed, or while there are none the pieces owed.
    Check_Underboard();
    if (PhotonControl::PhotonGame) {
        if (photon)
            photon->SendUpdatePhotonScore(white_underboardcount, black_underboardcount, Pocket::owedwhitepieces,
                                          Pocket::owedblackpieces);
    } else {
        Pocket::whitescore = white_underboardcount >= 1 ? white_underboardcount : -Pocket::owedwhitepieces;
        Pocket::blackscore = black_underboardcount >= 1 ? black_underboardcount : -Pocket::owedblackpieces;
    }

    // 11-13.
    if (PhotonControl::PhotonGame) PhotonWinnerCheck();
    else CheckForWinner();
    if (fouled) StartCoroutine(Set_Foul_Text(foulMessage));
    CheckOffBoardPieces();

    // 14. Who plays next.
    if ((fouled && theirsInTurn > 0) || (ownInTurn == 0 && !queenInTurn) || lastPieceFoul) return opponentplayer;
    return currentplayer;
}

void Rules::CoverTheQueen() {
    if (fouled) {
        Returnpiece(queen);
        return;
    }
    if (PhotonControl::PhotonGame) {
        if (photon) photon->SendQueenCover(PhotonControl::my_colour);
        return;
    }
    striker_collision* q = Flags(queen);
    if (!q) return;
    const std::string mine = ColourOf(currentplayer);
    q->covered = true;
    q->who_covered = mine;
    Show(mine == "white" ? white_owns_pink : black_owns_pink, true);
    Push::stored_data->who_covered = mine;
}

}  // namespace carrom
