// Realistic sample records (a match in progress, settings) for tests, benchmarks and fuzz seeds.
#pragma once

#include <memory>

#include "core/records/Records.h"

namespace carrom::samples {

// A board in progress against the computer: 19 pieces, some pocketed, `turns` judged turns (the last one is
// also pocketed_in_turn) and currentplayer the same record as player1.
std::shared_ptr<Persistant> MakeMatch(int turns = 40);

// Settings of a player who has played a while.
std::shared_ptr<VolumeMemory> MakeSettings();

}  // namespace carrom::samples
