// A cluster of two nodes on a real redis-server of the test's own (free loopback port): a client on node A and a
// client on node B end up in one room, a seat is never claimed twice, a dead node's rooms leave the directory.
#include <gtest/gtest.h>

#include <hiredis/hiredis.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "server/RedisDirectory.h"
#include "tests/server/NetFixture.h"

// Gives each test a fresh redis-server child process, through which the nodes share their
// directory of open rooms, seats and tickets. Most tests start one or both nodes with StartNode,
// send requests from Player clients and wait for the events that answer them. The seat and ticket
// tests leave the servers out and call RedisDirectory objects directly. Order matters: the port is
// chosen before Redis starts, Redis must answer before a node starts, and the nodes are stopped
// before Redis.
extern char** environ;

namespace carrom::testing {
namespace {

using namespace carrom::net;
using Kind = ClientEvent::Kind;

// Redis listens on TCP, while the nodes take their ports from FreeUdpPort.
std::uint16_t FreeTcpPort() { return FreePort(SOCK_STREAM); }

// The nodes and the Redis process are members, not locals of a test, so TearDown still reaches
// them when a failed ASSERT leaves the test body early.
class ClusterTest : public NetFixture {
protected:
    void SetUp() override {
        port = FreeTcpPort();
        StartRedis();
    }
    // A failed ASSERT or FAIL returns from this method only. In SetUp that is enough, since gtest
    // then skips the test body and still runs TearDown.
    void StartRedis() {
        std::string portText = std::to_string(port);
        // The list must end with a null pointer, as for any argv. With the append-only file off, a
        // restart has no such log to replay.
        const char* argv[] = {"redis-server", "--port", portText.c_str(), "--bind", "127.0.0.1", "--save", "",
                              "--appendonly", "no", "--loglevel", "warning", nullptr};
        // Looks the program up on PATH and hands on this process's environment. The result is an
        // error number, not -1 with errno, so 0 is the only success.
        ASSERT_EQ(posix_spawnp(&pid, "redis-server", nullptr, nullptr, const_cast<char**>(argv), environ), 0)
            << "redis-server is needed (Debian package redis-server)";
        // Wait until it answers.
        for (int i = 0; i < 200; ++i) {
            // A successful spawn does not mean that the port is open yet. Each attempt may take up
            // to 200 ms; refused attempts return at once, so the 20 ms pauses alone allow about 4
            // s (200 x 20 ms).
            timeval tv{0, 200000};
            redisContext* c = redisConnectWithTimeout("127.0.0.1", port, tv);
            bool up = c && !c->err;
            // hiredis also returns a context when the connection failed, with err set, so it is
            // freed in both cases; null means there was nothing to allocate.
            if (c) redisFree(c);
            if (up) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        FAIL() << "redis-server did not start on port " << port;
    }
    void StopRedis() {
        // The guard matters: kill with pid -1 would signal every process this user may signal.
        // Waiting for the child leaves no zombie and makes sure it has exited before StartRedis
        // takes the same port again.
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
            // Makes a second call do nothing until StartRedis sets a new pid.
            pid = -1;
        }
    }
    // The nodes go first so that Redis is still there while they stop. Stop also runs on nodes
    // that a test never started or has abandoned, so it has to accept both.
    void TearDown() override {
        nodeA.Stop();
        nodeB.Stop();
        StopRedis();
    }
    std::string Redis() const { return "127.0.0.1:" + std::to_string(port); }
    // Writes the chosen port to udp, which the tests then use to connect and to check where a
    // client ended up. The short default lifetime keeps tests that wait for a node to expire
    // quick.
    void StartNode(server::EmbeddedServer& node, std::uint16_t& udp, int nodeTtlMs = 600) {
        udp = FreeUdpPort();
        server::ServerConfig c = QuietServer();
        c.port = udp;
        c.redis = Redis();
        // The address by which clients of the other node are sent here, so it must carry the port
        // the node really listens on.
        c.publicAddress = "127.0.0.1:" + std::to_string(udp);
        c.nodeTtlMs = nodeTtlMs;
        std::string error;
        ASSERT_TRUE(node.Start(c, error)) << error;
    }

    pid_t pid = -1;
    std::uint16_t port = 0;
    server::EmbeddedServer nodeA, nodeB;
    std::uint16_t portA = 0, portB = 0;
};

TEST_F(ClusterTest, ClientsOnTwoNodesEndUpInOneRoom) {
    StartNode(nodeA, portA);
    StartNode(nodeB, portB);
    Player a("A"), b("B");
    ASSERT_TRUE(PairUp(a, b, portA, 60000, "127.0.0.1", portB));
    EXPECT_EQ(a.client.room(), b.client.room());
    EXPECT_EQ(b.client.serverPort(), portA) << "B was sent to the node that holds the room";
    EXPECT_FALSE(b.Has(Kind::JoinRandomFailed));
    int connects = 0;
    // Each comparison adds 0 or 1, so this counts the Connected events over B's whole history,
    // from its first node through the move.
    for (const auto& e : b.events) connects += e.kind == Kind::Connected;
    EXPECT_EQ(connects, 1) << "the move to the room's node is not a new connection for the game";
    b.client.SendRpc("Hello", RpcTarget::Others, {std::string("from B")});
    ASSERT_TRUE(Wait({&a, &b}, [&] { return !a.calls.empty(); }));
    EXPECT_EQ(std::get<std::string>(a.calls[0].args[0]), "from B");

    // The room is full: a third player on either node finds no open room.
    Player c("C");
    // C asks node B, which does not hold the room, so the refusal has to reflect the shared
    // directory and not just node B's own rooms.
    ASSERT_TRUE(c.client.Connect("127.0.0.1", portB));
    ASSERT_TRUE(Wait({&c}, [&] { return c.Has(Kind::Connected); }));
    c.client.JoinRandomRoom();
    ASSERT_TRUE(Wait({&a, &b, &c}, [&] { return c.Has(Kind::JoinRandomFailed); }));
    EXPECT_EQ(c.First(Kind::JoinRandomFailed).reason, Reason::NoOpenRoom);
}

TEST_F(ClusterTest, ARejoinGoesStraightToTheRoomsNode) {
    StartNode(nodeA, portA);
    StartNode(nodeB, portB);
    Player a("A"), b("B");
    ASSERT_TRUE(PairUp(a, b, portA, 60000, "127.0.0.1", portB));
    b.client.CutLink();
    // Both sides must have noticed the loss before the rejoin: B its broken link, and A's node
    // that the player is gone. This gets a longer limit of 8000 ms.
    ASSERT_TRUE(Wait({&a, &b}, [&] { return b.Has(Kind::Disconnected) && a.Has(Kind::PlayerLeft); }, 8000));
    // The simulated cut stays in force until it is lifted, and the reconnect could not get through
    // it.
    b.client.faults().cut = false;
    // Has and First search the whole list, so old events are dropped to make sure the RoomJoined
    // found below belongs to the rejoin.
    b.events.clear();
    ASSERT_TRUE(b.client.ReconnectAndRejoin());
    ASSERT_TRUE(Wait({&a, &b}, [&] { return b.Has(Kind::RoomJoined); }));
    EXPECT_TRUE(b.First(Kind::RoomJoined).rejoined);
    // B first connected through portB, yet the rejoin must lead to the node that holds the room.
    EXPECT_EQ(b.client.serverPort(), portA);
}

TEST_F(ClusterTest, TwoNodesNeverClaimTheSameFreeSeat) {
    // Node X hosts a room with one free seat; nodes X and Y both try to claim it, many times.
    server::RedisDirectory x(Redis(), "x", "127.0.0.1:1", 5000), y(Redis(), "y", "127.0.0.1:2", 5000);
    std::string error;
    ASSERT_TRUE(x.Connect(error)) << error;
    ASSERT_TRUE(y.Connect(error)) << error;
    x.Publish({"x-1", 2, 1, true, 100, ""});
    int claims = 0;
    for (int i = 0; i < 20; ++i) {
        // Even rounds ask y, odd rounds ask x. In round 0 y takes the only seat, which is on x, so
        // i % 2 == 1 is false and the ticket must not be empty. The other 19 rounds must find
        // nothing, and with an empty error, which tells "no seat" from a failed request.
        auto c = (i % 2 ? x : y).ClaimRandom(error);
        ASSERT_TRUE(error.empty()) << error;
        if (c) {
            ++claims;
            EXPECT_EQ(c->room, "x-1");
            EXPECT_EQ(c->address, "127.0.0.1:1");
            EXPECT_EQ(c->ticket.empty(), i % 2 == 1) << "a ticket only for a seat on another node";
        }
    }
    EXPECT_EQ(claims, 1);
    EXPECT_TRUE(y.OpenRooms().empty());
}

TEST_F(ClusterTest, AHeldSeatIsRedeemedOnceAndOnlyWithItsTicket) {
    // The 300 ms apply to tickets from x's own claims. The ticket below comes from y's claim and
    // keeps the default lifetime.
    server::RedisDirectory x(Redis(), "x", "127.0.0.1:1", 5000, 300), y(Redis(), "y", "127.0.0.1:2", 5000);
    std::string error;
    ASSERT_TRUE(x.Connect(error) && y.Connect(error)) << error;
    x.Publish({"x-1", 2, 1, true, 100, ""});
    auto claim = y.ClaimRandom(error);
    ASSERT_TRUE(claim);
    // A wrong ticket must not use up the held seat, or the real one would fail on the next line.
    // The real one then works once, at x, although y issued it.
    EXPECT_FALSE(x.Redeem("x-1", "forged"));
    EXPECT_TRUE(x.Redeem("x-1", claim->ticket));
    EXPECT_FALSE(x.Redeem("x-1", claim->ticket));
}

TEST_F(ClusterTest, AnUnusedTicketGivesItsSeatBackWhenItExpires) {
    // Tickets from node y's claims last 300 ms here.
    server::RedisDirectory x(Redis(), "x", "127.0.0.1:1", 5000), y(Redis(), "y", "127.0.0.1:2", 5000, 300);
    std::string error;
    ASSERT_TRUE(x.Connect(error) && y.Connect(error)) << error;
    x.Publish({"x-1", 2, 1, true, 100, ""});
    ASSERT_TRUE(y.ClaimRandom(error));
    // The only seat is on hold, so even the node that holds it gets no second one.
    EXPECT_FALSE(y.ClaimRandom(error));
    // Outlasts the 300 ms ticket by 100 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(y.ClaimRandom(error)) << "the seat came back";
}

TEST_F(ClusterTest, ADeadNodesRoomsLeaveTheDirectory) {
    StartNode(nodeA, portA, 500);
    StartNode(nodeB, portB, 500);
    Player a("A");
    ASSERT_TRUE(a.client.Connect("127.0.0.1", portA));
    ASSERT_TRUE(Wait({&a}, [&] { return a.Has(Kind::Connected); }));
    a.client.CreateRoom({2, 60000, true, true});
    ASSERT_TRUE(Wait({&a}, [&] { return a.Has(Kind::RoomJoined); }));
    // Watches the directory from outside, so the check depends on neither node's own view.
    server::RedisDirectory observer(Redis(), "observer", "127.0.0.1:3", 5000);
    std::string error;
    ASSERT_TRUE(observer.Connect(error)) << error;
    EXPECT_EQ(observer.OpenRooms(), std::vector<std::string>{a.client.room()});

    nodeA.Abandon();  // no goodbye, no tidying: as if the machine went away
    // Longer than node A's 500 ms lifetime, so its entry has run out.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_TRUE(observer.OpenRooms().empty());
    Player b("B");
    ASSERT_TRUE(b.client.Connect("127.0.0.1", portB));
    ASSERT_TRUE(Wait({&b}, [&] { return b.Has(Kind::Connected); }));
    // The surviving node must not send a player to the dead one either.
    b.client.JoinRandomRoom();
    ASSERT_TRUE(Wait({&b}, [&] { return b.Has(Kind::JoinRandomFailed); }));
    EXPECT_EQ(b.First(Kind::JoinRandomFailed).reason, Reason::NoOpenRoom);
}

TEST_F(ClusterTest, ANodePublishesItsRoomsAgainWhenRedisComesBackEmpty) {
    StartNode(nodeA, portA, 600);
    Player a("A");
    ASSERT_TRUE(a.client.Connect("127.0.0.1", portA));
    ASSERT_TRUE(Wait({&a}, [&] { return a.Has(Kind::Connected); }));
    a.client.CreateRoom({2, 60000, true, true});
    ASSERT_TRUE(Wait({&a}, [&] { return a.Has(Kind::RoomJoined); }));
    // Node A keeps running with its room while the directory is lost.
    StopRedis();
    StartRedis();  // the same port, nothing in it
    server::RedisDirectory observer(Redis(), "observer", "127.0.0.1:3", 5000);
    std::string error;
    ASSERT_TRUE(observer.Connect(error)) << error;
    // Polls, because the node needs a moment to notice the loss and publish again. The whole list
    // is compared, so a duplicate entry would fail too.
    EXPECT_TRUE(Wait({&a}, [&] { return observer.OpenRooms() == std::vector<std::string>{a.client.room()}; }, 5000));
    // And a player on another node finds it.
    StartNode(nodeB, portB);
    Player b("B");
    ASSERT_TRUE(b.client.Connect("127.0.0.1", portB));
    ASSERT_TRUE(Wait({&a, &b}, [&] { return b.Has(Kind::Connected); }));
    b.client.JoinRandomRoom();
    ASSERT_TRUE(Wait({&a, &b}, [&] { return b.Has(Kind::RoomJoined); }));
    EXPECT_EQ(b.client.room(), a.client.room());
}

TEST_F(ClusterTest, WithoutRedisTheNodeRefusesToStart) {
    server::ServerConfig c = QuietServer();
    // A port where nothing listens; the fixture's own Redis runs on another one.
    c.redis = "127.0.0.1:" + std::to_string(FreeTcpPort());
    c.publicAddress = "127.0.0.1:1";
    server::Server s(c);
    std::string error;
    EXPECT_FALSE(s.Start(error));
    EXPECT_NE(error.find("cannot reach Redis"), std::string::npos) << error;
    // Redis is still unreachable here, so a complaint about the address shows that the node checks
    // it before it tries to connect.
    c.publicAddress.clear();
    server::Server t(c);
    EXPECT_FALSE(t.Start(error));
    EXPECT_NE(error.find("--public-address"), std::string::npos) << error;
}

// Two players each made a room, on different nodes: the one in the younger room asks for an older one, is sent to
// the other node and seated there; its own room leaves the directory.
TEST_F(ClusterTest, ThePlayerInTheYoungerRoomMovesToTheOlderRoomOnAnotherNode) {
    StartNode(nodeA, portA);
    StartNode(nodeB, portB);
    Player a("A"), b("B");
    ASSERT_TRUE(a.client.Connect("127.0.0.1", portA));
    ASSERT_TRUE(b.client.Connect("127.0.0.1", portB));
    ASSERT_TRUE(Wait({&a, &b}, [&] { return a.Has(Kind::Connected) && b.Has(Kind::Connected); }));
    a.client.CreateRoom({2, 60000, true, true});
    ASSERT_TRUE(Wait({&a, &b}, [&] { return a.Has(Kind::RoomJoined); }));
    // Keeps the two creation times apart, so that one room is clearly the older.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    b.client.CreateRoom({2, 60000, true, true});
    ASSERT_TRUE(Wait({&a, &b}, [&] { return b.Has(Kind::RoomJoined); }));
    ASSERT_NE(a.client.room(), b.client.room());

    a.client.JoinOlderRoom();
    ASSERT_TRUE(Wait({&a, &b}, [&] { return a.Has(Kind::JoinFailed); }));
    // The event carries the request it answers, which tells this refusal from one to another kind
    // of join.
    EXPECT_EQ(a.First(Kind::JoinFailed).op, JoinOp::Older) << "the older room's player stays";

    // B already has Connected and RoomJoined from before; without this the wait and the last check
    // would see the old ones.
    b.events.clear();
    ASSERT_TRUE(b.client.JoinOlderRoom());
    ASSERT_TRUE(Wait({&a, &b}, [&] { return b.Has(Kind::RoomJoined) && a.Has(Kind::PlayerEntered); }));
    EXPECT_EQ(b.client.room(), a.client.room());
    EXPECT_EQ(b.client.serverPort(), portA);
    EXPECT_FALSE(b.Has(Kind::Connected)) << "the move is not a new connection for the game";
    // Nothing is left open: a third player makes a room of its own.
    Player c("C");
    ASSERT_TRUE(c.client.Connect("127.0.0.1", portB));
    ASSERT_TRUE(Wait({&c}, [&] { return c.Has(Kind::Connected); }));
    c.client.JoinRandomRoom();
    ASSERT_TRUE(Wait({&a, &b, &c}, [&] { return c.Has(Kind::JoinRandomFailed); }));
    EXPECT_EQ(c.First(Kind::JoinRandomFailed).reason, Reason::NoOpenRoom);
}

// A private room on node A: its code, typed by a player connected to node B, sends that player to A and seats it;
// once the room has closed the code is refused on either node.
TEST_F(ClusterTest, APrivateRoomsCodeWorksOnAnyNode) {
    StartNode(nodeA, portA);
    StartNode(nodeB, portB);
    Player a("A"), b("B");
    ASSERT_TRUE(a.client.Connect("127.0.0.1", portA));
    ASSERT_TRUE(b.client.Connect("127.0.0.1", portB));
    ASSERT_TRUE(Wait({&a, &b}, [&] { return a.Has(Kind::Connected) && b.Has(Kind::Connected); }));
    RoomOptions o;
    o.visible = false;
    o.isPrivate = true;
    a.client.CreateRoom(o);
    ASSERT_TRUE(Wait({&a, &b}, [&] { return a.Has(Kind::RoomJoined); }));
    const std::string code = a.client.roomCode();
    // Checked before a single character of the code is changed by its index below.
    ASSERT_EQ(code.size(), kRoomCodeLength);

    std::string wrong = code;
    // Changes one character and keeps the length: a '2' there becomes '3', anything else becomes
    // '2', so the result always differs from the real code.
    wrong[5] = wrong[5] == '2' ? '3' : '2';
    // True only means that the request went out; the refusal arrives later as an event.
    ASSERT_TRUE(b.client.JoinByCode(wrong));
    ASSERT_TRUE(Wait({&a, &b}, [&] { return b.Has(Kind::JoinFailed); }));
    EXPECT_EQ(b.First(Kind::JoinFailed).reason, Reason::NoSuchCode);

    b.events.clear();
    ASSERT_TRUE(b.client.JoinByCode(code));
    ASSERT_TRUE(Wait({&a, &b}, [&] { return b.Has(Kind::RoomJoined) && a.Has(Kind::PlayerEntered); }));
    EXPECT_EQ(b.client.room(), a.client.room());
    EXPECT_EQ(b.client.serverPort(), portA);

    a.client.LeaveRoom();
    b.client.LeaveRoom();
    Player c("C");
    ASSERT_TRUE(c.client.Connect("127.0.0.1", portB));
    ASSERT_TRUE(Wait({&a, &b, &c}, [&] { return c.Has(Kind::Connected); }));
    // Both players must be out, since the room cannot close while one is still seated.
    ASSERT_TRUE(Wait({&a, &b, &c}, [&] { return !a.client.InRoom() && !b.client.InRoom(); }));
    // The clients can know they have left before the code is gone from the directory, so the nodes
    // get a little time.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(c.client.JoinByCode(code));
    ASSERT_TRUE(Wait({&a, &b, &c}, [&] { return c.Has(Kind::JoinFailed); }));
    EXPECT_EQ(c.First(Kind::JoinFailed).reason, Reason::NoSuchCode) << "a closed room's code is stale";
}

}  // namespace
}  // namespace carrom::testing
