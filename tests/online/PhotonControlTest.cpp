// The online controller in one running game without a network: what the other device's calls do, which calls
// are refused (and that the match goes on), the turn timer and the return wait, the board and game end, the
// replay and quick chat. Calls from "player 2" stand for the other device; player 0 is this device's own.
#include <gtest/gtest.h>

#include "core/Push.h"
#include "core/striker_collision.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UI.h"
#include "menus/BackKey.h"
#include "menus/Quit.h"
#include "online/PhotonControl.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"
#include "presentation/rotaterack.h"
#include "tests/scene/SceneFixture.h"
#include "tests/striker/PlayerPointer.h"

namespace carrom::testing {
namespace {

// The actor number Call passes when a test names none; the refusal of Hardset_Gamescore rests on
// this number being a different sender from this device.
constexpr int kOther = 2;

// GoogleTest builds a new fixture object for each test, but PhotonGame and room_owner are statics
// that outlive it, so the constructor writes them again instead of trusting what the last test
// left.
class PhotonControlTest : public SceneTest {
protected:
    PhotonControlTest() {
        photon = Find("PhotonController")->GetComponent<PhotonControl>();
        rules = Find("AIController")->GetComponent<Rules>();
        PhotonControl::PhotonGame = true;
        photon->SetupGameVariables("white");
        PhotonControl::room_owner = true;
        if (photon->main_menu) photon->main_menu->SetActive(false);  // as the room join leaves it
    }
    // Goes straight into HandleRpc, so no link is needed, and hands back its verdict: true for a
    // call that was run, false for one refused. Argument types matter to the handler, which is why
    // the callers spell out std::string and std::int32_t.
    bool Call(const std::string& name, net::RpcArgs args, int actor = kOther) {
        return photon->HandleRpc(actor, name, args);
    }
    // A missing object or an object without a Text gives "", so a comparison with an expected
    // message fails in the normal way instead of dereferencing null.
    static std::string Text(GameObject* go) {
        auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "";
    }
    // Steps the engine in fixed frames of 1/60 s, so the waits are simulated time and not real
    // time. The cast drops a part frame: 1.5 s is 90 frames, 0.1 s is 6.
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60); ++i) engine().Frame(1.0f / 60.0f);
    }
    // The names come in the order of allgeeties. TransferPieceLocations takes parallel arrays, so
    // a test that builds coordinates by index must use this same order.
    static std::vector<std::string> AllNames() {
        std::vector<std::string> n;
        for (GameObject* p : AIControl::allgeeties) n.push_back(p->name);
        return n;
    }
    PhotonControl* photon = nullptr;
    Rules* rules = nullptr;
};

TEST_F(PhotonControlTest, BadCallsAreRefusedWithALogLineAndChangeNothing) {
    std::vector<std::string> names = AllNames();
    // missingOne and shortXs are both one entry short, so in the first case the three arrays agree
    // in length and only the absent piece can cause the refusal. The second case mixes full and
    // short arrays to test the length check by itself.
    std::vector<std::string> missingOne(names.begin(), names.end() - 1);
    std::vector<float> xs(names.size(), 1.0f), shortXs(names.size() - 1, 1.0f);
    struct Case {
        // Goes to SCOPED_TRACE, so a failure inside the shared loop says which row it came from.
        const char* what;
        std::string name;
        net::RpcArgs args;
    } cases[] = {
        {"a piece missing from the positions", "TransferPieceLocations", {missingOne, shortXs, shortXs}},
        {"arrays of different lengths", "TransferPieceLocations", {names, xs, shortXs}},
        {"positions of the wrong type", "TransferPieceLocations", {names, names, xs}},
        {"pocketing the striker", "PhotonPocketPiece", {std::string("CueDisk")}},
        {"pocketing a piece that does not exist", "PhotonPocketPiece", {std::string("White10")}},
        {"pocketing without a name", "PhotonPocketPiece", {}},
        {"a turn record naming no piece", "AddToGameTracker", {true, std::string("white"), std::vector<std::string>{"Board"}}},
        {"a queen cover by no colour", "QueenCover", {std::string("green")}},
        {"scores with an argument short", "UpdatePhotonScore", {std::int32_t(1), std::int32_t(1), std::int32_t(0)}},
        {"a negative count", "UpdatePhotonScore", {std::int32_t(-5), std::int32_t(1), std::int32_t(0), std::int32_t(0)}},
        {"an unknown winner", "GameOverLogic", {std::string("NOBODY WINS"), std::int32_t(0), std::int32_t(0)}},
        {"game totals set by the other device", "Hardset_Gamescore", {}},
        {"a take-over with texts for totals", "TakeOverTurn", {false, std::string("1"), std::string("2")}},
        {"a call nobody handles", "DeleteEverything", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The values are read afresh for each row, so a row is compared with the state just before
        // its own call.
        const Vector3 white1 = Find("White1")->transform.position();
        const int black = Pocket::blackgamescore, whiteScore = Pocket::whitescore;
        // Emptied before the call, so the line read from the back below must come from this row
        // and not from an earlier refusal.
        Debug::history.clear();
        EXPECT_FALSE(Call(c.name, c.args));
        // This has to be a fatal check: back() on an empty history is undefined, and the next line
        // calls it.
        ASSERT_FALSE(Debug::history.empty());
        // The name is matched together with its quotes, so the log line has to name the refused
        // call exactly and not just say that something was refused.
        EXPECT_NE(Debug::history.back().find("refused \"" + c.name + "\""), std::string::npos) << Debug::history.back();
        EXPECT_EQ(Find("White1")->transform.position(), white1);
        EXPECT_FALSE(Find("White1")->GetComponent<striker_collision>()->pocketed);
        EXPECT_EQ(Pocket::blackgamescore, black);
        EXPECT_EQ(Pocket::whitescore, whiteScore);
        EXPECT_TRUE(Pocket::CurrentGameTracker.empty());
        EXPECT_FALSE(Find("Queen")->GetComponent<striker_collision>()->covered);
    }
    // The match goes on: a good call after the bad ones is run.
    EXPECT_TRUE(Call("PhotonPocketPiece", {std::string("White1")}));
    // The same flag was expected false after each bad call; seeing it turn true here shows that
    // those checks looked at something a call can really change.
    EXPECT_TRUE(Find("White1")->GetComponent<striker_collision>()->pocketed);
}

TEST_F(PhotonControlTest, HardsetGamescoreActsOnlyOnTheSendersOwnCopy) {
    EXPECT_FALSE(Call("Hardset_Gamescore", {}, kOther));
    EXPECT_EQ(Pocket::blackgamescore, 0);
    // Started on this device, the same action that was refused from kOther two lines up goes
    // through.
    photon->TriggerHardset_Gamescore();  // no link: the sender's own copy of a call to all still runs
    EXPECT_EQ(Pocket::blackgamescore, 29);
    // The game totals are held twice, in Pocket for the running game and in stored_data for the
    // saved match, and both have to take the new value.
    EXPECT_EQ(Push::stored_data->black_gamescore, 29);
    EXPECT_EQ(Pocket::whitegamescore, 0);
}

TEST_F(PhotonControlTest, TheOtherDevicesCallsActOnThisBoard) {
    std::vector<std::string> names = AllNames();
    std::vector<float> xs, zs;
    for (size_t i = 0; i < names.size(); ++i) {
        // Each piece gets its own x, half a unit apart from -4 (index 0 gives -4, index 4 gives
        // -2), so a value given to the wrong name would show. No frame is run before the check, so
        // physics has no chance to push the closely spaced pieces.
        xs.push_back(0.5f * static_cast<float>(i) - 4.0f);
        zs.push_back(1.5f);
    }
    ASSERT_TRUE(Call("TransferPieceLocations", {names, xs, zs}));
    for (size_t i = 0; i < names.size(); ++i) {
        Vector3 p = Find(names[i])->transform.position();
        EXPECT_FLOAT_EQ(p.x, xs[i]);
        EXPECT_FLOAT_EQ(p.z, 1.5f);
    }
    // A white count of 0 with 2 owed pieces shows -2.
    ASSERT_TRUE(Call("UpdatePhotonScore", {std::int32_t(0), std::int32_t(3), std::int32_t(2), std::int32_t(0)}));
    EXPECT_EQ(Pocket::whitescore, -2);
    // The four arguments are the white count, the black count, the pieces white owes and the
    // pieces black owes. Black owes none, so its count stays at 3 - 0 = 3.
    EXPECT_EQ(Pocket::blackscore, 3);
    ASSERT_TRUE(Call("QueenCover", {std::string("black")}));
    // Both squares are checked, since a cover has to show one colour's square and leave the
    // other's hidden.
    EXPECT_TRUE(rules->black_owns_pink->activeSelf());
    EXPECT_FALSE(rules->white_owns_pink->activeSelf());
    EXPECT_EQ(Find("Queen")->GetComponent<striker_collision>()->who_covered, "black");
    ASSERT_TRUE(Call("AddToGameTracker", {false, std::string("black"), std::vector<std::string>{"Black3", "Queen"}}));
    // Fatal, because the next lines index the first record.
    ASSERT_EQ(Pocket::CurrentGameTracker.size(), 1u);
    EXPECT_EQ(Pocket::CurrentGameTracker[0]->pocketed_gotis.size(), 2u);
    EXPECT_EQ(Pocket::CurrentGameTracker[0]->shot_taker, "black");
}

TEST_F(PhotonControlTest, TurnTimerRunningOutHandsTheTurnOverWithoutAShot) {
    // The arguments are whether a new board starts, then the white and black game totals. With
    // false the board in play goes on, and the call starts this device's turn timer.
    ASSERT_TRUE(Call("TakeOverTurn", {false, std::int32_t(0), std::int32_t(0)}));
    EXPECT_FALSE(photon->stop_counter);
    EXPECT_TRUE(photon->counterGO->activeSelf());
    // The two waits bracket the limit: after 69 s the turn still stands, and after 70.5 s in all
    // it has been given up.
    Seconds(69);
    EXPECT_FALSE(photon->shadowcounter_triggered);
    Seconds(1.5f);
    EXPECT_EQ(Text(photon->general_text), "you took too long taking your turn");
    EXPECT_TRUE(photon->shadowcounter_triggered);
    EXPECT_TRUE(photon->stop_counter);
    EXPECT_FALSE(photon->counterGO->activeSelf());
    EXPECT_TRUE(Pocket::CurrentGameTracker.empty()) << "no shot was judged";
}

TEST_F(PhotonControlTest, TimerIsFrozenBehindTheReplayMenu) {
    ASSERT_TRUE(Call("TakeOverTurn", {false, std::int32_t(0), std::int32_t(0)}));
    // The timer runs for a second first, so the value read below belongs to a running counter and
    // not to one that has yet to start.
    Seconds(1);
    photon->PhotonReplayMenu->SetActive(true);
    const float before = PhotonControl::counter;
    Seconds(5);
    // Exact equality is right for this float: a frozen counter is not written at all, so no
    // rounding can come in.
    EXPECT_EQ(PhotonControl::counter, before);
}

TEST_F(PhotonControlTest, TurnNotComingBackIn80SecondsEndsTheMatch) {
    // Gives the turn away, which starts the wait for it to come back. The checks at 79 s and 81 s
    // bracket the end of that wait.
    photon->SwitchPlayer(false);
    EXPECT_EQ(Text(photon->general_text), "transferring turn, please wait");
    Seconds(79);
    EXPECT_FALSE(photon->OpponentDisconnectedMenu->activeSelf());
    Seconds(2);
    EXPECT_TRUE(photon->OpponentDisconnectedMenu->activeSelf());
    EXPECT_EQ(Text(photon->photon_manager_status_text), "Opponent has quit or lost connection");
    EXPECT_TRUE(PhotonControl::intentional_disconnect);
}

TEST_F(PhotonControlTest, TakingOverANewBoardStartsFromTheSendersTotalsAndTheHomePoints) {
    GameObject* w = Find("White4");
    // Moved off its home point first; otherwise the check that it returns there would pass even if
    // the call moved nothing.
    w->transform.SetPosition(Vector3(3, 0.1f, 3));
    auto* sc = w->GetComponent<striker_collision>();
    // The totals before the board (a new board's totals differ from them by the winner's points only).
    Push::stored_data->white_gamescore = 0;
    // Equal to the black total sent below, so the sent totals differ from the stored ones by
    // white's 12 points alone.
    Push::stored_data->black_gamescore = 7;
    ASSERT_TRUE(Call("TakeOverTurn", {true, std::int32_t(12), std::int32_t(7)}));
    EXPECT_EQ(Pocket::whitegamescore, 12);
    EXPECT_EQ(Pocket::blackgamescore, 7);
    EXPECT_EQ(Push::stored_data->white_gamescore, 12);
    EXPECT_EQ(w->transform.position(), sc->original_location);
    // The colour is optional; value_or turns an unset one into "", which fails the comparison.
    EXPECT_EQ(Rules::currentplayer->playerColour.value_or(""), "white");
}

TEST_F(PhotonControlTest, APocketedPieceGoesUnderTheBoardWhenTheTurnArrives) {
    GameObject* b = Find("Black2");
    ASSERT_TRUE(Call("PhotonPocketPiece", {std::string("Black2")}));
    // PhotonPocketPiece has already marked the piece as pocketed, so the hand-over must go by that
    // mark and not by where the piece lies.
    b->transform.SetPosition(Vector3(1, 0.1f, 1));  // where the copied position had left it
    ASSERT_TRUE(Call("TakeOverTurn", {false, std::int32_t(0), std::int32_t(0)}));
    // Under the board means the piece's own home point lowered by 3, with x and z unchanged, so
    // the place does not depend on where the piece was last.
    EXPECT_EQ(b->transform.position(), b->GetComponent<striker_collision>()->original_location - Vector3(0, 3, 0));
    // A kinematic body is not moved by gravity or contacts, so the piece stays where it was put.
    EXPECT_TRUE(b->GetComponent<Rigidbody>()->isKinematic);
}

TEST_F(PhotonControlTest, BoardEndAddsToTheTotalsAndAGameEndOffersAReplay) {
    auto* q = Find("Queen")->GetComponent<striker_collision>();
    // White wins the board when its own pieces are down and the queen is both pocketed and covered
    // by white; these lines set up that state directly, without playing a shot.
    q->pocketed = q->covered = true;
    q->who_covered = "white";
    for (GameObject* p : AIControl::WhiteGeeties) p->GetComponent<striker_collision>()->pocketed = true;
    rules->PhotonWinnerCheck();
    EXPECT_TRUE(PhotonControl::photon_board_winner);
    // From a total of 0: 9 for the black pieces left and 5 for the queen make 14.
    EXPECT_EQ(Push::stored_data->white_gamescore, 14);  // 9 black pieces left, and the queen
    EXPECT_EQ(Pocket::whitegamescore, 14);
    // A total of 14 wins the board but not the game, so no replay is offered yet.
    EXPECT_FALSE(photon->PhotonReplayMenu->activeSelf());

    // A second board from 20 ends the game: the offer on this device (its own copy of the call to all).
    rules->round_finished = false;
    // This flag is static and, like round_finished, belongs to the board just won. Both are
    // cleared so that the second check sees an undecided board.
    Rules::board_winner = false;
    // The same win adds 14 again, giving 34, which is enough to end the game where 14 was not.
    Push::stored_data->white_gamescore = 20;
    // The queen and the white pieces are set again so that the second win does not depend on what
    // the first board's end left in these flags.
    q->pocketed = q->covered = true;
    q->who_covered = "white";
    for (GameObject* p : AIControl::WhiteGeeties) p->GetComponent<striker_collision>()->pocketed = true;
    rules->PhotonWinnerCheck();
    EXPECT_TRUE(photon->PhotonReplayMenu->activeSelf());
    EXPECT_EQ(Text(photon->PhotonGameWinnerText), "WHITE WINS GAME");
    EXPECT_EQ(Text(photon->replay_Request_text), "Request to play again?");
    EXPECT_EQ(PhotonControl::round_counter, 1);

    // Both accept: the new game starts in the next frame with zero totals, white to break from the home points.
    photon->SelectedYesToGameReplay();
    EXPECT_EQ(Text(photon->replay_Request_text), "waiting to see if opponent wants to replay...");
    // Six frames pass with only this device's yes, to show that one acceptance does not start the
    // new game.
    Seconds(0.1f);
    EXPECT_FALSE(photon->starting_game_reload);
    // The other device's yes. With both given, the reload follows in the frames run next.
    ASSERT_TRUE(Call("Transmit_Replay_Request", {}));
    Seconds(0.1f);
    EXPECT_TRUE(photon->starting_game_reload);
    EXPECT_FALSE(photon->PhotonReplayMenu->activeSelf());
    EXPECT_EQ(Pocket::whitegamescore, 0);
    EXPECT_EQ(Push::stored_data->white_gamescore, 0);
    EXPECT_EQ(Rules::currentplayer->playerColour.value_or(""), "white");
    for (GameObject* p : AIControl::allgeeties) {
        EXPECT_FALSE(p->GetComponent<striker_collision>()->pocketed);
        // Compared exactly and after frames have run, so the pieces must not only be put back but
        // also stay at rest there.
        EXPECT_EQ(p->transform.position(), p->GetComponent<striker_collision>()->original_location);
    }
}

TEST_F(PhotonControlTest, APhraseIsNotSentWhileAReconnectIsPendingButThePanelCloses) {
    photon->speech_bubble_button->SetActive(true);
    photon->Load_CloseSpeechOptions();
    EXPECT_TRUE(photon->speech_assets->activeSelf());
    // Stands for a reconnect in progress, the state in which nothing may be sent.
    PhotonControl::photonlock = true;
    photon->TriggerSpeechSend("great shot!");
    Seconds(0.1f);
    EXPECT_FALSE(photon->speech_assets->activeSelf());
    EXPECT_FALSE(photon->speech_bubble_button->activeSelf());
    EXPECT_NE(Text(photon->general_text), "message sent");
}

TEST_F(PhotonControlTest, AReceivedPhraseShowsForTwoSecondsWithItsButtonsPicture) {
    ASSERT_TRUE(Call("SetSpeechReceived", {std::string("great shot!")}));
    // Half a second in, the phrase must be up; the further 2 s below bring the total to 2.5 s,
    // past the time it is shown.
    Seconds(0.5f);
    EXPECT_TRUE(photon->speech_msg_receiverGO->activeSelf());
    EXPECT_EQ(Text(photon->speech_msg_text), "great shot!");
    std::string expected;
    // The picture is looked up from the phrase's own button, so the test holds the two together
    // without naming a sprite.
    for (auto& [phrase, button] : photon->phrase_buttons)
        if (phrase == "great shot!") expected = button->GetComponent<Image>()->sprite;
    // If no button carried the phrase, expected would stay empty and could match a receiver that
    // has no picture either; this check rules that out.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(photon->speech_msg_reciever_image->GetComponent<Image>()->sprite, expected);
    Seconds(2);
    EXPECT_FALSE(photon->speech_msg_receiverGO->activeSelf());
}

TEST_F(PhotonControlTest, TheOpponentLeavingDuringTheReplayOfferShowsTheLeaveControls) {
    // The totals follow the text as white 3, black 30. The call is made directly, so the replay
    // menu is open before the opponent goes.
    photon->GameOverLogic("BLACK WINS GAME", 3, 30);
    ASSERT_TRUE(photon->PhotonReplayMenu->activeSelf());
    photon->continue_to_wait_for_player_reconnect = true;  // the opponent has left the room
    // Started by hand, as no room event arrives here to start it. The offer must still stand at 17
    // s and be withdrawn by 19 s.
    photon->StartCoroutine(photon->CheckForReconnectsOrExit());
    Seconds(17);
    EXPECT_TRUE(photon->replayrequestobjects->activeSelf());
    Seconds(2);
    EXPECT_EQ(Text(photon->PhotonGameWinnerText), "BLACK WINS GAME. opponent chose not to replay");
    EXPECT_FALSE(photon->replayrequestobjects->activeSelf());
    EXPECT_TRUE(photon->opponent_left_objects->activeSelf());
    // The replay menu gives the news itself, so the usual disconnect menu must not come up as
    // well.
    EXPECT_FALSE(photon->OpponentDisconnectedMenu->activeSelf());
    EXPECT_TRUE(PhotonControl::intentional_disconnect);
}

TEST_F(PhotonControlTest, AHandOverWhileTheOpponentIsAwayEndsTheMatch) {
    photon->continue_to_wait_for_player_reconnect = true;
    photon->SwitchPlayer(false);
    // No frame has run since the hand-over: with the opponent already known to be away, the match
    // ends at once instead of going through the 80 second wait.
    EXPECT_TRUE(photon->OpponentDisconnectedMenu->activeSelf());
    EXPECT_EQ(Text(photon->photon_manager_status_text), "Opponent Lost Connection");
}

TEST_F(PhotonControlTest, ThePauseMenuPutsQuickChatAwayAndBringsTheBubbleBack) {
    Quit* quit = Find("MenuController")->GetComponent<Quit>();
    photon->speech_bubble_button->SetActive(true);
    photon->Load_CloseSpeechOptions();  // the panel open, the bubble showing its close picture
    quit->IOS_button();
    // The static flag carries the fact that quick chat was in use from the opening of the menu to
    // ClosePauseMenu, which reads and clears it.
    EXPECT_TRUE(Quit::speech_was_active);
    EXPECT_FALSE(photon->speech_bubble_button->activeSelf());
    EXPECT_FALSE(photon->speech_assets->activeSelf());
    quit->ClosePauseMenu();
    EXPECT_TRUE(photon->speech_bubble_button->activeSelf());
    EXPECT_FALSE(photon->speech_assets->activeSelf());
    // The panel comes back closed, so the button must show the bubble again and not the close
    // picture it had when the menu opened.
    EXPECT_EQ(photon->speech_bubble_button->GetComponent<Image>()->sprite, photon->speech_bubble_image);
    EXPECT_FALSE(Quit::speech_was_active);

    // Closed before the menu opened: it stays closed after.
    photon->speech_bubble_button->SetActive(false);
    // The second round would catch a flag left over from the first, which would bring up a bubble
    // that was hidden before the menu opened.
    quit->IOS_button();
    quit->ClosePauseMenu();
    EXPECT_FALSE(photon->speech_bubble_button->activeSelf());
}

TEST_F(PhotonControlTest, TheBackKeyClosesThePhrasePanelAndLeavesTheOnlineMenusUp) {
    BackKey* back = nullptr;
    // The key handler may sit on either object, so both are tried and the first one found is kept.
    for (GameObject* go : {Find("AIController"), Find("MenuController")})
        if (go && !back) back = go->GetComponent<BackKey>();
    ASSERT_NE(back, nullptr);
    photon->speech_bubble_button->SetActive(true);
    photon->Load_CloseSpeechOptions();
    back->Back();
    EXPECT_FALSE(photon->speech_assets->activeSelf());
    EXPECT_EQ(photon->speech_bubble_button->GetComponent<Image>()->sprite, photon->speech_bubble_image);

    photon->PhotonReplayMenu->SetActive(true);
    // The flag is compared with its value before the key press, so the test does not assume which
    // value that is.
    const bool menuBefore = AIControl::menuactive;
    back->Back();
    EXPECT_TRUE(photon->PhotonReplayMenu->activeSelf());
    EXPECT_EQ(AIControl::menuactive, menuBefore);
}

TEST_F(PhotonControlTest, PiecesPocketedInPracticeAreBackInPlayWhenTheOpponentArrives) {
    PhotonControl::practice_mode = true;
    // Pocketed through this device's own trigger, as practice is played without a second player in
    // the room.
    photon->Trigger_PhotonPocket("White5");
    photon->Trigger_PhotonPocket("Queen");
    ASSERT_TRUE(Find("White5")->GetComponent<striker_collision>()->pocketed);
    net::ClientEvent entered{net::ClientEvent::Kind::PlayerEntered};
    entered.actor = kOther;
    photon->HandleEvent(entered);
    EXPECT_FALSE(PhotonControl::practice_mode);
    for (GameObject* p : AIControl::allgeeties) {
        SCOPED_TRACE(p->name);
        auto* sc = p->GetComponent<striker_collision>();
        EXPECT_FALSE(sc->pocketed);
        // Only the height is compared: a piece still pocketed would lie 3 below its home point,
        // while x and z are left open.
        EXPECT_FLOAT_EQ(p->transform.position().y, sc->original_location.y);
        // Clearing the pocketed mark is not enough. A body left kinematic would not move when hit,
        // and a collider left as a trigger would let the striker pass through.
        EXPECT_FALSE(p->GetComponent<Rigidbody>()->isKinematic);
        EXPECT_FALSE(p->GetComponent<Collider>()->isTrigger);
    }
    EXPECT_FALSE(photon->stop_counter);  // white's turn timer runs
    // The record of the turn is ready for white too, so the first shot is credited to the right
    // colour.
    EXPECT_EQ(Pocket::pocketed_in_turn->shot_taker, "white");
}

// The other device's game end: the offer, and the final totals in the game-total texts (this device's texts still
// read the totals from before the last board), with no queen-cover square left from the last board.
TEST_F(PhotonControlTest, TheOtherDevicesGameEndShowsTheFinalTotals) {
    rules->white_gamescore->text = "28";
    rules->black_gamescore->text = "28";
    Push::stored_data->white_gamescore = Push::stored_data->black_gamescore = 28;
    // Lights white's square first, so that finding it hidden after the game end means the call
    // cleared it.
    ASSERT_TRUE(Call("QueenCover", {std::string("white")}));
    ASSERT_TRUE(rules->white_owns_pink->activeSelf());
    ASSERT_TRUE(Call("GameOverLogic", {std::string("WHITE WINS GAME"), std::int32_t(42), std::int32_t(28)}));
    EXPECT_TRUE(photon->PhotonReplayMenu->activeSelf());
    // White's 28 plus a board of 14 gives 42, while black stays at 28; the texts have to change
    // from 28 to the sent value without being recalculated here.
    EXPECT_EQ(Pocket::whitegamescore, 42);
    EXPECT_EQ(rules->white_gamescore->text, "42");
    EXPECT_EQ(rules->black_gamescore->text, "28");
    EXPECT_FALSE(rules->white_owns_pink->activeSelf());
    EXPECT_FALSE(rules->black_owns_pink->activeSelf());
}

// Online a new board comes without a scene reload: the saved match's list of the board's turns must empty with the
// board's own list, or the saved match carried every turn of the game (and of the game before a replay).
TEST_F(PhotonControlTest, ANewBoardOrGameEmptiesTheSavedTurnListToo) {
    const struct {
        const char* what;
        // Each row reaches a new board by a different route, and all of them must leave both turn
        // lists empty.
        std::function<void()> newBoard;
    } cases[] = {
        {"a new board taken over", [this] { Call("TakeOverTurn", {true, std::int32_t(14), std::int32_t(0)}); }},
        {"the board won here",
         [this] {
             auto* q = Find("Queen")->GetComponent<striker_collision>();
             q->pocketed = q->covered = true;
             q->who_covered = "white";
             for (GameObject* p : AIControl::WhiteGeeties) p->GetComponent<striker_collision>()->pocketed = true;
             rules->PhotonWinnerCheck();
         }},
        {"the replay", [this] { photon->ReloadPhotonGame(); }},
        {"the other device's next board",
         [this] {
             Push::stored_data->white_gamescore = 14;  // the totals both devices have
             Push::stored_data->black_gamescore = 0;
             Call("UpdatePhotonGameScore", {std::int32_t(14), std::int32_t(0)});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto turn = std::make_shared<Persistant_GameTracker>();
        turn->pocketed_gotis->push_back(std::string("White1"));
        // The same turn object goes into the saved list and into pocketed_in_turn, so emptying the
        // list alone would leave "White1" in the turn record; the last check in the loop looks for
        // that.
        Push::stored_data->CurrentGameTracker->push_back(turn);
        Push::stored_data->pocketed_in_turn = turn;
        Pocket::CurrentGameTracker.push_back(std::make_shared<GameTracker>());
        c.newBoard();
        EXPECT_TRUE(Pocket::CurrentGameTracker.empty());
        // Checked before the dereference on the next line: the list must be emptied, not dropped.
        ASSERT_TRUE(Push::stored_data->CurrentGameTracker);
        EXPECT_TRUE(Push::stored_data->CurrentGameTracker->empty());
        EXPECT_TRUE(Push::stored_data->pocketed_in_turn->pocketed_gotis->empty());
        // The row that wins a board goes through the winner check, so its flags are cleared here
        // to keep them from reaching the next row.
        Rules::board_winner = false;
        rules->round_finished = false;
    }
}

// Every online board this device breaks starts with no tap of its own player's to swallow, so the first drag on
// the rack turns the rack, and only the rack, as the first drag after the game-start tap does offline.
struct RackStart {
    // Becomes the last part of the test's name, so GoogleTest needs it to be unique and made of
    // letters, digits and underscores only.
    const char* name;
    std::function<void(PhotonControl&)> start;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RackStart; without it a failure prints the struct's raw bytes.
void PrintTo(const RackStart& r, std::ostream* os) { *os << r.name; }

class OnlineRackStart : public PhotonControlTest, public ::testing::WithParamInterface<RackStart> {
protected:
    // Counts frames and not seconds, since PlayerPointer asks for the frames it needs through a
    // callback with a frame count.
    void FrameRun(int n) {
        for (int i = 0; i < n; ++i) engine().Frame(1.0f / 60.0f);
    }
};

TEST_P(OnlineRackStart, TheFirstDragOnTheRackTurnsTheRackNotTheView) {
    rotaterack::mouseupcounter = 0;  // as the scene starts, and as any earlier board may have left it
    GetParam().start(*photon);
    FrameRun(150);  // the view settles (the room join moves the camera back to the board)
    // Cover being active marks the rack phase. Fatal, because outside that phase the drag would
    // say nothing about turning the rack.
    ASSERT_TRUE(Find("Cover")->activeInHierarchy());
    const Quaternion rackBefore = Find("geeties")->transform.rotation();
    const Quaternion viewBefore = Find("Sphere")->transform.rotation();
    PlayerPointer hand([this](int n) { FrameRun(n); });
    const Vector3 queen = Find("Queen")->transform.position();
    // One press, two steps to the side and one release, with no tap before it: if a start still
    // swallowed the first release, the cover would stay up at the end.
    hand.PressAt(queen);
    hand.DragTo(queen + Vector3(1, 0, 0));
    hand.DragTo(queen + Vector3(2, 0, 0));
    hand.Release();
    // The two limits work together: the rack has to turn clearly, by more than 5 degrees, while
    // the view may differ only by rounding.
    EXPECT_GT(Quaternion::Angle(rackBefore, Find("geeties")->transform.rotation()), 5.0f) << "the rack did not turn";
    EXPECT_LT(Quaternion::Angle(viewBefore, Find("Sphere")->transform.rotation()), 0.01f) << "the view turned";
    EXPECT_FALSE(Find("Cover")->activeInHierarchy()) << "the release after the drag ends the rack phase";
}

INSTANTIATE_TEST_SUITE_P(
    Boards, OnlineRackStart,
    ::testing::Values(
        RackStart{"PracticeInTheNewRoom",
                  [](PhotonControl& p) {
                      PhotonControl::room_owner = true;
                      p.HandleEvent(net::ClientEvent{net::ClientEvent::Kind::RoomJoined});
                  }},
        RackStart{"OpponentArrives",
                  [](PhotonControl& p) {
                      // The entry of a player ends practice and starts the real board, so practice
                      // has to be on beforehand.
                      PhotonControl::practice_mode = true;
                      net::ClientEvent entered{net::ClientEvent::Kind::PlayerEntered};
                      entered.actor = kOther;
                      p.HandleEvent(entered);
                  }},
        RackStart{"NewBoardHandedOver",
                  [](PhotonControl& p) {
                      p.HandleRpc(kOther, "TakeOverTurn", {true, std::int32_t(14), std::int32_t(0)});
                  }},
        RackStart{"ReplayForWhite", [](PhotonControl& p) { p.ReloadPhotonGame(); }}),
    [](const ::testing::TestParamInfo<RackStart>& param) { return std::string(param.param.name); });

}  // namespace
// The room refuses the rejoin (its seat is gone): the match ends with "Your connection was lost" at once, and the
// reconnect loop that is waiting for the answer shows no "Reconnected!" and gives the striker back to nobody.
TEST_F(PhotonControlTest, ARefusedRejoinEndsTheMatch) {
    PhotonControl::PhotonGame = true;
    PhotonControl::photonlock = true;
    // Set as it is in the middle of a reconnect, so that the refusal has a running attempt to
    // stop.
    photon->continue_reconnect_attempt = true;
    net::ClientEvent refused{net::ClientEvent::Kind::JoinFailed};
    refused.op = net::JoinOp::Rejoin;
    refused.reason = net::Reason::SeatLost;
    refused.text = "the seat is gone";
    photon->HandleEvent(refused);
    // Checked before any frame runs, so the event itself must end the match and not a later step
    // of the loop.
    EXPECT_TRUE(photon->OpponentDisconnectedMenu->activeSelf());
    EXPECT_EQ(Text(photon->photon_manager_status_text), "Your connection was lost");
    EXPECT_TRUE(PhotonControl::intentional_disconnect);
    EXPECT_FALSE(photon->continue_reconnect_attempt);
    // Gives a reconnect loop time to act on the outcome before its success message is looked for.
    Seconds(3);
    EXPECT_NE(Text(photon->general_text), "Reconnected!");
}

// A typed room code as the service knows it: capitals, spaces and dashes dropped; anything else is no code.
TEST(RoomCode, TypedCodesAreReadAsTheServiceKnowsThem) {
    struct Case {
        const char* typed;
        const char* code;
    };
    // Six characters must remain after the clean-up, so five or seven give "". The digit 0 and the
    // letter O are refused at the right length too, and a line break is not dropped as a space is.
    for (const Case& c : {Case{"K7QX2P", "K7QX2P"}, Case{"k7q x2p", "K7QX2P"}, Case{"K7Q-X2P", "K7QX2P"},
                          Case{"K7QX2", ""}, Case{"K7QX2PP", ""}, Case{"K7QX0P", ""}, Case{"K7QXOP", ""},
                          Case{"K7QX\n2P", ""}, Case{"", ""}, Case{"ÄBCDEF", ""}}) {
        EXPECT_EQ(PhotonControl::NormaliseRoomCode(c.typed), c.code) << c.typed;
    }
}

}  // namespace carrom::testing
