// Batched datagram I/O under ENet (see DatagramBatch.h). On this kind of machine a loopback datagram costs the
// sender several microseconds in the system, a good part of it the call itself; reading and writing up to 64 a call
// takes that part away. The hooks keep ENet's own contract: a receive returns one datagram's length and its sender,
// 0 when nothing waits, -1 on a socket error; a send returns the bytes taken. A queued datagram that the system
// refuses later is dropped, as the network may drop any datagram: ENet resends what is reliable.
#include "server/DatagramBatch.h"

#include <dlfcn.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace carrom::server::batch {
namespace {

constexpr std::size_t kSlots = 64;             // datagrams a system call, each way
constexpr std::size_t kSlotBytes = ENET_PROTOCOL_MAXIMUM_MTU;

struct Batch {
    // Read ahead: slots [next, count) are waiting for ENet.
    std::array<mmsghdr, kSlots> in{};
    std::array<iovec, kSlots> inIov{};
    std::array<sockaddr_in, kSlots> inFrom{};
    std::array<std::array<unsigned char, kSlotBytes>, kSlots> inData{};
    std::size_t next = 0, count = 0;
    // Queued to send: slots [0, queued).
    std::array<mmsghdr, kSlots> out{};
    std::array<iovec, kSlots> outIov{};
    std::array<sockaddr_in, kSlots> outTo{};
    std::array<std::array<unsigned char, kSlotBytes>, kSlots> outData{};
    std::size_t queued = 0;
};

// Indexed by socket number; a socket beyond it is not batched. Only the thread that services a socket touches its
// batch; other threads only read the pointer, and never for a registered socket of theirs.
constexpr int kTableSize = 4096;
std::array<std::atomic<Batch*>, kTableSize> table{};
std::atomic<bool> reached{false};

Batch* Find(ENetSocket socket) {
    if (socket < 0 || socket >= kTableSize) return nullptr;
    return table[static_cast<std::size_t>(socket)].load(std::memory_order_acquire);
}

using SendFn = int (*)(ENetSocket, const ENetAddress*, const ENetBuffer*, std::size_t);
using ReceiveFn = int (*)(ENetSocket, ENetAddress*, ENetBuffer*, std::size_t);
using DestroyFn = void (*)(ENetSocket);

// ENet's own functions, for every socket that is not batched.
template <class Fn>
Fn Next(const char* name) {
    auto fn = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
    if (!fn) {
        // Only possible if ENet were not a shared library after us, and then these hooks could not exist.
        std::fprintf(stderr, "carrom: ENet's %s is not found behind the server's socket hooks\n", name);
        std::abort();
    }
    return fn;
}
SendFn RealSend() {
    static SendFn fn = Next<SendFn>("enet_socket_send");
    return fn;
}
ReceiveFn RealReceive() {
    static ReceiveFn fn = Next<ReceiveFn>("enet_socket_receive");
    return fn;
}
DestroyFn RealDestroy() {
    static DestroyFn fn = Next<DestroyFn>("enet_socket_destroy");
    return fn;
}

void FlushBatch(int socket, Batch& b) {
    std::size_t done = 0;
    while (done < b.queued) {
        int n = ::sendmmsg(socket, b.out.data() + done, static_cast<unsigned>(b.queued - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;  // the socket's send queue is full: the rest is lost like any dropped datagram
        } else {
            ++done;  // this datagram was refused (an unreachable port, say): drop it, send the others
        }
    }
    b.queued = 0;
}

// Fills the read-ahead from the socket; false when nothing waits (`error` says whether the socket failed).
bool Refill(int socket, Batch& b, bool& error) {
    for (std::size_t i = 0; i < kSlots; ++i) {
        b.inIov[i] = {b.inData[i].data(), kSlotBytes};
        b.in[i].msg_hdr = {};
        b.in[i].msg_hdr.msg_name = &b.inFrom[i];
        b.in[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
        b.in[i].msg_hdr.msg_iov = &b.inIov[i];
        b.in[i].msg_hdr.msg_iovlen = 1;
        b.in[i].msg_len = 0;
    }
    b.next = b.count = 0;
    int n;
    do {
        n = ::recvmmsg(socket, b.in.data(), kSlots, MSG_DONTWAIT, nullptr);
    } while (n < 0 && errno == EINTR);
    error = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK;
    if (n <= 0) return false;
    b.count = static_cast<std::size_t>(n);
    return true;
}

}  // namespace

bool Register(int socket) {
    if (socket < 0 || socket >= kTableSize) return false;
    auto* fresh = new Batch;
    for (std::size_t i = 0; i < kSlots; ++i) {
        fresh->outIov[i].iov_base = fresh->outData[i].data();
        fresh->out[i].msg_hdr.msg_name = &fresh->outTo[i];
        fresh->out[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
        fresh->out[i].msg_hdr.msg_iov = &fresh->outIov[i];
        fresh->out[i].msg_hdr.msg_iovlen = 1;
    }
    delete table[static_cast<std::size_t>(socket)].exchange(fresh, std::memory_order_acq_rel);
    return true;
}

void Unregister(int socket) {
    if (socket < 0 || socket >= kTableSize) return;
    Batch* b = table[static_cast<std::size_t>(socket)].exchange(nullptr, std::memory_order_acq_rel);
    if (!b) return;
    FlushBatch(socket, *b);
    delete b;
}

std::size_t Pending(int socket) {
    Batch* b = Find(socket);
    return b ? b->count - b->next : 0;
}

void Flush(int socket) {
    if (Batch* b = Find(socket); b && b->queued) FlushBatch(socket, *b);
}

bool Active() { return reached.load(std::memory_order_relaxed); }

}  // namespace carrom::server::batch

using namespace carrom::server::batch;

// The hooks ENet's library calls (through its symbol table, so these take the place of its own).
extern "C" int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers,
                                std::size_t bufferCount) {
    Batch* b = Find(socket);
    std::size_t total = 0;
    for (std::size_t i = 0; i < bufferCount; ++i) total += buffers[i].dataLength;
    if (!b || !address || total > kSlotBytes) {
        if (b) FlushBatch(socket, *b);  // keep the order of what was queued before
        return RealSend()(socket, address, buffers, bufferCount);
    }
    reached.store(true, std::memory_order_relaxed);
    if (b->queued == kSlots) FlushBatch(socket, *b);
    std::size_t slot = b->queued++;
    unsigned char* to = b->outData[slot].data();
    for (std::size_t i = 0; i < bufferCount; ++i) {
        std::memcpy(to, buffers[i].data, buffers[i].dataLength);
        to += buffers[i].dataLength;
    }
    b->outIov[slot].iov_len = total;
    sockaddr_in& sin = b->outTo[slot];
    sin = {};
    sin.sin_family = AF_INET;
    sin.sin_port = ENET_HOST_TO_NET_16(address->port);
    sin.sin_addr.s_addr = address->host;
    return static_cast<int>(total);
}

extern "C" int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers,
                                   std::size_t bufferCount) {
    Batch* b = Find(socket);
    if (!b) return RealReceive()(socket, address, buffers, bufferCount);
    reached.store(true, std::memory_order_relaxed);
    for (;;) {
        if (b->next == b->count) {
            bool error = false;
            if (!Refill(socket, *b, error)) return error ? -1 : 0;
        }
        const mmsghdr& m = b->in[b->next];
        const sockaddr_in& from = b->inFrom[b->next];
        const unsigned char* data = b->inData[b->next].data();
        ++b->next;
        if (m.msg_hdr.msg_flags & MSG_TRUNC) continue;  // longer than any ENet datagram: not one of ours
        std::size_t left = m.msg_len, at = 0;
        for (std::size_t i = 0; i < bufferCount && left > 0; ++i) {
            std::size_t n = std::min(left, buffers[i].dataLength);
            std::memcpy(buffers[i].data, data + at, n);
            at += n;
            left -= n;
        }
        if (left > 0) continue;  // did not fit ENet's buffers: dropped, as the system would truncate it
        if (address) {
            address->host = from.sin_addr.s_addr;
            address->port = ENET_NET_TO_HOST_16(from.sin_port);
        }
        return static_cast<int>(m.msg_len);
    }
}

extern "C" void enet_socket_destroy(ENetSocket socket) {
    Unregister(socket);
    RealDestroy()(socket);
}
