// The client against the real server over ENet on loopback, on free ports: joining, calls in order, positions,
// a drop and a rejoin within the time-to-live, a seat lost after it, the fault switch, and the game's default of
// hosting the server itself when none answers on this machine.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/net/Client.h"
#include "server/DatagramBatch.h"
#include "server/Server.h"
#include "tests/server/NetFixture.h"

namespace carrom::testing {
namespace {

using namespace carrom::net;
using Kind = ClientEvent::Kind;

class LoopbackTest : public NetFixture {
protected:
    void SetUp() override {
        server::ServerConfig config = QuietServer();
        std::string error;
        ASSERT_TRUE(server.Start(config, error)) << error;
        port = server.ports().front();
    }
    server::EmbeddedServer server;
    std::uint16_t port = 0;
};

// The owner lets its objects go, and a call after it (which the server relays only once the release is done) tells
// the taker so: a take that overtook the release would be refused.
#define LetGo(owner, taker)                                                                                  \
    do {                                                                                                     \
        (taker).calls.clear();                                                                               \
        ASSERT_TRUE((owner).client.ReleaseObjects());                                                        \
        ASSERT_TRUE((owner).client.SendRpc("Released", RpcTarget::Others, {}));                              \
        ASSERT_TRUE(Wait({&a, &b}, [&] { return !(taker).calls.empty(); }));                                 \
    } while (0)

TEST_F(LoopbackTest, TheSecondPlayerJoinsTheFirstPlayersRoom) {
    Player a("A"), b("B");
    ASSERT_TRUE(a.client.Connect("127.0.0.1", port));
    ASSERT_TRUE(Wait({&a}, [&] { return a.Has(Kind::Connected); }));
    EXPECT_TRUE(a.client.IsConnectedAndReady());
    a.client.JoinRandomRoom();
    ASSERT_TRUE(Wait({&a}, [&] { return a.Has(Kind::JoinRandomFailed); }));
    EXPECT_EQ(a.First(Kind::JoinRandomFailed).reason, Reason::NoOpenRoom);
    a.client.CreateRoom({2, 60000, true, true});
    ASSERT_TRUE(Wait({&a}, [&] { return a.Has(Kind::RoomJoined); }));
    EXPECT_TRUE(a.client.isRoomOwner());

    ASSERT_TRUE(b.client.Connect("localhost", port));
    ASSERT_TRUE(Wait({&a, &b}, [&] { return b.Has(Kind::Connected); }));
    b.client.JoinRandomRoom();
    ASSERT_TRUE(Wait({&a, &b}, [&] { return b.Has(Kind::RoomJoined) && a.Has(Kind::PlayerEntered); }));
    EXPECT_EQ(b.client.room(), a.client.room());
    EXPECT_EQ(b.client.localActor(), 2);
    EXPECT_EQ(a.First(Kind::PlayerEntered).text, "B");
    EXPECT_FALSE(b.client.isRoomOwner());
    // The owner closes the room to random joins once it is full.
    EXPECT_TRUE(a.client.SetRoomVisible(false));
    EXPECT_FALSE(b.client.SetRoomVisible(true)) << "only the owner changes the room";
}

TEST_F(LoopbackTest, CallsArriveInOrderAndToAllRunsTheCallersCopyAtOnce) {
    Player a("A"), b("B");
    ASSERT_TRUE(PairUp(a, b, port));
    std::vector<int> localRuns;
    a.client.SetRpcHandler([&](int actor, const std::string& name, const RpcArgs& args) {
        localRuns.push_back(std::get<std::int32_t>(args[0]));
    });
    // 150 at once: within the server's message burst (a client over it is removed).
    for (int i = 0; i < 150; ++i) {
        RpcArgs args{std::int32_t{i}, std::string("white"), std::vector<std::string>{"W1", "Queen"},
                     std::vector<float>{0.5f, static_cast<float>(i)}, i % 2 == 0};
        ASSERT_TRUE(a.client.SendRpc("Step", i % 3 == 0 ? RpcTarget::All : RpcTarget::Others, args));
        if (i % 3 == 0) {
            EXPECT_EQ(localRuns.size(), static_cast<std::size_t>(i / 3 + 1)) << "before the send returned";
        }
    }
    ASSERT_TRUE(Wait({&a, &b}, [&] { return b.calls.size() == 150; }));
    for (int i = 0; i < 150; ++i) {
        ASSERT_EQ(std::get<std::int32_t>(b.calls[i].args[0]), i);
        EXPECT_EQ(b.calls[i].actor, 1);
        EXPECT_EQ(std::get<std::vector<float>>(b.calls[i].args[3])[1], static_cast<float>(i));
    }
    // The room sends the calls "to all" back to their sender as well; its game ran them once, at the send.
    Wait({&a, &b}, [] { return false; }, 300);
    EXPECT_EQ(localRuns.size(), 50u) << "a call to all ran twice on its sender";
    EXPECT_TRUE(a.calls.empty());
    EXPECT_FALSE(a.client.SendRpc("Big", RpcTarget::Others, {std::string(kMaxRpcTextBytes + 1, 'x')}));
}

// The server's ways of reaching its sockets (many datagrams a call or one each, rounds at once or spaced) carry
// the same traffic: calls in order, positions through.
class LoopbackIoModesTest : public NetFixture {};

TEST_F(LoopbackIoModesTest, CallsAndPositionsPassInEveryIoMode) {
    struct Mode {
        bool batched;
        int minRoundUs;
    };
    for (Mode mode : {Mode{true, 0}, Mode{false, 0}, Mode{true, 2000}}) {
        SCOPED_TRACE(std::string(mode.batched ? "batched" : "one a call") + ", rounds every " +
                     std::to_string(mode.minRoundUs) + " us");
        server::ServerConfig config = QuietServer();
        config.batchedIo = mode.batched;
        config.minRoundUs = mode.minRoundUs;
        server::EmbeddedServer server;
        std::string error;
        ASSERT_TRUE(server.Start(config, error)) << error;
        Player a("A"), b("B");
        ASSERT_TRUE(PairUp(a, b, server.ports().front()));
        for (int i = 0; i < 60; ++i) ASSERT_TRUE(a.client.SendRpc("Step", RpcTarget::Others, {std::int32_t{i}}));
        a.client.RegisterObject(1);
        ASSERT_TRUE(Wait({&a, &b}, [&] { return a.client.IsMine(1); }));
        a.client.SetPosition(1, {2, 0, -2});
        ASSERT_TRUE(Wait({&a, &b}, [&] {
            auto p = b.client.GetPosition(1);
            return b.calls.size() == 60 && p && *p == Position{2, 0, -2};
        }));
        for (int i = 0; i < 60; ++i) ASSERT_EQ(std::get<std::int32_t>(b.calls[i].args[0]), i);
        // The batched mode is really in use under this ENet (its calls reach our hooks), not silently bypassed.
        if (mode.batched) {
            EXPECT_TRUE(server::batch::Active());
        }
    }
}

TEST_F(LoopbackTest, TheOwnersPositionsReachTheOtherSide) {
    Player a("A"), b("B");
    ASSERT_TRUE(PairUp(a, b, port));
    for (std::uint16_t id : {1, 2}) {
        a.client.RegisterObject(id);
        b.client.RegisterObject(id);
    }
    // Each side hears of the ownership in its own time: wait for both.
    ASSERT_TRUE(Wait({&a, &b}, [&] {
        return b.client.OwnerOf(1) == 1 && b.client.OwnerOf(2) == 1 && a.client.OwnerOf(1) == 1 && a.client.OwnerOf(2) == 1;
    }));
    EXPECT_TRUE(a.client.IsMine(1));
    EXPECT_FALSE(b.client.IsMine(1));
    a.client.SetPosition(1, {1, 0.5f, -7});
    ASSERT_TRUE(Wait({&a, &b}, [&] {
        auto p = b.client.GetPosition(1);
        return p && *p == Position{1, 0.5f, -7};
    }));
    // Taking ownership (once its owner lets it go) turns the flow around; the old owner's updates stop counting.
    LetGo(a, b);
    ASSERT_TRUE(b.client.TakeOwnership(2));
    EXPECT_TRUE(b.client.IsMine(2));
    ASSERT_TRUE(Wait({&a, &b}, [&] { return a.client.OwnerOf(2) == 2; }));
    EXPECT_FALSE(a.client.IsMine(2));
    b.client.SetPosition(2, {3, 0, 3});
    a.client.SetPosition(2, {9, 9, 9});
    ASSERT_TRUE(Wait({&a, &b}, [&] {
        auto p = a.client.GetPosition(2);
        return p && *p == Position{3, 0, 3};
    }));
}

// Object 1 goes a -> b -> a. Taking again what one holds is no change for the other side; a real change makes the
// other side forget the earlier owner's positions until the new owner's first update, even when they look the same
// as what the link heard long ago.
TEST_F(LoopbackTest, AnOwnershipChangeForgetsTheEarlierOwnersPositions) {
    Player a("A"), b("B");
    ASSERT_TRUE(PairUp(a, b, port));
    a.client.RegisterObject(1);
    b.client.RegisterObject(1);
    ASSERT_TRUE(Wait({&a, &b}, [&] { return b.client.OwnerOf(1) == 1; }));
    const Position p1{1, 0, 1}, p2{2, 0, 2}, q{5, 0, 5}, p3{3, 0, 3};
    a.client.SetPosition(1, p1);
    ASSERT_TRUE(Wait({&a, &b}, [&] { return b.client.GetPosition(1) == p1; }));

    // a takes again what it holds and moves it: b keeps following, with no ownership event (a call is the fence).
    b.events.clear();
    b.calls.clear();
    ASSERT_TRUE(a.client.TakeOwnership(1));
    a.client.SetPosition(1, p2);
    ASSERT_TRUE(a.client.SendRpc("Fence", RpcTarget::Others, {}));
    ASSERT_TRUE(Wait({&a, &b}, [&] { return !b.calls.empty() && b.client.GetPosition(1) == p2; }));
    EXPECT_FALSE(b.Has(Kind::ObjectOwnerChanged));

    // b takes it and moves it; then a takes it back and moves it again (each let go by its owner first).
    LetGo(a, b);
    ASSERT_TRUE(b.client.TakeOwnership(1));
    b.client.SetPosition(1, q);
    ASSERT_TRUE(Wait({&a, &b}, [&] { return a.client.GetPosition(1) == q; }));
    LetGo(b, a);
    ASSERT_TRUE(a.client.TakeOwnership(1));
    a.client.SetPosition(1, p3);
    // On b, from the change on, the link shows nothing or a's new position: never p2, from a's earlier turn.
    bool changed = false, sawNothing = false;
    ASSERT_TRUE(Wait({&a, &b}, [&] {
        if (b.client.OwnerOf(1) != 1) return false;
        if (!changed) {
            changed = true;
            EXPECT_TRUE(b.Has(Kind::ObjectOwnerChanged));
        }
        auto p = b.client.GetPosition(1);
        if (!p) {
            sawNothing = true;
            return false;
        }
        EXPECT_EQ(*p, p3);
        return *p == p3;
    }));
    EXPECT_TRUE(sawNothing || b.client.GetPosition(1) == p3);

    // A new owner whose position did not change while it was away still sends it (b's last update of q was
    // long enough ago that its repeats have stopped).
    Wait({&a, &b}, [] { return false; }, 800);
    LetGo(a, b);
    ASSERT_TRUE(b.client.TakeOwnership(1));
    ASSERT_TRUE(Wait({&a, &b}, [&] { return a.client.OwnerOf(1) == 2; }));
    ASSERT_TRUE(Wait({&a, &b}, [&] { return a.client.GetPosition(1) == q; }));
}

TEST_F(LoopbackTest, PositionsAreSmoothedBetweenUpdates) {
    Player a("A"), b("B");
    ASSERT_TRUE(PairUp(a, b, port));
    a.client.RegisterObject(1);
    b.client.RegisterObject(1);
    ASSERT_TRUE(Wait({&a, &b}, [&] { return b.client.OwnerOf(1) == 1; }));
    a.client.SetPosition(1, {0, 0, 0});
    ASSERT_TRUE(Wait({&a, &b}, [&] { return b.client.GetPosition(1).has_value(); }));
    a.client.SetPosition(1, {10, 0, 0});
    // Between the last two updates the other side sees points on the way, never a point off the line.
    bool between = false;
    ASSERT_TRUE(Wait({&a, &b}, [&] {
        auto p = b.client.GetPosition(1);
        EXPECT_GE(p->x, 0);
        EXPECT_LE(p->x, 10);
        if (p->x > 0.01f && p->x < 9.99f) between = true;
        return p->x == 10;
    }));
    EXPECT_TRUE(between);
}

TEST_F(LoopbackTest, ADroppedPlayerRejoinsTheirSeatWithinTheTimeToLive) {
    Player a("A"), b("B");
    ASSERT_TRUE(PairUp(a, b, port, 60000));
    std::string room = a.client.room();
    b.client.CutLink();
    ASSERT_TRUE(Wait({&a, &b}, [&] { return b.Has(Kind::Disconnected) && a.Has(Kind::PlayerLeft); }, 8000));
    EXPECT_EQ(b.First(Kind::Disconnected).cause, DisconnectCause::ConnectionLost);
    EXPECT_TRUE(a.First(Kind::PlayerLeft).inactive);
    EXPECT_FALSE(b.client.IsConnectedAndReady());
    // Calls made while the other is away are not an error for the sender.
    EXPECT_TRUE(a.client.SendRpc("WhileAway", RpcTarget::Others, {}));

    b.client.faults().cut = false;
    a.events.clear();
    b.events.clear();
    ASSERT_TRUE(b.client.ReconnectAndRejoin());
    ASSERT_TRUE(Wait({&a, &b}, [&] { return b.Has(Kind::RoomJoined) && a.Has(Kind::PlayerEntered); }));
    EXPECT_TRUE(b.Has(Kind::Connected));
    EXPECT_TRUE(b.First(Kind::RoomJoined).rejoined);
    EXPECT_TRUE(a.First(Kind::PlayerEntered).rejoined);
    EXPECT_EQ(b.client.room(), room);
    EXPECT_EQ(b.client.localActor(), 2);
    a.client.SendRpc("Back", RpcTarget::Others, {});
    ASSERT_TRUE(Wait({&a, &b}, [&] { return !b.calls.empty(); }));
    EXPECT_EQ(b.calls.back().name, "Back");
}

// On a slow link ENet's own resends back off to seconds apart, and it checks for a silent server only when it
// resends: a cut could go unseen for twice the timeout. The client notices one timeout after it last heard the
// server, on a fast link or a slow one.
TEST_F(LoopbackTest, ACutLinkIsNoticedOneTimeoutAfterTheServerWasLastHeard) {
    for (int delayMs : {0, 400}) {
        SCOPED_TRACE("delay each way " + std::to_string(delayMs) + " ms");
        Player a("A"), b("B");
        ASSERT_TRUE(PairUp(a, b, port));
        b.client.faults().delayMs = delayMs;
        Wait({&a, &b}, [] { return false; }, 3000);  // the link's round trip is measured at its new speed
        ASSERT_FALSE(b.Has(Kind::Disconnected));
        b.client.CutLink();
        const auto cut = std::chrono::steady_clock::now();
        ASSERT_TRUE(Wait({&a, &b}, [&] { return b.Has(Kind::Disconnected); }, 10000));
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - cut);
        const int timeout = QuickSettings("B").peerTimeoutMs;
        // Not a false alarm at once: ENet's own check may come first, from half the timeout on (its minimum).
        EXPECT_GE(ms.count(), timeout / 2 - 500);
        EXPECT_LE(ms.count(), timeout + 1000);
        EXPECT_EQ(b.First(Kind::Disconnected).cause, DisconnectCause::ConnectionLost);
    }
}

TEST_F(LoopbackTest, ASeatIsLostAfterTheTimeToLive) {
    Player a("A"), b("B");
    ASSERT_TRUE(PairUp(a, b, port, 300));
    b.client.CutLink();
    ASSERT_TRUE(Wait({&a, &b}, [&] {
        int lefts = 0;
        for (const auto& e : a.events) lefts += e.kind == Kind::PlayerLeft;
        return lefts == 2 && b.Has(Kind::Disconnected);
    }, 8000));
    b.client.faults().cut = false;
    b.events.clear();
    ASSERT_TRUE(b.client.ReconnectAndRejoin());
    ASSERT_TRUE(Wait({&a, &b}, [&] { return b.Has(Kind::JoinFailed); }));
    EXPECT_EQ(b.First(Kind::JoinFailed).reason, Reason::SeatLost);
    EXPECT_FALSE(b.client.ReconnectAndRejoin()) << "no seat to go back to";
}

// Both ends wait longer for acknowledgements here, so heavy loss slows the calls down without cutting the link.
TEST_F(NetFixture, ReliableCallsSurviveLossAndDelay) {
    server::ServerConfig config = QuietServer();
    config.peerTimeoutMs = 20000;
    server::EmbeddedServer server;
    std::string error;
    ASSERT_TRUE(server.Start(config, error)) << error;
    auto patient = [](const std::string& nick) {
        ClientSettings s = QuickSettings(nick);
        s.peerTimeoutMs = 20000;
        return s;
    };
    Player a("A", patient("A")), b("B", patient("B"));
    ASSERT_TRUE(PairUp(a, b, server.ports().front()));
    a.client.faults() = {0.25, 20, false};
    b.client.faults() = {0.25, 20, false};
    for (int i = 0; i < 100; ++i) {
        a.client.SendRpc("Step", RpcTarget::Others, {std::int32_t{i}});
        Wait({&a, &b}, [] { return false; }, 2);
    }
    ASSERT_TRUE(Wait({&a, &b}, [&] { return b.calls.size() == 100; }, 20000));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(std::get<std::int32_t>(b.calls[i].args[0]), i);
    EXPECT_FALSE(b.Has(Kind::Disconnected));
    EXPECT_GT(a.client.droppedByFaults() + b.client.droppedByFaults(), 10u) << "the fault switch dropped datagrams";
}

TEST_F(LoopbackTest, AServerShutdownReachesTheClientsAsItsCause) {
    Player a("A");
    ASSERT_TRUE(a.client.Connect("127.0.0.1", port));
    ASSERT_TRUE(Wait({&a}, [&] { return a.Has(Kind::Connected); }));
    std::thread stopper([&] { server.Stop(); });
    bool got = Wait({&a}, [&] { return a.Has(Kind::Disconnected); }, 5000);
    stopper.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(a.First(Kind::Disconnected).cause, DisconnectCause::ServerShutdown);
    EXPECT_EQ(a.First(Kind::Disconnected).text, "the server is shutting down");
}

// With a server that would take 20 s to notice a silent client, the other player learns of a disconnect only if
// the goodbye got through (here through the fault switch, which is open).
TEST_F(NetFixture, ADisconnectReachesTheServerAtOnce) {
    server::ServerConfig config = QuietServer();
    config.peerTimeoutMs = 20000;
    server::EmbeddedServer server;
    std::string error;
    ASSERT_TRUE(server.Start(config, error)) << error;
    Player a("A"), b("B");
    ASSERT_TRUE(PairUp(a, b, server.ports().front()));
    b.client.Disconnect();
    auto events = b.client.Poll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Disconnected);
    EXPECT_EQ(events[0].cause, DisconnectCause::ClientRequest);
    ASSERT_TRUE(Wait({&a}, [&] { return a.Has(Kind::PlayerLeft); }, 5000));
    EXPECT_TRUE(a.First(Kind::PlayerLeft).inactive) << "the seat is kept for the time-to-live";
}

TEST_F(NetFixture, AnAppIdTheServerDoesNotServeIsRefusedWithTheReason) {
    server::EmbeddedServer server;
    std::string error;
    ASSERT_TRUE(server.Start(QuietServer(), error)) << error;
    ClientSettings settings = QuickSettings("X");
    settings.appId = "another-game";
    Player x("X", settings);
    ASSERT_TRUE(x.client.Connect("127.0.0.1", server.ports().front()));
    ASSERT_TRUE(Wait({&x}, [&] { return x.Has(Kind::Disconnected); }));
    EXPECT_FALSE(x.Has(Kind::Connected));
    EXPECT_EQ(x.First(Kind::Disconnected).cause, DisconnectCause::Refused);
    EXPECT_EQ(x.First(Kind::Disconnected).text, "application \"another-game\" is not served here");
}

TEST_F(NetFixture, NoServerAndNoWayToStartOneIsServerUnreachable) {
    Player a("A");
    ASSERT_TRUE(a.client.Connect("127.0.0.1", FreeUdpPort()));
    ASSERT_TRUE(Wait({&a}, [&] { return a.Has(Kind::Disconnected); }, 5000));
    EXPECT_EQ(a.First(Kind::Disconnected).cause, DisconnectCause::ServerUnreachable);
}

// No set-up on one machine: the first window finds no server and hosts one itself; the second joins it.
TEST_F(NetFixture, TheFirstClientOnAMachineHostsAndTheSecondJoinsIt) {
    std::uint16_t port = FreeUdpPort();
    server::EmbeddedServer hosted;
    int starts = 0;
    auto settingsFor = [&](const std::string& nick) {
        ClientSettings s = QuickSettings(nick);
        s.startLocalServer = [&](std::uint16_t p) {
            ++starts;
            server::ServerConfig config = QuietServer();
            config.port = p;
            std::string error;
            return hosted.Start(config, error);
        };
        return s;
    };
    Player a("A", settingsFor("A")), b("B", settingsFor("B"));
    ASSERT_TRUE(a.client.Connect("127.0.0.1", port));
    ASSERT_TRUE(Wait({&a}, [&] { return a.Has(Kind::Connected); }, 8000));
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(hosted.running());
    a.client.JoinRandomRoom();
    ASSERT_TRUE(Wait({&a}, [&] { return a.Has(Kind::JoinRandomFailed); }));
    a.client.CreateRoom({2, 60000, true, true});
    ASSERT_TRUE(Wait({&a}, [&] { return a.Has(Kind::RoomJoined); }));

    ASSERT_TRUE(b.client.Connect("127.0.0.1", port));
    ASSERT_TRUE(Wait({&a, &b}, [&] { return b.Has(Kind::Connected); }));
    EXPECT_EQ(starts, 1) << "the second client found the first one's server";
    b.client.JoinRandomRoom();
    ASSERT_TRUE(Wait({&a, &b}, [&] { return b.Has(Kind::RoomJoined) && a.Has(Kind::PlayerEntered); }));
    EXPECT_EQ(a.client.room(), b.client.room());
}

}  // namespace
}  // namespace carrom::testing
