// One-time ENet set-up shared by the client and the server.
#include "engine/net/Enet.h"

#include <enet/enet.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace carrom::net {

void EnsureEnet() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (enet_initialize() != 0) {
            std::fputs("carrom: ENet could not be initialised\n", stderr);
            std::abort();
        }
        std::atexit(enet_deinitialize);
    });
}

void KeepFullRate(ENetPeer* peer) {
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
}

}  // namespace carrom::net
