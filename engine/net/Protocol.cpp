// Encoding and decoding through the message table.
#include <type_traits>
#include <utility>

#include "engine/net/Messages.h"

namespace carrom::net {

// Turns messages into packets and back, with the variant picking the concrete type and that type's
// Visit walking the fields. Encoding goes from the held type to EncodeInto; decoding goes from the
// first byte to a table index, then to Visit over the remaining bytes. The name table shares that
// index, so a decode error can name its message.
bool Encode(const Message& m, std::vector<std::uint8_t>& out, std::string* error) {
    return std::visit([&](const auto& msg) { return EncodeInto(msg, out, error); }, m);
}

namespace {

// Message names for errors and logs, in table order.
constexpr const char* kNames[] = {"Hello", "CreateRoom", "JoinRandom", "JoinWithTicket", "Rejoin", "LeaveRoom",
    "SetRoomProps", "RegisterObject", "TakeOwnership", "SendRpc", "PushPositions", "Welcome", "Refused",
    "JoinFailed", "RoomJoined", "Redirect", "PlayerEntered", "PlayerLeft", "OwnerChanged", "RoomPropsChanged",
    "ObjectOwner", "RpcFrom", "PositionsFrom", "JoinOlderRoom", "JoinByCode", "ReleaseObjects"};
// Compares only the counts, so the order of the names has to be kept by hand.
static_assert(std::size(kNames) == std::variant_size_v<Message>);

template <std::size_t I>
void DecodeAs(WireReader& r, std::optional<Message>& out) {
    using M = std::variant_alternative_t<I, Message>;
    M msg{};
    M::Visit(r, msg);
    if (r.ok()) out.emplace(std::in_place_index<I>, std::move(msg));
}

template <std::size_t... I>
void DecodeById(std::size_t index, WireReader& r, std::optional<Message>& out, std::index_sequence<I...>) {
    ((index == I ? DecodeAs<I>(r, out) : void()), ...);
}

}  // namespace

Decoded Decode(std::span<const std::uint8_t> bytes) {
    Decoded d;
    if (bytes.empty()) {
        d.error = "an empty message";
        return d;
    }
    if (bytes.size() > kMaxPacketBytes) {
        d.error = "a message over the packet bound";
        return d;
    }
    std::size_t id = bytes[0];
    if (id == 0 || id > std::variant_size_v<Message>) {
        d.error = "an unknown message id " + std::to_string(id);
        return d;
    }
    WireReader r(bytes.subspan(1));
    DecodeById(id - 1, r, d.message, std::make_index_sequence<std::variant_size_v<Message>>());
    // JoinRandom has no fields, so the packet {3, 0} decodes and then fails here with one byte
    // left.
    if (r.ok() && r.remaining() != 0) r.Fail("bytes left over after the message");
    if (!r.ok()) {
        // DecodeAs has already filled the message when only the leftover check fails.
        d.message.reset();
        d.error = std::string(kNames[id - 1]) + ": " + r.error();
    }
    return d;
}

Direction DirectionOf(const Message& m) {
    return std::visit([](const auto& msg) { return std::decay_t<decltype(msg)>::direction; }, m);
}

Channel ChannelOf(const Message& m) {
    return std::visit([](const auto& msg) { return std::decay_t<decltype(msg)>::channel; }, m);
}

const char* NameOf(const Message& m) { return kNames[m.index()]; }

}  // namespace carrom::net
