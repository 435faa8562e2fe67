// ENet is set up once per process, before the first host is made, by whichever of client or server comes first.
#pragma once

struct _ENetPeer;

namespace carrom::net {

// Initialises ENet on first use (thread-safe); it is torn down at exit.
void EnsureEnet();

// Turns off ENet's packet throttle on a peer: under a burst of jitter it would drop most unreliable packets and
// shrink the reliable window, while our traffic is small and already bounded by the server's message budget.
void KeepFullRate(_ENetPeer* peer);

}  // namespace carrom::net
