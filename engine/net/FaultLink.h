// A fault switch for the client's transport: a small UDP relay on loopback between the client's ENet host and the
// server that can drop a share of the datagrams, hold them back for a delay, or cut the link at once. Tests use it
// to see what the game sees on a bad network.
#pragma once
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include <netinet/in.h>

namespace carrom::net {

struct Faults {
    double dropShare = 0;  // 0..1 of the datagrams, each way
    int delayMs = 0;       // added to every datagram, each way
    bool cut = false;      // nothing passes while set
};

class FaultLink {
public:
    FaultLink() = default;
    ~FaultLink();
    FaultLink(const FaultLink&) = delete;
    FaultLink& operator=(const FaultLink&) = delete;

    // Opens the relay towards the server at `upstream` (IPv4, network order inside); the client connects to the
    // returned loopback port instead. Returns 0 on failure with `error` set.
    std::uint16_t Open(const sockaddr_in& upstream, std::string& error);
    void Close();
    bool open() const { return down_ >= 0; }

    // Moves what has arrived and what is due, each way. Called whenever the client services its host.
    void Pump(std::int64_t nowMs);

    Faults faults;
    std::uint64_t dropped = 0;

private:
    struct Held {
        std::int64_t due;
        bool toServer;
        std::vector<std::uint8_t> bytes;
    };
    void Forward(bool toServer, const std::uint8_t* data, std::size_t n, std::int64_t nowMs);
    void SendNow(bool toServer, const std::uint8_t* data, std::size_t n);

    int down_ = -1;  // the socket the client's host talks to
    int up_ = -1;    // the socket that talks to the server
    sockaddr_in upstream_{};
    sockaddr_in client_{};
    bool haveClient_ = false;
    std::deque<Held> held_;
    std::mt19937 random_{12345};
};

}  // namespace carrom::net
