// The room service under faults, between real processes: a carrom-server program, a redis-server stopped and
// resumed, players on real ENet links. Each case is a fault that ended real matches.
#include <gtest/gtest.h>

#include <enet/enet.h>

#include "tests/server/Processes.h"

namespace carrom::testing {
namespace {

using namespace carrom::net;
using Kind = ClientEvent::Kind;
using Clock = std::chrono::steady_clock;

class FaultTest : public NetFixture {
protected:
    // Sends call after call from `from` to `to` every `everyMs` for `forMs`, meanwhile polling both; returns the
    // longest a call took to arrive (milliseconds), or -1 if one never came.
    static int Exchange(Player& from, Player& to, int forMs, int everyMs, const std::function<void(int)>& at = {}) {
        std::vector<Clock::time_point> sent;
        std::size_t seenBefore = to.calls.size(), seen = 0;
        int worst = 0;
        auto start = Clock::now(), next = start;
        auto elapsedMs = [&] { return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()); };
        while (elapsedMs() < forMs) {
            if (Clock::now() >= next) {
                from.client.SendRpc("Tick", RpcTarget::Others, {static_cast<std::int32_t>(sent.size())});
                sent.push_back(Clock::now());
                next += std::chrono::milliseconds(everyMs);
                if (at) at(elapsedMs());
            }
            from.Poll();
            to.Poll();
            for (; seen < to.calls.size() - seenBefore; ++seen) {
                auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent[seen]).count();
                worst = std::max(worst, static_cast<int>(took));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The last calls get a moment to arrive.
        Wait({&from, &to}, [&] { return to.calls.size() - seenBefore >= sent.size(); }, 3000);
        if (to.calls.size() - seenBefore < sent.size()) return -1;
        return worst;
    }
};

TEST_F(FaultTest, AMatchRelaysOnWhileRedisHangs) {
    RedisProcess redis;
    ASSERT_TRUE(redis.Start()) << "redis-server is needed (Debian package redis-server)";
    ServerProcess node;
    ASSERT_TRUE(node.StartNode(redis, {"--node-ttl-ms", "3000", "--peer-timeout-ms", "2000"}));
    Player a("A"), b("B");
    ASSERT_TRUE(PairUp(a, b, node.port));

    // Redis stops answering without closing its connections (a hung machine, a stopped process) for 6 s. The
    // hiredis timeout is 1 s; waiting on it in the relay dropped both players within a few seconds.
    redis.Signal(SIGSTOP);
    int worst = Exchange(a, b, 6000, 50);
    redis.Signal(SIGCONT);
    EXPECT_FALSE(a.Has(Kind::Disconnected));
    EXPECT_FALSE(b.Has(Kind::Disconnected));
    ASSERT_GE(worst, 0) << "calls were lost";
    EXPECT_LT(worst, 1000) << "a call waited as long as a Redis command's timeout";

    // A join during a hang waits for the directory and gets an answer; the match goes on meanwhile.
    redis.Signal(SIGSTOP);
    Player c("C");
    ASSERT_TRUE(c.client.Connect("127.0.0.1", node.port));
    ASSERT_TRUE(Wait({&a, &b, &c}, [&] { return c.Has(Kind::Connected); }));
    c.client.JoinRandomRoom();
    ASSERT_TRUE(Wait({&a, &b, &c}, [&] { return c.Has(Kind::JoinRandomFailed) || c.Has(Kind::RoomJoined); }, 8000));
    redis.Signal(SIGCONT);
    EXPECT_FALSE(a.Has(Kind::Disconnected));
    EXPECT_FALSE(b.Has(Kind::Disconnected));
}

TEST_F(FaultTest, BothPlayersDroppingAtOnceBothComeBack) {
    ServerProcess server;
    ASSERT_TRUE(server.Start({"--peer-timeout-ms", "1000"}));
    Player a("A"), b("B");
    ASSERT_TRUE(PairUp(a, b, server.port, 60000));
    std::string room = a.client.room();
    // One router between both players and the server restarts.
    a.client.CutLink();
    b.client.CutLink();
    ASSERT_TRUE(Wait({&a, &b}, [&] { return a.Has(Kind::Disconnected) && b.Has(Kind::Disconnected); }, 8000));
    // The server has seen both go by now (its timeout is half the clients'); give it a little more.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (Player* p : {&a, &b}) {
        p->client.faults().cut = false;
        p->events.clear();
        ASSERT_TRUE(p->client.ReconnectAndRejoin());
    }
    ASSERT_TRUE(Wait({&a, &b}, [&] {
        return (a.Has(Kind::RoomJoined) || a.Has(Kind::JoinFailed)) && (b.Has(Kind::RoomJoined) || b.Has(Kind::JoinFailed));
    }, 8000));
    ASSERT_TRUE(a.Has(Kind::RoomJoined)) << "the seat is gone";
    ASSERT_TRUE(b.Has(Kind::RoomJoined)) << "the seat is gone";
    EXPECT_TRUE(a.First(Kind::RoomJoined).rejoined);
    EXPECT_EQ(a.client.room(), room);
    EXPECT_EQ(b.client.room(), room);
    EXPECT_GE(Exchange(a, b, 300, 50), 0);
}

TEST_F(FaultTest, AServerStallDoesNotRemoveAClientThatKeptItsRate) {
    ServerProcess server;
    // The links themselves outlast the stall: what is tested is the message budget (100 a second, 200 at once).
    ASSERT_TRUE(server.Start({"--peer-timeout-ms", "15000"}));
    ClientSettings slow = QuickSettings("A");
    slow.peerTimeoutMs = 15000;
    Player a("A", slow), b("B", slow);
    ASSERT_TRUE(PairUp(a, b, server.port));
    // Half the allowed rate throughout; the server stands still for 4.5 s in the middle (225 calls queue up).
    bool stopped = false, resumed = false;
    int worst = Exchange(a, b, 7000, 20, [&](int ms) {
        if (!stopped && ms >= 1000) {
            server.Signal(SIGSTOP);
            stopped = true;
        } else if (stopped && !resumed && ms >= 5500) {
            server.Signal(SIGCONT);
            resumed = true;
        }
    });
    server.Signal(SIGCONT);
    EXPECT_FALSE(a.Has(Kind::Disconnected)) << "the client was removed";
    EXPECT_GE(worst, 0) << "calls were lost";
}

// Polls one player until `done` or two seconds pass.
bool NetFixture_Wait(Player& p, const std::function<bool()>& done) {
    auto until = Clock::now() + std::chrono::milliseconds(2000);
    while (Clock::now() < until) {
        p.Poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The keys of one room in the directory.
std::string RoomKey(const std::string& room) { return "carrom:room:" + room; }

TEST_F(FaultTest, RoomEntriesExpireUnlessTheirNodeRenewsThem) {
    RedisProcess redis;
    ASSERT_TRUE(redis.Start());
    {
        // A node dies with a full room: nothing removes its entry, so the entry must run out by itself.
        ServerProcess node;
        ASSERT_TRUE(node.StartNode(redis, {"--node-ttl-ms", "1000"}));
        Player a("A"), b("B");
        ASSERT_TRUE(PairUp(a, b, node.port));
        std::string key = RoomKey(a.client.room());
        ASSERT_TRUE(Wait({&a, &b}, [&] { return redis.Pttl(key) != -2; }, 3000));
        EXPECT_GT(redis.Pttl(key), 0) << "the room's entry has no expiry";
        node.End(SIGKILL);
        EXPECT_TRUE(Wait({}, [&] { return redis.Pttl(key) == -2; }, 8000)) << "the dead node's room stayed";
    }
    {
        // A room closes while Redis does not answer: the removal is sent again once it does, long before the
        // entry (15 s here) would run out.
        ServerProcess node;
        ASSERT_TRUE(node.StartNode(redis, {"--node-ttl-ms", "5000"}));
        Player a("A");
        ASSERT_TRUE(a.client.Connect("127.0.0.1", node.port));
        ASSERT_TRUE(Wait({&a}, [&] { return a.Has(Kind::Connected); }));
        a.client.CreateRoom({2, 60000, true, true});
        ASSERT_TRUE(Wait({&a}, [&] { return a.Has(Kind::RoomJoined); }));
        std::string key = RoomKey(a.client.room());
        ASSERT_TRUE(Wait({&a}, [&] { return redis.Pttl(key) > 0; }, 3000));
        redis.Signal(SIGSTOP);
        a.client.LeaveRoom();
        Wait({&a}, [] { return false; }, 1500);
        redis.Signal(SIGCONT);
        EXPECT_TRUE(Wait({&a}, [&] { return redis.Pttl(key) == -2; }, 7000)) << "the closed room's entry stayed";
    }
}

// Raw ENet handshakes that are never finished: a CONNECT datagram each, from a socket bound to `from` (any
// address of 127/8 is this machine's loopback), each with its own connection id, none acknowledged later.
void SendHalfOpen(const std::string& from, std::uint16_t port, int count, std::uint32_t firstId) {
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local), 0) << from;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < count; ++i) {
        struct {
            ENetProtocolHeader header;
            ENetProtocolConnect connect;
        } __attribute__((packed)) d{};
        d.header.peerID = htons(static_cast<std::uint16_t>(int{ENET_PROTOCOL_MAXIMUM_PEER_ID} | int{ENET_PROTOCOL_HEADER_FLAG_SENT_TIME}));
        d.header.sentTime = htons(1);
        d.connect.header.command = static_cast<enet_uint8>(int{ENET_PROTOCOL_COMMAND_CONNECT} | int{ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE});
        d.connect.header.channelID = 0xFF;
        d.connect.header.reliableSequenceNumber = htons(1);
        d.connect.outgoingPeerID = htons(0);
        d.connect.incomingSessionID = d.connect.outgoingSessionID = 0xFF;
        d.connect.mtu = htonl(1400);
        d.connect.windowSize = htonl(ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
        d.connect.channelCount = htonl(kChannelCount);
        d.connect.packetThrottleInterval = htonl(ENET_PEER_PACKET_THROTTLE_INTERVAL);
        d.connect.packetThrottleAcceleration = htonl(ENET_PEER_PACKET_THROTTLE_ACCELERATION);
        d.connect.packetThrottleDeceleration = htonl(ENET_PEER_PACKET_THROTTLE_DECELERATION);
        d.connect.connectID = htonl(firstId + static_cast<std::uint32_t>(i));
        ::sendto(s, &d, sizeof d, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        if (i % 64 == 63) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // within the socket's buffer
    }
    ::close(s);
}

// Connects a player, trying again after each failed attempt, until it is in or `forMs` have passed.
bool ConnectWithin(Player& p, std::uint16_t port, int forMs) {
    auto until = Clock::now() + std::chrono::milliseconds(forMs);
    while (Clock::now() < until) {
        p.events.clear();
        if (p.client.Connect("127.0.0.1", port) &&
            NetFixture_Wait(p, [&] { return p.Has(Kind::Connected) || p.Has(Kind::Disconnected); }) &&
            p.Has(Kind::Connected))
            return true;
        p.client.Disconnect();
    }
    return false;
}

TEST_F(FaultTest, AFloodOfHalfOpenHandshakesLocksNobodyOutForLong) {
    ServerProcess server;
    ASSERT_TRUE(server.Start({"--max-clients", "400"}));
    // 440 handshakes (the host has 416 peers), from ten addresses, 44 each: under any per-address limit.
    for (int a = 0; a < 10; ++a) SendHalfOpen("127.0.0." + std::to_string(10 + a), server.port, 44, 1000u * a + 1);
    // ENet keeps an unfinished handshake up to 30 s by its own defaults; a player must get in well before.
    Player p("P");
    EXPECT_TRUE(ConnectWithin(p, server.port, 8000)) << "the flood kept a real player out";
}

TEST_F(FaultTest, OneAddressTakesOnlyItsShareOfTheSeats) {
    ServerProcess server;
    ASSERT_TRUE(server.Start({"--max-clients", "400", "--max-per-address", "8"}));
    // Unfinished handshakes from one address fill no more than its share...
    SendHalfOpen("127.0.0.7", server.port, 440, 1);
    Player p("P");
    EXPECT_TRUE(ConnectWithin(p, server.port, 3000)) << "one address's handshakes took every seat";
    // ...and finished connections neither: the player above and seven more from 127.0.0.1, then no more.
    std::vector<std::unique_ptr<Player>> more;
    for (int i = 0; i < 7; ++i) {
        more.push_back(std::make_unique<Player>("M" + std::to_string(i)));
        EXPECT_TRUE(ConnectWithin(*more.back(), server.port, 3000)) << i;
    }
    Player over("Over");
    EXPECT_FALSE(ConnectWithin(over, server.port, 1500)) << "a ninth connection from one address";
}

// A raw client of the room service: ENet and the message table, nothing of the game's client in between.
struct RawClient {
    explicit RawClient(std::uint16_t port) {
        host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = port;
        peer = enet_host_connect(host, &address, kChannelCount, 0);
    }
    ~RawClient() { enet_host_destroy(host); }
    template <class M>
    void Send(const M& m) {
        auto bytes = EncodeOrEmpty(m);
        enet_peer_send(peer, static_cast<enet_uint8>(M::channel),
                       enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host);
    }
    // Services the link until a message of type M comes, or two seconds pass.
    template <class M>
    std::optional<M> Await() {
        auto until = Clock::now() + std::chrono::seconds(2);
        ENetEvent ev;
        while (Clock::now() < until) {
            if (enet_host_service(host, &ev, 5) <= 0) continue;
            if (ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
            Decoded d = Decode(std::span<const std::uint8_t>(ev.packet->data, ev.packet->dataLength));
            enet_packet_destroy(ev.packet);
            if (d.message && std::holds_alternative<M>(*d.message)) return std::get<M>(*d.message);
        }
        return std::nullopt;
    }
    bool Connect() {
        ENetEvent ev;
        for (int i = 0; i < 200; ++i) {
            while (enet_host_service(host, &ev, 10) > 0) {
                if (ev.type == ENET_EVENT_TYPE_CONNECT) return true;
            }
        }
        return false;
    }
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
};

TEST_F(FaultTest, ACallToAllComesBackToItsSenderAndACallToTheOthersDoesNot) {
    ServerProcess server;
    ASSERT_TRUE(server.Start());
    RawClient c(server.port);
    ASSERT_TRUE(c.Connect());
    c.Send(Hello{kProtocolVersion, "carrom", "Raw"});
    ASSERT_TRUE(c.Await<Welcome>());
    c.Send(CreateRoom{{2, 60000, true, true}});
    ASSERT_TRUE(c.Await<RoomJoined>());
    c.Send(SendRpc{"Others", static_cast<std::uint8_t>(RpcTarget::Others), {}});
    c.Send(SendRpc{"All", static_cast<std::uint8_t>(RpcTarget::All), {}});
    auto echo = c.Await<RpcFrom>();
    ASSERT_TRUE(echo) << "the call to all did not come back";
    EXPECT_EQ(echo->name, "All") << "the call to the others came back";
}

TEST_F(FaultTest, ARejoinTokenServesOnce) {
    ServerProcess server;
    ASSERT_TRUE(server.Start());
    auto enter = [&](RawClient& c) {
        ASSERT_TRUE(c.Connect());
        c.Send(Hello{kProtocolVersion, "carrom", "Raw"});
        ASSERT_TRUE(c.Await<Welcome>());
    };
    // Leaves without a word, as a dropped link does; the server keeps the seat. The disconnect is sent at once.
    auto drop = [](RawClient& c) { enet_peer_disconnect_now(c.peer, 0); };
    RawClient first(server.port);
    enter(first);
    first.Send(CreateRoom{{2, 60000, true, true}});
    auto created = first.Await<RoomJoined>();
    ASSERT_TRUE(created);
    // A partner who stays in the room all along.
    RawClient partner(server.port);
    enter(partner);
    partner.Send(JoinRandom{});
    ASSERT_TRUE(partner.Await<RoomJoined>());
    drop(first);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    RawClient second(server.port);
    enter(second);
    second.Send(Rejoin{created->room, created->rejoinToken});
    auto back = second.Await<RoomJoined>();
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->rejoined);
    EXPECT_NE(back->rejoinToken, created->rejoinToken) << "a rejoin hands out a new token";
    drop(second);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // Someone who saw the first token (an old log, a captured datagram) cannot take the seat with it.
    RawClient thief(server.port);
    enter(thief);
    thief.Send(Rejoin{created->room, created->rejoinToken});
    auto refused = thief.Await<JoinFailed>();
    ASSERT_TRUE(refused) << "the spent token took the seat";
    EXPECT_EQ(refused->reason, static_cast<std::uint8_t>(Reason::SeatLost));
    thief.Send(Rejoin{created->room, back->rejoinToken});
    EXPECT_TRUE(thief.Await<RoomJoined>()) << "the newest token is the seat's";
}

// The peak resident memory of a process in kilobytes (VmHWM): a packet put together and freed shows too.
long PeakResidentKb(pid_t pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    }
    std::fclose(f);
    return kb;
}

TEST_F(FaultTest, APacketOverTheProtocolsLimitIsRefusedBeforeItIsPutTogether) {
    ServerProcess server;
    ASSERT_TRUE(server.Start());
    // A raw ENet client (no hello needed: the packet is refused below the room service).
    ENetHost* host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    ASSERT_NE(host, nullptr);
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = server.port;
    ENetPeer* peer = enet_host_connect(host, &address, kChannelCount, 0);
    ENetEvent ev;
    bool connected = false;
    for (int i = 0; i < 200 && !connected; ++i) {
        while (enet_host_service(host, &ev, 10) > 0) connected |= ev.type == ENET_EVENT_TYPE_CONNECT;
    }
    ASSERT_TRUE(connected);
    long before = PeakResidentKb(server.pid());
    // 16 MB in fragments; a server that puts them together grows by what has arrived.
    std::vector<std::uint8_t> big(16u << 20, 0x5A);
    enet_peer_send(peer, 0, enet_packet_create(big.data(), big.size(), ENET_PACKET_FLAG_RELIABLE));
    auto until = Clock::now() + std::chrono::seconds(4);
    while (Clock::now() < until) enet_host_service(host, &ev, 5);
    long after = PeakResidentKb(server.pid());
    EXPECT_LT(after - before, 2048) << "the server took " << (after - before) << " kB of the packet in";
    enet_host_destroy(host);
}

}  // namespace
}  // namespace carrom::testing
