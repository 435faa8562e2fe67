#include "app/window/DiscFace.h"

#include <algorithm>
#include <cmath>

namespace carrom::window {

Picture DrawDiscFace(const std::vector<Groove>& grooves, float faceEdge, int size) {
    constexpr float kPi = 3.14159265f;
    Picture p;
    p.width = p.height = size;
    p.rgba.assign(static_cast<size_t>(size) * size * 4, 255);
    for (int j = 0; j < size; ++j) {
        for (int i = 0; i < size; ++i) {
            const float x = (i + 0.5f) / size - 0.5f, z = (j + 0.5f) / size - 0.5f;
            const float r = std::sqrt(x * x + z * z);
            // Fine lathe marks between the grooves, only in the surface's lean (a tint there would grey the black
            // men): they ripple the gloss close up and the mipmaps average them away far off.
            float ring = 0;
            float lean = 0.06f * std::sin(r * 2 * kPi * 60.0f);
            for (const Groove& g : grooves) {
                const float t = (r - g.radius) / g.halfWidth;  // -1..1 across the groove
                if (std::fabs(t) >= 1) continue;
                // The floor of the groove takes the full ring colour, its walls less; the walls lean in and out.
                ring = std::max(ring, 1.0f - 0.45f * t * t);
                lean = std::sin(t * kPi) * 0.8f;
            }
            // The bevel: a narrow band where the face turns down to the side, half in the ring colour, so that
            // each disc has an outline on a board of its own colour.
            if (r > faceEdge) ring = std::max(ring, 0.5f);
            unsigned char* px = &p.rgba[(static_cast<size_t>(j) * size + i) * 4];
            px[0] = static_cast<unsigned char>(std::clamp(ring, 0.0f, 1.0f) * 255.0f + 0.5f);
            px[1] = static_cast<unsigned char>(std::clamp(128.0f + lean * 127.0f, 0.0f, 255.0f));
        }
    }
    return p;
}

}  // namespace carrom::window
