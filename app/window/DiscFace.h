// The turned face of a carrom man or the striker, drawn once in code: where its rings lie and how their walls lean,
// so that the disc's shader pays one texture look per pixel instead of working the rings out every frame.
#pragma once
#include <vector>

#include "app/window/Pictures.h"

namespace carrom::window {

// A turned groove on the face: its centre's and its half width's distance from the disc's middle (the disc's
// radius is 0.5).
struct Groove {
    float radius, halfWidth;
};

// size x size texels over the disc's face seen from above (texel (i, j) at local x = (i + 0.5) / size - 0.5, z
// likewise). Red: how far a texel takes the ring colour (the grooves, and the bevel from faceEdge out); green:
// the lean of the surface (across a groove, and a ripple of fine lathe marks), 128 level, below it leaning in,
// above it out; blue and alpha 255.
Picture DrawDiscFace(const std::vector<Groove>& grooves, float faceEdge, int size);

}  // namespace carrom::window
