// The freestyle rules: either player may pocket any piece; 20 points a white piece, 10 a black one, 50 the queen.
#include "core/AIControl.h"
#include "core/Push.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"
#include "rules/RulesHelpers.h"

namespace carrom {

using namespace rules;

PlayerRef Rules::Assess_Turn_Freestyle() {
    // 1-2.
    fouled = false;
    foulMessage.clear();
    lastPieceFoul = false;
    Check_Underboard();
    RecordTurn();
    const std::vector<GameObject*> turn = Pocket::pocketed_in_turn->pocketed_gotis;
    const std::string mine = ColourOf(currentplayer);
    const std::string theirs = OtherColour(mine);
    striker_collision* q = Flags(queen);
    int& score = BoardScoreOf(currentplayer);

    auto firstPocketed = [](const char* tag) -> GameObject* {
        for (GameObject* piece : AIControl::allgeeties)
            if (piece->CompareTag(tag) && IsPocketed(piece)) return piece;
        return nullptr;
    };

    // 3. At most one branch applies.
    if (Pocket::pocketed_in_turn->discpotted) {
        fouled = true;
        foulMessage = "Foul - Striker Pocketed";
        for (GameObject* piece : turn)
            if (!piece->CompareTag(theirs)) Returnpiece(piece);
        if (currentplayer_blackpieces > 0) {
            if (GameObject* piece = firstPocketed("black")) {
                Returnpiece(piece);
                score -= 10;
            }
        } else if (currentplayer_whitepieces > 0) {
            if (GameObject* piece = firstPocketed("white")) {
                Returnpiece(piece);
                score -= 20;
            }
        }
    } else if (white_underboardcount == 9 && black_underboardcount == 9 && q && !q->pocketed) {
        fouled = true;
        foulMessage = "Foul - last piece pocketed before covering the Queen";
        for (GameObject* piece : turn) Returnpiece(piece);
    } else if (q && !q->covered) {
        if (q->pocketed && score <= 0) {
            fouled = true;
            foulMessage = "Foul - Queen pocketed before scoring any points";
            Returnpiece(queen);
        } else if (q->pocketed) {
            const bool withOthers = turn.size() >= 2 && Contains(turn, queen);
            const bool previousTurn = QueenInPreviousSavedTurn();
            const bool otherInTurn = std::any_of(turn.begin(), turn.end(), [&](GameObject* p) { return p != queen; });
            if (withOthers || (previousTurn && otherInTurn)) Freestyle_CoverQueen();
        }
    }

    // 4. The message, or the points of the shot.
    if (fouled) {
        StartCoroutine(Set_Foul_Text(foulMessage));
    } else {
        for (GameObject* piece : turn) {
            if (piece->CompareTag("white")) score += 20;
            else if (piece->CompareTag("black")) score += 10;
        }
    }

    // 5. An uncovered queen does not wait through a foul or an empty shot.
    if ((fouled || turn.empty()) && q && q->pocketed && !q->covered) Returnpiece(queen);

    // 6-7.
    CheckForWinner();
    CheckOffBoardPieces();
    if (!fouled && !turn.empty()) return currentplayer;
    return opponentplayer;
}

void Rules::Freestyle_CoverQueen() {
    striker_collision* q = Flags(queen);
    if (!q) return;
    q->covered = true;
    q->who_covered = NameOf(currentplayer);
    BoardScoreOf(currentplayer) += 50;
    Show(ColourOf(currentplayer) == "white" ? white_owns_pink : black_owns_pink, true);
    // Saved as the standard cover saves it (the colour), so a resumed board shows the right indicator.
    Push::stored_data->who_covered = ColourOf(currentplayer);
}

}  // namespace carrom
