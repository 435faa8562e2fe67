// The playing surface's picture: plywood grain from value noise, and the printed markings as anti-aliased
// distance shapes (double baselines with red end circles, centre circles, diagonal arrows, pocket rims).
#include "app/window/Pictures.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace carrom::window {

namespace {

float Hash(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / 16777215.0f;
}

float Smooth(float t) { return t * t * (3 - 2 * t); }

float Noise(float x, float y) {
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float fx = Smooth(x - xi), fy = Smooth(y - yi);
    float a = Hash(xi, yi), b = Hash(xi + 1, yi), c = Hash(xi, yi + 1), d = Hash(xi + 1, yi + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float Fbm(float x, float y) {
    return 0.5f * Noise(x, y) + 0.25f * Noise(x * 2.03f + 17, y * 2.03f + 5) + 0.125f * Noise(x * 4.1f + 3, y * 4.1f + 29);
}

struct V2 {
    float x, y;
};
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float Len(V2 a) { return std::sqrt(Dot(a, a)); }

float SegmentDistance(V2 p, V2 a, V2 b) {
    V2 ab = b - a;
    float t = std::clamp(Dot(p - a, ab) / std::max(Dot(ab, ab), 1e-12f), 0.0f, 1.0f);
    return Len(p - (a + ab * t));
}

V2 Rotate(V2 v, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Ink and red coverage of one board point, in its canonical eighth (x, z >= 0).
struct Marks {
    float ink = 0, red = 0, dark = 0;
};

Marks MarksAt(const BoardLayout& l, float x, float z, float pixel) {
    Marks m;
    auto cover = [pixel](float d) { return std::clamp(0.5f - d / pixel, 0.0f, 1.0f); };
    const float hw = l.lineWidth / 2;
    V2 p{std::fabs(x), std::fabs(z)};

    // Baseline pairs on all four sides: along a, the side's distance in b.
    for (V2 q : {p, V2{p.y, p.x}}) {
        for (float b : {l.baselineCentre - l.baselineGap / 2, l.baselineCentre + l.baselineGap / 2}) {
            m.ink = std::max(m.ink, cover(SegmentDistance(q, {0, b}, {l.baselineEnd, b}) - hw));
        }
        float d = Len(q - V2{l.baselineEnd, l.baselineCentre});
        float r = l.baselineGap / 2;
        m.red = std::max(m.red, cover(d - r));
        m.ink = std::max(m.ink, cover(std::fabs(d - r) - hw));
    }

    // Centre: two rings and the red middle circle.
    float dc = Len(p);
    m.ink = std::max(m.ink, cover(std::fabs(dc - l.centreRing) - hw));
    m.ink = std::max(m.ink, cover(std::fabs(dc - (l.centreRing - 0.16f)) - hw * 0.6f));
    m.red = std::max(m.red, cover(dc - l.centreDot));
    m.ink = std::max(m.ink, cover(std::fabs(dc - l.centreDot) - hw));

    // Diagonal arrows: head at the pocket end, a loop at the inner end.
    const V2 hole{l.holeCentre, l.holeCentre};
    const V2 d{-0.70710678f, -0.70710678f};
    V2 s = hole + d * l.arrowStart, e = hole + d * (l.arrowStart + l.arrowLength);
    m.ink = std::max(m.ink, cover(SegmentDistance(p, s, e) - hw));
    for (float side : {-0.45f, 0.45f}) {
        m.ink = std::max(m.ink, cover(SegmentDistance(p, s, s + Rotate(d, side) * 0.55f) - hw));
    }
    V2 c = e + d * l.arrowArc;
    V2 q = p - c;
    float dq = Len(q);
    bool inGap = dq > 1e-6f && Dot(q * (1 / dq), d) > 0.7071f;  // the loop opens toward the centre
    if (!inGap) m.ink = std::max(m.ink, cover(std::fabs(dq - l.arrowArc) - hw));

    // Pocket rims: a worn dark band at the hole's edge and a printed ring around it.
    float dh = Len(p - hole);
    m.dark = std::max(m.dark, std::clamp(1 - (dh - l.holeRadius) / 0.12f, 0.0f, 1.0f));
    m.ink = std::max(m.ink, cover(std::fabs(dh - (l.holeRadius + 0.16f)) - hw));
    return m;
}

}  // namespace

BoardLayout BoardLayout::ForBoard(float half, float holeRadius, float holeCentre) {
    BoardLayout l;
    const float k = half / 9.9f;  // the standard board's proportions
    l.half = half;
    l.holeRadius = holeRadius;
    l.holeCentre = holeCentre;
    l.baselineCentre *= k;
    l.baselineGap *= k;
    l.baselineEnd *= k;
    l.lineWidth *= k;
    l.centreRing *= k;
    l.centreDot *= k;
    l.arrowStart *= k;
    l.arrowLength *= k;
    l.arrowArc *= k;
    return l;
}

Rgb Picture::At(int x, int y) const {
    const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

Picture DrawBoardPicture(const BoardLayout& l, Rgb wood, int size) {
    Picture pic;
    pic.width = pic.height = size;
    pic.rgba.assign(static_cast<size_t>(size) * size * 4, 255);
    const float pixel = 2 * l.half / size;
    const Rgb ink{0.07f, 0.05f, 0.04f}, red{0.72f, 0.09f, 0.07f}, dark{0.16f, 0.11f, 0.07f};

    auto rows = [&](int j0, int j1) {
        for (int j = j0; j < j1; ++j) {
            float z = -l.half + (j + 0.5f) * pixel;
            for (int i = 0; i < size; ++i) {
                float x = -l.half + (i + 0.5f) * pixel;
                // Rotary-cut veneer: long wavy bands along x, fine fibres, a few darker streaks.
                float warp = Fbm(x * 0.12f, z * 0.35f) * 3.0f;
                float band = 0.5f + 0.5f * std::sin((z * 2.2f + warp) * 3.1f);
                float fibre = Noise(x * 0.8f, z * 22.0f);
                float streak = std::pow(Noise(x * 0.05f + 7, z * 1.3f), 6.0f);
                float shade = 0.93f + 0.05f * band + 0.04f * fibre - 0.10f * streak;
                Rgb c{wood.r * shade, wood.g * shade, wood.b * (shade - 0.02f * band)};
                Marks m = MarksAt(l, x, z, pixel);
                auto mix = [](Rgb a, Rgb b, float t) {
                    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
                };
                c = mix(c, dark, m.dark * 0.85f);
                c = mix(c, red, m.red);
                c = mix(c, ink, m.ink);
                std::uint8_t* out = &pic.rgba[(static_cast<size_t>(j) * size + i) * 4];
                out[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
                out[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
                out[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
                out[3] = 255;
            }
        }
    };
    // Drawn in bands on a few threads: this is on the way to the first frame.
    unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> workers;
    int step = (size + static_cast<int>(n) - 1) / static_cast<int>(n);
    for (unsigned t = 0; t < n; ++t) {
        int j0 = static_cast<int>(t) * step, j1 = std::min(size, j0 + step);
        if (j0 < j1) workers.emplace_back(rows, j0, j1);
    }
    for (auto& w : workers) w.join();
    return pic;
}

}  // namespace carrom::window
