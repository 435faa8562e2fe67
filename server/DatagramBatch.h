// Batched datagram I/O for the server's ENet sockets: many datagrams a system call (recvmmsg/sendmmsg) instead of
// one. ENet reads and writes its socket through enet_socket_receive/enet_socket_send, which the shared library
// calls through its symbol table; DatagramBatch.cpp defines both, so for a socket registered here they draw from a
// batch read ahead and add to a batch that Flush sends. Every other socket in the process (the game's client, the
// load tool's clients) goes straight to ENet's own functions. Where the hooks are not reached (an ENet linked so
// that its calls stay inside it), the server simply runs with one datagram a call: `Active()` tells.
#pragma once
#include <cstddef>

namespace carrom::server::batch {

// Starts batching on a socket owned by the calling thread (each host's socket is serviced by one thread only).
// False when the socket cannot be batched (its number is beyond the table): it then works unbatched.
bool Register(int socket);
// Sends what is queued on the socket and stops batching it (also done when ENet destroys the socket).
void Unregister(int socket);
// Datagrams read ahead and not yet handed to ENet: the socket need not be readable for a service to have work.
std::size_t Pending(int socket);
// Sends every datagram queued on the socket, several a system call.
void Flush(int socket);
// True once ENet has sent or received through the hooks on a registered socket.
bool Active();

}  // namespace carrom::server::batch
