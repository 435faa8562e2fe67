// The zen room's ground drawn once in code: raked sand, its furrows in rings round the table.
#pragma once
#include "app/window/Pictures.h"

namespace carrom::window {

// size x size texels over a disc of `radius` board units seen from above (texel (i, j) at x = ((i + 0.5) / size -
// 0.5) * 2 radius, z likewise), grey levels that the sand's colour is multiplied by: furrows every `spacing` units
// from `from` outwards, smooth sand inside it, a fine grain everywhere.
Picture DrawRakedSand(float radius, float from, float spacing, int size);

}  // namespace carrom::window
