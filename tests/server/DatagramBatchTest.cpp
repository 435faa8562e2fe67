// The batched datagram I/O under the server's ENet sockets: queued sends leave only on a flush and in order, reads
// ahead come back one at a time with their sender, other sockets pass straight through, a destroyed socket sends
// what it held, and a datagram too long for ENet's buffers is dropped rather than cut.
#include <gtest/gtest.h>

#include <enet/enet.h>
#include <poll.h>

#include <string>
#include <vector>

#include "engine/net/Enet.h"
#include "server/DatagramBatch.h"

namespace carrom::testing {
namespace {

namespace batch = server::batch;

// A UDP socket on a free loopback port.
struct Endpoint {
    Endpoint() {
        net::EnsureEnet();
        socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        ENetAddress any{};
        enet_address_set_host(&any, "127.0.0.1");
        enet_socket_bind(socket, &any);
        enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1);
        enet_socket_get_address(socket, &address);
    }
    ~Endpoint() {
        if (socket != ENET_SOCKET_NULL) enet_socket_destroy(socket);
    }
    int Send(const Endpoint& to, const std::string& text) const {
        ENetBuffer buffer{const_cast<char*>(text.data()), text.size()};
        return enet_socket_send(socket, &to.address, &buffer, 1);
    }
    // The next datagram, or "" when none arrives within a short wait; `from` gets its sender.
    std::string Receive(ENetAddress* from = nullptr, std::size_t room = 4096) {
        std::vector<char> data(room);
        ENetBuffer buffer{data.data(), data.size()};
        for (int tries = 0; tries < 20; ++tries) {
            int n = enet_socket_receive(socket, from, &buffer, 1);
            if (n > 0) return std::string(data.data(), static_cast<std::size_t>(n));
            if (n < 0) return "error";
            pollfd p{socket, POLLIN, 0};
            ::poll(&p, 1, 5);
        }
        return "";
    }
    ENetSocket socket = ENET_SOCKET_NULL;
    ENetAddress address{};
};

TEST(DatagramBatchTest, QueuedSendsLeaveOnAFlushInOrderEvenPastOneBatch) {
    Endpoint a, b;
    ASSERT_TRUE(batch::Register(a.socket));
    EXPECT_EQ(a.Send(b, "first"), 5) << "a queued send reports its bytes as taken";
    EXPECT_EQ(b.Receive(), "") << "nothing leaves before the flush";
    for (int i = 1; i < 150; ++i) a.Send(b, std::to_string(i));
    batch::Flush(a.socket);
    EXPECT_EQ(b.Receive(), "first");
    for (int i = 1; i < 150; ++i) ASSERT_EQ(b.Receive(), std::to_string(i));
    EXPECT_EQ(b.Receive(), "");
    EXPECT_TRUE(batch::Active());
}

TEST(DatagramBatchTest, ReadsAheadAndHandsOutOneDatagramAtATimeWithItsSender) {
    Endpoint a, b, c;
    ASSERT_TRUE(batch::Register(a.socket));
    for (int i = 0; i < 10; ++i) b.Send(a, "b" + std::to_string(i));
    c.Send(a, "from c");
    pollfd p{a.socket, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    ENetAddress from{};
    EXPECT_EQ(a.Receive(&from), "b0");
    EXPECT_EQ(from.port, b.address.port);
    EXPECT_EQ(batch::Pending(a.socket), 10u) << "the rest was read in the same call";
    for (int i = 1; i < 10; ++i) ASSERT_EQ(a.Receive(), "b" + std::to_string(i));
    EXPECT_EQ(a.Receive(&from), "from c");
    EXPECT_EQ(from.port, c.address.port);
    EXPECT_EQ(batch::Pending(a.socket), 0u);
    EXPECT_EQ(a.Receive(), "");
}

TEST(DatagramBatchTest, SocketsNotRegisteredPassStraightThrough) {
    Endpoint a, b;
    EXPECT_EQ(a.Send(b, "direct"), 6);
    EXPECT_EQ(b.Receive(), "direct") << "no flush needed";
    EXPECT_EQ(batch::Pending(b.socket), 0u);
}

TEST(DatagramBatchTest, DestroyingARegisteredSocketSendsWhatItHeld) {
    Endpoint b;
    {
        Endpoint a;
        ASSERT_TRUE(batch::Register(a.socket));
        a.Send(b, "last words");
    }
    EXPECT_EQ(b.Receive(), "last words");
}

TEST(DatagramBatchTest, ADatagramLongerThanTheBuffersIsDroppedNotCut) {
    Endpoint a, b;
    ASSERT_TRUE(batch::Register(a.socket));
    b.Send(a, std::string(100, 'x'));
    b.Send(a, "short");
    EXPECT_EQ(a.Receive(nullptr, 10), "short");
}

TEST(DatagramBatchTest, SocketNumbersBeyondTheTableAreRefused) {
    EXPECT_FALSE(batch::Register(-1));
    EXPECT_FALSE(batch::Register(1 << 20));
    EXPECT_EQ(batch::Pending(1 << 20), 0u);
}

}  // namespace
}  // namespace carrom::testing
