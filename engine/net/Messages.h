// The room service's message table: every message between client and server, defined once with its fields, types
// and bounds. Each message's Visit function is the one definition both the encoder and the decoder walk.
//
// Index: limits and shared types; client-to-server messages; server-to-client messages; the table; encode/decode.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/net/Wire.h"

namespace carrom::net {

// ---- Limits and shared types ---------------------------------------------------------------------------------

inline constexpr std::uint16_t kProtocolVersion = 2;
inline constexpr std::uint16_t kDefaultPort = 41207;  // the game's own service port on this machine
inline constexpr std::size_t kMaxPacketBytes = 16 * 1024;

inline constexpr std::size_t kMaxAppIdBytes = 64;
inline constexpr std::size_t kMaxNicknameBytes = 32;
inline constexpr std::size_t kMaxRoomNameBytes = 64;
inline constexpr std::size_t kMaxTokenBytes = 64;
inline constexpr std::size_t kMaxReasonBytes = 200;
inline constexpr std::size_t kMaxAddressBytes = 128;
inline constexpr std::size_t kMaxRpcNameBytes = 64;
inline constexpr std::size_t kMaxRpcTextBytes = 512;
inline constexpr std::size_t kMaxRpcArrayCount = 64;
inline constexpr std::size_t kMaxRpcArgs = 16;
inline constexpr std::size_t kMaxObjectsPerMessage = 64;
inline constexpr std::size_t kMaxPlayersPerRoom = 2;
inline constexpr std::int32_t kMaxPlayerTtlMs = 300000;
// A private room's code: this many characters of kRoomCodeLetters (no 0/O or 1/I/L to mistake when read aloud).
inline constexpr std::size_t kRoomCodeLength = 6;
inline constexpr const char* kRoomCodeLetters = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";

// ENet channels: what must arrive goes on the reliable ordered one; positions on the unreliable sequenced one,
// where a late update is dropped in favour of a newer one.
enum class Channel : std::uint8_t { Reliable = 0, Positions = 1 };
inline constexpr std::size_t kChannelCount = 2;

enum class Direction : std::uint8_t { ToServer, ToClient };

enum class RpcTarget : std::uint8_t { Others = 0, All = 1 };

// The five argument types a remote call carries: bool, 32-bit int, text, array of texts, array of 32-bit floats.
using RpcValue = std::variant<bool, std::int32_t, std::string, std::vector<std::string>, std::vector<float>>;
using RpcArgs = std::vector<RpcValue>;

// Why an operation failed or a client was refused; the text beside it says it for people.
enum class Reason : std::uint8_t {
    None = 0,
    NoOpenRoom = 1,        // join-random found no visible, open room with a free seat
    Version = 2,           // protocol version or application id do not match
    ServerFull = 3,
    RoomsFull = 4,
    SeatLost = 5,          // rejoin: the room or the seat is gone
    BadMessage = 6,
    OverBudget = 7,
    ShuttingDown = 8,
    Replaced = 9,          // the same seat was rejoined from a new connection
    InRoomAlready = 10,
    TicketInvalid = 11,
    DirectoryDown = 12,
    NoSuchCode = 13,       // join by code: no open room has that code (wrong, or the room has closed)
    RoomTaken = 14,        // join by code: the room's seats are taken
};

struct Position {
    float x = 0, y = 0, z = 0;
    bool operator==(const Position&) const = default;
};

struct RoomOptions {
    std::uint8_t maxPlayers = 2;
    std::int32_t playerTtlMs = 60000;
    bool visible = true;
    bool open = true;
    // A room for a friend: never found by a random join, only by its code.
    bool isPrivate = false;
    bool operator==(const RoomOptions&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) {
        v.U8(m.maxPlayers);
        v.I32(m.playerTtlMs);
        v.Bool(m.visible);
        v.Bool(m.open);
        v.Bool(m.isPrivate);
    }
};

struct PlayerInfo {
    std::uint8_t actor = 0;
    std::string nickname;
    bool active = true;
    bool operator==(const PlayerInfo&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) {
        v.U8(m.actor);
        v.Text(m.nickname, kMaxNicknameBytes);
        v.Bool(m.active);
    }
};

struct ObjectState {
    std::uint16_t id = 0;
    Position position;
    bool operator==(const ObjectState&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) {
        v.U16(m.id);
        v.F32(m.position.x);
        v.F32(m.position.y);
        v.F32(m.position.z);
    }
};

struct ObjectOwnerInfo {
    std::uint16_t id = 0;
    std::uint8_t owner = 0;  // actor number; 0 while nobody owns it
    bool operator==(const ObjectOwnerInfo&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) {
        v.U16(m.id);
        v.U8(m.owner);
    }
};

// Field helpers shared by several messages.
template <class V, class T>
void VisitStruct(V& v, T& s) {
    std::remove_const_t<T>::Visit(v, s);
}
template <class V, class T>
void VisitList(V& v, T& list, std::size_t maxCount) {
    v.List(list, maxCount, [](auto& vv, auto& e) { VisitStruct(vv, e); });
}
template <class V, class M>
void VisitRpcArgs(V& v, M& args);

// ---- Client to server ----------------------------------------------------------------------------------------

struct Hello {
    static constexpr Direction direction = Direction::ToServer;
    static constexpr Channel channel = Channel::Reliable;
    std::uint16_t protocol = kProtocolVersion;
    std::string appId;
    std::string nickname;
    bool operator==(const Hello&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) {
        v.U16(m.protocol);
        v.Text(m.appId, kMaxAppIdBytes);
        v.Text(m.nickname, kMaxNicknameBytes);
    }
};

struct CreateRoom {
    static constexpr Direction direction = Direction::ToServer;
    static constexpr Channel channel = Channel::Reliable;
    RoomOptions options;
    bool operator==(const CreateRoom&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) { VisitStruct(v, m.options); }
};

struct JoinRandom {
    static constexpr Direction direction = Direction::ToServer;
    static constexpr Channel channel = Channel::Reliable;
    bool operator==(const JoinRandom&) const = default;
    template <class V, class M>
    static void Visit(V&, M&) {}
};

// The seat a directory claimed for this client on this node (after a redirect from another node).
struct JoinWithTicket {
    static constexpr Direction direction = Direction::ToServer;
    static constexpr Channel channel = Channel::Reliable;
    std::string room;
    std::string ticket;
    bool operator==(const JoinWithTicket&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) {
        v.Text(m.room, kMaxRoomNameBytes);
        v.Text(m.ticket, kMaxTokenBytes);
    }
};

struct Rejoin {
    static constexpr Direction direction = Direction::ToServer;
    static constexpr Channel channel = Channel::Reliable;
    std::string room;
    std::string token;
    bool operator==(const Rejoin&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) {
        v.Text(m.room, kMaxRoomNameBytes);
        v.Text(m.token, kMaxTokenBytes);
    }
};

struct LeaveRoom {
    static constexpr Direction direction = Direction::ToServer;
    static constexpr Channel channel = Channel::Reliable;
    bool operator==(const LeaveRoom&) const = default;
    template <class V, class M>
    static void Visit(V&, M&) {}
};

struct SetRoomProps {
    static constexpr Direction direction = Direction::ToServer;
    static constexpr Channel channel = Channel::Reliable;
    bool visible = true;
    bool open = true;
    bool operator==(const SetRoomProps&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) {
        v.Bool(m.visible);
        v.Bool(m.open);
    }
};

// Makes an object known to the room; its first owner is the room owner.
struct RegisterObject {
    static constexpr Direction direction = Direction::ToServer;
    static constexpr Channel channel = Channel::Reliable;
    std::uint16_t id = 0;
    bool operator==(const RegisterObject&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) { v.U16(m.id); }
};

struct TakeOwnership {
    static constexpr Direction direction = Direction::ToServer;
    static constexpr Channel channel = Channel::Reliable;
    std::uint16_t id = 0;
    bool operator==(const TakeOwnership&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) { v.U16(m.id); }
};

struct SendRpc {
    static constexpr Direction direction = Direction::ToServer;
    static constexpr Channel channel = Channel::Reliable;
    std::string name;
    std::uint8_t target = 0;  // RpcTarget
    RpcArgs args;
    bool operator==(const SendRpc&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) {
        v.Text(m.name, kMaxRpcNameBytes);
        v.U8(m.target);
        if constexpr (V::kReading) {
            if (v.ok() && m.target > 1) v.Fail("an unknown call target");
        }
        VisitRpcArgs(v, m.args);
    }
};

// The owner's latest positions of its objects.
struct PushPositions {
    static constexpr Direction direction = Direction::ToServer;
    static constexpr Channel channel = Channel::Positions;
    std::vector<ObjectState> objects;
    bool operator==(const PushPositions&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) { VisitList(v, m.objects, kMaxObjectsPerMessage); }
};

// A player alone in its listed room asks for a seat in an open room older than its own: two players who both
// found no room and each made one so still meet (the younger room closes as its player moves). Answered with
// RoomJoined (or a Redirect to the older room's node), or JoinFailed with op Older when there is none.
struct JoinOlderRoom {
    static constexpr Direction direction = Direction::ToServer;
    static constexpr Channel channel = Channel::Reliable;
    bool operator==(const JoinOlderRoom&) const = default;
    template <class V, class M>
    static void Visit(V&, M&) {}
};

// A seat in the private room with this code (RoomJoined, a Redirect to its node, or JoinFailed with op Code).
struct JoinByCode {
    static constexpr Direction direction = Direction::ToServer;
    static constexpr Channel channel = Channel::Reliable;
    std::string code;
    bool operator==(const JoinByCode&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) { v.Text(m.code, kRoomCodeLength); }
};

// The holder of the turn lets the other player take the objects it owns (the other's TakeOwnership of them is
// refused otherwise, unless their owner has left the room).
struct ReleaseObjects {
    static constexpr Direction direction = Direction::ToServer;
    static constexpr Channel channel = Channel::Reliable;
    bool operator==(const ReleaseObjects&) const = default;
    template <class V, class M>
    static void Visit(V&, M&) {}
};

// ---- Server to client ----------------------------------------------------------------------------------------

struct Welcome {
    static constexpr Direction direction = Direction::ToClient;
    static constexpr Channel channel = Channel::Reliable;
    std::uint16_t protocol = kProtocolVersion;
    std::string node;  // which server node answered
    bool operator==(const Welcome&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) {
        v.U16(m.protocol);
        v.Text(m.node, kMaxTokenBytes);
    }
};

// The server ends this client's session; the connection closes after it.
struct Refused {
    static constexpr Direction direction = Direction::ToClient;
    static constexpr Channel channel = Channel::Reliable;
    std::uint8_t reason = 0;  // Reason
    std::string text;
    bool operator==(const Refused&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) {
        v.U8(m.reason);
        v.Text(m.text, kMaxReasonBytes);
    }
};

enum class JoinOp : std::uint8_t { Random = 0, Create = 1, Rejoin = 2, Ticket = 3, Older = 4, Code = 5 };

struct JoinFailed {
    static constexpr Direction direction = Direction::ToClient;
    static constexpr Channel channel = Channel::Reliable;
    std::uint8_t op = 0;      // JoinOp
    std::uint8_t reason = 0;  // Reason
    std::string text;
    bool operator==(const JoinFailed&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) {
        v.U8(m.op);
        v.U8(m.reason);
        v.Text(m.text, kMaxReasonBytes);
    }
};

struct RoomJoined {
    static constexpr Direction direction = Direction::ToClient;
    static constexpr Channel channel = Channel::Reliable;
    std::string room;
    std::uint8_t actor = 0;
    std::uint8_t owner = 0;
    std::string rejoinToken;
    bool rejoined = false;
    RoomOptions options;
    std::vector<PlayerInfo> players;
    std::vector<ObjectOwnerInfo> objects;
    std::string code;  // a private room's code, for its players to pass on; empty otherwise
    bool operator==(const RoomJoined&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) {
        v.Text(m.room, kMaxRoomNameBytes);
        v.U8(m.actor);
        v.U8(m.owner);
        v.Text(m.rejoinToken, kMaxTokenBytes);
        v.Bool(m.rejoined);
        VisitStruct(v, m.options);
        VisitList(v, m.players, kMaxPlayersPerRoom);
        VisitList(v, m.objects, kMaxObjectsPerMessage);
        v.Text(m.code, kRoomCodeLength);
    }
};

// The seat was claimed on another node: connect there and present the ticket.
struct Redirect {
    static constexpr Direction direction = Direction::ToClient;
    static constexpr Channel channel = Channel::Reliable;
    std::string address;  // HOST:PORT
    std::string room;
    std::string ticket;
    bool operator==(const Redirect&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) {
        v.Text(m.address, kMaxAddressBytes);
        v.Text(m.room, kMaxRoomNameBytes);
        v.Text(m.ticket, kMaxTokenBytes);
    }
};

struct PlayerEntered {
    static constexpr Direction direction = Direction::ToClient;
    static constexpr Channel channel = Channel::Reliable;
    PlayerInfo player;
    bool rejoined = false;
    bool operator==(const PlayerEntered&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) {
        VisitStruct(v, m.player);
        v.Bool(m.rejoined);
    }
};

struct PlayerLeft {
    static constexpr Direction direction = Direction::ToClient;
    static constexpr Channel channel = Channel::Reliable;
    std::uint8_t actor = 0;
    bool inactive = false;  // true: the seat is kept for the player's time-to-live
    bool operator==(const PlayerLeft&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) {
        v.U8(m.actor);
        v.Bool(m.inactive);
    }
};

struct OwnerChanged {
    static constexpr Direction direction = Direction::ToClient;
    static constexpr Channel channel = Channel::Reliable;
    std::uint8_t owner = 0;
    bool operator==(const OwnerChanged&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) { v.U8(m.owner); }
};

struct RoomPropsChanged {
    static constexpr Direction direction = Direction::ToClient;
    static constexpr Channel channel = Channel::Reliable;
    bool visible = true;
    bool open = true;
    bool operator==(const RoomPropsChanged&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) {
        v.Bool(m.visible);
        v.Bool(m.open);
    }
};

struct ObjectOwner {
    static constexpr Direction direction = Direction::ToClient;
    static constexpr Channel channel = Channel::Reliable;
    ObjectOwnerInfo object;
    bool operator==(const ObjectOwner&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) { VisitStruct(v, m.object); }
};

struct RpcFrom {
    static constexpr Direction direction = Direction::ToClient;
    static constexpr Channel channel = Channel::Reliable;
    std::uint8_t actor = 0;
    std::string name;
    RpcArgs args;
    bool operator==(const RpcFrom&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) {
        v.U8(m.actor);
        v.Text(m.name, kMaxRpcNameBytes);
        VisitRpcArgs(v, m.args);
    }
};

struct PositionsFrom {
    static constexpr Direction direction = Direction::ToClient;
    static constexpr Channel channel = Channel::Positions;
    std::uint8_t actor = 0;
    std::vector<ObjectState> objects;
    bool operator==(const PositionsFrom&) const = default;
    template <class V, class M>
    static void Visit(V& v, M& m) {
        v.U8(m.actor);
        VisitList(v, m.objects, kMaxObjectsPerMessage);
    }
};

// ---- The table -----------------------------------------------------------------------------------------------
// A message's id on the wire is its index here plus one. Append new messages at the end; never reorder.
using Message = std::variant<Hello, CreateRoom, JoinRandom, JoinWithTicket, Rejoin, LeaveRoom, SetRoomProps,
                             RegisterObject, TakeOwnership, SendRpc, PushPositions, Welcome, Refused, JoinFailed,
                             RoomJoined, Redirect, PlayerEntered, PlayerLeft, OwnerChanged, RoomPropsChanged,
                             ObjectOwner, RpcFrom, PositionsFrom, JoinOlderRoom, JoinByCode, ReleaseObjects>;

template <class M, class V = Message, std::size_t I = 0>
constexpr std::uint8_t MessageId() {
    if constexpr (std::is_same_v<M, std::variant_alternative_t<I, V>>) {
        return static_cast<std::uint8_t>(I + 1);
    } else {
        return MessageId<M, V, I + 1>();
    }
}

// Remote-call arguments: a type tag, then the value; the bounds above apply to every text and array.
template <class V, class M>
void VisitRpcArgs(V& v, M& args) {
    v.List(args, kMaxRpcArgs, [](auto& vv, auto& value) {
        constexpr bool reading = std::decay_t<decltype(vv)>::kReading;
        std::uint8_t tag = static_cast<std::uint8_t>(value.index());
        vv.U8(tag);
        if constexpr (reading) {
            if (!vv.ok()) return;
            switch (tag) {
                case 0: { bool b = false; vv.Bool(b); value = b; break; }
                case 1: { std::int32_t i = 0; vv.I32(i); value = i; break; }
                case 2: { std::string s; vv.Text(s, kMaxRpcTextBytes); value = std::move(s); break; }
                case 3: {
                    std::vector<std::string> a;
                    vv.List(a, kMaxRpcArrayCount, [](auto& r, std::string& s) { r.Text(s, kMaxRpcTextBytes); });
                    value = std::move(a);
                    break;
                }
                case 4: {
                    std::vector<float> a;
                    vv.List(a, kMaxRpcArrayCount, [](auto& r, float& f) { r.F32(f); });
                    value = std::move(a);
                    break;
                }
                default: vv.Fail("an unknown argument type");
            }
        } else {
            std::visit(
                [&](const auto& x) {
                    using T = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<T, bool>) vv.Bool(x);
                    else if constexpr (std::is_same_v<T, std::int32_t>) vv.I32(x);
                    else if constexpr (std::is_same_v<T, std::string>) vv.Text(x, kMaxRpcTextBytes);
                    else if constexpr (std::is_same_v<T, std::vector<std::string>>)
                        vv.List(x, kMaxRpcArrayCount, [](auto& w, const std::string& s) { w.Text(s, kMaxRpcTextBytes); });
                    else vv.List(x, kMaxRpcArrayCount, [](auto& w, const float& f) { w.F32(f); });
                },
                value);
        }
    });
}

// ---- Encode and decode ---------------------------------------------------------------------------------------

// Encodes one message. Returns false (and says why) when a field is over its bound: nothing is sent then.
bool Encode(const Message& m, std::vector<std::uint8_t>& out, std::string* error = nullptr);

const char* NameOf(const Message& m);

// Encodes one message of a known type straight into `out` (its capacity is kept, so a reused buffer does not
// allocate): what Encode does, without first copying the message into a Message.
template <class M>
bool EncodeInto(const M& m, std::vector<std::uint8_t>& out, std::string* error = nullptr) {
    out.clear();
    WireWriter w(out);
    w.U8(MessageId<M>());
    M::Visit(w, m);
    if (w.ok() && out.size() > kMaxPacketBytes) w.Fail("the message is over the packet bound");
    if (!w.ok()) {
        if (error) *error = std::string(NameOf(Message(std::in_place_type<M>))) + ": " + w.error();
        out.clear();
        return false;
    }
    return true;
}

template <class M>
std::vector<std::uint8_t> EncodeOrEmpty(const M& m) {
    std::vector<std::uint8_t> out;
    EncodeInto(m, out);
    return out;
}

struct Decoded {
    std::optional<Message> message;
    std::string error;  // set when message is empty
};

// Decodes one packet: the whole packet must be exactly one message. Never throws and never reads past the end.
Decoded Decode(std::span<const std::uint8_t> bytes);

Direction DirectionOf(const Message& m);
Channel ChannelOf(const Message& m);

}  // namespace carrom::net
