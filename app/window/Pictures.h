// Pictures drawn in code: the playing surface's plywood with its printed markings. Plain RGBA pixels, no GL,
// so that what is printed where can be checked without a window.
#pragma once
#include <cstdint>
#include <vector>

namespace carrom::window {

struct Rgb {
    float r, g, b;
};

// Where the markings go, in board units (x, z with the origin at the centre), derived from the board's size.
struct BoardLayout {
    float half = 9.9f;            // half width of the playing surface
    float holeRadius = 0.595f;
    float holeCentre = 9.3f;      // |x| = |z| of the hole centres
    float baselineCentre = 7.1f;  // |z| (or |x|) midway between the two lines of a baseline pair
    float baselineGap = 0.85f;    // between the two lines; also the end circles' diameter
    float baselineEnd = 6.1f;     // |x| (or |z|) of the end circles' centres
    float lineWidth = 0.075f;
    float centreRing = 2.27f;     // the outer centre circle's radius
    float centreDot = 0.425f;     // the red middle circle's radius
    float arrowStart = 1.9f;      // along the diagonal, from a hole's centre
    float arrowLength = 7.13f;
    float arrowArc = 0.9f;        // radius of the arc at an arrow's inner end

    static BoardLayout ForBoard(float half, float holeRadius, float holeCentre);
};

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // rows from v = 0 (board z = -half) up
    Rgb At(int x, int y) const;
};

// The playing surface: plywood grain tinted by `wood`, black lines and red-filled circles printed on it.
// Pixel (i, j) shows board point x = -half + (i + 0.5) * 2 half / size, z likewise with j.
Picture DrawBoardPicture(const BoardLayout& layout, Rgb wood, int size);

// The picture point of a board point, for tests and the renderer's texture coordinates.
inline void BoardToPixel(const BoardLayout& l, int size, float x, float z, int& i, int& j) {
    i = static_cast<int>((x + l.half) / (2 * l.half) * size);
    j = static_cast<int>((z + l.half) / (2 * l.half) * size);
}

}  // namespace carrom::window
