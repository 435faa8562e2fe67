// The room service's client over ENet: one host with one peer; a redirect to another node and a rejoin open a
// new link, the room state (seat, token, objects) carries over.
#include "engine/net/Client.h"

#include <enet/enet.h>

#include <algorithm>
#include <charconv>
#include <chrono>

#include "engine/net/Enet.h"

namespace carrom::net {

// Splits at the last colon, so "::1:5055" gives host "::1" and port 5055. An empty host ("":80) or
// an empty port ("host:") is refused. The two outputs are written only on success, so a caller's
// values survive a false return.
bool ParseAddress(const std::string& text, std::string& host, std::uint16_t& port) {
    auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    // Wider than the port on purpose: 70000 is read in full and refused by the range test, where a
    // 16-bit value could not hold it. The p != e test below refuses trailing characters such as
    // "80x".
    unsigned value = 0;
    const char* b = text.data() + colon + 1;
    const char* e = text.data() + text.size();
    auto [p, ec] = std::from_chars(b, e, value);
    if (ec != std::errc() || p != e || value == 0 || value > 65535) return false;
    host = text.substr(0, colon);
    port = static_cast<std::uint16_t>(value);
    return true;
}

const char* ToString(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::ClientRequest: return "disconnected by this client";
        case DisconnectCause::ServerUnreachable: return "no server answered";
        case DisconnectCause::ConnectionLost: return "the connection was lost";
        case DisconnectCause::ServerShutdown: return "the server shut down";
        case DisconnectCause::Refused: return "refused by the server";
    }
    // Reached only by a value outside the enumerators; leaving out a default case lets the
    // compiler warn when a new cause is not handled.
    return "?";
}

Client::Client(ClientSettings settings) : settings_(std::move(settings)) { EnsureEnet(); }

// Tells the server if the link is up and frees the ENet host. No event is queued, since nobody can
// poll any more.
Client::~Client() { DropLink(); }

std::int64_t Client::NowMs() {
    using namespace std::chrono;
    // The steady clock never jumps when the wall clock is set, so differences between two readings
    // are good for timeouts and smoothing. A single reading has no meaning as a time of day.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

static bool IsThisMachine(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "::1";
}

// Replaces any current link with a new attempt. True means only that the attempt began: its
// outcome arrives through Service. `after` is what Handle sends once the new server welcomes us.
// On false no link remains, not even the one that was up before the call.
bool Client::StartLink(const std::string& host, std::uint16_t port, After after) {
    DropLink();
    ENetAddress address{};
    if (enet_address_set_host(&address, host.c_str()) != 0) return false;
    address.port = port;
    // No listening address and a single peer: this host only makes outgoing connections. The two
    // zeros leave bandwidth unlimited.
    host_enet_ = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    if (!host_enet_) return false;
    if (settings_.faultSwitch) {
        // The relay is given the real server as its upstream. address.host is already in network
        // byte order and is copied as it is, while the port is in host order and needs htons.
        sockaddr_in upstream{};
        upstream.sin_family = AF_INET;
        upstream.sin_addr.s_addr = address.host;
        upstream.sin_port = htons(port);
        std::string error;
        std::uint16_t relay = link_.Open(upstream, error);
        if (relay == 0) {
            DropLink();
            return false;
        }
        // ENet now connects to the relay on this machine. host_ and port_ below still record the
        // real server, which is what a rejoin and serverAddress() need.
        enet_address_set_host(&address, "127.0.0.1");
        address.port = relay;
    }
    peer_ = enet_host_connect(host_enet_, &address, kChannelCount, 0);
    if (!peer_) {
        DropLink();
        return false;
    }
    // The connect phase has its own, usually shorter, limit: with the default 2000 ms ENet gets a
    // minimum of 1000 and a maximum of 2000. Service sets the longer limits once the link is up.
    enet_peer_timeout(peer_, 0, static_cast<enet_uint32>(settings_.connectTimeoutMs / 2),
                      static_cast<enet_uint32>(settings_.connectTimeoutMs));
    host_ = host;
    port_ = port;
    after_ = after;
    // Two steps follow: linkUp_ turns true on ENet's connect event, ready_ on the server's
    // Welcome.
    linkUp_ = ready_ = false;
    // A refusal left from the previous link would otherwise be reported as the reason when this
    // one ends.
    pendingRefusal_.clear();
    pendingReason_ = Reason::None;
    return true;
}

// Can be called in any state, also twice or on a half-built link. It queues no event and leaves
// the room state alone; callers decide what to report and what to forget.
void Client::DropLink() {
    if (peer_ && linkUp_) {
        // Sends the notice at once and raises no disconnect event here. The pump must come before
        // the host is destroyed and the relay closed, or the notice would not get through the
        // relay.
        enet_peer_disconnect_now(peer_, 0);
        link_.Pump(NowMs());  // through the fault switch too, unless it is cut
    }
    // Destroying the host frees its peer as well, so both pointers are cleared together. A null
    // host_enet_ is how the other methods tell that there is no link or attempt.
    if (host_enet_) enet_host_destroy(host_enet_);
    host_enet_ = nullptr;
    peer_ = nullptr;
    linkUp_ = ready_ = false;
    link_.Close();
}

// A fresh start: any seat kept for a rejoin is given up. An attempt still in progress counts as a
// connection and makes this return false.
bool Client::Connect(const std::string& host, std::uint16_t port) {
    if (host_enet_) return false;
    everConnected_ = false;
    triedLocalStart_ = false;
    redirecting_ = false;
    room_.clear();
    rejoinToken_.clear();
    // The objects stay registered with their local positions; only the owners, which belonged to
    // the old room, are cleared. RoomJoined announces the objects again.
    for (auto& [id, o] : objects_) o.owner = 0;
    return StartLink(host, port, After::Nothing);
}

// Unlike Lost, this forgets the room and token, so ReconnectAndRejoin has no seat to return to.
// The event is queued for the next Poll, and only if there was a link or an attempt to end.
void Client::Disconnect() {
    bool was = host_enet_ != nullptr;
    DropLink();
    room_.clear();
    rejoinToken_.clear();
    actor_ = owner_ = 0;
    players_.clear();
    redirecting_ = false;
    if (was) {
        ClientEvent e{ClientEvent::Kind::Disconnected};
        e.cause = DisconnectCause::ClientRequest;
        e.text = ToString(e.cause);
        Emit(std::move(e));
    }
}

// Ends the link for a reason other than the player's own request. room_ and rejoinToken_ are
// deliberately left in place: they are what ReconnectAndRejoin needs.
void Client::Lost(DisconnectCause cause, std::string text) {
    DropLink();
    redirecting_ = false;
    ClientEvent e{ClientEvent::Kind::Disconnected};
    e.cause = cause;
    e.text = text.empty() ? ToString(cause) : std::move(text);
    Emit(std::move(e));
}

// Needs linkUp_ but not ready_, because Hello has to go out before the server's Welcome. True
// means the packet was queued with ENet, not that it arrived.
bool Client::Send(const Message& m) {
    if (!peer_ || !linkUp_) return false;
    std::vector<std::uint8_t> bytes;
    if (!Encode(m, bytes)) return false;
    Channel channel = ChannelOf(m);
    // ENet copies the bytes here, so the local vector may go out of scope. Without the reliable
    // flag a packet may be lost, and one that arrives late is discarded.
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                            channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return false;
    // ENet takes the packet over only when the call succeeds; on failure it is still ours to
    // destroy.
    if (enet_peer_send(peer_, static_cast<enet_uint8>(channel), packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

// The checks run left to right, so nothing is sent before the Welcome or while a seat is held. A
// seat kept after a lost link counts too, until a rejoin fails or Connect clears it.
bool Client::JoinRandomRoom() { return ready_ && room_.empty() && Send(JoinRandom{}); }
bool Client::JoinOlderRoom() { return InRoom() && Send(net::JoinOlderRoom{}); }
bool Client::JoinByCode(const std::string& code) {
    if (!ready_ || !room_.empty() || code.size() > kRoomCodeLength || !Send(net::JoinByCode{code})) return false;
    joiningByCode_ = true;
    return true;
}

bool Client::CreateRoom(const RoomOptions& options) { return ready_ && room_.empty() && Send(net::CreateRoom{options}); }

// The seat is given up locally as soon as the request is queued, with no wait for an answer and no
// event. With actor_ at 0, IsMine is false for every object even though the stored owners remain.
bool Client::LeaveRoom() {
    if (!InRoom() || !Send(net::LeaveRoom{})) return false;
    room_.clear();
    rejoinToken_.clear();
    code_.clear();
    actor_ = owner_ = 0;
    players_.clear();
    return true;
}

bool Client::SetRoomVisible(bool visible) { return SetRoomProps(visible, options_.open); }

// Only the room's owner may change these. The new values apply locally at once; a RoomPropsChanged
// message later overwrites them with what the server says.
bool Client::SetRoomProps(bool visible, bool open) {
    if (!InRoom() || !isRoomOwner()) return false;
    if (!Send(net::SetRoomProps{visible, open})) return false;
    options_.visible = visible;
    options_.open = open;
    return true;
}

bool Client::SendRpc(const std::string& name, RpcTarget target, const RpcArgs& args) {
    if (!InRoom()) return false;
    net::SendRpc m{name, static_cast<std::uint8_t>(target), args};
    // A trial encoding, made before the handler runs: a call whose arguments are over their bounds
    // must not take effect here when it can never reach the other player.
    std::vector<std::uint8_t> check;
    if (!Encode(Message(m), check)) return false;
    // "To all" runs the caller's own copy first, before the call leaves: callers rely on its effects at once.
    if (target == RpcTarget::All && rpcHandler_) rpcHandler_(actor_, name, args);
    return Send(m);
}

// Registering an id twice sends one message, as emplace leaves an existing entry alone. Outside a
// room the object is only remembered, and the RoomJoined branch of Handle announces it later.
void Client::RegisterObject(std::uint16_t id) {
    bool fresh = objects_.emplace(id, Object{}).second;
    if (fresh && InRoom()) Send(net::RegisterObject{id});
}

bool Client::ReleaseObjects() { return InRoom() && Send(net::ReleaseObjects{}); }

bool Client::TakeOwnership(std::uint16_t id) {
    if (!InRoom()) return false;
    RegisterObject(id);
    if (!Send(net::TakeOwnership{id})) return false;
    // The server grants every member's request, in order; the local answer is given at once. The new owner's
    // first update goes out even if its position has not changed since it last held the object.
    Object& o = objects_[id];
    // Because the owner is set here, the server's echo finds nothing changed and Handle raises no
    // ObjectOwnerChanged for our own request.
    o.owner = actor_;
    o.localDirty = true;
    return true;
}

// Actor 0 means no seat and owner 0 means no owner. Without the actor_ test every unowned object
// would seem to be ours while outside a room.
bool Client::IsMine(std::uint16_t id) const {
    auto it = objects_.find(id);
    return it != objects_.end() && actor_ != 0 && it->second.owner == actor_;
}

int Client::OwnerOf(std::uint16_t id) const {
    auto it = objects_.find(id);
    return it == objects_.end() ? 0 : it->second.owner;
}

// The dirty flag stays set until PushPositions sends the object, so several calls between two
// updates send only the last position.
void Client::SetPosition(std::uint16_t id, const Position& p) {
    auto& o = objects_[id];
    if (!(o.local == p)) o.localDirty = true;
    o.local = p;
}

std::optional<Position> Client::GetPosition(std::uint16_t id) const {
    auto it = objects_.find(id);
    if (it == objects_.end()) return std::nullopt;
    const Object& o = it->second;
    // Our own object is read back directly, with no smoothing and no delay.
    if (actor_ != 0 && o.owner == actor_) return o.local;
    if (!o.remote.any) return std::nullopt;
    const Remote& r = o.remote;
    std::int64_t span = r.latestMs - r.previousMs;
    // The first update sets both times alike, and two updates can fall in the same millisecond:
    // there is no interval to divide by, so the latest position is used.
    if (span <= 0) return r.latest;
    // Moves from the previous update towards the latest over one update interval, so motion stays smooth.
    float t = std::clamp(static_cast<float>(NowMs() - r.latestMs) / static_cast<float>(span), 0.0f, 1.0f);
    // With updates at 1000 and 1050 ms, a call at 1075 gives t = 25 / 50 = 0.5, halfway between
    // them. From 1100 on t stays at 1 and the object rests at the latest position, never beyond
    // it.
    return Position{r.previous.x + (r.latest.x - r.previous.x) * t, r.previous.y + (r.latest.y - r.previous.y) * t,
                    r.previous.z + (r.latest.z - r.previous.z) * t};
}

// Goes to the address stored when the room was joined, since host_ may have changed after that.
// True means the attempt began; RoomJoined, JoinFailed or Disconnected tells how it ended.
bool Client::ReconnectAndRejoin() {
    if (host_enet_ || room_.empty() || rejoinToken_.empty()) return false;
    if (!StartLink(roomHost_, roomPort_, After::Rejoin)) return false;
    ++reconnectRequests_;
    return true;
}

bool Client::IsConnectedAndReady() const { return linkUp_ && ready_; }

void Client::PushPositions() {
    std::int64_t now = NowMs();
    if (now < nextPositionsMs_) return;
    // 20 updates a second give 50 ms between them; the lower bound of 1 avoids dividing by zero.
    // Counting from now means a late frame is not followed by a burst of missed updates.
    nextPositionsMs_ = now + 1000 / std::max(1, settings_.positionRateHz);
    if (!InRoom()) return;
    net::PushPositions m;
    for (auto& [id, o] : objects_) {
        if (o.owner != actor_) continue;
        // A changed object goes out, and keeps going out for a while after it stops, so the other side gets its
        // resting place even if some of these unreliable updates are lost.
        if (o.localDirty) o.quietTicks = 0;
        else if (o.quietTicks >= 10) continue;
        else ++o.quietTicks;
        // After the last change the object is sent ten more times, about half a second at 20
        // updates a second, and then falls silent until it is dirty again.
        o.localDirty = false;
        m.objects.push_back({id, o.local});
        // A full message goes out at once and the rest is sent after the loop, so no message
        // exceeds the limit and no empty one is sent.
        if (m.objects.size() == kMaxObjectsPerMessage) {
            Send(m);
            m.objects.clear();
        }
    }
    if (!m.objects.empty()) Send(m);
}

void Client::HandleReceive(std::span<const std::uint8_t> bytes) {
    Decoded d = Decode(bytes);
    // A server that speaks nonsense is not trusted further.
    if (!d.message || DirectionOf(*d.message) != Direction::ToClient) {
        Lost(DisconnectCause::Refused, "the server sent a bad message: " + (d.message ? std::string("wrong way") : d.error));
        return;
    }
    Handle(*d.message);
}

// Runs the one branch that matches the message's type. Branches change the client's state before
// they queue the event, so whoever reads the event finds the state already updated.
void Client::Handle(const Message& message) {
    std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, Welcome>) {
                ready_ = true;
                // A redirect is part of a join already under way, so the Welcome of the second
                // server raises no second Connected.
                if (!redirecting_) {
                    everConnected_ = true;
                    Emit({ClientEvent::Kind::Connected});
                }
                if (after_ == After::Rejoin) Send(Rejoin{room_, rejoinToken_});
                else if (after_ == After::Ticket) Send(JoinWithTicket{ticketRoom_, ticket_});
                after_ = After::Nothing;
            } else if constexpr (std::is_same_v<M, Refused>) {
                // Only noted here. Service reports it when the disconnect that ends the link
                // arrives.
                pendingRefusal_ = m.text;
                pendingReason_ = static_cast<Reason>(m.reason);
            } else if constexpr (std::is_same_v<M, JoinFailed>) {
                JoinOp op = static_cast<JoinOp>(m.op);
                // A ticket from a join by code that failed on the room's node is a failed join by code.
                if (op == JoinOp::Ticket && joiningByCode_) op = JoinOp::Code;
                joiningByCode_ = false;
                ClientEvent e{op == JoinOp::Random || op == JoinOp::Ticket ? ClientEvent::Kind::JoinRandomFailed
                                                                           : ClientEvent::Kind::JoinFailed};
                e.op = op;
                e.reason = static_cast<Reason>(m.reason);
                e.text = m.text;
                // The seat is gone. Leaving room_ set would make InRoom true on this ready link
                // and block every new join.
                if (op == JoinOp::Rejoin) {
                    room_.clear();
                    rejoinToken_.clear();
                    actor_ = owner_ = 0;
                }
                redirecting_ = false;
                Emit(std::move(e));
            } else if constexpr (std::is_same_v<M, Redirect>) {
                std::string host;
                std::uint16_t port = 0;
                if (!ParseAddress(m.address, host, port)) {
                    Lost(DisconnectCause::Refused, "the server redirected to a bad address: " + m.address);
                    return;
                }
                // Kept in members because they are sent only after the new server's Welcome, when
                // this message no longer exists.
                ticket_ = m.ticket;
                ticketRoom_ = m.room;
                redirecting_ = true;
                if (!StartLink(host, port, After::Ticket)) Lost(DisconnectCause::ServerUnreachable, "");
            } else if constexpr (std::is_same_v<M, RoomJoined>) {
                room_ = m.room;
                actor_ = m.actor;
                owner_ = m.owner;
                rejoinToken_ = m.rejoinToken;
                code_ = m.code;
                joiningByCode_ = false;
                options_ = m.options;
                players_ = m.players;
                // Remembered apart from host_ and port_, so that a rejoin returns to the server
                // that holds this room.
                roomHost_ = host_;
                roomPort_ = port_;
                redirecting_ = false;
                // Actor numbers from an earlier room mean nothing here, so all owners are cleared
                // before the room's own list is applied. That list may also add objects this side
                // has not registered.
                for (auto& [id, o] : objects_) o.owner = 0;
                for (const auto& info : m.objects) objects_[info.id].owner = info.owner;
                // Objects this side knows and the room does not yet are made known now.
                for (const auto& [id, o] : objects_) {
                    // If this side knows 1, 2 and 3 and the room lists 2 and 4, then 4 was added
                    // above and messages go out for 1 and 3.
                    bool known = std::any_of(m.objects.begin(), m.objects.end(),
                                             [&](const ObjectOwnerInfo& i) { return i.id == id; });
                    if (!known) Send(net::RegisterObject{id});
                }
                ClientEvent e{ClientEvent::Kind::RoomJoined};
                e.actor = actor_;
                e.rejoined = m.rejoined;
                e.text = room_;
                Emit(std::move(e));
            } else if constexpr (std::is_same_v<M, PlayerEntered>) {
                auto it = std::find_if(players_.begin(), players_.end(),
                                       [&](const PlayerInfo& p) { return p.actor == m.player.actor; });
                // A player who returns to a kept seat is still listed, so the entry is replaced
                // and not added twice.
                if (it == players_.end()) players_.push_back(m.player);
                else *it = m.player;
                ClientEvent e{ClientEvent::Kind::PlayerEntered};
                e.actor = m.player.actor;
                e.rejoined = m.rejoined;
                e.text = m.player.nickname;
                Emit(std::move(e));
            } else if constexpr (std::is_same_v<M, PlayerLeft>) {
                auto it = std::find_if(players_.begin(), players_.end(),
                                       [&](const PlayerInfo& p) { return p.actor == m.actor; });
                if (it != players_.end()) {
                    // A kept seat stays in the list, marked inactive; only a player who is gone
                    // for good is removed.
                    if (m.inactive) it->active = false;
                    else players_.erase(it);
                }
                ClientEvent e{ClientEvent::Kind::PlayerLeft};
                e.actor = m.actor;
                e.inactive = m.inactive;
                Emit(std::move(e));
            } else if constexpr (std::is_same_v<M, OwnerChanged>) {
                owner_ = m.owner;
                ClientEvent e{ClientEvent::Kind::OwnerChanged};
                e.actor = m.owner;
                Emit(std::move(e));
            } else if constexpr (std::is_same_v<M, RoomPropsChanged>) {
                options_.visible = m.visible;
                options_.open = m.open;
            } else if constexpr (std::is_same_v<M, ObjectOwner>) {
                Object& o = objects_[m.object.id];
                // A member taking again what it holds already changes nothing (the echo of our own request
                // included): what we have heard from that owner stays good.
                if (o.owner == m.object.owner) return;
                o.owner = m.object.owner;
                // Whatever was heard for the object came from an earlier owner: nothing is shown until the new
                // owner's first update.
                o.remote = Remote{};
                ClientEvent e{ClientEvent::Kind::ObjectOwnerChanged};
                e.actor = m.object.owner;
                e.objectId = m.object.id;
                Emit(std::move(e));
            } else if constexpr (std::is_same_v<M, RpcFrom>) {
                // A call of ours "to all" comes back from the room too: it ran here when it was sent.
                if (rpcHandler_ && m.actor != actor_) rpcHandler_(m.actor, m.name, m.args);
            } else if constexpr (std::is_same_v<M, PositionsFrom>) {
                std::int64_t now = NowMs();
                for (const auto& s : m.objects) {
                    auto it = objects_.find(s.id);
                    // Our own position is authoritative while we hold the object: an update from
                    // its earlier owner may still be on the way and must not count.
                    if (it == objects_.end() || it->second.owner == actor_) continue;
                    Remote& r = it->second.remote;
                    // The first update fills both ends with the same position and time, so
                    // GetPosition shows it at once. After that each update moves latest into
                    // previous.
                    r.previous = r.any ? r.latest : s.position;
                    r.previousMs = r.any ? r.latestMs : now;
                    r.latest = s.position;
                    r.latestMs = now;
                    r.any = true;
                }
            }
        },
        message);
}

// One frame's work: take in what arrived, check for silence, send positions, then push everything
// out. Does nothing without a link.
void Client::Service() {
    if (!host_enet_) return;
    link_.Pump(NowMs());
    ENetEvent ev;
    // The zero timeout keeps the call from blocking the frame. host_enet_ is tested each time
    // because handling an event can close the link or, on a redirect, put a new host in its place.
    while (host_enet_ && enet_host_service(host_enet_, &ev, 0) > 0) {
        if (ev.type == ENET_EVENT_TYPE_CONNECT) {
            linkUp_ = true;
            heardMs_ = NowMs();
            heardStamp_ = peer_->lastReceiveTime;
            KeepFullRate(peer_);
            enet_peer_timeout(peer_, 0, static_cast<enet_uint32>(settings_.peerTimeoutMs / 2),
                              static_cast<enet_uint32>(settings_.peerTimeoutMs));
            Send(Hello{kProtocolVersion, settings_.appId, settings_.nickname});
        } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
            // The bytes are copied and the packet freed first, since handling a message may
            // destroy the host the packet came through.
            std::vector<std::uint8_t> bytes(ev.packet->data, ev.packet->data + ev.packet->dataLength);
            enet_packet_destroy(ev.packet);
            HandleReceive(bytes);
        } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
            if (!linkUp_) {
                // Nothing answered. On this machine the game may host the server itself, once, and try again.
                if (!everConnected_ && !redirecting_ && !triedLocalStart_ && settings_.startLocalServer &&
                    IsThisMachine(host_)) {
                    // Set before the retry, so a second failure goes to Lost and does not start
                    // another server.
                    triedLocalStart_ = true;
                    std::string host = host_;
                    std::uint16_t port = port_;
                    After after = after_;
                    DropLink();
                    settings_.startLocalServer(port);
                    if (!StartLink(host, port, after)) Lost(DisconnectCause::ServerUnreachable, "");
                } else {
                    Lost(DisconnectCause::ServerUnreachable, "");
                }
            } else if (!pendingRefusal_.empty()) {
                Lost(pendingReason_ == Reason::ShuttingDown ? DisconnectCause::ServerShutdown : DisconnectCause::Refused,
                     pendingRefusal_);
            } else {
                Lost(DisconnectCause::ConnectionLost, "");
            }
        }
    }
    if (!host_enet_) return;
    // ENet judges a silent peer only when it resends, and its resends back off, so a cut link could go unseen for
    // about twice the timeout. A live link hears an acknowledgement at least every ping interval: nothing heard
    // for the whole timeout is a lost link, whenever that moment falls. Time this side spent not servicing the link
    // (a stalled frame) does not count against it.
    const std::int64_t now = NowMs();
    if (linkUp_ && peer_) {
        // The stamp is on ENet's clock, so it is only compared for change, and the time is taken
        // from ours. After a stall from 10000 to 16000 ms the gap exceeds 1000, so heardMs_
        // becomes 16000 and the default 5000 ms limit starts afresh.
        if (peer_->lastReceiveTime != heardStamp_ || now - servicedMs_ > 1000) {
            heardStamp_ = peer_->lastReceiveTime;
            heardMs_ = now;
        }
        servicedMs_ = now;
        if (now - heardMs_ > settings_.peerTimeoutMs) {
            Lost(DisconnectCause::ConnectionLost, "");
            return;
        }
    }
    PushPositions();
    // Sends what was queued this frame now, not at the next frame's service. The pump follows so
    // that the relay, when in use, passes it on in the same frame.
    enet_host_flush(host_enet_);
    link_.Pump(NowMs());
}

// Remote calls run through the handler inside Service, so they take effect before the caller sees
// any event returned here, even one that arrived earlier. Events queued between polls, such as
// Disconnect's, come out first.
std::vector<ClientEvent> Client::Poll() {
    Service();
    std::vector<ClientEvent> out(std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end()));
    events_.clear();
    return out;
}

}  // namespace carrom::net
