// The objects an online match shows: the status text, the turn timer and the return-wait count, the local player's
// marks, the disconnect and replay menus, and quick chat (the bubble, the phrase panel, the received-phrase box).
// Each object is named like the field that refers to it; all start hidden.
#pragma once
#include <string>

#include "engine/core/Scene.h"

namespace carrom::scene {

struct OnlineObjects {
    engine::GameObject* general_text = nullptr;                  // Text: the online status line
    engine::GameObject* local_player_indicator_white = nullptr;  // Image: "you" mark by white's turn marker
    engine::GameObject* local_player_indicator_black = nullptr;  // Image: "you" mark by black's turn marker
    engine::GameObject* ios_button = nullptr;  // the in-game menu button, built with the in-game panel (found, not made)
    engine::GameObject* counterGO = nullptr;   // the turn timer's plate
    engine::GameObject* timerGO = nullptr;     // Text (child of counterGO): seconds left of the local turn
    // Text: seconds left of the wait for the opponent's turn to come back. Hidden at start; shown exactly while
    // PhotonControl's wait runs (shadowcounter_triggered), by a WaitCountDial on the canvas.
    engine::GameObject* shadowtimer_value = nullptr;

    engine::GameObject* OpponentDisconnectedMenu = nullptr;    // the disconnect menu
    engine::GameObject* photon_manager_status_text = nullptr;  // Text: its notice
    engine::GameObject* disconnect_leave_button = nullptr;     // Button: leave to the main menu

    engine::GameObject* PhotonReplayMenu = nullptr;      // the replay offer at a game's end
    engine::GameObject* PhotonGameWinnerText = nullptr;  // Text: who won the game
    engine::GameObject* replay_Request_text = nullptr;   // Text: the offer or the wait for the answer
    engine::GameObject* replayrequestobjects = nullptr;  // holds the yes/no controls
    engine::GameObject* replay_yes_button = nullptr;     // Button (in replayrequestobjects): accept the replay
    engine::GameObject* replay_no_button = nullptr;      // Button (in replayrequestobjects): decline and leave
    engine::GameObject* opponent_left_objects = nullptr;  // holds the leave control shown when the opponent left
    engine::GameObject* replay_leave_button = nullptr;    // Button (in opponent_left_objects): leave to the main menu

    // Quick chat.
    engine::GameObject* speech_bubble_button = nullptr;  // Button + Image: opens and closes the phrase panel
    std::string speech_bubble_image = "speech_bubble";   // the bubble's picture: panel closed
    std::string close_speech = "close_speech";           // the bubble's picture: panel open
    engine::GameObject* speech_assets = nullptr;         // the phrase panel (carries SpeechControl)
    engine::GameObject* cina_emoji_button = nullptr;     // Button + Image + SpeechItemButton: "i didn't see that coming!"
    engine::GameObject* gotlucky_emoji_button = nullptr;   // "I got lucky there!"
    engine::GameObject* greatshot_emoji_button = nullptr;  // "great shot!"
    engine::GameObject* regrests_emoji_button = nullptr;   // "i regret my last move!"
    engine::GameObject* speech_msg_receiverGO = nullptr;      // the received-phrase box
    engine::GameObject* speech_msg_reciever_image = nullptr;  // Image: the phrase's picture
    engine::GameObject* speech_msg_text = nullptr;            // Text: the phrase
};

// Builds the online objects under canvas (the "Canvas" of the standard scene, which must already hold the in-game
// panel's "ios_button"). The buttons' onClick lists are left empty: the online controller's wiring binds them.
OnlineObjects BuildOnlineObjects(engine::Scene& s, engine::Transform* canvas);

}  // namespace carrom::scene
