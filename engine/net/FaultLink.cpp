// The fault switch's UDP relay: non-blocking sockets serviced from the client's own poll, no thread of its own.
#include "engine/net/FaultLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace carrom::net {

namespace {

// Returns a non-blocking UDP socket bound to loopback, or -1 with `error` set. Port 0 lets the
// system pick a free port. Pump's read loops rely on the non-blocking mode: they end when a read
// finds nothing waiting.
int OpenUdp(std::uint16_t port, std::string& error) {
    int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) {
        error = std::string("fault link: socket: ") + std::strerror(errno);
        return -1;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        // Build the text before close, which may overwrite errno.
        error = std::string("fault link: bind: ") + std::strerror(errno);
        ::close(s);
        return -1;
    }
    return s;
}

}  // namespace

FaultLink::~FaultLink() { Close(); }

std::uint16_t FaultLink::Open(const sockaddr_in& upstream, std::string& error) {
    // Reopening discards the old sockets, the held datagrams and the known client address;
    // `faults` and `dropped` carry over.
    Close();
    down_ = OpenUdp(0, error);
    if (down_ < 0) return 0;
    up_ = OpenUdp(0, error);
    if (up_ < 0) {
        // Closes down_ as well, so open() does not report a half-made relay.
        Close();
        return 0;
    }
    upstream_ = upstream;
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    ::getsockname(down_, reinterpret_cast<sockaddr*>(&bound), &len);
    // The port the system chose for down_, in host order.
    return ntohs(bound.sin_port);
}

void FaultLink::Close() {
    if (down_ >= 0) ::close(down_);
    if (up_ >= 0) ::close(up_);
    // Resetting to -1 makes a repeated Close, such as the destructor's, skip both sockets.
    down_ = up_ = -1;
    haveClient_ = false;
    held_.clear();
}

void FaultLink::SendNow(bool toServer, const std::uint8_t* data, std::size_t n) {
    if (toServer) {
        ::sendto(up_, data, n, 0, reinterpret_cast<const sockaddr*>(&upstream_), sizeof upstream_);
    } else if (haveClient_) {
        ::sendto(down_, data, n, 0, reinterpret_cast<const sockaddr*>(&client_), sizeof client_);
    }
}

void FaultLink::Forward(bool toServer, const std::uint8_t* data, std::size_t n, std::int64_t nowMs) {
    // The draw lies in [0, 1), so a share of 0.25 drops about one datagram in four and a share of
    // 1 drops them all.
    if (faults.cut || (faults.dropShare > 0 && std::uniform_real_distribution<double>(0, 1)(random_) < faults.dropShare)) {
        ++dropped;
        return;
    }
    if (faults.delayMs > 0) {
        // With delayMs 50, a datagram read at 1000 is due at 1050 and leaves in the first Pump at
        // or after that time.
        held_.push_back({nowMs + faults.delayMs, toServer, std::vector<std::uint8_t>(data, data + n)});
        return;
    }
    SendNow(toServer, data, n);
}

void FaultLink::Pump(std::int64_t nowMs) {
    if (!open()) return;
    std::uint8_t buffer[2048];
    for (;;) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = ::recvfrom(down_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) break;
        client_ = from;  // a reconnect comes from a new port: follow it
        haveClient_ = true;
        Forward(true, buffer, static_cast<std::size_t>(n), nowMs);
    }
    for (;;) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = ::recvfrom(up_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) break;
        // Only the server's datagrams go back to the client.
        if (from.sin_addr.s_addr != upstream_.sin_addr.s_addr || from.sin_port != upstream_.sin_port) continue;
        Forward(false, buffer, static_cast<std::size_t>(n), nowMs);
    }
    // Entries are queued in arrival order, so under a constant delay the front is the next one
    // due.
    while (!held_.empty() && held_.front().due <= nowMs) {
        Held h = std::move(held_.front());
        held_.pop_front();
        // A cut also discards datagrams accepted before it, once they fall due.
        if (faults.cut) {
            ++dropped;
            continue;
        }
        SendNow(h.toServer, h.bytes.data(), h.bytes.size());
    }
}

}  // namespace carrom::net
