// The room service's client: connect, rooms, remote calls, networked objects, reconnect-and-rejoin. It has no
// thread of its own: Poll, called once per frame on the main thread, services the link and hands out the events.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/FaultLink.h"
#include "engine/net/Messages.h"

struct _ENetHost;
struct _ENetPeer;

namespace carrom::net {

// HOST:PORT; false when it is not that shape or the port is not a number from 1 to 65535.
bool ParseAddress(const std::string& text, std::string& host, std::uint16_t& port);

enum class DisconnectCause : std::uint8_t {
    ClientRequest,      // Disconnect() was called
    ServerUnreachable,  // nothing answered the connect
    ConnectionLost,     // the link timed out
    ServerShutdown,
    Refused,            // the server refused or removed this client; the text says why
};
const char* ToString(DisconnectCause cause);

struct ClientEvent {
    enum class Kind {
        Connected,
        JoinRandomFailed,  // no open room (or the directory could not be asked); `text` says which
        JoinFailed,        // creating a room, a rejoin or a redirect failed; `op` says which
        RoomJoined,        // `rejoined` is true after reconnect-and-rejoin
        PlayerEntered,     // `rejoined` is true when the player came back to a kept seat
        PlayerLeft,        // `inactive` is true while the seat is kept for the time-to-live
        OwnerChanged,      // the room owner changed to `actor`
        ObjectOwnerChanged,  // `actor` now holds `objectId`; only on a real change
        Disconnected,
    };
    ClientEvent(Kind k) : kind(k) {}  // NOLINT: events are written as {Kind::...}
    Kind kind;
    int actor = 0;
    bool rejoined = false;
    bool inactive = false;
    JoinOp op = JoinOp::Random;
    Reason reason = Reason::None;
    DisconnectCause cause = DisconnectCause::ClientRequest;
    std::uint16_t objectId = 0;
    std::string text;
};

// Called for every remote call this client runs: those from the other player when polled, and a call sent to
// all players at once, inside SendRpc.
using RpcHandler = std::function<void(int actor, const std::string& name, const RpcArgs& args)>;

struct ClientSettings {
    std::string appId = "carrom";
    std::string nickname = "Guest";
    int connectTimeoutMs = 2000;
    int peerTimeoutMs = 5000;       // a silent server counts as lost after about this long
    int positionRateHz = 20;        // how often the owner's positions go out
    bool faultSwitch = false;       // route the link through a FaultLink (tests)
    // Asked to start a server on this machine on `port` when a connect to this machine finds none; returns false
    // if it could not (the port taken, perhaps by a server another window just started): the connect is retried.
    std::function<bool(std::uint16_t port)> startLocalServer;
};

class Client {
public:
    explicit Client(ClientSettings settings = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Starts connecting; Connected or Disconnected(ServerUnreachable) follows from Poll. False if the address
    // cannot be resolved or a connection is already up.
    bool Connect(const std::string& host, std::uint16_t port);
    void Disconnect();

    bool JoinRandomRoom();
    // Alone in a listed room: asks for a seat in an older open room (RoomJoined, or JoinFailed with op Older).
    bool JoinOlderRoom();
    // A seat in the private room with this code (RoomJoined, or JoinFailed with op Code).
    bool JoinByCode(const std::string& code);
    bool CreateRoom(const RoomOptions& options);
    bool LeaveRoom();
    bool SetRoomVisible(bool visible);
    bool SetRoomProps(bool visible, bool open);
    // False when not in a room or when an argument is over its bound (nothing is sent then).
    bool SendRpc(const std::string& name, RpcTarget target, const RpcArgs& args);
    void SetRpcHandler(RpcHandler handler) { rpcHandler_ = std::move(handler); }

    // Networked objects, by an id both players give the same object.
    void RegisterObject(std::uint16_t id);
    bool TakeOwnership(std::uint16_t id);
    // Lets the other player take the objects this client owns (the server refuses it otherwise).
    bool ReleaseObjects();
    bool IsMine(std::uint16_t id) const;
    int OwnerOf(std::uint16_t id) const;
    // The owner sets its object's position; it goes out with the next position update.
    void SetPosition(std::uint16_t id, const Position& p);
    // The other side's position, smoothed between the last two updates; empty before the first.
    std::optional<Position> GetPosition(std::uint16_t id) const;

    // Connects again to the room's server and takes back the same seat; false when there is no seat to go back
    // to or a connection is already up.
    bool ReconnectAndRejoin();
    bool IsConnectedAndReady() const;
    bool InRoom() const { return !room_.empty() && ready_; }

    // Services the link and returns the events since the last poll, in order.
    std::vector<ClientEvent> Poll();

    Faults& faults() { return link_.faults; }
    void CutLink() { link_.faults.cut = true; }
    std::uint64_t droppedByFaults() const { return link_.dropped; }
    // Reconnect requests sent (ReconnectAndRejoin calls that started a link), for tests and reports.
    int reconnectRequests() const { return reconnectRequests_; }

    const std::string& room() const { return room_; }
    // The private room's code, to pass on to a friend; empty in any other room.
    const std::string& roomCode() const { return code_; }
    int localActor() const { return actor_; }
    int roomOwner() const { return owner_; }
    bool isRoomOwner() const { return actor_ != 0 && actor_ == owner_; }
    const std::vector<PlayerInfo>& players() const { return players_; }
    const RoomOptions& roomOptions() const { return options_; }
    const std::string& serverAddress() const { return host_; }
    std::uint16_t serverPort() const { return port_; }

private:
    struct Remote {
        Position previous, latest;
        std::int64_t previousMs = 0, latestMs = 0;
        bool any = false;
    };
    struct Object {
        int owner = 0;
        Position local;
        bool localDirty = false;
        int quietTicks = 0;
        Remote remote;
    };
    enum class After { Nothing, JoinRandom, Rejoin, Ticket };

    bool StartLink(const std::string& host, std::uint16_t port, After after);
    void DropLink();
    void Service();
    void HandleReceive(std::span<const std::uint8_t> bytes);
    void Handle(const Message& m);
    bool Send(const Message& m);
    void PushPositions();
    void Emit(ClientEvent e) { events_.push_back(std::move(e)); }
    void Lost(DisconnectCause cause, std::string text);
    static std::int64_t NowMs();

    ClientSettings settings_;
    RpcHandler rpcHandler_;
    FaultLink link_;
    _ENetHost* host_enet_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    std::string host_;
    std::uint16_t port_ = 0;
    bool linkUp_ = false;      // the ENet connection is made
    // When the server was last heard from (an acknowledgement), by our clock, and when the link was last serviced.
    std::int64_t heardMs_ = 0, servicedMs_ = 0;
    std::uint32_t heardStamp_ = 0;
    bool ready_ = false;       // the server welcomed us
    bool everConnected_ = false;
    int reconnectRequests_ = 0;
    bool triedLocalStart_ = false;
    bool redirecting_ = false;
    bool joiningByCode_ = false;  // a join by code is under way (through a redirect too)
    After after_ = After::Nothing;
    std::string pendingRefusal_;
    Reason pendingReason_ = Reason::None;

    std::string room_, rejoinToken_, ticket_, ticketRoom_, code_;
    std::string roomHost_;
    std::uint16_t roomPort_ = 0;
    int actor_ = 0, owner_ = 0;
    RoomOptions options_;
    std::vector<PlayerInfo> players_;
    std::map<std::uint16_t, Object> objects_;
    std::int64_t nextPositionsMs_ = 0;
    std::deque<ClientEvent> events_;
};

}  // namespace carrom::net
