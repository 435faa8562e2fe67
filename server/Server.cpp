// The room server's ENet front end: hosts, peers as client ids, the wait on every host's socket at once, figures.
#include "server/Server.h"

#include <enet/enet.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/net/Enet.h"
#include "server/AsyncDirectory.h"
#include "server/DatagramBatch.h"
#include "server/RedisDirectory.h"

namespace carrom::server {

std::size_t LatencyHistogram::Bucket(std::int64_t micros) {
    if (micros < 10000) return static_cast<std::size_t>(micros / 10);
    return std::min<std::size_t>(1000 + static_cast<std::size_t>((micros - 10000) / 1000), kBuckets);
}

std::int64_t LatencyHistogram::UpperBound(std::size_t bucket) {
    if (bucket < 1000) return static_cast<std::int64_t>(bucket + 1) * 10;
    return 10000 + static_cast<std::int64_t>(bucket - 999) * 1000;
}

void LatencyHistogram::Add(std::int64_t micros) {
    micros = std::max<std::int64_t>(0, micros);
    buckets_[Bucket(micros)]++;
    ++count_;
    max_ = std::max(max_, micros);
}

void LatencyHistogram::Merge(const LatencyHistogram& other) {
    for (std::size_t i = 0; i <= kBuckets; ++i) buckets_[i] += other.buckets_[i];
    count_ += other.count_;
    max_ = std::max(max_, other.max_);
}

std::int64_t LatencyHistogram::Percentile(double p) const {
    if (count_ == 0) return 0;
    // Nearest rank: the smallest sample with at least a share p of the samples at or below it.
    auto want = static_cast<std::uint64_t>(std::ceil(p * static_cast<double>(count_)));
    want = std::clamp<std::uint64_t>(want, 1, count_);
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < kBuckets; ++i) {
        seen += buckets_[i];
        if (seen >= want) return std::min(UpperBound(i), max_);
    }
    return max_;  // in the last bucket, which has no upper bound
}

Server::Server(ServerConfig config) : config_(std::move(config)) { net::EnsureEnet(); }

Server::~Server() {
    if (!stopped_) Abandon();
}

std::int64_t Server::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Server::Log(const std::string& line) const {
    if (config_.quiet) return;
    std::time_t t = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
    std::fprintf(stderr, "%s carrom-server: %s\n", stamp, line.c_str());
}

bool Server::Start(std::string& error) {
    std::size_t perHost = 4000;
    std::size_t hosts = config_.hosts ? config_.hosts : (config_.service.maxClients + perHost - 1) / perHost;
    hosts = std::max<std::size_t>(1, hosts);
    // A little room above the limit, so a client over it still gets a "server full" answer.
    std::size_t peers = std::min<std::size_t>(ENET_PROTOCOL_MAXIMUM_PEER_ID,
                                              (config_.service.maxClients + hosts - 1) / hosts + 16);
    if (!config_.redis.empty()) {
        if (config_.publicAddress.empty()) {
            error = "--redis needs --public-address HOST:PORT (where clients reach this node)";
            return false;
        }
        if (config_.service.node == "local") config_.service.node = RandomToken().substr(0, 10);
        auto redis = std::make_unique<RedisDirectory>(config_.redis, config_.service.node, config_.publicAddress,
                                                      config_.nodeTtlMs);
        if (!redis->Connect(error)) return false;
        // Its own thread: the relay never waits for Redis (a Redis that hangs holds up joins only).
        directory_ = std::make_unique<AsyncDirectory>(std::move(redis), std::max(10, config_.nodeTtlMs / 3));
    } else {
        directory_ = std::make_unique<MemoryDirectory>(config_.service.node);
    }
    for (std::size_t i = 0; i < hosts; ++i) {
        ENetAddress address{};
        address.host = ENET_HOST_ANY;
        if (!config_.bind.empty() && enet_address_set_host(&address, config_.bind.c_str()) != 0) {
            error = "cannot resolve the bind address " + config_.bind;
            return false;
        }
        address.port = config_.port == 0 ? 0 : static_cast<enet_uint16>(config_.port + i);
        ENetHost* host = enet_host_create(&address, peers, net::kChannelCount, 0, 0);
        if (!host) {
            error = "cannot listen on " + (config_.bind.empty() ? std::string("*") : config_.bind) + ":" +
                    std::to_string(address.port) + " (in use?)";
            for (auto* h : hosts_) enet_host_destroy(h);
            hosts_.clear();
            lastServiceMs_.clear();
            ports_.clear();
            return false;
        }
        // ENet's own limits: a packet over the protocol's is refused before it is put together (ENet's default
        // would reassemble 32 MB first), a client cannot park more than a little unread data here, and one
        // address takes only so many of the host's peers, handshakes included.
        host->maximumPacketSize = net::kMaxPacketBytes;
        host->maximumWaitingData = 256 * net::kMaxPacketBytes;
        host->duplicatePeers = config_.maxPerAddress ? config_.maxPerAddress : std::size_t{ENET_PROTOCOL_MAXIMUM_PEER_ID};
        // Room for a burst while this thread is busy or not scheduled (the system may cap it lower).
        enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, 4 << 20);
        enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, 4 << 20);
        if (config_.batchedIo) batch::Register(host->socket);
        ENetAddress bound{};
        enet_socket_get_address(host->socket, &bound);
        hosts_.push_back(host);
        ports_.push_back(bound.port);
        lastServiceMs_.push_back(0);
    }
    service_ = std::make_unique<RoomService>(config_.service, static_cast<Outbox&>(*this), *directory_,
                                             [this](const std::string& line) { Log(line); });
    lastTickMs_ = lastFiguresMs_ = NowMs();
    Log("listening on " + Describe());
    return true;
}

std::string Server::Describe() const {
    std::string s = (config_.bind.empty() ? std::string("*") : config_.bind) + " port";
    s += ports_.size() > 1 ? "s" : "";
    for (auto p : ports_) s += " " + std::to_string(p);
    if (!config_.redis.empty()) s += ", node " + config_.service.node + " of the cluster at " + config_.redis;
    return s;
}

void Server::Send(ClientId client, net::Channel channel, const std::vector<std::uint8_t>& bytes) {
    auto it = peers_.find(client);
    if (it == peers_.end()) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                            channel == net::Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (packet && enet_peer_send(it->second, static_cast<enet_uint8>(channel), packet) != 0) enet_packet_destroy(packet);
    MarkDirty(it->second->host);
}

void Server::MarkDirty(ENetHost* host) {
    if (std::find(dirty_.begin(), dirty_.end(), host) == dirty_.end()) dirty_.push_back(host);
}

void Server::Close(ClientId client) {
    auto it = peers_.find(client);
    if (it == peers_.end()) return;
    enet_peer_disconnect_later(it->second, 0);
    MarkDirty(it->second->host);
}

bool Server::HandleEvent(ENetEvent& ev, std::int64_t now) {
    if (ev.type == ENET_EVENT_TYPE_CONNECT) {
        ClientId id = nextClient_++;
        ev.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
        enet_peer_timeout(ev.peer, 0, static_cast<enet_uint32>(config_.peerTimeoutMs / 2),
                          static_cast<enet_uint32>(config_.peerTimeoutMs));
        net::KeepFullRate(ev.peer);
        // Pings only fill quiet links; one a second is enough to keep the round-trip time and see a drop.
        enet_peer_ping_interval(ev.peer, 1000);
        peers_[id] = ev.peer;
        service_->OnConnect(id, now);
    } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        auto id = static_cast<ClientId>(reinterpret_cast<std::uintptr_t>(ev.peer->data));
        service_->OnPacket(id, static_cast<net::Channel>(ev.channelID),
                           std::span<const std::uint8_t>(ev.packet->data, ev.packet->dataLength), now);
        enet_packet_destroy(ev.packet);
    } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
        auto id = static_cast<ClientId>(reinterpret_cast<std::uintptr_t>(ev.peer->data));
        ev.peer->data = nullptr;
        if (id != 0) {
            peers_.erase(id);
            service_->OnDisconnect(id, now);
        }
    }
    return ev.type == ENET_EVENT_TYPE_RECEIVE;
}

void Server::LimitHandshakes(ENetHost* host) {
    // A handshake lives on ENet's defaults (up to 30 s) until its peer connects: a flood of them, never
    // acknowledged, would hold every seat that long. The scan runs ten times a second, so a half-open connection
    // lasts at most the handshake timeout and a tenth of a second.
    auto limit = static_cast<enet_uint32>(config_.handshakeTimeoutMs);
    for (ENetPeer* peer = host->peers; peer < host->peers + host->peerCount; ++peer) {
        if (peer->state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT && peer->timeoutMaximum != limit)
            enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, limit / 2, limit);
    }
}

void Server::ServiceOnce(int timeoutMs) {
    if (hosts_.empty()) return;
    int spacingUs = config_.minRoundUs >= 0 ? config_.minRoundUs
                                            : static_cast<int>(std::min<std::size_t>(
                                                  2000, peers_.size() > 1000 ? (peers_.size() - 1000) * 2 / 5 : 0));
    if (spacingUs > 0) {
        // Every service and flush walks all of a host's peers, whatever arrived: with many clients, rounds that
        // each take a little more traffic cost far less than rounds for every few datagrams. The datagrams wait
        // in the socket meanwhile.
        auto due = lastRound_ + std::chrono::microseconds(spacingUs);
        if (std::chrono::steady_clock::now() < due) std::this_thread::sleep_until(due);
        lastRound_ = std::chrono::steady_clock::now();
    }
    std::vector<pollfd> fds(hosts_.size());
    bool readAhead = false;  // datagrams already read from a socket wait for ENet: no waiting then
    for (std::size_t i = 0; i < hosts_.size(); ++i) {
        fds[i] = {hosts_[i]->socket, POLLIN, 0};
        readAhead |= batch::Pending(hosts_[i]->socket) > 0;
    }
    int waitMs = readAhead ? 0 : std::max(0, timeoutMs);
    ::poll(fds.data(), fds.size(), waitMs);
    auto start = std::chrono::steady_clock::now();
    std::int64_t now = NowMs();
    // Far longer between the end of the last round and now than the wait allows: the server stood still.
    if (lastRoundEndMs_ != 0 && now - lastRoundEndMs_ > waitMs + kStallMs) service_->NoteStall(now - lastRoundEndMs_);
    bool any = false;  // a message arrived in this round
    for (std::size_t i = 0; i < hosts_.size(); ++i) {
        ENetHost* host = hosts_[i];
        // Each service walks every peer of the host, so a quiet host is left alone except for ENet's own timers
        // (retransmits, pings, timeouts), which want it every few milliseconds.
        bool readable = (fds[i].revents & POLLIN) || batch::Pending(host->socket) > 0;
        if (!readable && now - lastServiceMs_[i] < 5) continue;
        lastServiceMs_[i] = now;
        ENetEvent ev;
        // One service (sends, then up to 256 datagrams in) and the events it queued; again while datagrams wait,
        // a few times at most, so one busy host cannot hold the others up.
        for (int pass = 0; pass < 8; ++pass) {
            int got = enet_host_service(host, &ev, 0);
            if (got <= 0) break;
            for (; got > 0; got = enet_host_check_events(host, &ev)) any |= HandleEvent(ev, now);
            if (batch::Pending(host->socket) > 0) continue;
            pollfd more{host->socket, POLLIN, 0};
            if (::poll(&more, 1, 0) <= 0) break;
        }
    }
    service_->PollDirectory();
    if (now - lastHandshakeScanMs_ >= 100) {
        lastHandshakeScanMs_ = now;
        for (ENetHost* host : hosts_) LimitHandshakes(host);
    }
    if (now - lastTickMs_ >= 50) {
        lastTickMs_ = now;
        service_->Tick(now);
    }
    // Only hosts with something queued are flushed: a flush, too, walks every peer.
    for (ENetHost* host : dirty_) enet_host_flush(host);
    dirty_.clear();
    FlushSockets();
    lastRoundEndMs_ = NowMs();
    // A long round holds up what arrives meanwhile just as well.
    if (lastRoundEndMs_ - now > kStallMs) service_->NoteStall(lastRoundEndMs_ - now);
    if (any) {
        // Every message handled in this round was relayed by now: the round's length bounds its time here.
        auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        relay_.Add(micros.count());
    }
}

void Server::FlushSockets() {
    for (ENetHost* host : hosts_) batch::Flush(host->socket);
}

std::string Server::Figures() {
    ServiceStats s = service_ ? service_->stats() : ServiceStats{};
    std::int64_t now = NowMs();
    double seconds = std::max<double>(0.001, static_cast<double>(now - lastFiguresMs_) / 1000.0);
    // Datagrams as the sockets see them (a datagram carries one or more messages and ENet's acknowledgements).
    std::uint64_t datagramsIn = 0, datagramsOut = 0;
    for (ENetHost* host : hosts_) {
        datagramsIn += host->totalReceivedPackets;
        datagramsOut += host->totalSentPackets;
        host->totalReceivedPackets = host->totalSentPackets = 0;
    }
    char line[400];
    std::snprintf(line, sizeof line,
                  "clients %zu, rooms %zu, messages/s in %.0f out %.0f, datagrams/s in %.0f out %.0f (%s), refused %llu, "
                  "relay in the server p50 %lld us p99 %lld us max %lld us",
                  s.clients, s.rooms, static_cast<double>(s.messagesIn - lastIn_) / seconds,
                  static_cast<double>(s.messagesOut - lastOut_) / seconds, static_cast<double>(datagramsIn) / seconds,
                  static_cast<double>(datagramsOut) / seconds,
                  batch::Active() ? "batched system calls" : "one system call each",
                  static_cast<unsigned long long>(s.refused),
                  static_cast<long long>(relay_.Percentile(0.5)), static_cast<long long>(relay_.Percentile(0.99)),
                  static_cast<long long>(relay_.Max()));
    lastIn_ = s.messagesIn;
    lastOut_ = s.messagesOut;
    lastFiguresMs_ = now;
    return line;
}

void Server::Stop() {
    if (stopped_) return;
    stopped_ = true;
    if (service_) {
        service_->Shutdown();
        // Give the goodbyes up to a second to leave and be acknowledged.
        std::int64_t until = NowMs() + 1000;
        while (!peers_.empty() && NowMs() < until) {
            for (ENetHost* host : hosts_) {
                ENetEvent ev;
                while (enet_host_service(host, &ev, 0) > 0) {
                    if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                        peers_.erase(static_cast<ClientId>(reinterpret_cast<std::uintptr_t>(ev.peer->data)));
                    } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                        enet_packet_destroy(ev.packet);
                    }
                }
                enet_host_flush(host);
            }
            FlushSockets();
            std::vector<pollfd> fds(hosts_.size());
            for (std::size_t i = 0; i < hosts_.size(); ++i) fds[i] = {hosts_[i]->socket, POLLIN, 0};
            ::poll(fds.data(), fds.size(), 10);
        }
    }
    if (directory_) directory_->Leave();
    for (auto* h : hosts_) enet_host_destroy(h);
    hosts_.clear();
    dirty_.clear();
    peers_.clear();
    Log("stopped");
}

void Server::Abandon() {
    stopped_ = true;
    for (auto* h : hosts_) enet_host_destroy(h);
    hosts_.clear();
    dirty_.clear();
    peers_.clear();
}

EmbeddedServer::~EmbeddedServer() { Stop(); }

bool EmbeddedServer::Start(ServerConfig config, std::string& error) {
    if (running()) return false;
    server_ = std::make_unique<Server>(std::move(config));
    if (!server_->Start(error)) {
        server_.reset();
        return false;
    }
    ports_ = server_->ports();
    stop_ = false;
    abandon_ = false;
    thread_ = std::thread([this] {
        while (!stop_) server_->ServiceOnce(5);
        if (abandon_) server_->Abandon();
        else server_->Stop();
    });
    return true;
}

void EmbeddedServer::Stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    thread_.join();
    server_.reset();
}

void EmbeddedServer::Abandon() {
    abandon_ = true;
    Stop();
}

}  // namespace carrom::server
