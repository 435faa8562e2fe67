// The online controller on "PhotonController": connection and matchmaking, the remote calls between the two
// devices, the networked pieces and striker, the turn hand-over, the turn timer and the return wait, reconnects,
// the wait for a departed opponent, the replay offer and quick chat.
#pragma once
#include <cstdint>
#include <functional>
#include <map>

#include "core/Common.h"
#include "core/SharedState.h"
#include "engine/audio/Audio.h"
#include "engine/core/StateRegistry.h"
#include "engine/net/Client.h"
#include "engine/ui/UI.h"

namespace carrom {

class Push;

class PhotonControl : public Component {
public:
    // Class-wide: field, first value, scene references (core/SharedState.h); the dump adds what the component in
    // the running scene holds (DumpComponent) and the link's state.
    static SharedState& Shared();
    static inline auto& PhotonGame = Shared().Value<bool>("PhotonGame");  // an online match is running
    // Between the connect request and the first room join.
    static inline auto& initial_connection = Shared().Value<bool>("initial_connection");
    static inline auto& room_owner = Shared().Value<bool>("room_owner");        // created the room, plays white
    static inline auto& practice_mode = Shared().Value<bool>("practice_mode");  // the owner is alone in the room
    static inline auto& my_colour = Shared().Value<std::string>("my_colour");   // the local player's colour
    static inline auto& round_counter = Shared().Value<std::int32_t>("round_counter");  // 1 on joining, +1 a game
    static inline auto& photonlock = Shared().Value<bool>("photonlock");  // a reconnect holds striker and chat
    static inline auto& reconnect_attempts = Shared().Value<std::int32_t>("reconnect_attempts");
    static inline auto& waiting_for_reconnect_attempts = Shared().Value<std::int32_t>("waiting_for_reconnect_attempts");
    // The next disconnect is the game's own doing.
    static inline auto& intentional_disconnect = Shared().Value<bool>("intentional_disconnect");
    static inline auto& photon_board_winner = Shared().Value<bool>("photon_board_winner");  // a board just ended
    static inline auto& selected_yes_to_replay = Shared().Value<bool>("selected_yes_to_replay");
    static inline auto& replay_request_received = Shared().Value<bool>("replay_request_received");
    static inline auto& counter = Shared().Value<float>("counter");                    // seconds left of the turn
    static inline auto& hearbeat_counter = Shared().Value<float>("hearbeat_counter");  // practice-mode link check
    // Play a friend: what the next connection does once it is made ("create" a private room, "join" one by
    // `friend_code`, or empty for a random room), and the code as typed and checked.
    static inline auto& friend_action = Shared().Value<std::string>("friend_action");
    static inline auto& friend_code = Shared().Value<std::string>("friend_code");
    // Route the client's link through the fault switch (scripted runs set it after the engine starts).
    static inline auto& fault_switch = Shared().Value<bool>("fault_switch", false, NotDumped);

    // The dump's part from the component and the link (the table writes the fields above).
    static void DumpComponent(Json& out);

    // ---- per component --------------------------------------------------------------------------------------
    bool stop_counter = true;
    float shadowcounter = 0;
    bool shadowcounter_triggered = false;
    bool continue_reconnect_attempt = false;
    bool continue_to_wait_for_player_reconnect = false;
    bool starting_game_reload = false;
    // A reconnect loop is running: a failed request is reported as another lost connection, which must not start
    // a second loop (each new loop starts the count of requests again, so more than six were made).
    bool reconnect_loop_running = false;
    // The shooter's last piece positions, sent reliably just before "TakeOverTurn": the unreliable position pushes
    // can be a push behind when pieces still roll at the hand-over, and the board taken over must be the shooter's.
    std::map<std::string, std::pair<float, float>> handed_over_locations;
    // A hand-over sent and not yet taken (this device still owns the striker): sent again when the opponent comes
    // back to its kept seat, since a call relayed to a dropped connection is lost with it.
    bool handover_pending = false;
    bool handover_new_round = false;
    // The room's answer to the last reconnect-and-rejoin request: back in the seat, or refused.
    bool rejoin_confirmed = false;
    // Alone in its room, the owner asks now and then for an older open room to move into (two players who found
    // no room at the same moment would otherwise each wait in their own); true while an answer is awaited.
    bool moving_room = false;
    // The settings' game type before this connection made it "network" (put back when a join by code fails).
    std::string previous_game_mode = "standard";
    float older_room_counter = 0;
    bool rejoin_refused = false;

    // Scene references (scene/StandardScene.cpp wires them; every use is null-checked).
    GameObject* general_text = nullptr;  // carries the status Text
    GameObject* local_player_indicator_white = nullptr;
    GameObject* local_player_indicator_black = nullptr;
    GameObject* LocalTwo_PlayerMenu = nullptr;  // carries the menu controller
    GameObject* Board_Cover = nullptr;
    GameObject* main_menu = nullptr;
    GameObject* ios_button = nullptr;
    GameObject* counterGO = nullptr;
    GameObject* timerGO = nullptr;                    // carries the timer's Text
    GameObject* shadowtimer_value = nullptr;          // carries the return wait's Text
    GameObject* photon_manager_status_text = nullptr; // carries the disconnect notice's Text
    GameObject* OpponentDisconnectedMenu = nullptr;
    GameObject* ExitGameMenu = nullptr;
    GameObject* PauseMenu = nullptr;
    GameObject* PhotonReplayMenu = nullptr;
    GameObject* replay_Request_text = nullptr;        // carries a Text
    GameObject* replayrequestobjects = nullptr;
    GameObject* opponent_left_objects = nullptr;
    GameObject* PhotonGameWinnerText = nullptr;       // carries a Text
    GameObject* rack_rotator_arrow = nullptr;
    GameObject* speech_bubble_button = nullptr;       // an Image control
    std::string speech_bubble_image = "speech_bubble";  // the bubble's picture while the panel is closed
    std::string close_speech = "close_speech";          // the bubble's picture while the panel is open
    GameObject* speech_assets = nullptr;              // the phrase panel
    GameObject* speech_msg_receiverGO = nullptr;
    GameObject* speech_msg_reciever_image = nullptr;
    GameObject* speech_msg_text = nullptr;            // carries a Text
    // Play a friend's panel (scene/FriendScene.cpp builds it): its status line and the code field.
    GameObject* friend_menu = nullptr;
    GameObject* friend_status = nullptr;  // carries a Text
    InputField* friend_code_field = nullptr;
    // The phrase buttons by phrase, for the received picture (the scene fills it).
    std::vector<std::pair<std::string, GameObject*>> phrase_buttons;
    std::vector<AudioSource*> photon_audio;

    // Set by the scene: finds or builds the online objects and wires this component to them. It runs at Awake, once
    // the whole scene is built, so that objects a caller added after the scene's own are found rather than doubled.
    std::function<void()> wire_scene;

    void Awake() override;
    void Start() override;
    void Update() override;

    // ---- connection and matchmaking ----
    void PhotonConnect();
    void JoinARandomRoom();
    void SetupGameVariables(const std::string& playerscolour);

    // ---- play a friend ----
    void OpenFriendMenu();
    void CloseFriendMenu();
    // Connects and makes a private room; its code is shown while the player waits in it.
    void PlayFriendCreate();
    // Connects and takes the seat in the private room whose code is in the field; a malformed code is refused
    // here, a wrong or stale one by the service, each with a clear word on the panel.
    void PlayFriendJoin();
    // The typed code as the service knows codes: capitals, spaces and dashes dropped; empty if it cannot be one.
    static std::string NormaliseRoomCode(const std::string& typed);

    // ---- senders of the remote calls ----
    void SendAddToGameTracker(bool disc_potted, const std::string& shot_taker,
                              const std::vector<std::string>& discs_potted_byname);
    void SendPhoton_ReturnPiece(const std::string& goti_name);
    void SendQueenCover(const std::string& whocovered);
    void SendUpdatePhotonScore(int whiteunderboardcount, int blackunderboardcount, int whiteowedpieces,
                               int blackowedpieces);
    void Trigger_PhotonPocket(const std::string& gotiname);  // the local half of pocketing, then the send
    void Turn_Off_Cue_Mesh();
    void TriggerResetCueMesh();
    void TriggerHardset_Gamescore();

    // ---- hand-over ----
    void SwitchPlayer(bool new_round);
    // Every piece's place on this board, to the other device ("TransferPieceLocations").
    void SendPieceLocations();
    void TakeOverTurn(bool new_round, int whitegamescore, int blackgamescore);
    Routine CheckStrikerOwnershipChange();
    void ReloadPhotonGame();

    // ---- disconnects, timers, replay ----
    Routine Set_General_Text(std::string comment);
    void Exitphoton(const std::string& notice);
    void ShadowTimer();
    Routine AttemptReconnect();
    Routine CheckForReconnectsOrExit();
    void GameOverLogic(const std::string& winner_msg, int finalwhitegamescore, int finalblackgamescore);
    void SelectedYesToGameReplay();
    void Transmit_Replay_Request();

    // ---- quick chat ----
    void Load_CloseSpeechOptions();
    void TriggerSpeechSend(const std::string& message);
    void SetSpeechReceived(const std::string& msg);
    Routine Set_Speech_Text(std::string comment);
    void TurnOffSpeechAssets();

    // The calls about the board, the judgement, the score, the turn and the game's end: the other device may send
    // them only while it holds the turn (owns the striker). One list, checked before any call is run.
    static const std::vector<std::string>& TurnHolderCalls();
    // The four phrases, as sent.
    static const std::vector<std::string>& Phrases();

    // ---- the link ----
    static net::Client* client();
    // This device holds the striker's networked object (offline: always).
    static bool StrikerIsMine();
    // Leaves the service on purpose (the menu's leave actions).
    static void Disconnect();
    // The component in the running scene, or null.
    static PhotonControl* Instance();
    // Runs a received or local remote call; false (with a log line) when it is refused.
    bool HandleRpc(int actor, const std::string& name, const net::RpcArgs& args);
    // Sends a remote call; a call to all runs here at once even when the link is down.
    bool Send(const std::string& name, net::RpcTarget target, const net::RpcArgs& args);

    // The notices of the first connection: at once on the click, and when it fails.
    static constexpr const char* kConnectingNotice = "Connecting to the game server...";
    static constexpr const char* kNoServerNotice = "No game server answered. Online play is not available now";
    static constexpr float kTurnSeconds = 70.0f;
    static constexpr float kReturnWaitSeconds = 80.0f;
    static constexpr float kHeartbeatSeconds = 10.0f;
    static constexpr float kOlderRoomSeconds = 2.0f;
    static constexpr std::uint16_t kStrikerObjectId = 100;  // pieces are 1..19 in board order

    // Answers one event of the link (Update feeds them from the client; tests feed their own).
    void HandleEvent(const net::ClientEvent& e);

private:
    void OnConnected();
    // Starts the connection of PhotonConnect (what follows it is in friend_action).
    void StartConnection();
    // A join by code failed: the panel says why and the link is closed.
    void FriendJoinFailed(const net::ClientEvent& e);
    void OnRoomJoined(const net::ClientEvent& e);
    void OnPlayerEntered(const net::ClientEvent& e);
    void OnPlayerLeft(const net::ClientEvent& e);
    void OnConnectionLost(const net::ClientEvent& e);
    // The link is back: "Reconnected!", and after a moment the striker and chat are free again.
    Routine FinishReconnect();
    // Sends the hand-over: this device's piece positions, then "TakeOverTurn".
    void SendHandOver();
    // The opponent's seat is kept while it is away (it dropped and may come back).
    bool OpponentAway() const;
    void GiveUpOnOpponent();
    void HideMainMenu();
    void SyncNetworkedObjects();
    void RegisterNetworkedObjects();
    void TakeAllOwnership();
    static Push* Striker();
    static void SetText(GameObject* go, const std::string& text);
    static std::string TextOf(GameObject* go);
    static std::string RoundHalfEven(float seconds);
};

}  // namespace carrom
