// The room service's rules, without a network: clients, rooms of two with seats kept for a time-to-live, random
// matchmaking through a directory, remote-call and position relay, object ownership, and the checks on every
// message a client sends. The ENet front end (Server.h) feeds it packets; tests feed it the same way.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/net/Messages.h"
#include "server/Directory.h"

namespace carrom::server {

using ClientId = std::uint32_t;

struct ServiceConfig {
    std::string appId = "carrom";
    std::string node = "local";          // names this node's rooms; unique in a cluster
    std::size_t maxRooms = 5000;
    std::size_t maxClients = 4000;
    double messageRate = 100;            // messages a second a client may send on average...
    double messageBurst = 200;           // ...and at most this many at once
    std::int64_t helloTimeoutMs = 5000;  // a connection that does not say hello in time is closed
    std::size_t maxObjectsPerRoom = 64;
};

// Where the service's answers go: the front end turns them into packets.
class Outbox {
public:
    virtual ~Outbox() = default;
    virtual void Send(ClientId client, net::Channel channel, const std::vector<std::uint8_t>& bytes) = 0;
    // Closes the connection once what was sent before has gone out.
    virtual void Close(ClientId client) = 0;
};

struct ServiceStats {
    std::size_t clients = 0;
    std::size_t rooms = 0;
    std::uint64_t messagesIn = 0;
    std::uint64_t messagesOut = 0;
    std::uint64_t refused = 0;
};

class RoomService {
public:
    using LogFn = std::function<void(const std::string&)>;
    RoomService(ServiceConfig config, Outbox& outbox, Directory& directory, LogFn log);

    // False when the server is full: the client has been told and will be closed.
    bool OnConnect(ClientId client, std::int64_t nowMs);
    void OnPacket(ClientId client, net::Channel channel, std::span<const std::uint8_t> bytes, std::int64_t nowMs);
    void OnDisconnect(ClientId client, std::int64_t nowMs);
    // Time-to-live of kept seats, hello deadlines, directory liveness.
    void Tick(std::int64_t nowMs);
    // Finishes the joins whose directory answer has come; cheap when none has.
    void PollDirectory();
    // The front end did not read its sockets for this long (stopped, starved of the processor, a long round):
    // messages sent meanwhile arrive together, and are not charged as a burst.
    void NoteStall(std::int64_t ms);
    // Tells every client the server is going away and closes them.
    void Shutdown();

    ServiceStats stats() const;
    const ServiceConfig& config() const { return config_; }

private:
    struct Seat {
        std::uint8_t actor = 0;
        std::string nickname;
        std::string token;
        ClientId client = 0;
        bool active = false;
        std::int64_t keptUntilMs = 0;  // while inactive
    };
    struct Room {
        std::string name;
        net::RoomOptions options;
        std::vector<Seat> seats;
        std::uint8_t owner = 0;
        // id -> owner actor, sorted by id: a few dozen entries, looked up for every position update.
        std::vector<std::pair<std::uint16_t, std::uint8_t>> objects;
        std::uint8_t* FindObject(std::uint16_t id) {
            auto it = std::lower_bound(objects.begin(), objects.end(), id,
                                       [](const auto& e, std::uint16_t v) { return e.first < v; });
            return it != objects.end() && it->first == id ? &it->second : nullptr;
        }
        void AddObject(std::uint16_t id, std::uint8_t ownerActor) {
            auto it = std::lower_bound(objects.begin(), objects.end(), id,
                                       [](const auto& e, std::uint16_t v) { return e.first < v; });
            objects.insert(it, {id, ownerActor});
        }
        std::int64_t createdMs = 0;
        std::string code;  // a private room's code
        // The member whose objects the other may take (it sent ReleaseObjects); 0: nobody's.
        std::uint8_t releasedBy = 0;
    };
    struct ClientState {
        bool welcomed = false;
        bool closing = false;
        std::string nickname;
        std::string room;
        // The room named by `room` while the client holds an active seat there (a room closes only when it has no
        // seat at all, so this never outlives it); saves a lookup by name for every message.
        Room* roomRef = nullptr;
        std::uint8_t actor = 0;
        std::int64_t helloDeadlineMs = 0;
        bool joining = false;  // a join waits for the directory's answer
        double tokens = 0;
        std::int64_t tokensAtMs = 0;
        std::int64_t stalledMsAtRefill = 0;  // the server's stalled time at the last refill
    };

    void Handle(ClientId id, ClientState& c, const net::Message& m, std::int64_t nowMs);
    void Kick(ClientId id, net::Reason reason, const std::string& why);
    template <class M>
    void SendTo(ClientId id, const M& m);
    template <class M>
    void SendRoom(const Room& room, const M& m, std::uint8_t exceptActor);
    void SendRaw(ClientId id, net::Channel channel, const std::vector<std::uint8_t>& bytes);

    // A private room without its code reserves one first (ReserveCodeFor) and is made when the directory answers.
    void CreateRoomFor(ClientId id, ClientState& c, const net::RoomOptions& options, std::int64_t nowMs,
                       const std::string& code = "", std::string name = "");
    void ReserveCodeFor(ClientId id, const net::RoomOptions& options, const std::string& name, int tries);
    // The directory's answers to a move into an older room and to a join by code.
    void OlderClaimed(ClientId id, const std::optional<Claim>& claim, const std::string& error);
    void CodeClaimed(ClientId id, CodeResult result, const Claim& claim, const std::string& error);
    void SeatClient(ClientId id, ClientState& c, Room& room, std::int64_t nowMs);
    void Claimed(ClientId id, const std::optional<Claim>& claim, const std::string& error);
    void Rejoin(ClientId id, ClientState& c, const net::Rejoin& m, std::int64_t nowMs);
    // The player leaves the room: kept as inactive for the time-to-live, or freed.
    void Depart(ClientId id, ClientState& c, bool keepSeat, std::int64_t nowMs);
    void FreeSeat(Room& room, std::uint8_t actor);
    void CloseIfEmpty(const std::string& name);
    void PublishRoom(const Room& room);
    net::RoomJoined JoinedMessage(const Room& room, const Seat& seat, bool rejoined) const;
    Seat* FindSeat(Room& room, std::uint8_t actor);
    std::string Describe(ClientId id) const;

    ServiceConfig config_;
    Outbox& outbox_;
    Directory& directory_;
    LogFn log_;
    std::unordered_map<ClientId, ClientState> clients_;
    std::unordered_map<std::string, Room> rooms_;
    std::uint64_t roomCounter_ = 0;
    // No kept seat can expire and no hello deadline can pass before this: Tick scans only from then on.
    std::int64_t nextDeadlineMs_ = INT64_MAX;
    std::int64_t lastCreatedMs_ = 0;
    std::int64_t stalledMs_ = 0;  // all the time the server stood still, as NoteStall told it
    std::uint64_t messagesIn_ = 0, messagesOut_ = 0, refused_ = 0;
    std::vector<std::uint8_t> scratch_;  // the message being sent, encoded
};

// A random token of 32 hex digits from the system's random source.
std::string RandomToken();
// A random private-room code (net::kRoomCodeLength letters of net::kRoomCodeLetters).
std::string RandomRoomCode();

}  // namespace carrom::server
