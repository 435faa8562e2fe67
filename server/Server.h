// The room server on ENet: one thread serves one or more hosts (ports; ENet takes at most 4,095 peers a host),
// feeds the room service, keeps the load figures. EmbeddedServer runs it on a thread of its own inside a program.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/Directory.h"
#include "server/RoomService.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace carrom::server {

struct ServerConfig {
    std::string bind;                          // empty: every address of this machine
    std::uint16_t port = net::kDefaultPort;    // the first host's port; 0 picks free ports
    std::size_t hosts = 0;                     // 0: as many as max clients needs
    int peerTimeoutMs = 5000;                  // a silent client counts as dropped after about this long
    // A handshake that is not finished in this long is dropped: half-open connections cannot hold the seats.
    int handshakeTimeoutMs = 3000;
    // Connections (finished or not) from one address on one host; 0: no limit. Households and campuses share
    // addresses, so not 1 or 2; a flood from one address takes no more than this.
    std::size_t maxPerAddress = 64;
    ServiceConfig service;
    std::string redis;                         // HOST:PORT of the cluster's Redis; empty: a single server
    std::string publicAddress;                 // HOST:PORT clients reach this node at (cluster)
    int nodeTtlMs = 3000;                      // a node that stops renewing drops out of the directory after this
    bool quiet = false;                        // no log lines (embedded in the game, tests)
    bool batchedIo = true;                     // many datagrams a system call on the hosts' sockets
    // A round starts at most this often: 0 as soon as traffic comes; -1 by the number of clients (0.4 us a
    // client above 1,000, at most 2 ms), so a few clients get every datagram at once and thousands share fuller
    // rounds.
    int minRoundUs = -1;
};

// A compact latency histogram: 10-microsecond buckets up to 10 ms, then 1-millisecond buckets up to 10 s.
class LatencyHistogram {
public:
    void Add(std::int64_t micros);
    void Merge(const LatencyHistogram& other);
    std::int64_t Percentile(double p) const;  // microseconds
    std::int64_t Max() const { return max_; }
    std::uint64_t Count() const { return count_; }

private:
    static std::size_t Bucket(std::int64_t micros);
    static std::int64_t UpperBound(std::size_t bucket);
    static constexpr std::size_t kBuckets = 1000 + 9990;
    std::vector<std::uint64_t> buckets_ = std::vector<std::uint64_t>(kBuckets + 1);
    std::uint64_t count_ = 0;
    std::int64_t max_ = 0;
};

class Server : private Outbox {
public:
    explicit Server(ServerConfig config);
    ~Server() override;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool Start(std::string& error);
    // One round: waits up to `timeoutMs` for traffic on any host, handles all of it, runs the timers, flushes.
    void ServiceOnce(int timeoutMs);
    // Tells every client the server is going away and gives the goodbyes up to a second to leave.
    void Stop();
    // Stops at once without a word to anyone and without tidying the directory, as a crashed node would.
    void Abandon();

    std::vector<std::uint16_t> ports() const { return ports_; }
    const std::string& node() const { return config_.service.node; }
    // One line of load figures: clients, rooms, messages a second since the last call, relay time.
    std::string Figures();
    std::string Describe() const;

private:
    void Send(ClientId client, net::Channel channel, const std::vector<std::uint8_t>& bytes) override;
    void Close(ClientId client) override;
    void Log(const std::string& line) const;
    void MarkDirty(_ENetHost* host);
    // Sends what the hosts' batches hold (ENet's sends only queue there).
    void FlushSockets();
    // One ENet event into the room service; true for a received message.
    bool HandleEvent(_ENetEvent& ev, std::int64_t now);
    static std::int64_t NowMs();
    // Gives the host's unfinished handshakes the short timeout.
    void LimitHandshakes(_ENetHost* host);

    ServerConfig config_;
    std::vector<_ENetHost*> hosts_;
    std::vector<std::uint16_t> ports_;
    std::vector<std::int64_t> lastServiceMs_;  // per host
    std::int64_t lastHandshakeScanMs_ = 0;
    std::vector<_ENetHost*> dirty_;            // hosts with packets queued this round
    std::unordered_map<ClientId, _ENetPeer*> peers_;
    std::unique_ptr<Directory> directory_;
    std::unique_ptr<RoomService> service_;
    ClientId nextClient_ = 1;
    std::int64_t lastTickMs_ = 0;
    std::int64_t lastRoundEndMs_ = 0;
    static constexpr std::int64_t kStallMs = 100;  // a pause in reading this long counts as a stall
    std::chrono::steady_clock::time_point lastRound_{};
    LatencyHistogram relay_;
    std::uint64_t lastIn_ = 0, lastOut_ = 0;
    std::int64_t lastFiguresMs_ = 0;
    bool stopped_ = false;
};

// The server on its own thread, for the game (the first window on a machine hosts) and for tests.
class EmbeddedServer {
public:
    EmbeddedServer() = default;
    ~EmbeddedServer();
    bool Start(ServerConfig config, std::string& error);
    void Stop();
    void Abandon();  // as Server::Abandon: a node dying
    bool running() const { return thread_.joinable(); }
    std::vector<std::uint16_t> ports() const { return ports_; }

private:
    std::unique_ptr<Server> server_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> abandon_{false};
    std::vector<std::uint16_t> ports_;
};

}  // namespace carrom::server
