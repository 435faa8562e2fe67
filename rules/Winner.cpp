// The end of a board and of a game offline: board results into the game totals, the next-board and game-over
// menus, the save for the next board and the player's statistics.
#include "core/AIControl.h"
#include "core/Push.h"
#include "core/Restart2.h"
#include "core/ViewState.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UI.h"
#include "menus/VoumeUpdater.h"
#include "online/PhotonControl.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"
#include "rules/RulesHelpers.h"

namespace carrom {

using namespace rules;

namespace {
// The parameter is written engine::Text because the function rules::Text is visible here under the
// plain name.
void SetText(engine::Text* t, const std::string& s) {
    if (t) t->text = s;
}
// A missing player, or one without a type, counts as human.
bool IsComputer(const PlayerRef& p) { return p && p->playertype && *p->playertype == "AI"; }
}  // namespace

// The board's winner gains 9 less the loser's pocketed pieces, and 5 more for having covered the queen; the board
// scores are cleared. Offline and online boards end with the same scoring.
void Rules::AddBoardWinToGameScore(const std::string& winner, const striker_collision* q) {
    // Reads the underboard counts and who_covered as they stand, so Check_Underboard must have run
    // and the queen's flags must still be those of the finished board.
    Persistant& data = *Push::stored_data;
    const int loserPocketed = winner == "white" ? black_underboardcount : white_underboardcount;
    // If white wins with 4 black pieces pocketed and white covered the queen, the gain is 9 - 4 +
    // 5 = 10; had black covered her, it would be 5.
    const int gain = 9 - loserPocketed + (q && q->who_covered == winner ? 5 : 0);
    if (winner == "white") {
        data.white_gamescore += gain;
        SetText(white_gamescore, std::to_string(data.white_gamescore));
    } else {
        data.black_gamescore += gain;
        SetText(black_gamescore, std::to_string(data.black_gamescore));
    }
    SetText(whitescoredisplay, "");
    SetText(blackscoredisplay, "");
}

void Rules::CheckForWinner() {
    Persistant& data = *Push::stored_data;
    // Without settings the mode is "" and the board is judged by the standard rules.
    const std::string mode = VoumeUpdater::SoundVol ? Text(VoumeUpdater::SoundVol->game_mode) : "";

    if (mode == "freestyle") {
        // One piece still on the board is enough to keep a freestyle board going.
        for (GameObject* piece : AIControl::allgeeties)
            if (!IsPocketed(piece)) return;
        round_finished = true;
        board_winner = true;
        // The side ahead adds its own board score and the other adds nothing: 120 to 80 gives
        // white 120. On a tie both add theirs.
        if (Pocket::whitescore > Pocket::blackscore) {
            Pocket::whitegamescore += Pocket::whitescore;
        } else if (Pocket::blackscore > Pocket::whitescore) {
            Pocket::blackgamescore += Pocket::blackscore;
        } else {
            Pocket::whitegamescore += Pocket::whitescore;
            Pocket::blackgamescore += Pocket::blackscore;
        }
        SetText(white_gamescore, std::to_string(Pocket::whitegamescore));
        SetText(black_gamescore, std::to_string(Pocket::blackgamescore));
        SetText(whitescoredisplay, "");
        SetText(blackscoredisplay, "");

        // The higher total wins when both pass 400 on one board; white only on equal totals.
        std::string winner;
        // With totals of 410 and 430 the first test fails because white is behind, and black wins
        // by the second.
        if (Pocket::whitegamescore >= 400 && Pocket::whitegamescore >= Pocket::blackgamescore) winner = "white";
        else if (Pocket::blackgamescore >= 400) winner = "black";
        if (!winner.empty()) {
            Show(gameovermenu, true);
            Show(ios_button, false);
            std::string text;
            if (IsComputer(player2)) {
                text = winner == "white" ? "Player Wins Game" : "AI Wins Game";
            } else {
                // The settings exist here, since the mode "freestyle" could only have been read
                // from them.
                const VolumeMemory& s = *VoumeUpdater::SoundVol;
                text = Text(winner == "white" ? s.player1_displayname : s.player2_displayname) + " Wins Game";
            }
            SetText(gamewinnertext, text);
            // Comes after the winner's text, which needs player2, because this call ends by
            // clearing the players.
            UpdateStatistics(winner);
            Push::stored_data->extra_reset = true;  // the record the reset left current
            return;
        }
        data.loadnextgame = true;
        data.extra_reset = false;
        // Freestyle totals are added up in Pocket and must be copied into the saved record; the
        // standard branch below adds to the record directly.
        data.white_gamescore = Pocket::whitegamescore;
        data.black_gamescore = Pocket::blackgamescore;
        Show(nextboardmenu, true);
        data.nextboardmenu = true;
        Show(ios_button, false);
        // The turn has not passed on yet, so currentplayer is still the one whose shot ended the
        // board.
        data.ai_break = IsComputer(currentplayer);
        Push::Update_Persistant_Data(currentplayer);
        SetText(boardwinnertext, "");
        return;
    }

    // Standard rules: a colour wins the board by pocketing its ninth piece once the queen is covered.
    Check_Underboard();
    striker_collision* q = Flags(queen);
    std::string winner, roundText;
    // Nine pieces alone do not win: the queen must be covered too. White is tested first.
    if (q && q->covered) {
        if (white_underboardcount == 9) {
            winner = "white";
            roundText = "WHITE WINS ROUND";
        } else if (black_underboardcount == 9) {
            winner = "black";
            roundText = "BLACK WINS ROUND";
        }
        if (!winner.empty()) board_winner = true;
    }
    if (!board_winner) return;

    round_finished = true;
    Show(pausemenu, false);
    shared::CameraPan::cameralock = true;

    // Must come before the tests for 29, which read the totals it raises.
    AddBoardWinToGameScore(winner, q);

    std::string gameWinner;
    // A total of 24 and a gain of 5 makes 29 and ends the game; a gain of 4 leaves 28 and leads to
    // another board.
    if (data.black_gamescore >= 29) {
        gameWinner = "black";
        Pocket::blackgamescore = data.black_gamescore;
        SetText(gamewinnertext, "BLACK WINS GAME");
    } else if (data.white_gamescore >= 29) {
        gameWinner = "white";
        Pocket::whitegamescore = data.white_gamescore;
        SetText(gamewinnertext, "WHITE WINS GAME");
    }
    if (!gameWinner.empty()) {
        Show(gameovermenu, true);
        Show(ios_button, false);
        UpdateStatistics(gameWinner);
        // Set after UpdateStatistics and through Push::stored_data again, not through data,
        // because the reset in between may have put another record in place.
        Push::stored_data->extra_reset = true;
        return;
    }
    data.loadnextgame = true;
    data.extra_reset = false;
    Show(nextboardmenu, true);
    data.nextboardmenu = true;
    Show(ios_button, false);
    data.ai_break = IsComputer(currentplayer);
    Push::Update_Persistant_Data(currentplayer);
    SetText(boardwinnertext, roundText);
}

// The end of a board and of a game online, on the device that judged the turn: the same scoring as offline, the
// game's end sent to both devices, otherwise the next board handed over by the turn routine.
void Rules::PhotonWinnerCheck() {
    Persistant& data = *Push::stored_data;
    Check_Underboard();
    striker_collision* q = Flags(queen);
    std::string winner;
    if (q && q->covered) {
        if (white_underboardcount == 9) winner = "white";
        else if (black_underboardcount == 9) winner = "black";
        if (!winner.empty()) board_winner = true;
    }
    if (!board_winner) return;

    round_finished = true;
    // Must run before the clearing below: the 5 points for the queen depend on who_covered, which
    // is emptied a few lines further on.
    AddBoardWinToGameScore(winner, q);

    // Pocket's totals are brought level with the record, which alone received the gain.
    Pocket::whitegamescore = data.white_gamescore;
    Pocket::blackgamescore = data.black_gamescore;
    Pocket::owedwhitepieces = Pocket::owedblackpieces = 0;
    // Assess_Turn_NewStandard works on its own copy of this list and has already counted it, so
    // emptying it here does not change who plays next.
    if (Pocket::pocketed_in_turn) {
        Pocket::pocketed_in_turn->pocketed_gotis.clear();
        Pocket::pocketed_in_turn->discpotted = false;
    }
    if (q) q->who_covered.clear();
    Show(white_owns_pink, false);
    Show(black_owns_pink, false);
    // Only the flags are reset here; positions, bodies and colliders are put back in
    // Photon_NextRound.
    for (GameObject* piece : AIControl::allgeeties) {
        if (striker_collision* sc = Flags(piece)) {
            sc->pocketed = false;
            sc->covered = false;
        }
    }
    ClearBoardTurnLists();

    std::string text;
    // An empty text doubles as the sign that neither side has reached 29 and the game goes on.
    if (data.black_gamescore >= 29) text = "BLACK WINS GAME";
    else if (data.white_gamescore >= 29) text = "WHITE WINS GAME";
    if (!text.empty()) {
        // Sent to All, this device included, so the game's end is not handled here directly. The
        // return below keeps photon_board_winner from being raised for a finished game.
        if (photon)
            photon->Send("GameOverLogic", net::RpcTarget::All,
                         {text, std::int32_t(data.white_gamescore), std::int32_t(data.black_gamescore)});
        return;
    }
    PhotonControl::photon_board_winner = true;
}

void Rules::ClearBoardTurnLists() {
    Pocket::CurrentGameTracker.clear();
    if (Push::stored_data) {
        // New objects replace the old ones instead of emptying them, because RecordTurn shares its
        // record with stored_pocketed_in_turn, which keeps its contents this way.
        Push::stored_data->pocketed_in_turn = std::make_shared<Persistant_GameTracker>();
        Push::stored_data->CurrentGameTracker =
            std::make_shared<std::vector<std::shared_ptr<Persistant_GameTracker>>>();
    }
}

void Rules::Photon_NextRound() {
    Pocket::whitescore = Pocket::blackscore = 0;
    for (GameObject* piece : AIControl::allgeeties) {
        striker_collision* sc = Flags(piece);
        // A piece without flags has no original location to go back to and is left where it is.
        if (!sc) continue;
        piece->transform.SetPosition(sc->original_location);
        sc->pocketed = sc->covered = false;
        // The body must stop being kinematic, as DiscContact treats a kinematic disc as out of
        // play and gives it neither friction nor a drop into a hole.
        if (auto* rb = piece->GetComponent<Rigidbody>()) {
            rb->isKinematic = false;
            rb->useGravity = true;
        }
        if (auto* c = piece->GetComponent<Collider>()) c->isTrigger = false;
    }
    Pocket::owedwhitepieces = Pocket::owedblackpieces = 0;
    fouled = false;
    const int round = PhotonControl::round_counter;
    const std::string& mine = PhotonControl::my_colour;
    // Black's device starts even rounds and white's odd ones: in round 4 the device playing black
    // resets the disc and sends the totals, while the other calls SwitchPlayer.
    if ((round % 2 == 0 && mine == "black") || (round % 2 != 0 && mine == "white")) {
        ClearBoardTurnLists();
        if (AIControl::playerdisc)
            if (Push* push = AIControl::playerdisc->GetComponent<Push>()) push->reset_disc_photon();
        // Goes to Others only, since this device already holds these totals in its record.
        if (photon)
            photon->Send("UpdatePhotonGameScore", net::RpcTarget::Others,
                         {std::int32_t(Push::stored_data->white_gamescore), std::int32_t(Push::stored_data->black_gamescore)});
    } else if (photon) {
        photon->SwitchPlayer(true);
    }
}

// Each finished game counts as played, but only a win of player1 over the computer counts as won;
// a game between two people raises games_played alone. The colours and player types are read
// before the reset at the end clears the players.
void Rules::UpdateStatistics(const std::string& winnerColour) {
    VolumeMemory& s = *VoumeUpdater::SoundVol;
    ++s.games_played;
    VoumeUpdater::SaveSettings();
    if (ColourOf(player1) == winnerColour && IsComputer(player2)) {
        ++s.games_won;
        // Difficulty 0 counts as beginner, 1 as medium and every other value as expert.
        if (s.ai_difficulty == 0) ++s.beginner_games_won;
        else if (s.ai_difficulty == 1) ++s.medium_games_won;
        else ++s.expert_games_won;
        // The first save came before the win was counted, so the win counters need a save of their
        // own.
        VoumeUpdater::SaveSettings();
    }
    Restart2::reset_details();  // the match is over: scores and players cleared, the saved match deleted
}

}  // namespace carrom
