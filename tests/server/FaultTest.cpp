// The room service under faults, between real processes: a carrom-server program, a redis-server stopped and
// resumed, players on real ENet links. Each case is a fault that ended real matches.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace carrom::testing
