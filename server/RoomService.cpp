// The room service's rules. Every message is checked before it acts: a client acts only for itself and only in
// its own room; a message that breaks a rule removes that client (with the reason in the log) and nobody else.
#include "server/RoomService.h"

#include <sys/random.h>

#include <algorithm>
#include <cstdio>

namespace carrom::server {

using namespace carrom::net;

// Sixteen random bytes written as 32 hex digits, high half first: a byte of 0xA7 becomes "a7".
// SeatClient and Rejoin give the result to a seat as its rejoin token.
std::string RandomToken() {
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        // getrandom may return fewer bytes than asked, or -1 when a signal interrupts it; either
        // way the loop asks again for what is still lacking.
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// A byte taken modulo the alphabet's size would favour the first letters, so bytes from the
// incomplete last run are thrown away and drawn again. With 31 letters, say, 256 % 31 is 8, so 248
// to 255 are dropped and each letter answers to exactly 8 byte values.
std::string RandomRoomCode() {
    const std::string letters = kRoomCodeLetters;
    std::string out;
    while (out.size() < kRoomCodeLength) {
        unsigned char b = 0;
        if (getrandom(&b, 1, 0) != 1) continue;
        // Only bytes below the largest multiple of the alphabet's size, so every letter is as likely.
        if (b >= 256 - 256 % letters.size()) continue;
        out += letters[b % letters.size()];
    }
    return out;
}

RoomService::RoomService(ServiceConfig config, Outbox& outbox, Directory& directory, LogFn log)
    : config_(std::move(config)), outbox_(outbox), directory_(directory), log_(std::move(log)) {
    // An empty log function is replaced by one that does nothing, so the rest of the class calls
    // log_ without testing it.
    if (!log_) log_ = [](const std::string&) {};
}

// The client count includes clients being closed, until OnDisconnect erases them. refused_ adds up
// connections turned away when full, clients removed by Kick, and refused ownership requests; a
// replaced connection and a shutdown are not in it.
ServiceStats RoomService::stats() const {
    return {clients_.size(), rooms_.size(), messagesIn_, messagesOut_, refused_};
}

// Gives "client 7 (Ann)", or just "client 7" while there is no nickname yet or when the id is not
// known, so it can be called at any point of a client's life.
std::string RoomService::Describe(ClientId id) const {
    auto it = clients_.find(id);
    std::string s = "client " + std::to_string(id);
    if (it != clients_.end() && !it->second.nickname.empty()) s += " (" + it->second.nickname + ")";
    return s;
}

// Counts one message for each receiver, not for each event: a room message to three seats adds
// three. Empty bytes are dropped and not counted.
void RoomService::SendRaw(ClientId id, Channel channel, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return;
    ++messagesOut_;
    outbox_.Send(id, channel, bytes);
}

// Both encode into one reused buffer: the outbox copies the bytes before it returns.
template <class M>
void RoomService::SendTo(ClientId id, const M& m) {
    if (EncodeInto(m, scratch_)) SendRaw(id, M::channel, scratch_);
}

template <class M>
void RoomService::SendRoom(const Room& room, const M& m, std::uint8_t exceptActor) {
    // The message is encoded once and the same bytes go to every receiver. Actor numbers start at
    // 1, so an exceptActor of 0 leaves nobody out.
    if (!EncodeInto(m, scratch_)) return;
    for (const auto& seat : room.seats) {
        // A kept seat still holds the id of the connection it lost, so inactive seats must be
        // skipped.
        if (seat.active && seat.actor != exceptActor) SendRaw(seat.client, M::channel, scratch_);
    }
}

// A client turned away here is not entered in clients_, so a later OnPacket or OnDisconnect for
// its id finds nothing and returns. An accepted one starts with a full message budget and a
// deadline for its hello.
bool RoomService::OnConnect(ClientId id, std::int64_t nowMs) {
    if (clients_.size() >= config_.maxClients) {
        ++refused_;
        log_("refused client " + std::to_string(id) + ": the server is full");
        SendTo(id, Refused{static_cast<std::uint8_t>(Reason::ServerFull), "the server is full"});
        outbox_.Close(id);
        return false;
    }
    ClientState c;
    c.helloDeadlineMs = nowMs + config_.helloTimeoutMs;
    // Tick scans only once nextDeadlineMs_ is reached, so whoever sets a new deadline must also
    // lower this value, or the deadline passes unnoticed until some other one is due.
    nextDeadlineMs_ = std::min(nextDeadlineMs_, c.helloDeadlineMs);
    c.tokens = config_.messageBurst;
    c.tokensAtMs = nowMs;
    // Remembers the stall total so far: the client earns credit only for stalls that come after it
    // connected.
    c.stalledMsAtRefill = stalledMs_;
    clients_.emplace(id, std::move(c));
    return true;
}

// The closing flag makes a second Kick do nothing. The entry itself stays in clients_ until
// OnDisconnect, so callers such as OnPacket and Handle, which hold a reference to it, do not lose
// it through this method.
void RoomService::Kick(ClientId id, Reason reason, const std::string& why) {
    auto it = clients_.find(id);
    if (it == clients_.end() || it->second.closing) return;
    ++refused_;
    log_("removed " + Describe(id) + ": " + why);
    SendTo(id, Refused{static_cast<std::uint8_t>(reason), why});
    // A removed client gives up its seat at once: it cannot come back to it.
    if (!it->second.room.empty()) Depart(id, it->second, false, 0);
    // Set after Depart and before Close: from here on OnPacket and the directory callbacks treat
    // the client as gone.
    it->second.closing = true;
    outbox_.Close(id);
}

// The checks run from cheap to specific: budget, decoding, direction, channel, hello. Handle can
// therefore count on a well-formed client message on its right channel, from a client that is
// welcomed or is just saying hello.
void RoomService::OnPacket(ClientId id, Channel channel, std::span<const std::uint8_t> bytes, std::int64_t nowMs) {
    auto it = clients_.find(id);
    if (it == clients_.end() || it->second.closing) return;
    ClientState& c = it->second;
    ++messagesIn_;
    // The message budget: tokens refill at the message rate up to the burst; each message takes one. While the
    // server itself stood still, a client that kept to its rate queued more than a burst; that time refills
    // without the cap, so the backlog is not held against it (once, and never more than it earned).
    double refill = static_cast<double>(nowMs - c.tokensAtMs) * config_.messageRate / 1000.0;
    // With a rate of 50 a second, a burst of 100 and a full bucket, a 3000 ms stall gives refill
    // 150 and credit 150, so the client has min(250, 100 + 150) = 250 tokens. Without the credit
    // it would be held at 100 and removed for the backlog.
    double stallCredit = static_cast<double>(stalledMs_ - c.stalledMsAtRefill) * config_.messageRate / 1000.0;
    c.tokens = std::min(c.tokens + refill, std::max(config_.messageBurst, c.tokens) + stallCredit);
    c.tokensAtMs = nowMs;
    // Moving the mark forward is what makes the credit count once. Tokens above the burst stay
    // until spent, because the cap is the larger of the burst and what the client has; meanwhile
    // ordinary refill adds nothing.
    c.stalledMsAtRefill = stalledMs_;
    if (c.tokens < 1) return Kick(id, Reason::OverBudget, "over its message budget");
    c.tokens -= 1;

    Decoded d = Decode(bytes);
    if (!d.message) return Kick(id, Reason::BadMessage, "bad message: " + d.error);
    const Message& m = *d.message;
    if (DirectionOf(m) != Direction::ToServer)
        return Kick(id, Reason::BadMessage, std::string("bad message: ") + NameOf(m) + " is the server's to send");
    if (ChannelOf(m) != channel)
        return Kick(id, Reason::BadMessage, std::string("bad message: ") + NameOf(m) + " on the wrong channel");
    if (!c.welcomed && !std::holds_alternative<Hello>(m))
        return Kick(id, Reason::BadMessage, std::string("bad message: ") + NameOf(m) + " before hello");
    Handle(id, c, m, nowMs);
}

// Refuses an empty name and ASCII control characters, which also keeps line breaks out of the log.
// Bytes from 0x80 up pass, so UTF-8 names work; the cast matters because as signed chars those
// bytes would be negative and count as below 0x20.
static bool IsGoodNickname(const std::string& s) {
    if (s.empty()) return false;
    return std::none_of(s.begin(), s.end(), [](char ch) {
        auto u = static_cast<unsigned char>(ch);
        return u < 0x20 || u == 0x7F;
    });
}

void RoomService::Handle(ClientId id, ClientState& c, const Message& message, std::int64_t nowMs) {
    // roomRef is a plain pointer into rooms_, so it must be set and cleared together with c.room,
    // and a Room must keep its address while a client points at it.
    Room* room = c.room.empty() ? nullptr : c.roomRef;
    // For messages that make sense only in a room: it removes the client and returns false, and
    // the caller must then return at once.
    auto needRoom = [&](const char* what) {
        if (room) return true;
        Kick(id, Reason::BadMessage, std::string("bad message: ") + what + " outside a room");
        return false;
    };
    std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            // One branch for each message type, chosen at compile time. A return inside a branch
            // leaves the visitor, which is the last thing Handle does.
            if constexpr (std::is_same_v<M, Hello>) {
                if (c.welcomed) return Kick(id, Reason::BadMessage, "bad message: a second hello");
                if (m.protocol != kProtocolVersion) {
                    return Kick(id, Reason::Version, "protocol version " + std::to_string(m.protocol) +
                                                         " is not this server's " + std::to_string(kProtocolVersion));
                }
                if (m.appId != config_.appId)
                    return Kick(id, Reason::Version, "application \"" + m.appId + "\" is not served here");
                if (!IsGoodNickname(m.nickname)) return Kick(id, Reason::BadMessage, "bad message: a bad nickname");
                // Set only after all the checks have passed. It opens the other messages to the
                // client and takes it out of Tick's hello deadline.
                c.welcomed = true;
                c.nickname = m.nickname;
                SendTo(id, Welcome{kProtocolVersion, config_.node});
            } else if constexpr (std::is_same_v<M, CreateRoom>) {
                // joining is true while a directory answer is awaited. Testing it together with
                // room stops a client from starting a second join whose answer could seat it
                // twice.
                if (room || c.joining)
                    return SendTo(id, JoinFailed{1, static_cast<std::uint8_t>(Reason::InRoomAlready), "already in a room"});
                // A playerTtlMs of 0 is allowed and means that no seat is kept: Depart then frees
                // it at the first disconnect.
                const RoomOptions& o = m.options;
                if (o.maxPlayers < 1 || o.maxPlayers > kMaxPlayersPerRoom || o.playerTtlMs < 0 ||
                    o.playerTtlMs > kMaxPlayerTtlMs)
                    return Kick(id, Reason::BadMessage, "bad message: room options out of bounds");
                CreateRoomFor(id, c, o, nowMs);
            } else if constexpr (std::is_same_v<M, JoinRandom>) {
                if (room || c.joining)
                    return SendTo(id, JoinFailed{0, static_cast<std::uint8_t>(Reason::InRoomAlready), "already in a room"});
                // The directory answers later (it may be a Redis on another machine): the client waits, nobody else.
                c.joining = true;
                // The callback captures the id and not a reference to the client, which may be
                // gone when the answer comes; Claimed looks it up again. joining is set before the
                // call so that even an immediate answer finds it set and clears it.
                directory_.ClaimRandomThen(
                    [this, id](const std::optional<Claim>& claim, const std::string& error) { Claimed(id, claim, error); });
            } else if constexpr (std::is_same_v<M, JoinOlderRoom>) {
                // Only a player alone in its own listed room moves: one in a match, or in a private room, stays.
                if (!room || c.joining || room->seats.size() != 1 || !room->options.visible || !room->options.open ||
                    room->options.isPrivate)
                    return SendTo(id, JoinFailed{static_cast<std::uint8_t>(JoinOp::Older),
                                                 static_cast<std::uint8_t>(Reason::NoOpenRoom), "no older open room"});
                // The client keeps its seat in its own room while the directory is asked, so
                // someone may join it in the meantime. OlderClaimed therefore checks again that it
                // is alone.
                c.joining = true;
                directory_.ClaimOlderThen(room->name, [this, id](const std::optional<Claim>& claim, const std::string& error) {
                    OlderClaimed(id, claim, error);
                });
            } else if constexpr (std::is_same_v<M, JoinByCode>) {
                if (room || c.joining)
                    return SendTo(id, JoinFailed{static_cast<std::uint8_t>(JoinOp::Code),
                                                 static_cast<std::uint8_t>(Reason::InRoomAlready), "already in a room"});
                c.joining = true;
                directory_.ClaimByCodeThen(m.code, [this, id](CodeResult result, const Claim& claim, const std::string& error) {
                    CodeClaimed(id, result, claim, error);
                });
            } else if constexpr (std::is_same_v<M, JoinWithTicket>) {
                if (room || c.joining)
                    return SendTo(id, JoinFailed{3, static_cast<std::uint8_t>(Reason::InRoomAlready), "already in a room"});
                // A first check against this node's own rooms, which spares the directory a
                // question whose answer could not help. It does not hold the seat, so the callback
                // repeats it.
                auto r = rooms_.find(m.room);
                if (r == rooms_.end() || r->second.seats.size() >= r->second.options.maxPlayers)
                    return SendTo(id, JoinFailed{3, static_cast<std::uint8_t>(Reason::TicketInvalid), "the seat is no longer held"});
                c.joining = true;
                // The room's name is copied into the callback because the message does not outlive
                // this call.
                directory_.RedeemThen(m.room, m.ticket, [this, id, name = m.room](bool redeemed) {
                    auto it = clients_.find(id);
                    if (it == clients_.end() || it->second.closing) return;
                    ClientState& cs = it->second;
                    cs.joining = false;
                    // The room is looked up anew: while the ticket was being redeemed it may have
                    // closed or filled up.
                    auto rr = rooms_.find(name);
                    if (!redeemed || rr == rooms_.end() || rr->second.seats.size() >= rr->second.options.maxPlayers)
                        return SendTo(id, JoinFailed{3, static_cast<std::uint8_t>(Reason::TicketInvalid), "the seat is no longer held"});
                    SeatClient(id, cs, rr->second, 0);
                });
            } else if constexpr (std::is_same_v<M, net::Rejoin>) {
                if (room || c.joining)
                    return SendTo(id, JoinFailed{2, static_cast<std::uint8_t>(Reason::InRoomAlready), "already in a room"});
                Rejoin(id, c, m, nowMs);
            } else if constexpr (std::is_same_v<M, LeaveRoom>) {
                // Leaving gives the seat up at once, whatever the room's playerTtlMs. Outside a
                // room the message is ignored, where most room messages would get the client
                // removed.
                if (room) Depart(id, c, false, nowMs);
            } else if constexpr (std::is_same_v<M, SetRoomProps>) {
                if (!needRoom("SetRoomProps")) return;
                if (room->owner != c.actor)
                    return Kick(id, Reason::BadMessage, "bad message: only the room owner changes the room");
                room->options.visible = m.visible;
                room->options.open = m.open;
                // Both flags decide whether the directory lists the room, so it must hear of the
                // change. The owner also gets the message below, as 0 excludes nobody.
                PublishRoom(*room);
                SendRoom(*room, RoomPropsChanged{m.visible, m.open}, 0);
            } else if constexpr (std::is_same_v<M, RegisterObject>) {
                if (!needRoom("RegisterObject")) return;
                // Registering an object twice is harmless: the second client just learns the
                // present owner, and the room hears nothing.
                if (std::uint8_t* owner = room->FindObject(m.id)) return SendTo(id, ObjectOwner{{m.id, *owner}});
                if (room->objects.size() >= config_.maxObjectsPerRoom)
                    return Kick(id, Reason::BadMessage, "bad message: too many objects in the room");
                // A new object belongs to the room's owner, whoever registered it, so clients
                // registering the same object in any order end up with the same owner.
                room->AddObject(m.id, room->owner);
                SendRoom(*room, ObjectOwner{{m.id, room->owner}}, 0);
            } else if constexpr (std::is_same_v<M, TakeOwnership>) {
                if (!needRoom("TakeOwnership")) return;
                // The pointer leads into the room's own table, so the assignment further down
                // changes the owner in place.
                std::uint8_t* owner = room->FindObject(m.id);
                if (!owner) return Kick(id, Reason::BadMessage, "bad message: ownership of an unknown object");
                // Ownership passes only from its owner: one that released its objects, or one no longer seated
                // and active. A refused request is answered with the real owner (a client that asked a moment
                // early is put right, not removed).
                if (*owner != c.actor && *owner != room->releasedBy) {
                    const Seat* held = FindSeat(*room, *owner);
                    if (held && held->active) {
                        ++refused_;
                        log_("refused " + Describe(id) + " object " + std::to_string(m.id) + ": its owner holds it");
                        return SendTo(id, ObjectOwner{{m.id, *owner}});
                    }
                }
                if (c.actor == room->releasedBy) room->releasedBy = 0;  // taking back ends the release
                *owner = c.actor;
                SendRoom(*room, ObjectOwner{{m.id, c.actor}}, 0);
            } else if constexpr (std::is_same_v<M, ReleaseObjects>) {
                if (!needRoom("ReleaseObjects")) return;
                // No object moves here; the room only notes whose objects may be taken. If actor 1
                // owns object 5 and releases, actor 2's TakeOwnership of 5 passes because the
                // owner equals releasedBy. There is one such mark for each room, so a release by
                // another actor replaces it.
                room->releasedBy = c.actor;
            } else if constexpr (std::is_same_v<M, SendRpc>) {
                if (!needRoom("SendRpc")) return;
                // "To all" includes the sender (its game ran its own copy already and knows its echo by the actor).
                bool toAll = m.target == static_cast<std::uint8_t>(RpcTarget::All);
                // The actor comes from the server's own record and not from the message, so a
                // client cannot speak as another. Name and arguments are passed on unread.
                SendRoom(*room, RpcFrom{c.actor, m.name, m.args}, toAll ? 0 : c.actor);
            } else if constexpr (std::is_same_v<M, PushPositions>) {
                if (!needRoom("PushPositions")) return;
                // Only the owner's updates count; another member's are stale after an ownership change.
                PositionsFrom out{c.actor, {}};
                out.objects.reserve(m.objects.size());
                for (const auto& s : m.objects) {
                    const std::uint8_t* owner = room->FindObject(s.id);
                    if (owner && *owner == c.actor) out.objects.push_back(s);
                }
                // Updates are filtered object by object. If actor 1 sends 5, 6 and 7 but 6 now
                // belongs to actor 2, the others get 5 and 7; if nothing is left, nothing is sent.
                if (!out.objects.empty()) SendRoom(*room, out, c.actor);
            }
        },
        message);
}

// The answer to JoinRandom. A claim has already counted a seat in the directory, so each path that
// does not use a claim on this node must publish the room's real state or remove the entry.
void RoomService::Claimed(ClientId id, const std::optional<Claim>& claim, const std::string& error) {
    auto it = clients_.find(id);
    if (claim && claim->node == config_.node && (it == clients_.end() || it->second.closing)) {
        // The client went while its seat was claimed: tell the directory the room's real count again.
        if (auto r = rooms_.find(claim->room); r != rooms_.end()) PublishRoom(r->second);
        else directory_.Remove(claim->room);
    }
    if (it == clients_.end() || it->second.closing) return;
    ClientState& c = it->second;
    // Cleared before any answer is sent, so that the client can try again after each kind of
    // failure.
    c.joining = false;
    if (!error.empty()) {
        log_("room directory: " + error);
        return SendTo(id, JoinFailed{0, static_cast<std::uint8_t>(Reason::DirectoryDown), "the room directory is not answering"});
    }
    if (!claim) return SendTo(id, JoinFailed{0, static_cast<std::uint8_t>(Reason::NoOpenRoom), "no open room"});
    // The room lives on another node: the client gets its address and the ticket, which it
    // presents there with JoinWithTicket.
    if (claim->node != config_.node) return SendTo(id, Redirect{claim->address, claim->room, claim->ticket});
    auto r = rooms_.find(claim->room);
    if (r == rooms_.end() || r->second.seats.size() >= r->second.options.maxPlayers) {
        // The directory was behind this node: put it right and answer as if nothing was open.
        if (r == rooms_.end()) directory_.Remove(claim->room);
        else PublishRoom(r->second);
        return SendTo(id, JoinFailed{0, static_cast<std::uint8_t>(Reason::NoOpenRoom), "no open room"});
    }
    SeatClient(id, c, r->second, 0);
}

// The answer to JoinOlderRoom. Unlike in the other joins the client already has a seat, so every
// check comes before Depart: a failure leaves it where it was.
void RoomService::OlderClaimed(ClientId id, const std::optional<Claim>& claim, const std::string& error) {
    auto it = clients_.find(id);
    ClientState* c = it == clients_.end() || it->second.closing ? nullptr : &it->second;
    if (c) c->joining = false;
    // Answers a failure if the client is still there, so the code below need not ask each time.
    const auto none = [&](Reason reason, const char* text) {
        if (c) SendTo(id, JoinFailed{static_cast<std::uint8_t>(JoinOp::Older), static_cast<std::uint8_t>(reason), text});
    };
    // Still alone in its own room? Someone may have joined it, or it left, while the directory was asked.
    const bool alone = c && c->roomRef && c->roomRef->seats.size() == 1;
    // Covers a client that has gone, one that is no longer alone, and a claim that came back with
    // the client's own room.
    if (claim && claim->node == config_.node && (!alone || claim->room == (c ? c->room : ""))) {
        // The seat claimed here is not taken: the directory gets the room's real count again.
        if (auto r = rooms_.find(claim->room); r != rooms_.end()) PublishRoom(r->second);
        else directory_.Remove(claim->room);
    }
    if (!error.empty()) {
        log_("room directory: " + error);
        return none(Reason::DirectoryDown, "the room directory is not answering");
    }
    // From here on the client exists, is alone in its room, and the claim is for a different room.
    if (!claim || !alone || claim->room == c->room) return none(Reason::NoOpenRoom, "no older open room");
    auto r = claim->node == config_.node ? rooms_.find(claim->room) : rooms_.end();
    if (claim->node == config_.node && (r == rooms_.end() || r->second.seats.size() >= r->second.options.maxPlayers)) {
        if (r == rooms_.end()) directory_.Remove(claim->room);
        else PublishRoom(r->second);
        return none(Reason::NoOpenRoom, "no older open room");
    }
    log_(Describe(id) + " leaves room " + c->room + " for the older " + claim->room);
    // The log line above needs c->room, which Depart clears. Depart erases only the client's own
    // room, and the claimed one was checked to be another, so r still points at its entry.
    Depart(id, *c, false, 0);  // its room closes: nobody else is in it
    if (claim->node != config_.node) return SendTo(id, Redirect{claim->address, claim->room, claim->ticket});
    SeatClient(id, *c, r->second, 0);
}

// The answer to JoinByCode, handled like Claimed but with finer reasons: the client is told
// whether the code is unknown, the room is full or the directory is not answering.
void RoomService::CodeClaimed(ClientId id, CodeResult result, const Claim& claim, const std::string& error) {
    auto it = clients_.find(id);
    ClientState* c = it == clients_.end() || it->second.closing ? nullptr : &it->second;
    if (result == CodeResult::Claimed && claim.node == config_.node && !c) {
        if (auto r = rooms_.find(claim.room); r != rooms_.end()) PublishRoom(r->second);
    }
    if (!c) return;
    c->joining = false;
    const auto failed = [&](Reason reason, const char* text) {
        SendTo(id, JoinFailed{static_cast<std::uint8_t>(JoinOp::Code), static_cast<std::uint8_t>(reason), text});
    };
    switch (result) {
    case CodeResult::NoSuchCode: return failed(Reason::NoSuchCode, "no room has this code");
    case CodeResult::Full: return failed(Reason::RoomTaken, "the room is full");
    case CodeResult::Error:
        log_("room directory: " + error);
        return failed(Reason::DirectoryDown, "the room directory is not answering");
    case CodeResult::Claimed: break;
    }
    if (claim.node != config_.node) return SendTo(id, Redirect{claim.address, claim.room, claim.ticket});
    auto r = rooms_.find(claim.room);
    if (r == rooms_.end() || r->second.seats.size() >= r->second.options.maxPlayers) {
        if (r == rooms_.end()) directory_.Remove(claim.room);
        else PublishRoom(r->second);
        // r has not changed since the test above, so the same comparison tells a room that has
        // closed from one that is full.
        return failed(r == rooms_.end() ? Reason::NoSuchCode : Reason::RoomTaken,
                      r == rooms_.end() ? "no room has this code" : "the room is full");
    }
    SeatClient(id, *c, r->second, 0);
}

// Lets answers from the directory be picked up between ticks; Tick makes the same call.
void RoomService::PollDirectory() { directory_.Poll(); }

// The total only grows. Each client compares it with its own mark in OnPacket, so one call credits
// all connected clients without a loop over them.
void RoomService::NoteStall(std::int64_t ms) {
    if (ms > 0) stalledMs_ += ms;
}

// Sends the room's whole state, not a difference, so a repeated call does no harm and also repairs
// an outdated entry. Kept seats count as seated, which stops the directory from giving them away.
// It must follow each change to the number of seats or to the listing flags.
void RoomService::PublishRoom(const Room& room) {
    DirectoryRoom d;
    d.name = room.name;
    d.capacity = room.options.maxPlayers;
    d.seated = static_cast<int>(room.seats.size());
    d.listed = room.options.visible && room.options.open && !room.options.isPrivate;
    d.createdMs = room.createdMs;
    d.code = room.code;
    directory_.Publish(d);
}

// A private room passes through here twice: first without a code, which leads to ReserveCodeFor,
// then with the reserved code and the same name. The room limit is checked both times, as other
// rooms may have opened while the directory was asked.
void RoomService::CreateRoomFor(ClientId id, ClientState& c, const RoomOptions& options, std::int64_t nowMs,
                                const std::string& code, std::string name) {
    if (rooms_.size() >= config_.maxRooms) {
        log_("refused a room to " + Describe(id) + ": the room limit is reached");
        return SendTo(id, JoinFailed{1, static_cast<std::uint8_t>(Reason::RoomsFull), "no more rooms on this server"});
    }
    // Node "a" names its rooms "a-1", "a-2" and so on, so names on different nodes do not meet as
    // long as node names differ. The second pass brings its name along because the code was
    // reserved for it.
    if (name.empty()) name = config_.node + "-" + std::to_string(++roomCounter_);
    if (options.isPrivate && code.empty()) {
        // A private room's code is first reserved in the directory (no other room has it, on any node).
        c.joining = true;
        return ReserveCodeFor(id, options, name, 0);
    }
    Room room;
    room.name = name;
    room.options = options;
    room.code = code;
    // Strictly increasing, so "oldest first" has no ties.
    room.createdMs = lastCreatedMs_ = std::max(nowMs, lastCreatedMs_ + 1);
    // The local room is moved from here; what follows uses it->second, since SeatClient stores a
    // pointer to the room it is given.
    auto [it, fresh] = rooms_.emplace(room.name, std::move(room));
    log_("room " + it->first + " opened by " + Describe(id));
    SeatClient(id, c, it->second, nowMs);
}

// tries counts from 0 and a new attempt follows while it is below 7, so at most 8 codes are tried.
// All that the callback needs is captured by value, because the caller's references may be gone by
// then.
void RoomService::ReserveCodeFor(ClientId id, const RoomOptions& options, const std::string& name, int tries) {
    const std::string code = RandomRoomCode();
    directory_.ReserveCodeThen(code, name, [this, id, options, name, code, tries](bool reserved) {
        auto it = clients_.find(id);
        if (it == clients_.end() || it->second.closing) return;
        ClientState& c = it->second;
        c.joining = false;
        // Passing 0 as the time makes the creation time lastCreatedMs_ + 1: after a room at 5000
        // this one gets 5001. A private room is not listed, so its age orders nothing.
        if (reserved) return CreateRoomFor(id, c, options, 0, code, name);
        // Taken (one in about 887 million) or the directory away: a few more tries, then a clear answer.
        if (tries < 7) {
            // joining was cleared above and must be set again, or the client could start another
            // join during the next attempt.
            c.joining = true;
            return ReserveCodeFor(id, options, name, tries + 1);
        }
        log_("refused a private room to " + Describe(id) + ": no code could be reserved");
        SendTo(id, JoinFailed{1, static_cast<std::uint8_t>(Reason::DirectoryDown), "no room code is free now"});
    });
}

// Finds kept seats as well as active ones; callers that need a connected player must test active.
// The pointer holds until a seat is added or removed.
RoomService::Seat* RoomService::FindSeat(Room& room, std::uint8_t actor) {
    for (auto& s : room.seats) {
        if (s.actor == actor) return &s;
    }
    return nullptr;
}

// A full picture of the room for one client, so it needs no earlier messages. It carries that
// seat's rejoin token and must go to that client alone; the other players are listed without
// theirs.
net::RoomJoined RoomService::JoinedMessage(const Room& room, const Seat& seat, bool rejoined) const {
    RoomJoined j;
    j.room = room.name;
    j.actor = seat.actor;
    j.owner = room.owner;
    j.rejoinToken = seat.token;
    j.rejoined = rejoined;
    j.options = room.options;
    j.code = room.code;
    for (const auto& s : room.seats) j.players.push_back({s.actor, s.nickname, s.active});
    for (const auto& [oid, owner] : room.objects) j.objects.push_back({oid, owner});
    return j;
}

// The caller must have checked that the client sits in no room and that this one has a free seat;
// nothing here tests it.
void RoomService::SeatClient(ClientId id, ClientState& c, Room& room, std::int64_t nowMs) {
    // Takes the lowest free number: with actors 1 and 3 seated the newcomer becomes 2. A kept seat
    // still holds its number, so a returning player finds it unused.
    std::uint8_t actor = 1;
    while (FindSeat(room, actor)) ++actor;
    struct Seat seat;
    seat.actor = actor;
    seat.nickname = c.nickname;
    seat.token = RandomToken();
    seat.client = id;
    seat.active = true;
    room.seats.push_back(seat);
    // An owner of 0 means none yet, so the first client seated becomes the owner.
    if (room.owner == 0) room.owner = actor;
    c.room = room.name;
    c.roomRef = &room;
    c.actor = actor;
    PublishRoom(room);
    SendTo(id, JoinedMessage(room, room.seats.back(), false));
    // The newcomer is left out: the RoomJoined it was just sent already lists it.
    SendRoom(room, PlayerEntered{{actor, c.nickname, true}, false}, actor);
}

// The seat is found by its token alone. It keeps its actor number, so room ownership and objects
// still belong to the returning player and nothing has to be handed over.
void RoomService::Rejoin(ClientId id, ClientState& c, const net::Rejoin& m, std::int64_t nowMs) {
    auto r = rooms_.find(m.room);
    struct Seat* seat = nullptr;
    if (r != rooms_.end()) {
        for (auto& s : r->second.seats) {
            // An empty token is refused outright, so it cannot match a seat.
            if (!m.token.empty() && s.token == m.token) seat = &s;
        }
    }
    if (!seat) return SendTo(id, JoinFailed{2, static_cast<std::uint8_t>(Reason::SeatLost), "the seat is gone"});
    Room& room = r->second;
    // Kept before the seat is overwritten: it decides both whether an old connection must go and
    // whether the others are told.
    bool wasActive = seat->active;
    if (wasActive && seat->client != id) {
        // The old connection has not timed out yet: the new one takes the seat over.
        ClientId old = seat->client;
        auto oc = clients_.find(old);
        if (oc != clients_.end()) {
            // With its room cleared, the old connection's later OnDisconnect skips Depart and just
            // erases the client.
            oc->second.room.clear();
            oc->second.roomRef = nullptr;
            oc->second.actor = 0;
            log_("removed " + Describe(old) + ": its seat was rejoined from a new connection");
            SendTo(old, Refused{static_cast<std::uint8_t>(Reason::Replaced), "the seat was rejoined from a new connection"});
            oc->second.closing = true;
            outbox_.Close(old);
        }
    }
    seat->client = id;
    seat->active = true;
    seat->nickname = c.nickname;
    // A new token at every rejoin: a token seen once (an old log, a replaced connection) cannot take the seat again.
    seat->token = RandomToken();
    c.room = room.name;
    c.roomRef = &room;
    c.actor = seat->actor;
    SendTo(id, JoinedMessage(room, *seat, true));
    // If the seat was still active the others never saw the player leave, so they are told of no
    // return. The directory needs no update either, because the number of seats has not changed.
    if (!wasActive) SendRoom(room, PlayerEntered{{seat->actor, seat->nickname, true}, true}, seat->actor);
}

// Removes one seat and hands on what it held. The steps depend on each other: the new owner must
// be settled before the objects move, since they go to room.owner. The room may be left empty, so
// callers follow with CloseIfEmpty.
void RoomService::FreeSeat(Room& room, std::uint8_t actor) {
    room.seats.erase(std::remove_if(room.seats.begin(), room.seats.end(), [&](const struct Seat& s) { return s.actor == actor; }),
                     room.seats.end());
    SendRoom(room, PlayerLeft{actor, false}, 0);
    if (room.owner == actor) {
        // The owner passes to an active player if there is one.
        std::uint8_t next = 0;
        for (const auto& s : room.seats) {
            if (s.active) { next = s.actor; break; }
        }
        // With only kept seats left, the first of them becomes owner, so the room has one when
        // somebody comes back.
        if (!next && !room.seats.empty()) next = room.seats.front().actor;
        room.owner = next;
        if (next) SendRoom(room, OwnerChanged{next}, 0);
    }
    for (auto& [oid, owner] : room.objects) {
        if (owner == actor) {
            // If actor 1 owned the room and leaves actor 2 behind, 1's objects go to 2. If 2
            // leaves instead, the owner stays 1 and gets 2's objects.
            owner = room.owner;
            SendRoom(room, ObjectOwner{{oid, owner}}, 0);
        }
    }
    PublishRoom(room);
}

// Takes a client out of its room. With keepSeat and a playerTtlMs above 0 the seat waits for a
// Rejoin, and its ownership and objects stay with it; otherwise FreeSeat gives it up. nowMs is
// read only when the seat is kept, so callers that give it up may pass 0.
void RoomService::Depart(ClientId id, ClientState& c, bool keepSeat, std::int64_t nowMs) {
    // Looked up by name and not through roomRef: after Shutdown the rooms are gone and the pointer
    // with them, while the name is simply not found.
    auto r = rooms_.find(c.room);
    std::uint8_t actor = c.actor;
    c.room.clear();
    c.roomRef = nullptr;
    c.actor = 0;
    if (r == rooms_.end()) return;
    Room& room = r->second;
    struct Seat* seat = FindSeat(room, actor);
    // The seat may meanwhile belong to a newer connection; a late departure must not take it away.
    if (!seat || seat->client != id) return;
    if (keepSeat && room.options.playerTtlMs > 0) {
        seat->active = false;
        // At 10000 with a playerTtlMs of 60000 the seat is kept until 70000; Tick frees it at the
        // first call from then on.
        seat->keptUntilMs = nowMs + room.options.playerTtlMs;
        nextDeadlineMs_ = std::min(nextDeadlineMs_, seat->keptUntilMs);
        SendRoom(room, PlayerLeft{actor, true}, actor);
    } else {
        FreeSeat(room, actor);
    }
    CloseIfEmpty(room.name);
}

void RoomService::CloseIfEmpty(const std::string& name) {
    auto r = rooms_.find(name);
    if (r == rooms_.end()) return;
    // A kept seat keeps the room: both players may drop at once (a router restarting) and both come back.
    if (!r->second.seats.empty()) return;
    // The erase must stay last: Depart passes the room's own name by reference, and it is gone
    // with the room.
    directory_.Remove(name);
    log_("room " + name + " closed");
    rooms_.erase(r);
}

// The one place where a client is erased. A dropped connection may keep its seat; a client that
// Kick removed has no room left and is just erased. Depart works on the entry, so it must run
// before the erase.
void RoomService::OnDisconnect(ClientId id, std::int64_t nowMs) {
    auto it = clients_.find(id);
    if (it == clients_.end()) return;
    if (!it->second.room.empty()) Depart(id, it->second, true, nowMs);
    clients_.erase(it);
}

void RoomService::Tick(std::int64_t nowMs) {
    // With thousands of rooms a scan every tick costs more than the relay; deadlines say when one is due.
    if (nowMs >= nextDeadlineMs_) {
        // Starts again from the far end, and the scan below lowers it to the earliest deadline
        // still ahead. It may be too early, for example when a client has said hello since, which
        // costs one needless scan but misses nothing.
        nextDeadlineMs_ = INT64_MAX;
        std::vector<std::string> check;
        for (auto& [name, room] : rooms_) {
            // Expired actors are collected first because FreeSeat erases from the seats this loop
            // walks through.
            std::vector<std::uint8_t> expired;
            for (const auto& s : room.seats) {
                if (s.active) continue;
                if (s.keptUntilMs <= nowMs) expired.push_back(s.actor);
                else nextDeadlineMs_ = std::min(nextDeadlineMs_, s.keptUntilMs);
            }
            for (auto actor : expired) FreeSeat(room, actor);
            if (!expired.empty()) check.push_back(name);
        }
        // Closing erases from rooms_, so it has to wait until the loop over the rooms is done.
        for (const auto& name : check) CloseIfEmpty(name);
        std::vector<ClientId> late;
        for (const auto& [id, c] : clients_) {
            if (c.welcomed || c.closing) continue;
            if (c.helloDeadlineMs <= nowMs) late.push_back(id);
            else nextDeadlineMs_ = std::min(nextDeadlineMs_, c.helloDeadlineMs);
        }
        // Kicked after the loop and by id: Kick looks each one up again, so nothing here depends
        // on the walk over clients_.
        for (auto id : late) Kick(id, Reason::BadMessage, "no hello in time");
    }
    directory_.Poll();
    directory_.Tick(nowMs);
    // Once the directory asks for it, each room is published in full, so its entries are rebuilt
    // from what this node holds.
    if (directory_.TakeResync()) {
        log_("room directory back: publishing " + std::to_string(rooms_.size()) + " rooms again");
        for (const auto& [name, room] : rooms_) PublishRoom(room);
    }
}

// Clients are marked closing before the rooms are cleared. That order matters: their roomRef then
// points at nothing, and closing is what makes OnPacket and the directory callbacks return before
// using it.
void RoomService::Shutdown() {
    for (auto& [id, c] : clients_) {
        if (c.closing) continue;
        SendTo(id, Refused{static_cast<std::uint8_t>(Reason::ShuttingDown), "the server is shutting down"});
        c.closing = true;
        outbox_.Close(id);
    }
    // Removed one by one so that other nodes stop sending players here without waiting for the
    // entries to expire.
    for (const auto& [name, room] : rooms_) directory_.Remove(name);
    rooms_.clear();
}

}  // namespace carrom::server
