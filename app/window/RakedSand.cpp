/*
 * Shades each texel from its distance to the centre and a running random grain, in one pass on the
 * calling thread.
 */
#include "app/window/RakedSand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace carrom::window {

Picture DrawRakedSand(float radius, float from, float spacing, int size) {
    constexpr float kPi = 3.14159265f;
    Picture p;
    p.width = p.height = size;
    // The fill also sets alpha to 255; the loop writes only the three colour bytes.
    p.rgba.assign(static_cast<size_t>(size) * size * 4, 255);
    std::uint32_t seed = 0x9e3779b9u;
    for (int j = 0; j < size; ++j) {
        for (int i = 0; i < size; ++i) {
            const float x = ((i + 0.5f) / size - 0.5f) * 2 * radius, z = ((j + 0.5f) / size - 0.5f) * 2 * radius;
            const float r = std::sqrt(x * x + z * z);
            // The furrows start softly at the edge of the smooth sand round the table.
            const float raked = std::clamp((r - from) / spacing, 0.0f, 1.0f);
            const float furrow = 0.5f + 0.5f * std::cos(2 * kPi * (r - from) / spacing);  // 1 on a ridge
            // One step per texel from a fixed seed, so the grain repeats on every run only while
            // texels are visited in this order.
            seed = seed * 1664525u + 1013904223u;
            const float grain = static_cast<float>(seed >> 24) / 255.0f - 0.5f;
            // Before grain, with from 30 and spacing 2.4, the half-faded first trough at r = 31.2
            // gives 0.82, the next at 33.6 gives 0.71.
            const float level = 0.93f - raked * 0.22f * (1 - furrow * furrow) + 0.05f * grain;
            unsigned char* px = &p.rgba[(static_cast<size_t>(j) * size + i) * 4];
            const auto v = static_cast<unsigned char>(std::clamp(level, 0.0f, 1.0f) * 255.0f + 0.5f);
            px[0] = px[1] = px[2] = v;
        }
    }
    return p;
}

}  // namespace carrom::window
