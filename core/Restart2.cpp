// The match reset: scores, players and turn history cleared, a fresh record made current, the saved match deleted.
#include "core/Restart2.h"

#include "core/Push.h"
#include "core/SavedMatch.h"
#include "engine/core/Engine.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"

namespace carrom {

namespace {
void Empty(const std::shared_ptr<PlayerObject>& p) {
    if (!p) return;
    p->playername = "";
    p->playertype = "";
    p->playerColour = "";
}
}  // namespace

void Restart2::reset_details() {
    // 1-3. Scores, turn flags and players.
    Pocket::whitegamescore = Pocket::blackgamescore = Pocket::whitescore = Pocket::blackscore = 0;
    Rules::in_turn_whitescore = Rules::in_turn_blackscore = 0;
    Rules::fouled = false;
    Rules::board_winner = false;
    Push::nextplayer = nullplayer;
    Push::PlayersTurn.clear();
    for (const auto& p : {Rules::player1, Rules::player2, Rules::currentplayer, Rules::opponentplayer}) Empty(p);

    // 4. The ending match's record, marked so that it is never offered again.
    if (Persistant* d = Push::stored_data.get()) {
        d->two_player = d->nextboardmenu = d->gamewon = false;
        d->whitescore = d->blackscore = d->white_gamescore = d->black_gamescore = 0;
        d->extra_reset = true;
        if (d->CurrentGameTracker) d->CurrentGameTracker->clear();
    }

    // 5. A fresh empty record for the next match. Reusing one record for every reset would carry one match's
    // leftovers (loadnextgame, the reset mark, the players) into the next one.
    reset_data = std::make_shared<Persistant>();
    Push::stored_data = reset_data;

    // 6-7. The board's turn history and the saved match.
    Pocket::CurrentGameTracker.clear();
    if (Pocket::pocketed_in_turn) Pocket::pocketed_in_turn->pocketed_gotis.clear();
    const std::string path = SavedMatch::PlayerInfoPath();
    SavedMatch::Delete(path);
}

void Restart2::RestartGame() {
    reset_details();
    SceneManager::LoadScene(0);
}

}  // namespace carrom
