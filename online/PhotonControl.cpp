// Online play: connection and matchmaking, the networked pieces and striker, the remote calls and their checks,
// the turn hand-over, the timers, reconnects, the wait for a departed opponent, the replay offer and quick chat.
//
// Sections: state and dump | the link and its events | networked objects | remote calls (send, check, run) |
// hand-over | timers, disconnects, replay | quick chat.
#include "online/PhotonControl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "core/AIControl.h"
#include "core/Push.h"
#include "core/SupportFunctions.h"
#include "core/ViewState.h"
#include "core/striker_collision.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/StateRegistry.h"
#include "engine/core/Time.h"
#include "engine/net/ServiceSettings.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Render.h"
#include "engine/services/Application.h"
#include "engine/services/Random.h"
#include "engine/ui/UI.h"
#include "menus/Notice.h"
#include "menus/Quit.h"
#include "menus/VoumeUpdater.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"

namespace carrom {

namespace {

// Holds the one network client. It starts null, PhotonConnect assigns a new client through the
// returned reference, and the reset registered in Shared() empties it again, so the code below
// tests for null before using it.
std::unique_ptr<net::Client>& Link() {
    static std::unique_ptr<net::Client> link;
    return link;
}

// Looked up by scene name on each call, not cached, so no pointer outlives a scene reload. Null
// when there is no engine, no such object or no Rules on it; callers must test it.
Rules* RulesOf() {
    GameObject* go = Engine::current ? Engine::current->scene().FindAny("AIController") : nullptr;
    return go ? go->GetComponent<Rules>() : nullptr;
}

// Accepts null, so the result of PieceNamed can be passed in unchecked and one null test
// afterwards covers both an unknown name and a piece without the component.
striker_collision* Flags(GameObject* piece) { return piece ? piece->GetComponent<striker_collision>() : nullptr; }

// A piece of the board by its scene name; null for any other name (a message cannot reach other objects).
GameObject* PieceNamed(const std::string& name) {
    // The match is exact, and the first piece of that name wins, so piece names must be unique and
    // the same on both devices.
    for (GameObject* piece : AIControl::allgeeties)
        if (piece && piece->name == name) return piece;
    return nullptr;
}

// Network ids are the piece's index plus one: index 0 gets id 1, index 18 gets id 19. Both devices
// must therefore hold allgeeties in the same order, or one device's updates would move a different
// piece on the other. HandleEvent does the reverse step.
std::uint16_t PieceId(size_t index) { return static_cast<std::uint16_t>(index + 1); }

// Takes an object for this device and gives the link its position at once: the first update after the change
// must carry where the object is, not an empty value.
void Own(net::Client* c, std::uint16_t id, GameObject* go) {
    if (!c || !go) return;
    c->TakeOwnership(id);
    const Vector3 p = go->transform.position();
    c->SetPosition(id, net::Position{p.x, p.y, p.z});
}

// On the board and in play: dynamic, solid, with gravity, and at rest (a body moved by copied positions must
// not carry a speed of its own into play).
void MakeSolid(GameObject* piece) {
    if (auto* rb = piece->GetComponent<Rigidbody>()) {
        rb->isKinematic = false;
        rb->useGravity = true;
        rb->SetVelocity(Vector3::zero());
        rb->SetAngularVelocity(Vector3::zero());
    }
    if (auto* c = piece->GetComponent<Collider>()) c->isTrigger = false;
}

// Off the board or frozen: kinematic, a trigger, no gravity.
void MakeFrozen(GameObject* piece) {
    if (auto* rb = piece->GetComponent<Rigidbody>()) {
        rb->isKinematic = true;
        rb->useGravity = false;
    }
    if (auto* c = piece->GetComponent<Collider>()) c->isTrigger = true;
}

// Every piece back on its home point, not pocketed, not covered, in play.
void ResetPiecesToHome() {
    for (GameObject* piece : AIControl::allgeeties) {
        striker_collision* sc = Flags(piece);
        // An entry without striker_collision has no home point to go to and is left as it stands.
        if (!sc) continue;
        piece->transform.SetPosition(sc->original_location);
        sc->pocketed = false;
        sc->covered = false;
        sc->pocketer.clear();
        MakeSolid(piece);
        if (auto* rb = piece->GetComponent<Rigidbody>()) rb->SetVelocity(Vector3::zero());
    }
}

// The one record is emptied in place, not replaced, so anything holding the pointer sees it
// cleared. shot_taker is left as it was; callers that start a turn set it straight afterwards.
void ClearTurnRecord() {
    if (!Pocket::pocketed_in_turn) Pocket::pocketed_in_turn = std::make_shared<GameTracker>();
    Pocket::pocketed_in_turn->pocketed_gotis.clear();
    Pocket::pocketed_in_turn->discpotted = false;
}

// A board laid out online for this device to break follows no tap on this device that the rack's waiting state
// must swallow (the Online button was released long before the room was joined; a hand-over or a replay arrives
// over the network): the handle is ready at once, as it is offline after the game-start tap. Left waiting, the
// player's first drag on the rack did nothing, and a tap on the chat bubble armed it so that the next tap on the
// board ended the rack phase.
void ArmRackHandle() { shared::rotaterack::mouseupcounter = 1; }

void SetTextOn(Text* t, const std::string& s) {
    if (t) t->text = s;
}

// Gives "" both for a missing player and for a player without a name, so a pocketer taken from it
// can be empty.
std::string NameOf(const std::shared_ptr<PlayerObject>& p) { return p && p->playername ? *p->playername : ""; }

// A holder that is given decides the result, even if it carries no Quit; the lookup by scene name
// is used just when the holder is null.
Quit* MenuController(GameObject* holder) {
    if (holder) return holder->GetComponent<Quit>();
    GameObject* go = Engine::current ? Engine::current->scene().FindAny("LocalTwo_PlayerMenu") : nullptr;
    return go ? go->GetComponent<Quit>() : nullptr;
}

// Arguments of a received call, checked before anything is done with them.
struct ArgReader {
    // Kept by reference: a reader must not outlive the call whose arguments it reads.
    const net::RpcArgs& args;
    std::string why;
    // Returns a pointer into the arguments, or null when argument i is missing or of another type.
    // The type must match exactly, with no conversion between number types. why keeps the first
    // fault found, so later reads do not hide the cause: reading a bool as an int32
    // "whitegamescore" leaves "whitegamescore has the wrong type".
    template <class T>
    const T* At(size_t i, const char* what) {
        if (i >= args.size()) {
            if (why.empty()) why = std::string("missing ") + what;
            return nullptr;
        }
        const T* v = std::get_if<T>(&args[i]);
        if (!v && why.empty()) why = std::string(what) + " has the wrong type";
        return v;
    }
    // Mostly catches surplus arguments, since missing ones have already been named by At. Four
    // arguments to a call that takes three give "4 arguments where 3 belong".
    bool Count(size_t n) {
        if (args.size() != n && why.empty())
            why = std::to_string(args.size()) + " arguments where " + std::to_string(n) + " belong";
        return args.size() == n;
    }
};

}  // namespace

// ---- state and dump -------------------------------------------------------------------------------------------

SharedState& PhotonControl::Shared() {
    // Both statics are set up at the first call and not again, so the link's reset is registered
    // once however often Shared() is used.
    static SharedState s("PhotonControl", DumpComponent);
    // The link goes with the engine, like the table's fields.
    static const int linkReset = ProcessState::Register([] { Link().reset(); });
    (void)linkReset;
    return s;
}

void PhotonControl::DumpComponent(Json& o) {
    net::Client* c = client();
    o["connected"] = c && c->IsConnectedAndReady();
    o["in_room"] = c && c->InRoom();
    o["room"] = c && c->InRoom() ? c->room() : "";
    o["room_code"] = c && c->InRoom() ? c->roomCode() : "";
    o["striker_is_mine"] = c && c->InRoom() && c->IsMine(kStrikerObjectId);
    o["dropped_by_faults"] = c ? c->droppedByFaults() : 0;
    o["reconnect_requests"] = c ? c->reconnectRequests() : 0;
    // Wall-clock milliseconds, so that dumps of two online games can be set against each other (latency figures);
    // only while there is a link, so that an offline run's dump is the same every time.
    if (c)
        o["online_wall_clock_ms"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch()).count();
    if (PhotonControl* p = Instance()) {
        o["stop_counter"] = p->stop_counter;
        o["shadowcounter"] = p->shadowcounter;
        o["shadowcounter_triggered"] = p->shadowcounter_triggered;
        o["continue_reconnect_attempt"] = p->continue_reconnect_attempt;
        o["continue_to_wait_for_player_reconnect"] = p->continue_to_wait_for_player_reconnect;
        o["starting_game_reload"] = p->starting_game_reload;
        o["general_text"] = TextOf(p->general_text);
        o["photon_manager_status_text"] = TextOf(p->photon_manager_status_text);
        o["replay_Request_text"] = TextOf(p->replay_Request_text);
        o["PhotonGameWinnerText"] = TextOf(p->PhotonGameWinnerText);
        o["speech_msg_text"] = TextOf(p->speech_msg_text);
        o["timer_text"] = TextOf(p->timerGO);
        o["OpponentDisconnectedMenu"] = IsShown(p->OpponentDisconnectedMenu);
        o["PhotonReplayMenu"] = IsShown(p->PhotonReplayMenu);
        o["speech_bubble_button"] = IsShown(p->speech_bubble_button);
        o["speech_assets"] = IsShown(p->speech_assets);
        o["counterGO"] = IsShown(p->counterGO);
        o["friend_menu"] = IsShown(p->friend_menu);
        o["friend_status"] = TextOf(p->friend_status);
    }
}

// A borrowed pointer: PhotonConnect destroys the old client when it makes a new one. Coroutines
// must call this again after each wait instead of keeping the pointer across it.
net::Client* PhotonControl::client() { return Link().get(); }

// Found through the scene each time, so a call that arrives when the controller is gone gets null
// and not a dangling pointer.
PhotonControl* PhotonControl::Instance() {
    GameObject* go = Engine::current ? Engine::current->scene().FindAny("PhotonController") : nullptr;
    return go ? go->GetComponent<PhotonControl>() : nullptr;
}

// Offline the striker belongs to this device. In an online match it counts as ours only while we
// are in the room and own its id, so a dropped link makes this false at once.
bool PhotonControl::StrikerIsMine() {
    if (!PhotonGame) return true;
    net::Client* c = client();
    return c && c->InRoom() && c->IsMine(kStrikerObjectId);
}

void PhotonControl::Disconnect() {
    if (client()) client()->Disconnect();
}

Push* PhotonControl::Striker() { return AIControl::playerdisc ? AIControl::playerdisc->GetComponent<Push>() : nullptr; }

void PhotonControl::SetText(GameObject* go, const std::string& text) {
    if (Text* t = go ? go->GetComponent<Text>() : nullptr) t->text = text;
}

std::string PhotonControl::TextOf(GameObject* go) {
    Text* t = go ? go->GetComponent<Text>() : nullptr;
    return t ? t->text : "";
}

std::string PhotonControl::RoundHalfEven(float seconds) {
    return std::to_string(static_cast<long>(std::nearbyint(static_cast<double>(seconds))));
}

const std::vector<std::string>& PhotonControl::TurnHolderCalls() {
    static const std::vector<std::string> calls = {
        "TransferPieceLocations", "PhotonPocketPiece", "Set_Mesh_Off", "ResetCueMesh", "AddToGameTracker",
        "Photon_ReturnPiece", "QueenCover", "UpdatePhotonScore", "TakeOverTurn", "UpdatePhotonGameScore",
        "GameOverLogic"};
    return calls;
}

// The order is tied to the button names in Start, which pairs them by index. The text is also what
// travels to the other device and is compared there letter for letter, so both devices need the
// same list for the picture to be found.
const std::vector<std::string>& PhotonControl::Phrases() {
    static const std::vector<std::string> phrases = {"I got lucky there!", "great shot!", "i regret my last move!",
                                                     "i didn't see that coming!"};
    return phrases;
}

void PhotonControl::Awake() {
    if (wire_scene) wire_scene();
}

void PhotonControl::Start() {
    Quit::speech_was_active = false;
    intentional_disconnect = photonlock = initial_connection = photon_board_winner = selected_yes_to_replay = false;
    // A scene reload during a running match (there is none online today) must not end it behind the player's back.
    if (!client()) PhotonGame = false;
    SetText(general_text, "");
    reconnect_attempts = waiting_for_reconnect_attempts = 0;
    // With a match still running on a live link, the round number and colour are kept;
    // TakeOverTurn and ReloadPhotonGame depend on my_colour to know which side this device plays.
    if (!PhotonGame) {
        round_counter = 0;
        my_colour.clear();
    }
    // The first source in this list is the one OnPlayerEntered plays when an opponent joins.
    photon_audio = gameObject->GetComponents<AudioSource>();
    // Filled once. A button that is not in the scene gets no entry; its phrase is then still shown
    // as text by Set_Speech_Text, but without changing the picture.
    if (phrase_buttons.empty()) {
        static const char* const buttons[4] = {"gotlucky_emoji_button", "greatshot_emoji_button",
                                               "regrests_emoji_button", "cina_emoji_button"};
        for (int i = 0; i < 4; ++i)
            if (GameObject* b = gameObject->scene->FindAny(buttons[i])) phrase_buttons.emplace_back(Phrases()[i], b);
    }
}

// ---- the link and its events -----------------------------------------------------------------------------------

namespace {
// A generator of this device's own, seeded from the system's entropy once per process.
std::mt19937& DeviceRandom() {
    static std::mt19937 generator = [] {
        std::random_device entropy;
        std::seed_seq seed{entropy(), entropy(), entropy(), entropy()};
        return std::mt19937(seed);
    }();
    return generator;
}
}  // namespace

void PhotonControl::PhotonConnect() {
    friend_action.clear();
    StartConnection();
}

void PhotonControl::StartConnection() {
    if (client() && client()->IsConnectedAndReady()) {
        intentional_disconnect = true;
        client()->Disconnect();
        client()->Poll();  // the disconnect's own event is answered here, not as a lost connection
    }
    initial_connection = true;
    photonlock = false;
    reconnect_attempts = waiting_for_reconnect_attempts = 0;
    // The number comes from the device, not from the game's generator: that one starts alike on every device (and
    // from --seed), so two devices would join under the same name; drawing here also leaves its sequence alone.
    const std::string nickname = "Guest" + std::to_string(std::uniform_int_distribution<int>(0, 999999)(DeviceRandom()));
    const net::ServiceSettings& service = net::ServiceSettings::Current();
    net::ClientSettings settings = service.ForClient(nickname);
    settings.faultSwitch = fault_switch;
    Link() = std::make_unique<net::Client>(settings);
    // Finding a server (and starting this machine's own when none answers) takes a few seconds: the player is told
    // at once that the game is on its way.
    Notice::Withdraw(kNoServerNotice);
    Notice::Post(kConnectingNotice);
    Link()->SetRpcHandler([](int actor, const std::string& name, const net::RpcArgs& args) {
        if (PhotonControl* p = Instance()) p->HandleRpc(actor, name, args);
    });
    Debug::Log("online: connecting to " + service.host + ":" + std::to_string(service.port) + " as " + nickname);
    if (!Link()->Connect(service.host, service.port)) Debug::Log("online: the service address cannot be used");
}

// The first connection phase ends here: from now on a lost link leads to the reconnect loop. When
// no room is open, the JoinRandomFailed event makes this device create one.
void PhotonControl::JoinARandomRoom() {
    initial_connection = false;
    if (client()) client()->JoinRandomRoom();
}

void PhotonControl::Update() {
    if (net::Client* c = client()) {
        for (const net::ClientEvent& e : c->Poll()) HandleEvent(e);
    }
    SyncNetworkedObjects();
    // Once the match has been left (a notice is up, or the player left on purpose) nothing more is timed.
    if (!PhotonGame || intentional_disconnect) return;
    const float dt = Time::deltaTime;

    // 1. Practice mode: is the link still there? And is an older room waiting for a player?
    if (practice_mode) {
        hearbeat_counter += dt;
        if (hearbeat_counter > kHeartbeatSeconds) {
            if (!client() || !client()->IsConnectedAndReady()) Exitphoton("Connection Lost");
            hearbeat_counter = 0;
        }
        older_room_counter += dt;
        net::Client* c = client();
        // Not while a practice shot is under way: its judgement must not run in the match the move starts.
        Push* push = Striker();
        if (older_room_counter > kOlderRoomSeconds && !moving_room && room_owner && c && c->InRoom() &&
            c->players().size() == 1 && !c->roomOptions().isPrivate && (!push || push->routinehasfinished) &&
            !intentional_disconnect) {
            older_room_counter = 0;
            moving_room = c->JoinOlderRoom();
        }
    }
    // 2. The wait for the turn to come back.
    if (shadowcounter_triggered) {
        ShadowTimer();
        SetText(shadowtimer_value, RoundHalfEven(shadowcounter));
    }
    // 3. The local turn timer, frozen behind the replay menu, and held while a reconnect locks the striker (the
    // player cannot shoot then, so the time is not theirs to lose).
    if (IsShown(counterGO) && !stop_counter && !IsShown(PhotonReplayMenu) && !photonlock) {
        if (counter > 0) {
            SetText(timerGO, RoundHalfEven(counter));
            counter -= dt;
        } else {
            StartCoroutine(Set_General_Text("you took too long taking your turn"));
            SwitchPlayer(false);
        }
    }
    // 4. Both players want another game.
    if (replay_request_received && selected_yes_to_replay && !starting_game_reload) ReloadPhotonGame();
}

void PhotonControl::HandleEvent(const net::ClientEvent& e) {
    using K = net::ClientEvent::Kind;
    switch (e.kind) {
    case K::Connected:
        OnConnected();
        break;
    case K::JoinRandomFailed: {
        moving_room = false;  // a move to another node's room whose seat was no longer held ends here too
        Debug::Log("online: no open room (" + e.text + "); creating one");
        room_owner = true;
        net::RoomOptions options;
        options.maxPlayers = 2;
        options.playerTtlMs = 60000;
        options.visible = options.open = true;
        if (client()) client()->CreateRoom(options);
        break;
    }
    case K::JoinFailed:
        if (e.op == net::JoinOp::Code) {
            FriendJoinFailed(e);
            break;
        }
        if (e.op == net::JoinOp::Older) {  // no older room yet: this device keeps waiting in its own
            moving_room = false;
            break;
        }
        Debug::Log("online: joining failed: " + e.text);
        // The room no longer has this device's seat (it closed, or the seat's time ran out): the match cannot go
        // on, and the player is told so rather than shown a reconnect that left them in no room.
        if (e.op == net::JoinOp::Rejoin) {
            rejoin_refused = true;
            if (PhotonGame && !intentional_disconnect) {
                reconnect_attempts = 0;
                continue_reconnect_attempt = false;
                Exitphoton("Your connection was lost");
            }
        }
        break;
    case K::RoomJoined:
        OnRoomJoined(e);
        break;
    case K::PlayerEntered:
        OnPlayerEntered(e);
        break;
    case K::PlayerLeft:
        OnPlayerLeft(e);
        break;
    case K::OwnerChanged:
        break;
    case K::ObjectOwnerChanged:
        // Another device took an object: its positions come from there now, so its body is no longer ours to move.
        if (client() && e.actor != client()->localActor()) {
            GameObject* go = nullptr;
            if (e.objectId == kStrikerObjectId) go = AIControl::playerdisc;
            else if (e.objectId >= 1 && e.objectId <= AIControl::allgeeties.size())
                go = AIControl::allgeeties[e.objectId - 1];
            // It stays where it is until the new owner's first update (the link forgets what earlier owners sent).
            if (auto* rb = go ? go->GetComponent<Rigidbody>() : nullptr) rb->isKinematic = true;
            if (e.objectId == kStrikerObjectId) handover_pending = false;  // the opponent took the turn
        }
        break;
    case K::Disconnected:
        OnConnectionLost(e);
        break;
    }
}

void PhotonControl::OnConnected() {
    continue_reconnect_attempt = false;
    if (!initial_connection) return;  // a reconnection: the rejoin follows
    Notice::Withdraw(kConnectingNotice);
    PhotonGame = true;
    if (VoumeUpdater::SoundVol) {
        if (VoumeUpdater::SoundVol->game_mode && *VoumeUpdater::SoundVol->game_mode != "network")
            previous_game_mode = *VoumeUpdater::SoundVol->game_mode;
        VoumeUpdater::SoundVol->game_mode = std::string("network");
        VoumeUpdater::SaveSettings();
    }
    intentional_disconnect = photon_board_winner = selected_yes_to_replay = replay_request_received = false;
    starting_game_reload = false;
    practice_mode = room_owner = moving_room = false;
    SetShown(ios_button, true);
    if (friend_action.empty()) return JoinARandomRoom();
    initial_connection = false;
    net::Client* c = client();
    if (!c) return;
    if (friend_action == "create") {
        room_owner = true;
        net::RoomOptions options;
        options.maxPlayers = 2;
        options.playerTtlMs = 60000;
        options.visible = false;
        options.open = true;
        options.isPrivate = true;
        c->CreateRoom(options);
    } else {
        c->JoinByCode(friend_code);
    }
}

// ---- play a friend ---------------------------------------------------------------------------------------------

std::string PhotonControl::NormaliseRoomCode(const std::string& typed) {
    const std::string letters = net::kRoomCodeLetters;
    std::string code;
    for (char ch : typed) {
        if (ch == ' ' || ch == '-') continue;
        const char up = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
        if (letters.find(up) == std::string::npos) return "";
        code += up;
    }
    return code.size() == net::kRoomCodeLength ? code : "";
}

void PhotonControl::OpenFriendMenu() {
    SetText(friend_status, "");
    if (friend_code_field) friend_code_field->SetTextWithoutNotify("");
    SetShown(friend_menu, true);
    // The panel takes the main menu's place: the menu's controls under it would otherwise take its presses.
    SetShown(main_menu, false);
}

void PhotonControl::CloseFriendMenu() {
    SetShown(friend_menu, false);
    SetShown(main_menu, true);
}

void PhotonControl::PlayFriendCreate() {
    SetText(friend_status, "Making a room...");
    friend_action = "create";
    friend_code.clear();
    StartConnection();
}

void PhotonControl::PlayFriendJoin() {
    const std::string typed = friend_code_field ? friend_code_field->text() : "";
    const std::string code = NormaliseRoomCode(typed);
    if (code.empty()) {
        SetText(friend_status, "A room code is " + std::to_string(net::kRoomCodeLength) +
                                   " letters and digits, like the one your friend sees");
        return;
    }
    SetText(friend_status, "Looking for room " + code + "...");
    friend_action = "join";
    friend_code = code;
    StartConnection();
}

void PhotonControl::FriendJoinFailed(const net::ClientEvent& e) {
    std::string why;
    switch (e.reason) {
    case net::Reason::RoomTaken: why = "Room " + friend_code + " is full: its match has begun"; break;
    case net::Reason::NoSuchCode:
    case net::Reason::TicketInvalid:
        why = "No room has the code " + friend_code + ". Check it with your friend: a room closes when its player leaves";
        break;
    default: why = "Room " + friend_code + " could not be joined: " + e.text; break;
    }
    Debug::Log("online: " + why);
    SetText(friend_status, why);
    SetShown(friend_menu, true);
    // Nothing was joined: the game is not online, and the main menu stays as it was.
    intentional_disconnect = true;
    Disconnect();
    PhotonGame = false;
    friend_action.clear();
    SetShown(ios_button, false);
    if (VoumeUpdater::SoundVol) {
        VoumeUpdater::SoundVol->game_mode = previous_game_mode;
        VoumeUpdater::SaveSettings();
    }
}

// Gives each piece and the striker its id on the link. This must come before ownership is taken or
// positions are sent, and both devices must register the same ids.
void PhotonControl::RegisterNetworkedObjects() {
    net::Client* c = client();
    if (!c) return;
    for (size_t i = 0; i < AIControl::allgeeties.size(); ++i) c->RegisterObject(PieceId(i));
    c->RegisterObject(kStrikerObjectId);
}

void PhotonControl::TakeAllOwnership() {
    net::Client* c = client();
    if (!c) return;
    // Objects already ours are skipped. For the others Own also sends the present position, so a
    // later joiner gets real places to copy.
    for (size_t i = 0; i < AIControl::allgeeties.size(); ++i)
        if (!c->IsMine(PieceId(i))) Own(c, PieceId(i), AIControl::allgeeties[i]);
    if (!c->IsMine(kStrikerObjectId)) Own(c, kStrikerObjectId, AIControl::playerdisc);
}

void PhotonControl::OnRoomJoined(const net::ClientEvent& e) {
    if (e.rejoined || reconnect_attempts != 0) {  // back in our own room after a lost connection
        rejoin_confirmed = true;
        return;
    }
    if (moving_room) {
        // Moved into an older room: this device is its joiner now, and its practice is over.
        Debug::Log("online: moved into the older room " + e.text);
        moving_room = false;
        room_owner = practice_mode = false;
        SetShown(local_player_indicator_white, false);
        SetText(general_text, "");
        ResetPiecesToHome();  // pieces pocketed in practice are back; the owner's positions follow
        if (Push* push = Striker()) {
            push->rb->isKinematic = true;
            push->rb->SetVelocity(Vector3::zero());
            SetShown(push->arrow, false);
        }
    }
    SetShown(friend_menu, false);
    RegisterNetworkedObjects();
    round_counter = 1;
    Push::stored_data->photon_game = true;
    Quit* quit = MenuController(LocalTwo_PlayerMenu);
    GameObject* camera = GameObject::Find("Main Camera");
    if (room_owner) {
        SetShown(local_player_indicator_white, true);
        practice_mode = true;
        hearbeat_counter = 0;
        const std::string code = client() ? client()->roomCode() : "";
        if (!code.empty()) Debug::Log("online: private room " + e.text + " made, its code is " + code);
        // A friend's room: its code stays in the status line until the friend arrives.
        SetText(general_text, code.empty() ? "Practice Mode - waiting for an opponent to join"
                                           : "Room code " + code + " - your friend types it under Play a friend");
        SetShown(general_text, true);
        SetupGameVariables("white");
        if (quit && VoumeUpdater::SoundVol && VoumeUpdater::SoundVol->controls_reminder == 1)
            SetTextOn(quit->controlText, Quit::kRotateHint);
        TakeAllOwnership();
        ArmRackHandle();
        Push::Update_Persistant_Data(Push::stored_data->currentplayer);
        if (quit) SetShown(quit->ingamemenu, true);
        HideMainMenu();
        if (camera) StartCoroutine(AIControl::MoveCameraBack(camera, 2.0f));
        return;
    }
    for (GameObject* piece : AIControl::allgeeties)
        if (auto* rb = piece->GetComponent<Rigidbody>()) rb->isKinematic = true;
    SetShown(local_player_indicator_black, true);
    HideMainMenu();
    SetupGameVariables("black");
    Push::Update_Persistant_Data(Push::stored_data->currentplayer);
    Push::board_flipped = true;
    shared::CameraPan::rotationX = 180;
    shared::CameraPan::rotationY = 0;
    shared::CameraPan::minimumX = 140;
    shared::CameraPan::maximumX = 220;
    shared::CameraPan::minimumY = -40;
    shared::CameraPan::maximumY = 30;
    if (Push* push = Striker(); push && camera) push->StartCoroutine(Push::MoveCameraBack_reloadversion(camera, 2.0f));
    SetShown(Board_Cover, false);
    if (Push* push = Striker()) SetShown(push->arrow, false);
}

// The main menu leaves the screen (moved out of sight where the menus are placed in the world; here it is hidden).
void PhotonControl::HideMainMenu() {
    // OnConnectionLost takes a visible main menu to mean that no match is being played, so leaving
    // it up would keep a lost link from being reconnected.
    SetShown(main_menu, false);
    AIControl::mainmenuactive = false;
}

void PhotonControl::SetupGameVariables(const std::string& playerscolour) {
    // The turn record and the board lists are emptied first, so nothing pocketed in an earlier
    // game counts in this one.
    ClearTurnRecord();
    Rules::ClearBoardTurnLists();
    my_colour = playerscolour;
    Quit* quit = MenuController(LocalTwo_PlayerMenu);
    if (quit) {
        SetTextOn(quit->board_score_title, "Pieces Pocketed");
        SetShown(quit->white_piece_icon, true);
        SetShown(quit->black_piece_icon, true);
    }
    Persistant& d = *Push::stored_data;
    d.two_player = true;
    Push::otherplayer = "player2";
    // The stored settings get new player objects, while Rules::player1 and Rules::player2 are
    // reused and must already exist; the loop below fills in all four.
    d.player1 = std::make_shared<PlayerObject>();
    d.player2 = std::make_shared<PlayerObject>();
    // Player 1 is white and player 2 black on both devices. What differs between the devices is
    // which of them is the current player.
    for (const auto& [p, name] : {std::pair{Rules::player1, "player1"}, std::pair{Rules::player2, "player2"},
                                  std::pair{d.player1, "player1"}, std::pair{d.player2, "player2"}}) {
        p->playername = std::string(name);
        p->playertype = std::string("player");
        p->playerColour = std::string(std::string(name) == "player1" ? "white" : "black");
    }
    if (GameObject* image = GameObject::Find("Image")) image->SetActive(false);
    Quit::menulock = false;
    Push::player1colour = "white";
    Push::player2colour = "black";
    Push::flipturncolour = "white";
    const bool white = playerscolour == "white";
    // currentplayer is the player who sits at this device, not the one whose turn it is: the
    // joiner starts with player2 although white breaks. Ownership of the striker tells whose turn
    // it is.
    Rules::currentplayer = white ? Rules::player1 : Rules::player2;
    Rules::opponentplayer = white ? Rules::player2 : Rules::player1;
    d.currentplayer = white ? d.player1 : d.player2;
    AIControl::colorselected = true;
    AIControl::selectcolormenuactive = false;
}

void PhotonControl::OnPlayerEntered(const net::ClientEvent& e) {
    if (client() && e.actor == client()->localActor()) return;
    Debug::Log("online: player " + std::to_string(e.actor) + (e.rejoined ? " is back" : " joined"));
    if (!practice_mode) {
        continue_to_wait_for_player_reconnect = false;  // the opponent is back after a drop
        // A hand-over it never took went to its lost connection: it gets it again on its new one.
        if (handover_pending && StrikerIsMine() && !intentional_disconnect) {
            Debug::Log("online: the opponent is back: the hand-over goes again");
            SendHandOver();
        }
        return;
    }
    StartCoroutine(Set_General_Text("Opponent Has Connected! Setting up game please wait..."));
    // Pieces pocketed in practice come back into play first (the rack is laid out from where pieces stand), and a
    // practice shot that may still be rolling stops: the fresh board starts at rest.
    ResetPiecesToHome();
    SupportFunctions::ArrangeGeeties();
    if (Push* push = Striker()) {
        push->rb->isKinematic = true;
        push->rb->SetVelocity(Vector3::zero());
    }
    SendPieceLocations();
    Handheld::Vibrate();
    if (!photon_audio.empty()) {
        photon_audio[0]->volume = 0.2f * (VoumeUpdater::SoundVol ? VoumeUpdater::SoundVol->volume : 1.0f);
        photon_audio[0]->Play();
    }
    if (client()) client()->SetRoomVisible(false);
    for (GameObject* piece : AIControl::allgeeties) {
        if (striker_collision* sc = Flags(piece)) {
            sc->pocketed = false;
            sc->pocketer.clear();
        }
    }
    SetShown(Board_Cover, true);
    ArmRackHandle();
    if (Push* push = Striker()) {
        SetShown(push->arrow, true);
        if (push->arrow)
            if (auto* r = push->arrow->GetComponent<MeshRenderer>()) r->enabled = true;
        push->transform().SetPosition(Push::originaldiscposition);
    }
    practice_mode = false;
    ClearTurnRecord();
    Pocket::pocketed_in_turn->shot_taker = my_colour;
    // White breaks: its turn timer starts now.
    counter = kTurnSeconds;
    stop_counter = false;
    SetShown(counterGO, true);
    SetShown(timerGO, true);
    SetShown(speech_bubble_button, true);
}

void PhotonControl::OnPlayerLeft(const net::ClientEvent& e) {
    if (client() && e.actor == client()->localActor()) return;
    Debug::Log("online: player " + std::to_string(e.actor) + (e.inactive ? " dropped (seat kept)" : " left"));
    // Nobody is missed while practising or when no match is on.
    if (practice_mode || !PhotonGame) return;
    SetText(general_text, "waiting for opponent to reconnect, please wait...");
    SetShown(general_text, true);
    // Makes SwitchPlayer leave the match instead of handing the turn to an empty seat. photonlock
    // meanwhile stops quick chat. A player who dropped and one who left are handled alike;
    // e.inactive changes just the log line.
    continue_to_wait_for_player_reconnect = true;
    photonlock = true;
    StartCoroutine(CheckForReconnectsOrExit());
}

void PhotonControl::OnConnectionLost(const net::ClientEvent& e) {
    Debug::Log(std::string("online: disconnected (") + e.text + ")");
    const bool mainMenuShowing = IsShown(main_menu);
    if (initial_connection && !intentional_disconnect) {
        // The first connection failed: nothing else tells the player, who is still on the main menu.
        initial_connection = false;
        Notice::Withdraw(kConnectingNotice);
        Notice::Post(e.cause == net::DisconnectCause::ServerUnreachable
                         ? std::string(kNoServerNotice)
                         : "The game server refused the connection: " + e.text);
        return;
    }
    if (intentional_disconnect || initial_connection || mainMenuShowing || !PhotonGame) return;
    photonlock = true;
    SetText(general_text, "Attempting to reconnect");
    SetShown(general_text, true);
    continue_reconnect_attempt = true;
    if (reconnect_loop_running) return;  // a request of the running loop failed: the loop tries again
    reconnect_loop_running = true;
    StartCoroutine(AttemptReconnect());
}

// ---- networked objects ------------------------------------------------------------------------------------------

void PhotonControl::SyncNetworkedObjects() {
    net::Client* c = client();
    if (!c || !c->InRoom() || !PhotonGame) return;
    // The direction depends on the owner: our objects send their position, the others take the
    // received one. If no position has arrived since the owner changed, GetPosition is empty and
    // the object stays where it is.
    auto sync = [this, c](std::uint16_t id, GameObject* go) {
        if (!go) return;
        if (c->IsMine(id)) {
            Vector3 p = go->transform.position();
            c->SetPosition(id, net::Position{p.x, p.y, p.z});
        } else if (auto p = c->GetPosition(id)) {
            go->transform.SetPosition(Vector3(p->x, p->y, p->z));
        }
    };
    for (size_t i = 0; i < AIControl::allgeeties.size(); ++i) sync(PieceId(i), AIControl::allgeeties[i]);
    sync(kStrikerObjectId, AIControl::playerdisc);
}

// ---- remote calls ----------------------------------------------------------------------------------------------

bool PhotonControl::Send(const std::string& name, net::RpcTarget target, const net::RpcArgs& args) {
    net::Client* c = client();
    // A false result means the call did not go out, even when the local copy below was carried
    // out.
    if (c && c->SendRpc(name, target, args)) return true;
    Debug::Log("online: \"" + name + "\" could not be sent (not in a room)");
    // The sender's own copy of a call to all still runs: the judgement relies on its effects at once.
    if (target == net::RpcTarget::All) HandleRpc(c ? c->localActor() : 0, name, args);
    return false;
}

void PhotonControl::SendAddToGameTracker(bool disc_potted, const std::string& shot_taker,
                                         const std::vector<std::string>& discs_potted_byname) {
    // The number, order and types of the arguments must match what HandleRpc reads under the same
    // name, here and in the other senders; a mismatch is refused by the receiver.
    Send("AddToGameTracker", net::RpcTarget::Others, {disc_potted, shot_taker, discs_potted_byname});
}
void PhotonControl::SendPhoton_ReturnPiece(const std::string& goti_name) {
    Send("Photon_ReturnPiece", net::RpcTarget::All, {goti_name});
}
void PhotonControl::SendQueenCover(const std::string& whocovered) {
    Send("QueenCover", net::RpcTarget::All, {whocovered});
}
void PhotonControl::SendUpdatePhotonScore(int whiteunderboardcount, int blackunderboardcount, int whiteowedpieces,
                                          int blackowedpieces) {
    // The counts are cast to int32 because the receiver accepts exactly that type and does not
    // convert.
    Send("UpdatePhotonScore", net::RpcTarget::All,
         {std::int32_t(whiteunderboardcount), std::int32_t(blackunderboardcount), std::int32_t(whiteowedpieces),
          std::int32_t(blackowedpieces)});
}
void PhotonControl::Turn_Off_Cue_Mesh() { Send("Set_Mesh_Off", net::RpcTarget::All, {}); }
void PhotonControl::TriggerResetCueMesh() { Send("ResetCueMesh", net::RpcTarget::Others, {}); }
// Goes to both devices, but HandleRpc refuses it from the other one, so the totals change just on
// the device that makes the call.
void PhotonControl::TriggerHardset_Gamescore() { Send("Hardset_Gamescore", net::RpcTarget::All, {}); }

void PhotonControl::Trigger_PhotonPocket(const std::string& gotiname) {
    GameObject* piece = PieceNamed(gotiname);
    striker_collision* sc = Flags(piece);
    // A piece already pocketed is ignored, so repeated contact with the pocket sends one message
    // and does not change who pocketed it.
    if (!sc || sc->pocketed) return;
    MakeFrozen(piece);
    // Pocketed pieces are parked 3 units under their home point, where they are out of play: a
    // home height of 1 becomes -2. The place is not part of the message; the position sync brings
    // it to the other device.
    piece->transform.SetPosition(sc->original_location - Vector3(0, 3, 0));
    sc->pocketer = NameOf(Rules::currentplayer);
    sc->pocketed = true;
    Send("PhotonPocketPiece", net::RpcTarget::Others, {gotiname});
}

bool PhotonControl::HandleRpc(int actor, const std::string& name, const net::RpcArgs& args) {
    net::Client* c = client();
    const bool local = c ? actor == c->localActor() : actor == 0;
    ArgReader a{args, {}};
    auto refuse = [&](const std::string& why) {
        Debug::Log("online: refused \"" + name + "\" from player " + std::to_string(actor) + ": " + why);
        return false;
    };
    auto piece = [&](const std::string& n) -> GameObject* {
        GameObject* p = PieceNamed(n);
        if (!p && a.why.empty()) a.why = "no piece is named \"" + n + "\"";
        return p;
    };
    Rules* rules = RulesOf();
    // Only the device holding the turn speaks about the board: a call from the other device while this one holds
    // the striker (or before anyone does) is refused. The owner of record changes through the server in the order
    // of the calls, so a hand-over's own calls are the sender's until the receiver takes the striker; a second
    // "TakeOverTurn" after that is refused here too.
    const auto& holderCalls = TurnHolderCalls();
    if (!local && std::find(holderCalls.begin(), holderCalls.end(), name) != holderCalls.end() &&
        c && c->OwnerOf(kStrikerObjectId) != actor)
        return refuse("it does not hold the turn");
    // Game totals change only at a board's end, by the winner's points (1 to 14); any other claim disagrees with
    // what this device knows.
    const auto totalsAgree = [](int w, int b, bool boardEnded) {
        const int knownW = Push::stored_data->white_gamescore, knownB = Push::stored_data->black_gamescore;
        if (!boardEnded) return w == knownW && b == knownB;
        const int gainW = w - knownW, gainB = b - knownB;
        return (gainB == 0 && gainW >= 1 && gainW <= 14) || (gainW == 0 && gainB >= 1 && gainB <= 14);
    };

    if (name == "TransferPieceLocations") {
        auto* names = a.At<std::vector<std::string>>(0, "piecenames");
        auto* xs = a.At<std::vector<float>>(1, "pieceloations_x");
        auto* zs = a.At<std::vector<float>>(2, "piecelocations_z");
        if (!a.Count(3) || !names || !xs || !zs) return refuse(a.why);
        if (names->size() != xs->size() || names->size() != zs->size())
            return refuse("the name and position arrays differ in length");
        // Every piece of the board must be listed, or the two boards would differ from the first shot.
        std::vector<std::pair<GameObject*, size_t>> moves;
        for (GameObject* p : AIControl::allgeeties) {
            size_t i = 0;
            while (i < names->size() && (*names)[i] != p->name) ++i;
            if (i == names->size()) return refuse("\"" + p->name + "\" is missing");
            if (std::fabs((*xs)[i]) > 50 || std::fabs((*zs)[i]) > 50) return refuse("a position off the board");
            moves.emplace_back(p, i);
        }
        handed_over_locations.clear();
        for (auto& [p, i] : moves) {
            striker_collision* sc = Flags(p);
            const float y = sc ? sc->original_location.y : p->transform.position().y;
            p->transform.SetPosition(Vector3((*xs)[i], y, (*zs)[i]));
            handed_over_locations[p->name] = {(*xs)[i], (*zs)[i]};
        }
        return true;
    }
    if (name == "PhotonPocketPiece") {
        auto* n = a.At<std::string>(0, "goti_name");
        GameObject* p = n && a.Count(1) ? piece(*n) : nullptr;
        if (!p) return refuse(a.why);
        MakeFrozen(p);
        if (striker_collision* sc = Flags(p)) {
            sc->pocketer = NameOf(Rules::currentplayer);
            sc->pocketed = true;
        }
        return true;
    }
    if (name == "Set_Mesh_Off" || name == "Set_Mesh_On") {
        if (!a.Count(0)) return refuse(a.why);
        SetStrikerRenderers(name == "Set_Mesh_On");
        return true;
    }
    if (name == "ResetCueMesh") {
        if (!a.Count(0)) return refuse(a.why);
        if (Push* push = Striker()) push->ApplyAimLook();
        SetStrikerRenderers(true);
        return true;
    }
    if (name == "AddToGameTracker") {
        auto* potted = a.At<bool>(0, "disc_potted");
        auto* taker = a.At<std::string>(1, "shot_taker");
        auto* names = a.At<std::vector<std::string>>(2, "discs_potted_byname");
        if (!a.Count(3) || !potted || !taker || !names) return refuse(a.why);
        std::vector<GameObject*> pieces;
        for (const std::string& n : *names) {
            GameObject* p = piece(n);
            if (!p) return refuse(a.why);
            pieces.push_back(p);
        }
        ClearTurnRecord();
        Pocket::pocketed_in_turn->discpotted = *potted;
        Pocket::pocketed_in_turn->shot_taker = *taker;
        Pocket::pocketed_in_turn->pocketed_gotis = pieces;
        Pocket::CurrentGameTracker.push_back(std::make_shared<GameTracker>(*Pocket::pocketed_in_turn));
        return true;
    }
    if (name == "Photon_ReturnPiece") {
        auto* n = a.At<std::string>(0, "goti_name");
        GameObject* p = n && a.Count(1) ? piece(*n) : nullptr;
        if (!p) return refuse(a.why);
        if (striker_collision* sc = Flags(p)) sc->pocketed = false;
        return true;
    }
    if (name == "QueenCover") {
        auto* colour = a.At<std::string>(0, "whocovered");
        if (!a.Count(1) || !colour) return refuse(a.why);
        if (*colour != "white" && *colour != "black") return refuse("\"" + *colour + "\" is not a colour");
        striker_collision* q = Flags(Rules::queen);
        if (!q) return refuse("there is no queen");
        q->covered = true;
        q->who_covered = *colour;
        Push::stored_data->who_covered = *colour;
        if (rules) SetShown(*colour == "white" ? rules->white_owns_pink : rules->black_owns_pink, true);
        return true;
    }
    if (name == "UpdatePhotonScore") {
        const std::int32_t* v[4] = {a.At<std::int32_t>(0, "whiteunderboardcount"),
                                    a.At<std::int32_t>(1, "blackunderboardcount"),
                                    a.At<std::int32_t>(2, "whiteowedpieces"), a.At<std::int32_t>(3, "blackowedpieces")};
        if (!a.Count(4) || !v[0] || !v[1] || !v[2] || !v[3]) return refuse(a.why);
        for (auto* x : v)
            if (*x < 0 || *x > 19) return refuse("a count outside 0..19");
        Pocket::owedwhitepieces = *v[2];
        Pocket::owedblackpieces = *v[3];
        Pocket::whitescore = *v[0] >= 1 ? *v[0] : -*v[2];
        Pocket::blackscore = *v[1] >= 1 ? *v[1] : -*v[3];
        return true;
    }
    if (name == "TakeOverTurn") {
        auto* nr = a.At<bool>(0, "new_round");
        auto* w = a.At<std::int32_t>(1, "whitegamescore");
        auto* b = a.At<std::int32_t>(2, "blackgamescore");
        if (!a.Count(3) || !nr || !w || !b) return refuse(a.why);
        if (local) return refuse("a device does not hand the turn to itself");
        if (*w < 0 || *b < 0 || *w > 1000 || *b > 1000) return refuse("a game total out of range");
        if (!totalsAgree(*w, *b, *nr)) return refuse("game totals that disagree with this device's");
        TakeOverTurn(*nr, *w, *b);
        return true;
    }
    if (name == "RemoveOpponentGeneralText") {
        if (!a.Count(0)) return refuse(a.why);
        SetText(general_text, "");
        return true;
    }
    if (name == "UpdatePhotonGameScore") {
        auto* w = a.At<std::int32_t>(0, "whitegamescore");
        auto* b = a.At<std::int32_t>(1, "blackgamescore");
        if (!a.Count(2) || !w || !b) return refuse(a.why);
        if (*w < 0 || *b < 0 || *w > 1000 || *b > 1000) return refuse("a game total out of range");
        if (!totalsAgree(*w, *b, false)) return refuse("game totals that disagree with this device's");
        Rules::ClearBoardTurnLists();
        Pocket::whitescore = Pocket::blackscore = 0;
        Pocket::owedwhitepieces = Pocket::owedblackpieces = 0;
        Pocket::whitegamescore = Push::stored_data->white_gamescore = *w;
        Pocket::blackgamescore = Push::stored_data->black_gamescore = *b;
        if (rules) {
            SetTextOn(rules->white_gamescore, std::to_string(*w));
            SetTextOn(rules->black_gamescore, std::to_string(*b));
        }
        return true;
    }
    if (name == "GameOverLogic") {
        auto* msg = a.At<std::string>(0, "winner_msg");
        auto* w = a.At<std::int32_t>(1, "finalwhitegamescore");
        auto* b = a.At<std::int32_t>(2, "finalblackgamescore");
        if (!a.Count(3) || !msg || !w || !b) return refuse(a.why);
        if (*msg != "WHITE WINS GAME" && *msg != "BLACK WINS GAME") return refuse("an unknown winner text");
        if (*w < 0 || *b < 0 || *w > 1000 || *b > 1000) return refuse("a game total out of range");
        // The winner named is the side at 29 or more, reached at this board's end (the judge's own copy has its
        // totals already).
        const bool blackWon = *msg == "BLACK WINS GAME";
        if ((blackWon ? *b : *w) < 29 || (!blackWon && *b >= 29))
            return refuse("a winner the totals do not give");
        if (!local && !totalsAgree(*w, *b, true)) return refuse("game totals that disagree with this device's");
        GameOverLogic(*msg, *w, *b);
        return true;
    }
    if (name == "Transmit_Replay_Request") {
        if (!a.Count(0)) return refuse(a.why);
        Transmit_Replay_Request();
        return true;
    }
    if (name == "SetSpeechReceived") {
        auto* msg = a.At<std::string>(0, "msg");
        if (!a.Count(1) || !msg) return refuse(a.why);
        const auto& phrases = Phrases();
        if (std::find(phrases.begin(), phrases.end(), *msg) == phrases.end()) return refuse("not one of the phrases");
        SetSpeechReceived(*msg);
        return true;
    }
    if (name == "Hardset_Gamescore") {
        if (!a.Count(0)) return refuse(a.why);
        // Either device could otherwise hand the game to black: only this device's own call is acted on.
        if (!local) return refuse("the game totals are not set from the other device");
        Pocket::blackgamescore = Push::stored_data->black_gamescore = 29;
        Pocket::whitegamescore = Push::stored_data->white_gamescore = 0;
        return true;
    }
    return refuse("no such call");
}

// ---- hand-over ---------------------------------------------------------------------------------------------------

void PhotonControl::SendPieceLocations() {
    // Three parallel lists: entry i of each belongs to the same piece. The height is left out
    // because the receiver takes it from the home point.
    std::vector<std::string> names;
    std::vector<float> xs, zs;
    for (GameObject* piece : AIControl::allgeeties) {
        names.push_back(piece->name);
        xs.push_back(piece->transform.position().x);
        zs.push_back(piece->transform.position().z);
    }
    Send("TransferPieceLocations", net::RpcTarget::Others, {names, xs, zs});
}

bool PhotonControl::OpponentAway() const {
    if (continue_to_wait_for_player_reconnect) return true;
    net::Client* c = client();
    if (!c) return false;
    for (const net::PlayerInfo& p : c->players())
        if (p.actor != c->localActor() && !p.active) return true;
    return false;
}

void PhotonControl::SwitchPlayer(bool new_round) {
    if (continue_to_wait_for_player_reconnect) {
        Exitphoton("Opponent Lost Connection");
        return;
    }
    if (new_round)
        for (GameObject* piece : AIControl::allgeeties) MakeFrozen(piece);
    Push::flipturncolour = room_owner ? "black" : "white";
    stop_counter = true;
    SetShown(counterGO, false);
    SetShown(timerGO, false);
    shadowcounter = kReturnWaitSeconds;
    shadowcounter_triggered = true;
    if (!IsShown(PauseMenu) && !IsShown(OpponentDisconnectedMenu)) shared::CameraPan::cameralock = false;
    SetText(general_text, "transferring turn, please wait");
    SetShown(general_text, true);
    if (Rules* rules = RulesOf()) rules->Check_Underboard();
    handover_pending = true;
    handover_new_round = new_round;
    // The service lets the other device take the striker and pieces only once their holder allows it, before the
    // hand-over it answers.
    if (client()) client()->ReleaseObjects();
    SendHandOver();
    SetShown(speech_bubble_button, false);
    SetShown(speech_assets, false);
    StartCoroutine(CheckStrikerOwnershipChange());
}

void PhotonControl::SendHandOver() {
    // The board as it stands here goes first, on the same ordered channel as the hand-over itself.
    SendPieceLocations();
    Send("TakeOverTurn", net::RpcTarget::Others,
         {handover_new_round, std::int32_t(Push::stored_data->white_gamescore),
          std::int32_t(Push::stored_data->black_gamescore)});
}

Routine PhotonControl::CheckStrikerOwnershipChange() {
    co_await WaitForSeconds(4.0);
    // Still ours after 4 seconds. Only a fault of this device's own link ends the match here: an opponent that
    // dropped keeps its seat, and this device waits for it like any waiting player (its return gets the hand-over
    // again; the wait for it and the wait for the turn end the match if it never comes). While this device's own
    // reconnect loop runs, the loop decides.
    while (PhotonGame && !intentional_disconnect && handover_pending) {
        net::Client* c = client();
        if (!c || !c->IsMine(kStrikerObjectId)) co_return;
        if (!reconnect_loop_running && !OpponentAway() && !c->IsConnectedAndReady()) {
            Exitphoton("Your Connection Was Lost");
            co_return;
        }
        co_await WaitForSeconds(1.0);
    }
}

void PhotonControl::TakeOverTurn(bool new_round, int whitegamescore, int blackgamescore) {
    Rules* rules = RulesOf();
    // The end-of-board marks are cleared first, so the new turn is not judged as belonging to the
    // board that has ended.
    if (rules) rules->round_finished = false;
    photon_board_winner = false;
    Rules::board_winner = false;
    SetShown(speech_bubble_button, true);
    if (auto* img = speech_bubble_button ? speech_bubble_button->GetComponent<Image>() : nullptr)
        img->sprite = speech_bubble_image;
    if (!IsShown(PauseMenu) && !IsShown(OpponentDisconnectedMenu)) shared::CameraPan::cameralock = false;
    const bool white = my_colour == "white";
    // Our own player becomes the current one, chosen by this device's colour and not by who sent
    // the call.
    Rules::currentplayer = white ? Rules::player1 : Rules::player2;
    Rules::opponentplayer = white ? Rules::player2 : Rules::player1;
    // The turn is back, so the wait started by SwitchPlayer or ReloadPhotonGame ends and our own
    // turn timer starts.
    shadowcounter_triggered = false;
    counter = kTurnSeconds;
    stop_counter = false;
    SetShown(counterGO, true);
    SetShown(timerGO, true);
    Push::flipturncolour = room_owner ? "white" : "black";

    // The owner's last positions become this device's own before its physics takes the pieces over, so the
    // boards are the same when the turn changes hands.
    net::Client* c = client();
    for (size_t i = 0; i < AIControl::allgeeties.size(); ++i) {
        GameObject* piece = AIControl::allgeeties[i];
        // Pieces that are already ours keep their place: this device's position is then the valid
        // one.
        const bool theirs = c && !c->IsMine(PieceId(i));
        auto sent = handed_over_locations.find(piece->name);
        // The places sent with the hand-over come first, because they were taken at the moment the
        // turn ended. The link's latest position is the fallback for a piece that was not listed.
        if (theirs && sent != handed_over_locations.end()) {
            const float y = Flags(piece) ? Flags(piece)->original_location.y : piece->transform.position().y;
            piece->transform.SetPosition(Vector3(sent->second.first, y, sent->second.second));
        } else if (theirs) {
            if (auto p = c->GetPosition(PieceId(i))) piece->transform.SetPosition(Vector3(p->x, p->y, p->z));
        }
        striker_collision* sc = Flags(piece);
        // The pocketed flag outweighs any received position: such a piece goes 3 units under its
        // home point and stays frozen, while the rest become solid for our physics.
        if (sc && sc->pocketed) {
            MakeFrozen(piece);
            piece->transform.SetPosition(sc->original_location - Vector3(0, 3, 0));
        } else {
            MakeSolid(piece);
        }
        // Taken over after the piece has been placed, because Own sends the position it has at
        // that moment.
        if (theirs) Own(c, PieceId(i), piece);
    }
    // Used up: if these places stayed, a later hand-over could put pieces back where they stood a
    // turn ago.
    handed_over_locations.clear();
    if (Push* push = Striker()) {
        // Each side has its own base line: the joiner, whose board is flipped, starts from
        // flipped_position. The striker is placed before Own sends its position.
        push->transform().SetPosition(Push::board_flipped ? Push::flipped_position : Push::originaldiscposition);
        Own(c, kStrikerObjectId, AIControl::playerdisc);
        // The striker is held still and passes through pieces while it is being aimed, and its
        // count of touched pieces starts at zero.
        push->rb->isKinematic = true;
        push->cuecollider->isTrigger = true;
        push->touching_geeti = 0;
        push->moving_horizontal = true;
        push->ApplyAimLook();
    }
    // Sent to both devices so that the striker hidden during the last shot can be seen again on
    // each.
    Send("Set_Mesh_On", net::RpcTarget::All, {});
    ClearTurnRecord();
    Pocket::pocketed_in_turn->shot_taker = my_colour;

    // The totals in the call matter just here. Within a running board they are ignored, and the
    // scores already shown stay.
    if (new_round) {
        Pocket::whitescore = Pocket::blackscore = 0;
        Pocket::owedwhitepieces = Pocket::owedblackpieces = 0;
        Pocket::whitegamescore = Push::stored_data->white_gamescore = whitegamescore;
        Pocket::blackgamescore = Push::stored_data->black_gamescore = blackgamescore;
        if (rules) {
            SetTextOn(rules->white_gamescore, std::to_string(whitegamescore));
            SetTextOn(rules->black_gamescore, std::to_string(blackgamescore));
            SetShown(rules->white_owns_pink, false);
            SetShown(rules->black_owns_pink, false);
        }
        ClearTurnRecord();
        Rules::ClearBoardTurnLists();
        ArmRackHandle();
        SetShown(rack_rotator_arrow, true);
        SetShown(Board_Cover, true);
        if (striker_collision* q = Flags(Rules::queen)) q->who_covered.clear();
        // Comes after ownership was taken above, so the new rack positions are ours to send and
        // the other device follows them.
        ResetPiecesToHome();
    }
    if (Push* push = Striker()) push->routinehasfinished = true;
    // Removes the "transferring turn, please wait" notice, which would otherwise stay up on the
    // device that handed over.
    Send("RemoveOpponentGeneralText", net::RpcTarget::All, {});
}

// Runs on each device once both players have agreed. Scores, marks and menus are reset alike on
// both; then white takes the objects and starts its turn, while black starts waiting. Colours stay
// as they were, so white breaks again.
void PhotonControl::ReloadPhotonGame() {
    SetShown(speech_bubble_button, false);
    SetShown(speech_assets, false);
    // Together with the request flags cleared below, keeps Update from starting the reload twice.
    starting_game_reload = true;
    SetShown(ios_button, true);
    Quit::menulock = false;
    round_counter = 0;
    Rules::board_winner = false;
    photon_board_winner = false;
    SetShown(PhotonReplayMenu, false);
    Rules* rules = RulesOf();
    if (rules) {
        SetShown(rules->white_owns_pink, false);
        SetShown(rules->black_owns_pink, false);
        rules->round_finished = false;
        SetTextOn(rules->white_gamescore, "");
        SetTextOn(rules->black_gamescore, "");
        rules->white_underboardcount = rules->black_underboardcount = 0;
    }
    Pocket::whitegamescore = Pocket::blackgamescore = 0;
    Push::stored_data->white_gamescore = Push::stored_data->black_gamescore = 0;
    Pocket::whitescore = Pocket::blackscore = 0;
    Pocket::owedwhitepieces = Pocket::owedblackpieces = 0;
    Rules::ClearBoardTurnLists();
    ClearTurnRecord();
    Pocket::pocketed_in_turn->shot_taker = my_colour;
    Push* push = Striker();
    if (push) push->routinehasfinished = true;
    selected_yes_to_replay = replay_request_received = false;
    shared::CameraPan::cameralock = false;
    if (striker_collision* q = Flags(Rules::queen)) q->who_covered.clear();

    if (my_colour == "white") {
        net::Client* c = client();
        // Placed before Own for the same reason as in a hand-over: the position sent along must be
        // the starting one. The pieces are likewise reset to their home points before they are
        // taken.
        if (push) push->transform().SetPosition(Push::originaldiscposition);
        Own(c, kStrikerObjectId, AIControl::playerdisc);
        ResetPiecesToHome();
        for (size_t i = 0; i < AIControl::allgeeties.size(); ++i) Own(c, PieceId(i), AIControl::allgeeties[i]);
        ArmRackHandle();
        SetShown(rack_rotator_arrow, true);
        SetShown(Board_Cover, true);
        // White breaks the new game with its own player to move, as when a turn is taken over.
        Rules::currentplayer = Rules::player1;
        Rules::opponentplayer = Rules::player2;
        Push::flipturncolour = "white";
        shadowcounter_triggered = false;
        counter = kTurnSeconds;
        stop_counter = false;
        SetShown(counterGO, true);
        SetShown(timerGO, true);
        SetShown(speech_bubble_button, true);
        if (push) push->reset_disc_photon();
    } else {
        // Black clears just the flags. Its pieces are moved by white's position updates and turn
        // solid when it takes over the turn.
        for (GameObject* piece : AIControl::allgeeties) {
            if (striker_collision* sc = Flags(piece)) {
                sc->pocketed = false;
                sc->covered = false;
            }
        }
        Push::flipturncolour = "white";
        // The first shot of the new game is white's: wait for its turn to come back as after a hand-over.
        stop_counter = true;
        SetShown(counterGO, false);
        shadowcounter = kReturnWaitSeconds;
        shadowcounter_triggered = true;
    }
}

// ---- timers, disconnects, replay -------------------------------------------------------------------------------

Routine PhotonControl::Set_General_Text(std::string comment) {
    // The comment is taken by value because the coroutine outlives its caller's string. The text
    // is written again each frame for about 2 seconds, so it wins over other notices set in that
    // time, and at the end the line is cleared whatever it then holds.
    float elapsed = 0;
    const float limit = 2.0f;
    while (elapsed < limit) {
        elapsed += Time::deltaTime;
        SetText(general_text, comment);
        SetShown(general_text, true);
        co_await EndOfFrame();
    }
    SetText(general_text, "");
}

void PhotonControl::Exitphoton(const std::string& notice) {
    Debug::Log("online: leaving the match: " + notice);
    // Set before Disconnect, so that the resulting event does not start the reconnect loop, and
    // running coroutines see that the match has been left.
    intentional_disconnect = true;
    SetShown(counterGO, false);
    SetShown(timerGO, false);
    stop_counter = true;
    shadowcounter_triggered = false;
    SetText(photon_manager_status_text, notice);
    SetShown(PhotonReplayMenu, false);
    SetShown(ios_button, false);
    SetShown(ExitGameMenu, false);
    SetShown(PauseMenu, false);
    shared::CameraPan::cameralock = true;
    Disconnect();
    // A player who is already back at the main menu is not shown the notice on top of it.
    if (!IsShown(main_menu)) SetShown(OpponentDisconnectedMenu, true);
}

// Counts down from kReturnWaitSeconds while the opponent plays. It must outlast the opponent's
// whole turn, because running out is treated as the opponent being gone.
void PhotonControl::ShadowTimer() {
    if (shadowcounter > 0) shadowcounter -= Time::deltaTime;
    else Exitphoton("Opponent has quit or lost connection");
}

Routine PhotonControl::AttemptReconnect() {
    // The loop's mark goes with the loop, however it ends (also when the component goes with its scene).
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{reconnect_loop_running};
    co_await WaitForSeconds(3.0);
    reconnect_attempts = 0;
    bool finished = false;  // "Reconnected!" has been shown and the lock cleared
    bool requested = false;
    while (continue_reconnect_attempt) {
        ++reconnect_attempts;
        co_await WaitForSeconds(3.0);
        if (intentional_disconnect) co_return;  // the match was left meanwhile: no more tries
        if (reconnect_attempts > 5) continue_reconnect_attempt = false;  // the last try
        net::Client* c = client();
        if (!c || !c->ReconnectAndRejoin()) continue;
        rejoin_confirmed = rejoin_refused = false;  // answers come through the next polls, never from the call
        requested = true;
        co_await WaitForSeconds(1.0);
        if (intentional_disconnect) co_return;  // the room refused the rejoin: the match has been left
        // Back only once the room has given the seat back: a link to the server alone is not a match.
        if (rejoin_confirmed && client() && client()->InRoom()) {
            co_await FinishReconnect();
            finished = true;
        }
    }
    if (intentional_disconnect) co_return;
    // A request that took longer than the second above may still bring the seat back: its answer is waited for
    // (without this the player was never told, and the lock stayed on for the rest of the match).
    net::Client* c = client();
    for (int i = 0; requested && !finished && !rejoin_confirmed && !rejoin_refused && c && c->IsConnectedAndReady() &&
                    i < 20;
         ++i) {
        co_await WaitForSeconds(0.25);
        if (intentional_disconnect) co_return;
        c = client();
    }
    c = client();
    if (rejoin_confirmed && c && c->InRoom()) {
        if (!finished) co_await FinishReconnect();
        co_return;
    }
    reconnect_attempts = 0;
    Exitphoton("Your connection was lost");
}

Routine PhotonControl::FinishReconnect() {
    StartCoroutine(Set_General_Text("Reconnected!"));
    co_await WaitForSeconds(1.5);
    if (intentional_disconnect) co_return;  // the match was left meanwhile
    photonlock = false;
    continue_to_wait_for_player_reconnect = false;
}

Routine PhotonControl::CheckForReconnectsOrExit() {
    co_await WaitForSeconds(3.0);
    // Looks every 3 seconds. The count is 0 at second 3 and rises by one per look, to 5 at second
    // 15; at second 18 the test 5 > 4 gives up. A return is therefore noticed up to 3 seconds
    // late.
    while (true) {
        if (intentional_disconnect) co_return;  // the match was left meanwhile
        if (!continue_to_wait_for_player_reconnect) {
            photonlock = false;
            // Reset so that a later drop gets the full wait again.
            waiting_for_reconnect_attempts = 0;
            StartCoroutine(Set_General_Text("Opponent Reconnected!"));
            co_return;
        }
        if (waiting_for_reconnect_attempts > 4) {
            GiveUpOnOpponent();
            co_return;
        }
        ++waiting_for_reconnect_attempts;
        co_await WaitForSeconds(3.0);
    }
}

void PhotonControl::GiveUpOnOpponent() {
    SetText(general_text, "");
    SetShown(speech_bubble_button, false);
    SetShown(speech_assets, false);
    // As in Exitphoton, set before the link is closed so that our own disconnect is not answered
    // with a reconnect.
    intentional_disconnect = true;
    Disconnect();
    GameObject* ai = Engine::current ? Engine::current->scene().FindAny("AIController") : nullptr;
    if (AIControl* control = ai ? ai->GetComponent<AIControl>() : nullptr) SetShown(control->pausemenu, false);
    SetShown(ios_button, false);
    shared::CameraPan::cameralock = true;
    stop_counter = true;
    shadowcounter_triggered = false;
    // If the game was already over, the result stays on screen with a note that no replay will
    // follow. Otherwise the general notice is shown, unless it is up already.
    if (IsShown(PhotonReplayMenu)) {
        SetText(PhotonGameWinnerText, TextOf(PhotonGameWinnerText) + ". opponent chose not to replay");
        SetShown(replayrequestobjects, false);
        SetShown(opponent_left_objects, true);
        SetShown(PauseMenu, false);
    } else if (!IsShown(OpponentDisconnectedMenu)) {
        Exitphoton("Opponent Disconnected");
    }
}

void PhotonControl::GameOverLogic(const std::string& winner_msg, int finalwhitegamescore, int finalblackgamescore) {
    // White takes the striker and pieces for a replay: the device that judged the last board lets it.
    if (net::Client* c = client(); c && c->InRoom() && c->IsMine(kStrikerObjectId)) c->ReleaseObjects();
    Pocket::whitegamescore = finalwhitegamescore;
    Pocket::blackgamescore = finalblackgamescore;
    // Shown too: on the device that did not judge the last board the game-total texts still read the totals from
    // before it, under the winner's name, and the last board's queen-cover square is still up.
    if (Rules* rules = RulesOf()) {
        SetTextOn(rules->white_gamescore, std::to_string(finalwhitegamescore));
        SetTextOn(rules->black_gamescore, std::to_string(finalblackgamescore));
        SetShown(rules->white_owns_pink, false);
        SetShown(rules->black_owns_pink, false);
    }
    SetText(replay_Request_text, "Request to play again?");
    SetShown(replayrequestobjects, true);
    SetShown(opponent_left_objects, false);
    SetShown(speech_assets, false);
    SetShown(speech_bubble_button, false);
    SetShown(ios_button, false);
    SetText(PhotonGameWinnerText, winner_msg);
    shared::CameraPan::cameralock = true;
    SetShown(PhotonReplayMenu, true);
    ++round_counter;
    if (IsShown(PauseMenu)) SetShown(PauseMenu, false);
    // The game is over on both devices: neither timer runs behind the replay offer.
    stop_counter = true;
    shadowcounter_triggered = false;
    SetShown(counterGO, false);
}

void PhotonControl::SelectedYesToGameReplay() {
    SetText(replay_Request_text, "waiting to see if opponent wants to replay...");
    SetShown(replayrequestobjects, false);
    // Our half of the agreement; the other half is replay_request_received, set when the
    // opponent's call arrives. Each device holds both halves and starts the reload by itself in
    // Update.
    selected_yes_to_replay = true;
    starting_game_reload = false;
    Send("Transmit_Replay_Request", net::RpcTarget::Others, {});
}

void PhotonControl::Transmit_Replay_Request() {
    // Just notes the request, which may arrive before this player has answered; the reload waits
    // for both.
    replay_request_received = true;
    starting_game_reload = false;
}

// ---- quick chat ------------------------------------------------------------------------------------------------

void PhotonControl::Load_CloseSpeechOptions() {
    Image* button = speech_bubble_button ? speech_bubble_button->GetComponent<Image>() : nullptr;
    // The button's picture is the state: the speech bubble means the choices are closed, the close
    // picture means they are open. Code that hides the choices in another way must put the bubble
    // picture back, as TakeOverTurn does. Without a button this opens the choices.
    if (!button || button->sprite == speech_bubble_image) {
        SetShown(speech_assets, true);
        if (button) button->sprite = close_speech;
    } else {
        SetShown(speech_assets, false);
        button->sprite = speech_bubble_image;
    }
}

void PhotonControl::TriggerSpeechSend(const std::string& message) {
    // While either side is reconnecting the message is dropped without a notice. The choices and
    // the button close in both cases, and the button stays hidden until it is shown again, for
    // instance by the next TakeOverTurn.
    if (!photonlock) {
        Send("SetSpeechReceived", net::RpcTarget::Others, {message});
        StartCoroutine(Set_General_Text("message sent"));
    }
    SetShown(speech_assets, false);
    SetShown(speech_bubble_button, false);
}

void PhotonControl::SetSpeechReceived(const std::string& msg) { StartCoroutine(Set_Speech_Text(msg)); }

Routine PhotonControl::Set_Speech_Text(std::string comment) {
    // Finds the picture for the phrase on the matching button. A text that is not in the list is
    // still shown, with the picture left from the previous message.
    for (const auto& [phrase, button] : phrase_buttons) {
        if (phrase != comment) continue;
        Image* from = button ? button->GetComponent<Image>() : nullptr;
        Image* to = speech_msg_reciever_image ? speech_msg_reciever_image->GetComponent<Image>() : nullptr;
        if (from && to) to->sprite = from->sprite;
    }
    float elapsed = 0;
    // Shown again in each frame for about 2 seconds, so a second message arriving in that time
    // competes with the first, and the one that ends first hides the bubble for that frame.
    while (elapsed < 2.0f) {
        elapsed += Time::deltaTime;
        SetText(speech_msg_text, comment);
        SetShown(speech_msg_receiverGO, true);
        co_await EndOfFrame();
    }
    SetText(speech_msg_text, "");
    SetShown(speech_msg_receiverGO, false);
}

void PhotonControl::TurnOffSpeechAssets() {
    SetShown(speech_bubble_button, false);
    SetShown(speech_assets, false);
}

}  // namespace carrom
