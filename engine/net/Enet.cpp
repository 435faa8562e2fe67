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

}  // namespace carrom::net
