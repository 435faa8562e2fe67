// Helpers for tests that run real clients against a real server on loopback: players that collect their events
// and calls, a wait that polls every player as a frame loop would, and quick settings so drops show in seconds.
#pragma once
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/net/Client.h"
#include "server/Server.h"

namespace carrom::testing {

struct ReceivedCall {
    int actor;
    std::string name;
    net::RpcArgs args;
};

inline net::ClientSettings QuickSettings(const std::string& nick) {
    net::ClientSettings s;
    s.nickname = nick;
    s.faultSwitch = true;
    s.connectTimeoutMs = 1000;
    s.peerTimeoutMs = 2000;  // a cut link shows within about two seconds, a busy test machine does not cut one
    return s;
}

inline server::ServerConfig QuietServer() {
    server::ServerConfig c;
    c.bind = "127.0.0.1";
    c.port = 0;
    c.quiet = true;
    c.peerTimeoutMs = 2000;
    return c;
}

// A loopback port of the given socket type (SOCK_DGRAM, SOCK_STREAM) nothing listens on just now.
inline std::uint16_t FreePort(int type) {
    int s = ::socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

inline std::uint16_t FreeUdpPort() { return FreePort(SOCK_DGRAM); }

struct Player {
    explicit Player(const std::string& nick) : Player(nick, QuickSettings(nick)) {}
    Player(const std::string& nick, net::ClientSettings settings) : client(std::move(settings)) {
        client.SetRpcHandler([this](int actor, const std::string& name, const net::RpcArgs& args) {
            // Calls this client runs for itself ("to all") are not counted as received.
            if (actor != client.localActor()) calls.push_back({actor, name, args});
        });
    }
    void Poll() {
        for (auto& e : client.Poll()) events.push_back(std::move(e));
    }
    bool Has(net::ClientEvent::Kind kind) const {
        for (const auto& e : events) {
            if (e.kind == kind) return true;
        }
        return false;
    }
    net::ClientEvent First(net::ClientEvent::Kind kind) const {
        for (const auto& e : events) {
            if (e.kind == kind) return e;
        }
        ADD_FAILURE() << "no such event";
        return {kind};
    }
    net::Client client;
    std::vector<net::ClientEvent> events;
    std::vector<ReceivedCall> calls;
};

class NetFixture : public ::testing::Test {
protected:
    // Polls every player about once a millisecond until `done` holds or the time is up.
    static bool Wait(std::initializer_list<Player*> players, const std::function<bool()>& done, int timeoutMs = 5000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            for (Player* p : players) p->Poll();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Two connected players in one room: `a` created it, `b` joined at random.
    static bool PairUp(Player& a, Player& b, std::uint16_t port, std::int32_t ttlMs = 60000,
                       const std::string& hostA = "127.0.0.1", std::uint16_t portB = 0) {
        using Kind = net::ClientEvent::Kind;
        if (!a.client.Connect(hostA, port) || !Wait({&a}, [&] { return a.Has(Kind::Connected); })) return false;
        a.client.CreateRoom({2, ttlMs, true, true});
        if (!Wait({&a}, [&] { return a.Has(Kind::RoomJoined); })) return false;
        if (!b.client.Connect("127.0.0.1", portB ? portB : port) ||
            !Wait({&a, &b}, [&] { return b.Has(Kind::Connected); }))
            return false;
        b.client.JoinRandomRoom();
        return Wait({&a, &b}, [&] { return b.Has(Kind::RoomJoined) && a.Has(Kind::PlayerEntered); });
    }
};

}  // namespace carrom::testing
