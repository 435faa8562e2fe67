// ENet is set up once per process, before the first host is made, by whichever of client or server comes first.
#pragma once

namespace carrom::net {

// Initialises ENet on first use (thread-safe); it is torn down at exit.
void EnsureEnet();

}  // namespace carrom::net
