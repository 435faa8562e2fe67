// The room service's rules without a network: rooms, matchmaking, seats kept for the time-to-live and rejoined,
// ownership, relay, and what each kind of bad message gets.
#include <gtest/gtest.h>

#include <map>

#include "server/RoomService.h"

namespace carrom::server {
namespace {

using namespace carrom::net;

// Keeps what the service sends, decoded, per client.
class FakeOutbox : public Outbox {
public:
    // Every message the service sends is decoded again and filed under its client in the order
    // sent, so the tests compare typed messages and can check their order. A message that does not
    // decode fails the test and is not stored, because ASSERT_TRUE returns from Send.
    void Send(ClientId client, Channel channel, const std::vector<std::uint8_t>& bytes) override {
        Decoded d = Decode(bytes);
        ASSERT_TRUE(d.message) << d.error;
        // The channel the service names must be the one that belongs to the message's type.
        EXPECT_EQ(ChannelOf(*d.message), channel);
        inbox[client].push_back(*d.message);
    }
    // Only notes the close. The client's inbox stays readable, so a Refused sent to it can still
    // be checked, and the service hears of no disconnect until a test calls OnDisconnect.
    void Close(ClientId client) override { closed[client] = true; }

    // Picks one message type out of a client's inbox, as copies in sending order. A client that
    // was sent nothing gives an empty vector.
    template <class M>
    std::vector<M> Of(ClientId client) const {
        std::vector<M> out;
        auto it = inbox.find(client);
        if (it == inbox.end()) return out;
        for (const auto& m : it->second) {
            if (auto* p = std::get_if<M>(&m)) out.push_back(*p);
        }
        return out;
    }
    // The newest message of a type. When there is none the test fails but runs on with a
    // default-built M, so M must be default constructible and back() is not called on an empty
    // vector.
    template <class M>
    M Last(ClientId client) const {
        auto all = Of<M>(client);
        EXPECT_FALSE(all.empty()) << "no " << NameOf(Message(M{})) << " to client " << client;
        return all.empty() ? M{} : all.back();
    }
    // Empties the inboxes only; the closed marks stay until a test clears them too.
    void Clear() { inbox.clear(); }

    std::map<ClientId, std::vector<Message>> inbox;
    std::map<ClientId, bool> closed;
};

class RoomServiceTest : public ::testing::Test {
public:  // the bad-message table drives the fixture from lambdas
    RoomServiceTest() : service(Config(), outbox, directory, [this](const std::string& l) { log.push_back(l); }) {}

    // Limits small enough to reach in a few lines: the fourth room and the seventh client are
    // refused. A test that needs more than six clients at once has to raise maxClients.
    static ServiceConfig Config() {
        ServiceConfig c;
        c.node = "n";
        c.maxRooms = 3;
        c.maxClients = 6;
        return c;
    }
    // Sends a message as the client would, encoded and on the channel of its type. The assertion
    // leaves only this helper, not the test that called it.
    template <class M>
    void From(ClientId id, const M& m) {
        auto bytes = EncodeOrEmpty(m);
        ASSERT_FALSE(bytes.empty());
        service.OnPacket(id, M::channel, bytes, now);
    }
    // Hands over bytes as they are, for what From cannot produce: garbage, cut-off messages and a
    // message on the wrong channel.
    void Raw(ClientId id, Channel channel, std::vector<std::uint8_t> bytes) { service.OnPacket(id, channel, bytes, now); }
    // A connected, welcomed client.
    void Join(ClientId id, const std::string& nick = "") {
        // The inbox must hold exactly one Welcome afterwards, so an id can join a second time only
        // after outbox.Clear().
        ASSERT_TRUE(service.OnConnect(id, now));
        From(id, Hello{kProtocolVersion, "carrom", nick.empty() ? "Guest" + std::to_string(id) : nick});
        ASSERT_EQ(outbox.Of<Welcome>(id).size(), 1u);
    }
    void Create(ClientId id, std::int32_t ttl = 60000) { From(id, CreateRoom{{2, ttl, true, true}}); }
    // Two players in one room: 1 created it, 2 joined at random.
    void Pair(std::int32_t ttl = 60000) {
        // The order matters: the room has to exist before client 2 asks for a random one, or it
        // would get NoOpenRoom. Client 1 becomes actor 1 and the owner, client 2 becomes actor 2.
        Join(1);
        Join(2);
        Create(1, ttl);
        From(2, JoinRandom{});
        ASSERT_EQ(outbox.Last<RoomJoined>(2).room, outbox.Last<RoomJoined>(1).room);
    }
    // Removal takes both a Refused with its reason and a close; either one alone does not count.
    bool Kicked(ClientId id) const { return outbox.closed.count(id) && !outbox.Of<Refused>(id).empty(); }

    // The outbox, the directory and the log are declared before the service because members are
    // built in this order and destroyed in reverse. The service is handed the first two, and its
    // log callback writes to the third.
    FakeOutbox outbox;
    MemoryDirectory directory{"n"};
    std::vector<std::string> log;
    RoomService service;
    // The clock in milliseconds, handed to the service with each event. It stands still unless a
    // test moves it, so time limits are exact and nothing has to sleep.
    std::int64_t now = 1000;
};

TEST_F(RoomServiceTest, CreateAndJoinRandomMakeOneRoomOfTwo) {
    Pair();
    auto a = outbox.Last<RoomJoined>(1), b = outbox.Last<RoomJoined>(2);
    EXPECT_EQ(a.actor, 1);
    EXPECT_EQ(b.actor, 2);
    EXPECT_EQ(a.owner, 1);
    EXPECT_EQ(b.owner, 1);
    EXPECT_NE(a.rejoinToken, b.rejoinToken);
    EXPECT_EQ(a.rejoinToken.size(), 32u);
    ASSERT_EQ(b.players.size(), 2u);
    EXPECT_EQ(outbox.Last<PlayerEntered>(1).player.nickname, "Guest2");
    // The newcomer is not told of its own entry; it learns who is there from the player list in
    // its RoomJoined.
    EXPECT_TRUE(outbox.Of<PlayerEntered>(2).empty());
    EXPECT_EQ(log.front(), "room " + a.room + " opened by client 1 (Guest1)");
}

TEST_F(RoomServiceTest, NoOpenRoomIsItsOwnAnswer) {
    Join(1);
    From(1, JoinRandom{});
    auto f = outbox.Last<JoinFailed>(1);
    EXPECT_EQ(f.reason, static_cast<std::uint8_t>(Reason::NoOpenRoom));
    EXPECT_EQ(f.text, "no open room");
}

TEST_F(RoomServiceTest, MatchmakingTakesTheOldestVisibleOpenRoomWithASeat) {
    for (ClientId id = 1; id <= 5; ++id) Join(id);
    Create(1);
    // The rooms open at 1000, 1010 and 1020, so their ages differ. Clients 4 and 5 fill the first
    // two, which leaves client 6 only the invisible one, and that does not count as open.
    now += 10;
    Create(2);
    now += 10;
    From(3, CreateRoom{{2, 60000, false, true}});  // invisible
    std::string first = outbox.Last<RoomJoined>(1).room, second = outbox.Last<RoomJoined>(2).room;
    From(4, JoinRandom{});
    EXPECT_EQ(outbox.Last<RoomJoined>(4).room, first);
    From(5, JoinRandom{});
    EXPECT_EQ(outbox.Last<RoomJoined>(5).room, second);
    Join(6);
    From(6, JoinRandom{});
    EXPECT_EQ(outbox.Last<JoinFailed>(6).reason, static_cast<std::uint8_t>(Reason::NoOpenRoom));
}

TEST_F(RoomServiceTest, TheOwnerMakesTheRoomInvisible) {
    Join(1);
    Join(2);
    Create(1);
    From(1, SetRoomProps{false, true});
    EXPECT_EQ(outbox.Last<RoomPropsChanged>(1).visible, false);
    From(2, JoinRandom{});
    EXPECT_EQ(outbox.Last<JoinFailed>(2).reason, static_cast<std::uint8_t>(Reason::NoOpenRoom));
    From(1, SetRoomProps{true, true});
    From(2, JoinRandom{});
    EXPECT_EQ(outbox.Of<RoomJoined>(2).size(), 1u);
}

TEST_F(RoomServiceTest, ADropKeepsTheSeatForItsTimeToLiveAndTheTokenTakesItBack) {
    Pair(60000);
    std::string room = outbox.Last<RoomJoined>(2).room, token = outbox.Last<RoomJoined>(2).rejoinToken;
    // The seat of actor 2 is now kept for 60000 ms, from 1000 to 61000. PlayerLeft with inactive
    // set tells the other player that it may still come back.
    service.OnDisconnect(2, now);
    auto left = outbox.Last<PlayerLeft>(1);
    EXPECT_EQ(left.actor, 2);
    EXPECT_TRUE(left.inactive);
    // Nobody else can take the seat: the room is full while it is kept.
    Join(3);
    From(3, JoinRandom{});
    EXPECT_EQ(outbox.Last<JoinFailed>(3).reason, static_cast<std::uint8_t>(Reason::NoOpenRoom));
    From(3, Rejoin{room, "not-the-token"});
    EXPECT_EQ(outbox.Last<JoinFailed>(3).reason, static_cast<std::uint8_t>(Reason::SeatLost));

    // The clock reaches 60000, one second before the seat runs out, so this Tick must not free it.
    // Client 4 then takes the seat with the token and is actor 2 again: the seat belongs to the
    // token, not to the connection.
    now += 59000;
    service.Tick(now);
    Join(4);
    From(4, Rejoin{room, token});
    auto back = outbox.Last<RoomJoined>(4);
    EXPECT_TRUE(back.rejoined);
    EXPECT_EQ(back.actor, 2);
    auto entered = outbox.Last<PlayerEntered>(1);
    EXPECT_EQ(entered.player.actor, 2);
    EXPECT_TRUE(entered.rejoined);
}

TEST_F(RoomServiceTest, ASeatWhoseTimeToLiveRunsOutIsFreed) {
    Pair(2000);
    std::string room = outbox.Last<RoomJoined>(2).room, token = outbox.Last<RoomJoined>(2).rejoinToken;
    service.OnDisconnect(2, now);
    // One millisecond past the 2000 ms the seat is kept; the Tick is what frees it.
    now += 2001;
    service.Tick(now);
    auto left = outbox.Of<PlayerLeft>(1);
    // One departure is announced twice: first as inactive when the link drops, then as final when
    // the seat is freed.
    ASSERT_EQ(left.size(), 2u);
    EXPECT_FALSE(left.back().inactive);
    Join(3);
    From(3, Rejoin{room, token});
    EXPECT_EQ(outbox.Last<JoinFailed>(3).reason, static_cast<std::uint8_t>(Reason::SeatLost));
    // The freed seat is open to a random join again.
    From(3, JoinRandom{});
    EXPECT_EQ(outbox.Last<RoomJoined>(3).room, room);
}

TEST_F(RoomServiceTest, BothPlayersDroppingAtOnceKeepTheRoomUntilTheirSeatsRunOut) {
    Pair(10000);
    std::string room = outbox.Last<RoomJoined>(1).room;
    std::string token1 = outbox.Last<RoomJoined>(1).rejoinToken, token2 = outbox.Last<RoomJoined>(2).rejoinToken;
    service.OnDisconnect(2, now);
    service.OnDisconnect(1, now);
    EXPECT_EQ(service.stats().rooms, 1u) << "both seats are kept";
    now += 5000;
    service.Tick(now);
    Join(3);
    From(3, Rejoin{room, token1});
    ASSERT_EQ(outbox.Of<RoomJoined>(3).size(), 1u);
    EXPECT_TRUE(outbox.Last<RoomJoined>(3).rejoined);
    EXPECT_EQ(outbox.Last<RoomJoined>(3).actor, 1);
    Join(4);
    From(4, Rejoin{room, token2});
    ASSERT_EQ(outbox.Of<RoomJoined>(4).size(), 1u);
    EXPECT_EQ(outbox.Last<RoomJoined>(4).actor, 2);

    // Both drop again; this time neither comes back, and the room closes when the last seat runs out.
    service.OnDisconnect(3, now);
    now += 3000;
    service.OnDisconnect(4, now);
    now += 8000;
    service.Tick(now);
    EXPECT_EQ(service.stats().rooms, 1u) << "the second seat is still kept";
    now += 3000;
    service.Tick(now);
    EXPECT_EQ(service.stats().rooms, 0u);
    EXPECT_EQ(log.back(), "room " + room + " closed");
    Join(5);
    From(5, Rejoin{room, outbox.Last<RoomJoined>(4).rejoinToken});
    EXPECT_EQ(outbox.Last<JoinFailed>(5).reason, static_cast<std::uint8_t>(Reason::SeatLost));
}

TEST_F(RoomServiceTest, ARejoinTokenServesOnce) {
    Pair();
    std::string room = outbox.Last<RoomJoined>(2).room, first = outbox.Last<RoomJoined>(2).rejoinToken;
    service.OnDisconnect(2, now);
    Join(3);
    From(3, Rejoin{room, first});
    std::string second = outbox.Last<RoomJoined>(3).rejoinToken;
    EXPECT_NE(second, first) << "a rejoin hands out a new token";
    EXPECT_EQ(second.size(), 32u);
    service.OnDisconnect(3, now);
    Join(4);
    From(4, Rejoin{room, first});
    EXPECT_EQ(outbox.Last<JoinFailed>(4).reason, static_cast<std::uint8_t>(Reason::SeatLost)) << "the old token is spent";
    From(4, Rejoin{room, second});
    EXPECT_TRUE(outbox.Last<RoomJoined>(4).rejoined);
}

TEST_F(RoomServiceTest, ALeaveFreesTheSeatAndHandsOverTheRoomAndItsObjects) {
    Pair();
    // Registering an object makes the sender its owner, and the other player is told: object 5
    // belongs to actor 1. After the leave it must pass to actor 2 along with the room.
    From(1, RegisterObject{5});
    EXPECT_EQ(outbox.Last<ObjectOwner>(2).object, (ObjectOwnerInfo{5, 1}));
    From(1, LeaveRoom{});
    EXPECT_FALSE(outbox.Last<PlayerLeft>(2).inactive);
    EXPECT_EQ(outbox.Last<OwnerChanged>(2).owner, 2);
    EXPECT_EQ(outbox.Last<ObjectOwner>(2).object, (ObjectOwnerInfo{5, 2}));
}

TEST_F(RoomServiceTest, ARejoinFromANewConnectionReplacesTheOldOne) {
    Pair();
    auto joined = outbox.Last<RoomJoined>(2);
    Join(3);
    From(3, Rejoin{joined.room, joined.rejoinToken});
    EXPECT_TRUE(outbox.Last<RoomJoined>(3).rejoined);
    EXPECT_EQ(outbox.Last<Refused>(2).reason, static_cast<std::uint8_t>(Reason::Replaced));
    // The old connection's end does not empty the seat the new one holds.
    service.OnDisconnect(2, now);
    From(1, SendRpc{"Ping", 0, {}});
    EXPECT_EQ(outbox.Of<RpcFrom>(3).size(), 1u);
}

TEST_F(RoomServiceTest, CallsGoToTheOtherPlayerInOrder) {
    Pair();
    for (int i = 0; i < 50; ++i) From(1, SendRpc{"Step", static_cast<std::uint8_t>(i % 2), {std::int32_t{i}}});
    auto got = outbox.Of<RpcFrom>(2);
    ASSERT_EQ(got.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(got[i].actor, 1);
        EXPECT_EQ(std::get<std::int32_t>(got[i].args[0]), i);
    }
    // The target is honoured: the calls "to all" (odd steps) come back to the sender too, in order, the calls
    // "to the others" do not.
    auto echoed = outbox.Of<RpcFrom>(1);
    ASSERT_EQ(echoed.size(), 25u);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(std::get<std::int32_t>(echoed[i].args[0]), 2 * i + 1);
}

TEST_F(RoomServiceTest, OnlyTheOwnersPositionsGoThrough) {
    Pair();
    From(1, RegisterObject{1});
    From(1, RegisterObject{2});
    From(1, ReleaseObjects{});  // ownership passes only from its owner
    From(2, TakeOwnership{2});
    EXPECT_EQ(outbox.Last<ObjectOwner>(1).object, (ObjectOwnerInfo{2, 2}));
    From(1, PushPositions{{{1, {1, 0, 1}}, {2, {9, 9, 9}}}});
    auto seen = outbox.Last<PositionsFrom>(2);
    ASSERT_EQ(seen.objects.size(), 1u);
    EXPECT_EQ(seen.objects[0].id, 1);
    From(2, PushPositions{{{1, {5, 5, 5}}}});
    EXPECT_TRUE(outbox.Of<PositionsFrom>(1).empty());
    EXPECT_FALSE(Kicked(2)) << "a stale update after an ownership change is not an offence";
}

TEST_F(RoomServiceTest, RoomsDoNotSeeEachOther) {
    Pair();
    Join(3);
    Join(4);
    Create(3);
    From(4, JoinRandom{});
    From(1, SendRpc{"Ping", 0, {}});
    From(3, SendRpc{"Pong", 0, {}});
    EXPECT_EQ(outbox.Last<RpcFrom>(2).name, "Ping");
    EXPECT_EQ(outbox.Of<RpcFrom>(2).size(), 1u);
    EXPECT_EQ(outbox.Last<RpcFrom>(4).name, "Pong");
}

TEST_F(RoomServiceTest, LimitsOnRoomsAndClients) {
    for (ClientId id = 1; id <= 4; ++id) Join(id);
    for (ClientId id = 1; id <= 4; ++id) Create(id);
    EXPECT_EQ(outbox.Last<JoinFailed>(4).reason, static_cast<std::uint8_t>(Reason::RoomsFull));
    // Four clients are already connected, so these two fill the six places. The seventh is turned
    // away in OnConnect, before any Hello.
    Join(5);
    Join(6);
    EXPECT_FALSE(service.OnConnect(7, now));
    EXPECT_EQ(outbox.Last<Refused>(7).reason, static_cast<std::uint8_t>(Reason::ServerFull));
    EXPECT_TRUE(outbox.closed[7]);
}

TEST_F(RoomServiceTest, HandshakeRefusals) {
    struct Case {
        const char* what;
        Hello hello;
        Reason reason;
        const char* logged;
    };
    std::vector<Case> cases{
        {"an old protocol", {0, "carrom", "n"}, Reason::Version, "protocol version 0 is not this server's "},
        {"another game", {kProtocolVersion, "other", "n"}, Reason::Version, "application \"other\" is not served here"},
        {"an empty nickname", {kProtocolVersion, "carrom", ""}, Reason::BadMessage, "a bad nickname"},
        {"a control character", {kProtocolVersion, "carrom", "a\nb"}, Reason::BadMessage, "a bad nickname"},
    };
    ClientId id = 10;
    for (const auto& c : cases) {
        ++id;
        service.OnConnect(id, now);
        From(id, c.hello);
        EXPECT_TRUE(outbox.Of<Welcome>(id).empty()) << c.what;
        EXPECT_EQ(outbox.Last<Refused>(id).reason, static_cast<std::uint8_t>(c.reason)) << c.what;
        EXPECT_NE(log.back().find(c.logged), std::string::npos) << c.what << ": " << log.back();
        service.OnDisconnect(id, now);
    }
}

TEST_F(RoomServiceTest, AClientThatNeverSaysHelloIsClosed) {
    service.OnConnect(1, now);
    // Silence brings no packet that could trigger a check, so the wait for a Hello has to be ended
    // by Tick.
    now += 5001;
    service.Tick(now);
    EXPECT_TRUE(Kicked(1));
}

// Each bad message removes its sender with a reason in the log, and leaves the other room alone.
TEST_F(RoomServiceTest, BadMessagesRemoveOnlyTheirSender) {
    struct Case {
        const char* what;
        std::function<void(RoomServiceTest&)> send;  // client 1 sends it, in a room with client 2
        const char* logged;
    };
    std::vector<Case> cases{
        {"garbage", [](auto& t) { t.Raw(1, Channel::Reliable, {0xEE, 1, 2}); }, "unknown message id"},
        {"a truncated call", [](auto& t) { t.Raw(1, Channel::Reliable, {MessageId<SendRpc>(), 9, 0, 'a'}); }, "past the end"},
        {"a server's message", [](auto& t) { t.From(1, Welcome{1, "x"}); }, "is the server's to send"},
        {"positions on the reliable channel",
         [](auto& t) { t.Raw(1, Channel::Reliable, EncodeOrEmpty(PushPositions{})); }, "wrong channel"},
        {"a second hello", [](auto& t) { t.From(1, Hello{kProtocolVersion, "carrom", "again"}); }, "a second hello"},
        {"room options out of bounds", [](auto& t) { t.From(1, LeaveRoom{}); t.From(1, CreateRoom{{3, 60000, true, true}}); },
         "room options out of bounds"},
        {"a negative time-to-live", [](auto& t) { t.From(1, LeaveRoom{}); t.From(1, CreateRoom{{2, -1, true, true}}); },
         "room options out of bounds"},
        {"room changes by the other player", [](auto& t) { t.From(2, LeaveRoom{}); t.From(1, LeaveRoom{});
             t.Create(2); t.From(1, JoinRandom{}); t.From(1, SetRoomProps{false, false}); },
         "only the room owner changes the room"},
        {"ownership of an unknown object", [](auto& t) { t.From(1, TakeOwnership{77}); }, "unknown object"},
        {"a call outside a room", [](auto& t) { t.From(1, LeaveRoom{}); t.From(1, SendRpc{"x", 0, {}}); }, "outside a room"},
        {"too many objects", [](auto& t) { for (std::uint16_t i = 0; i <= 64; ++i) t.From(1, RegisterObject{i}); },
         "too many objects"},
        {"over the message budget", [](auto& t) { for (int i = 0; i < 201; ++i) t.From(1, SendRpc{"x", 0, {}}); },
         "over its message budget"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        outbox.Clear();
        outbox.closed.clear();
        Pair();
        Join(3);
        Join(4);
        Create(3);
        From(4, JoinRandom{});
        c.send(*this);
        EXPECT_TRUE(Kicked(1));
        EXPECT_NE(log.back().find(c.logged), std::string::npos) << log.back();
        EXPECT_FALSE(outbox.closed.count(3) || outbox.closed.count(4)) << "the other room was touched";
        // The kicked client's later messages do nothing.
        From(1, SendRpc{"after", 0, {}});
        for (ClientId id : {2u, 3u, 4u}) {
            for (const auto& r : outbox.Of<RpcFrom>(id)) EXPECT_NE(r.name, "after");
        }
        for (ClientId id : {1u, 2u, 3u, 4u}) service.OnDisconnect(id, now);
        now += 60001;  // the seats kept for the dropped players run out
        service.Tick(now);
        EXPECT_EQ(service.stats().rooms, 0u);
    }
}

TEST_F(RoomServiceTest, TheBudgetRefillsAtItsRate) {
    Pair();
    // Sends 500 calls in all, far more than the 201 that get a client removed when time stands
    // still. Each second between the bursts of 100 must give back enough for the next one.
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 100; ++i) From(1, SendRpc{"x", 0, {}});
        now += 1000;
    }
    EXPECT_FALSE(Kicked(1));
}

TEST_F(RoomServiceTest, TheServersOwnStallIsNotChargedToAClientThatKeptItsRate) {
    // Sent at 50 a second during a 4.5 s stall of the server, all arriving at once: 225 messages.
    struct Case {
        const char* what;
        int sent;
        bool kicked;
    };
    for (const Case& c : {Case{"half the rate", 225, false}, Case{"beyond the rate and the burst", 700, true}}) {
        SCOPED_TRACE(c.what);
        outbox.Clear();
        outbox.closed.clear();
        Pair();
        now += 4500;
        service.NoteStall(4500);
        for (int i = 0; i < c.sent; ++i) From(1, SendRpc{"x", 0, {}});
        EXPECT_EQ(Kicked(1), c.kicked);
        // After the backlog the ordinary budget holds again: a burst over it is still refused.
        if (!c.kicked) {
            now += 10;
            for (int i = 0; i < 700; ++i) From(1, SendRpc{"x", 0, {}});
            EXPECT_TRUE(Kicked(1));
        }
        for (ClientId id : {1u, 2u}) service.OnDisconnect(id, now);
        now += 60001;
        service.Tick(now);
    }
}

TEST_F(RoomServiceTest, ShutdownTellsEveryClient) {
    Pair();
    service.Shutdown();
    // Both clients get a reason as well as the close, so a client can tell a shutdown from a lost
    // link.
    for (ClientId id : {1u, 2u}) {
        EXPECT_EQ(outbox.Last<Refused>(id).reason, static_cast<std::uint8_t>(Reason::ShuttingDown));
        EXPECT_TRUE(outbox.closed[id]);
    }
    EXPECT_TRUE(directory.OpenRooms().empty());
}

// Two players found no room at the same moment and each made one: the younger room's player asks for an older
// room and moves into it (its own room closes); the older room's player has none older and stays.
TEST_F(RoomServiceTest, ThePlayerAloneInTheYoungerRoomMovesIntoTheOlderOne) {
    Join(1);
    Join(2);
    Create(1);
    now += 10;
    Create(2);
    const std::string older = outbox.Last<RoomJoined>(1).room, younger = outbox.Last<RoomJoined>(2).room;
    ASSERT_NE(older, younger);

    From(1, JoinOlderRoom{});
    EXPECT_EQ(outbox.Last<JoinFailed>(1).op, static_cast<std::uint8_t>(JoinOp::Older));
    EXPECT_EQ(outbox.Last<JoinFailed>(1).reason, static_cast<std::uint8_t>(Reason::NoOpenRoom));

    From(2, JoinOlderRoom{});
    EXPECT_EQ(outbox.Last<RoomJoined>(2).room, older);
    EXPECT_EQ(outbox.Last<RoomJoined>(2).actor, 2);
    EXPECT_EQ(outbox.Last<PlayerEntered>(1).player.actor, 2);
    EXPECT_EQ(service.stats().rooms, 1u);
    EXPECT_TRUE(directory.OpenRooms().empty());
    EXPECT_FALSE(Kicked(2));

    // In a room of two nobody moves any more.
    outbox.Clear();
    From(2, JoinOlderRoom{});
    EXPECT_EQ(outbox.Last<JoinFailed>(2).op, static_cast<std::uint8_t>(JoinOp::Older));
    EXPECT_TRUE(outbox.Of<RoomJoined>(2).empty());
}

// Only an older room that is listed counts: a hidden one, or a room made after the asker's, is not moved into.
TEST_F(RoomServiceTest, AnOlderRoomMustBeListedAndOlder) {
    for (ClientId id = 1; id <= 3; ++id) Join(id);
    From(1, CreateRoom{{2, 60000, false, true}});  // hidden, made first
    now += 10;
    Create(2);
    now += 10;
    Create(3);
    From(2, JoinOlderRoom{});
    EXPECT_EQ(outbox.Last<JoinFailed>(2).op, static_cast<std::uint8_t>(JoinOp::Older));
    From(3, JoinOlderRoom{});
    EXPECT_EQ(outbox.Last<RoomJoined>(3).room, outbox.Last<RoomJoined>(2).room);
    // Outside a room the question has no answer but "none".
    Join(4);
    From(4, JoinOlderRoom{});
    EXPECT_EQ(outbox.Last<JoinFailed>(4).op, static_cast<std::uint8_t>(JoinOp::Older));
}

// A private room: its maker gets a code; a random join never finds it; the code seats a friend; a wrong code, a
// full room and a closed room's code each get their own answer.
TEST_F(RoomServiceTest, APrivateRoomIsFoundByItsCodeOnly) {
    for (ClientId id = 1; id <= 4; ++id) Join(id);
    From(1, CreateRoom{{2, 60000, false, true, true}});
    const RoomJoined made = outbox.Last<RoomJoined>(1);
    ASSERT_EQ(made.code.size(), kRoomCodeLength);
    for (char ch : made.code) EXPECT_NE(std::string(kRoomCodeLetters).find(ch), std::string::npos) << made.code;
    EXPECT_TRUE(made.options.isPrivate);

    From(2, JoinRandom{});
    EXPECT_EQ(outbox.Last<JoinFailed>(2).reason, static_cast<std::uint8_t>(Reason::NoOpenRoom));
    // Even made visible by its owner, it is not listed.
    From(1, SetRoomProps{true, true});
    From(2, JoinRandom{});
    EXPECT_TRUE(outbox.Of<RoomJoined>(2).empty());

    struct Case {
        const char* what;
        std::string code;
        Reason reason;
    };
    std::string wrong = made.code;
    wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
    for (const Case& c : {Case{"a wrong code", wrong, Reason::NoSuchCode}, Case{"an empty code", "", Reason::NoSuchCode}}) {
        From(3, JoinByCode{c.code});
        EXPECT_EQ(outbox.Last<JoinFailed>(3).op, static_cast<std::uint8_t>(JoinOp::Code)) << c.what;
        EXPECT_EQ(outbox.Last<JoinFailed>(3).reason, static_cast<std::uint8_t>(c.reason)) << c.what;
    }
    From(3, JoinByCode{made.code});
    EXPECT_EQ(outbox.Last<RoomJoined>(3).room, made.room);
    EXPECT_EQ(outbox.Last<RoomJoined>(3).code, made.code);
    EXPECT_EQ(outbox.Last<PlayerEntered>(1).player.actor, 2);

    From(4, JoinByCode{made.code});
    EXPECT_EQ(outbox.Last<JoinFailed>(4).reason, static_cast<std::uint8_t>(Reason::RoomTaken));

    // Both leave: the room closes and its code finds nothing.
    From(1, LeaveRoom{});
    From(3, LeaveRoom{});
    From(4, JoinByCode{made.code});
    EXPECT_EQ(outbox.Last<JoinFailed>(4).reason, static_cast<std::uint8_t>(Reason::NoSuchCode));
    EXPECT_FALSE(Kicked(4));
}

// Ownership passes only from its owner: a member's request for an object another active member holds is refused
// with the real owner (and the member is not removed); after the owner's release it is granted; an owner that has
// dropped out no longer holds anything back.
TEST_F(RoomServiceTest, OwnershipPassesOnlyFromItsOwner) {
    Pair();
    From(1, RegisterObject{100});
    ASSERT_EQ(outbox.Last<ObjectOwner>(2).object.owner, 1);
    outbox.Clear();
    From(2, TakeOwnership{100});
    EXPECT_EQ(outbox.Last<ObjectOwner>(2).object.owner, 1);
    EXPECT_TRUE(outbox.Of<ObjectOwner>(1).empty()) << "nothing changed for the owner";
    EXPECT_FALSE(Kicked(2));

    From(1, ReleaseObjects{});
    From(2, TakeOwnership{100});
    EXPECT_EQ(outbox.Last<ObjectOwner>(1).object.owner, 2);
    // The new owner holds it as firmly: the old one cannot take it back unasked.
    outbox.Clear();
    From(1, TakeOwnership{100});
    EXPECT_EQ(outbox.Last<ObjectOwner>(1).object.owner, 2);

    // The owner drops out (its seat kept): the other may take what it held.
    service.OnDisconnect(2, now);
    outbox.Clear();
    From(1, TakeOwnership{100});
    EXPECT_EQ(outbox.Last<ObjectOwner>(1).object.owner, 1);
}

}  // namespace
}  // namespace carrom::server

namespace carrom::server {
namespace {

// A directory that answers a claim only when told: the room service's view of a Redis that is slow or hangs.
class DeferredDirectory : public MemoryDirectory {
public:
    using MemoryDirectory::MemoryDirectory;
    void ClaimRandomThen(ClaimDone done) override { waiting.push_back(std::move(done)); }
    void Answer() {
        auto all = std::move(waiting);
        waiting.clear();
        for (auto& done : all) {
            std::string error;
            auto claim = ClaimRandom(error);
            done(claim, error);
        }
    }
    std::vector<ClaimDone> waiting;
};

TEST(RoomServiceWaitingForTheDirectory, AJoinWaitsAloneAndNothingElseStartsMeanwhile) {
    FakeOutbox outbox;
    DeferredDirectory directory{"n"};
    ServiceConfig config;
    config.node = "n";
    RoomService service(config, outbox, directory, {});
    std::int64_t now = 1000;
    auto from = [&](ClientId id, const auto& m) { service.OnPacket(id, std::decay_t<decltype(m)>::channel, EncodeOrEmpty(m), now); };
    for (ClientId id : {1u, 2u, 3u}) {
        service.OnConnect(id, now);
        from(id, Hello{kProtocolVersion, "carrom", "P" + std::to_string(id)});
    }
    from(1, CreateRoom{{2, 60000, true, true}});
    const std::string room = outbox.Last<RoomJoined>(1).room;

    from(2, JoinRandom{});
    ASSERT_EQ(directory.waiting.size(), 1u);
    EXPECT_TRUE(outbox.Of<RoomJoined>(2).empty()) << "seated before the directory answered";
    // The waiting client cannot start a second join of any kind.
    from(2, CreateRoom{{2, 60000, true, true}});
    from(2, JoinRandom{});
    EXPECT_EQ(outbox.Of<JoinFailed>(2).size(), 2u);
    for (const auto& f : outbox.Of<JoinFailed>(2)) EXPECT_EQ(f.reason, static_cast<std::uint8_t>(Reason::InRoomAlready));
    EXPECT_EQ(directory.waiting.size(), 1u);
    EXPECT_EQ(service.stats().rooms, 1u);
    directory.Answer();
    ASSERT_EQ(outbox.Of<RoomJoined>(2).size(), 1u);
    EXPECT_EQ(outbox.Last<RoomJoined>(2).room, room);

    // A client that goes while its claim is out: the seat the directory counted for it is given back.
    from(1, LeaveRoom{});  // the room has a free seat again: listed
    ASSERT_EQ(directory.OpenRooms(), std::vector<std::string>{room});
    from(3, JoinRandom{});
    service.OnDisconnect(3, now);
    directory.Answer();
    EXPECT_EQ(directory.OpenRooms(), std::vector<std::string>{room}) << "the gone client's claimed seat stayed taken";
}

}  // namespace
}  // namespace carrom::server
