// The online controller on "PhotonController": connection and matchmaking, the remote calls between the two
// devices, the networked pieces and striker, the turn hand-over, the turn timer and the return wait, reconnects,
// the wait for a departed opponent, the replay offer and quick chat.
#pragma once
#include <cstdint>
#include <functional>
#include <map>

#include "core/Common.h"
#include "engine/net/Client.h"

namespace carrom {

class Push;

class PhotonControl : public Component {
public:
    // ---- class-wide state: first values in InitialiseProcess, the dump in DumpState -------------------------
    static inline bool PhotonGame = false;            // an online match is running
    static inline bool initial_connection = false;    // between the connect request and the first room join
    static inline bool room_owner = false;            // this device created the room and plays white
    static inline bool practice_mode = false;         // the room owner is alone in the room
    static inline std::string my_colour;              // the local player's colour in an online match
    static inline std::int32_t round_counter = 0;     // 1 after joining a room, +1 at each game end
    static inline bool photonlock = false;            // a reconnect holds the striker and quick chat
    static inline std::int32_t reconnect_attempts = 0;
    static inline std::int32_t waiting_for_reconnect_attempts = 0;
    static inline bool intentional_disconnect = false;  // the next disconnect is the game's own doing
    static inline bool photon_board_winner = false;     // a board of the online match has just ended
    static inline bool selected_yes_to_replay = false;
    static inline bool replay_request_received = false;
    static inline float counter = 0;                  // seconds left of the local turn
    static inline float hearbeat_counter = 0;         // the connection check in practice mode
    // Route the client's link through the fault switch (scripts and tests set it before connecting).
    static inline bool fault_switch = false;

    static void InitialiseProcess();
    static void DumpState(Json& out);

    // ---- per component --------------------------------------------------------------------------------------
    bool stop_counter = true;
    float shadowcounter = 0;
    bool shadowcounter_triggered = false;
    bool continue_reconnect_attempt = false;
    bool continue_to_wait_for_player_reconnect = false;
    bool starting_game_reload = false;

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

    static constexpr float kTurnSeconds = 70.0f;
    static constexpr float kReturnWaitSeconds = 80.0f;
    static constexpr float kHeartbeatSeconds = 10.0f;
    static constexpr std::uint16_t kStrikerObjectId = 100;  // pieces are 1..19 in board order

    // Answers one event of the link (Update feeds them from the client; tests feed their own).
    void HandleEvent(const net::ClientEvent& e);

private:
    void OnConnected();
    void OnRoomJoined(const net::ClientEvent& e);
    void OnPlayerEntered(const net::ClientEvent& e);
    void OnPlayerLeft(const net::ClientEvent& e);
    void OnConnectionLost(const net::ClientEvent& e);
    void GiveUpOnOpponent();
    void HideMainMenu();
    void SyncNetworkedObjects();
    void RegisterNetworkedObjects();
    void TakeAllOwnership();
    static Push* Striker();
    // Per object taken by the other device: the position the link still held from before, not to be shown.
    std::map<std::uint16_t, net::Position> staleRemote_;
    static void SetText(GameObject* go, const std::string& text);
    static std::string TextOf(GameObject* go);
    static std::string RoundHalfEven(float seconds);
};

}  // namespace carrom
