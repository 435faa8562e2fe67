// The renderer's shapes and the board's printed picture, checked without a window: every named shape is sound
// geometry, the holes are really open, and each marking is printed where a player expects it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/window/Meshes.h"
#include "app/window/Pictures.h"

using namespace carrom::window;

namespace {

// Every normal's length is checked with this: a sound unit normal gives 1 and a zero normal gives
// 0.
float Len(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

// Whether any upward-facing triangle of the mesh at height y covers the point (x, z).
bool TopCovers(const MeshData& m, float x, float z, float y) {
    // Three indices make one triangle. Testing t + 2 keeps the last read inside the list even when
    // its length is not a multiple of three.
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vertex& a = m.vertices[m.indices[t]];
        const Vertex& b = m.vertices[m.indices[t + 1]];
        const Vertex& c = m.vertices[m.indices[t + 2]];
        // All three corners must lie at height y, so the underside and any wall that merely
        // touches the top with one or two corners are passed over. The tolerance absorbs float
        // rounding.
        if (std::fabs(a.py - y) > 1e-4f || std::fabs(b.py - y) > 1e-4f || std::fabs(c.py - y) > 1e-4f) continue;
        // The sign tells on which side of the line from o to p the point q lies, seen in the x-z
        // plane. With o (0, 0), p (1, 0) and q (0, 1) it is 1 * 1 - 0 * 0 = 1; with q (0, -1) it
        // is -1.
        auto cross = [](float ox, float oz, float px, float pz, float qx, float qz) {
            return (px - ox) * (qz - oz) - (pz - oz) * (qx - ox);
        };
        float d1 = cross(a.px, a.pz, b.px, b.pz, x, z), d2 = cross(b.px, b.pz, c.px, c.pz, x, z),
              d3 = cross(c.px, c.pz, a.px, a.pz, x, z);
        // A point inside is on the same side of all three edges, whichever way round the corners
        // run, so only a mix of signs puts it outside. A zero means the point is on an edge's line
        // and counts for neither sign, so a point on the seam between two triangles is still
        // covered.
        bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) return true;
    }
    return false;
}

}  // namespace

TEST(Shapes, EveryNamedShapeIsSoundGeometry) {
    // Shapes with empty params are built from their defaults; the others get their sizes by name.
    struct Case {
        const char* name;
        MeshParams params;
    } cases[] = {
        {"board", {{"half", 9.9f}, {"thickness", 0.5f}, {"holeRadius", 0.595f}, {"holeCentre", 9.3f}}},
        {"box", {{"sx", 2}, {"sy", 3}, {"sz", 4}}},
        {"piece", {}},
        {"striker", {}},
        {"striker_cover", {}},
        {"hole", {{"radius", 0.6f}, {"depth", 1.8f}}},
        {"net", {{"radius", 0.6f}}},
        {"arrow", {}},
        {"room", {{"sx", 120}, {"sy", 72}, {"sz", 120}}},
        {"zen_backdrop", {{"radius", 140}}},
        {"clock_face", {{"radius", 4.5f}, {"depth", 0.6f}}},
        {"clock_hand", {{"length", 3}, {"width", 0.3f}}},
        {"window_frame", {{"sx", 30}, {"sy", 24}, {"sz", 1.5f}}},
        {"shelf", {{"sx", 7}, {"sy", 1}, {"sz", 34}}},
        {"lamp_shade", {{"radius", 5}, {"height", 3.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshData m;
        EXPECT_TRUE(BuildMesh(c.name, c.params, m));
        // An assertion, because an empty mesh would pass the index and vertex loops below without
        // a single check.
        ASSERT_FALSE(m.indices.empty());
        EXPECT_EQ(m.indices.size() % 3, 0u);
        for (auto i : m.indices) ASSERT_LT(i, m.vertices.size());
        for (const Vertex& v : m.vertices) {
            // A NaN in a normal fails here too, since no comparison with NaN holds.
            ASSERT_NEAR(Len(v.nx, v.ny, v.nz), 1.0f, 1e-3f);
            ASSERT_TRUE(std::isfinite(v.px) && std::isfinite(v.py) && std::isfinite(v.pz));
        }
    }
}

// The builder returns false for a name it does not know but still fills the mesh. Here sx 4 gives
// a reach of 4 / 2 = 2 along x, and the missing sy gives 0.5 upward, as for a height of 1 centred
// on the origin.
TEST(Shapes, UnknownNameIsDrawnAsABoxOfItsSize) {
    MeshData m;
    EXPECT_FALSE(BuildMesh("teapot", {{"sx", 4}}, m));
    // Six faces with four corners each: corners are not shared between faces, so each face can
    // have its own normals.
    ASSERT_EQ(m.vertices.size(), 24u);
    float maxX = 0, maxY = 0;
    for (const Vertex& v : m.vertices) {
        maxX = std::max(maxX, v.px);
        maxY = std::max(maxY, v.py);
    }
    EXPECT_FLOAT_EQ(maxX, 2.0f);
    EXPECT_FLOAT_EQ(maxY, 0.5f);
}

TEST(Shapes, BoardTopIsWholeExceptItsFourHoles) {
    // A hole reaches 9.3 + 0.595 = 9.895, which leaves a strip of only 0.005 before the board's
    // edge at 9.9.
    const float half = 9.9f, thick = 0.5f, r = 0.595f, hc = 9.3f;
    MeshData m;
    BuildBoard(m, half, thick, r, hc);
    const float top = thick / 2;
    // The last two probes bracket a hole's rim: 9.3 + 0.5355 is inside it and 9.3 - 0.6545 is just
    // outside. The margin of a tenth of the radius leaves room for a rim made of straight edges.
    struct Probe {
        float x, z;
        bool covered;
    } probes[] = {
        {0, 0, true},       {5, -7.1f, true},   {-9.8f, 0, true},  {9.8f, 8.0f, true},  {8.6f, 8.6f, true},
        {hc, hc, false},    {-hc, hc, false},   {hc, -hc, false},  {-hc, -hc, false},
        {hc + r * 0.9f, hc, false},              {hc - r * 1.1f, hc, true},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << "at " << p.x << ", " << p.z);
        EXPECT_EQ(TopCovers(m, p.x, p.z, top), p.covered);
    }
}

TEST(Shapes, DiscsFillTheirUnitCylinder) {
    // As drawn on a graphics card, as a software renderer draws them, and their shadow there.
    struct Detail {
        // Used only to label the trace; the mesh is cut by what params holds.
        int segments;
        MeshParams params;
    } details[] = {{32, {}}, {16, {{"segments", 16}, {"edgeSteps", 2}}}, {12, {{"segments", 12}, {"edgeSteps", 1}}}};
    for (const char* name : {"piece", "striker"}) {
        for (const Detail& detail : details) {
            SCOPED_TRACE(std::string(name) + " cut into " + std::to_string(detail.segments));
            MeshData m;
            BuildMesh(name, detail.params, m);
            // The starting heights lie beyond the opposite ends of the expected range, so the
            // first vertex replaces both.
            float maxR = 0, minY = 1, maxY = -1;
            for (const Vertex& v : m.vertices) {
                maxR = std::max(maxR, std::sqrt(v.px * v.px + v.pz * v.pz));
                minY = std::min(minY, v.py);
                maxY = std::max(maxY, v.py);
            }
            // The corners of the cut circle lie on the circle itself, so the radius is 0.5 however
            // few segments there are.
            EXPECT_NEAR(maxR, 0.5f, 1e-4f);
            EXPECT_NEAR(minY, -0.5f, 1e-4f);
            EXPECT_NEAR(maxY, 0.5f, 1e-4f);
        }
    }
}

// The round shapes can be cut coarser (a software renderer asks so): fewer triangles, still sound, and a cut
// asked for that makes no shape (none, or less than none) gives the fewest that still do.
TEST(Shapes, RoundShapesCutCoarserOnRequest) {
    struct Case {
        const char* name;
        MeshParams coarse;
    } cases[] = {
        {"piece", {{"segments", 16}, {"edgeSteps", 2}}},
        {"striker", {{"segments", 12}, {"edgeSteps", 1}}},
        {"striker_cover", {{"segments", 16}}},
        {"hole", {{"radius", 0.6f}, {"depth", 1.8f}, {"segments", 20}}},
        {"net", {{"radius", 0.6f}, {"segments", 16}, {"rings", 4}}},
        {"zen_backdrop", {{"radius", 140}, {"segments", 24}, {"rings", 12}}},
        {"piece", {{"segments", 0}, {"edgeSteps", -3}}},
        {"zen_backdrop", {{"radius", 140}, {"segments", -1}, {"rings", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The full version keeps the radius and depth and loses only the cut settings, so the two
        // meshes differ in fineness alone.
        MeshParams full = c.coarse;
        full.erase("segments");
        full.erase("rings");
        full.erase("edgeSteps");
        MeshData fine, coarse;
        ASSERT_TRUE(BuildMesh(c.name, full, fine));
        ASSERT_TRUE(BuildMesh(c.name, c.coarse, coarse));
        // At most half the indices: if the fine mesh had 600, the coarse one could have 300 but
        // not 301.
        EXPECT_LT(coarse.indices.size(), fine.indices.size() / 2 + 1);
        ASSERT_FALSE(coarse.indices.empty());
        EXPECT_EQ(coarse.indices.size() % 3, 0u);
        for (auto i : coarse.indices) ASSERT_LT(i, coarse.vertices.size());
        for (const Vertex& v : coarse.vertices) {
            ASSERT_NEAR(Len(v.nx, v.ny, v.nz), 1.0f, 1e-3f);
            ASSERT_TRUE(std::isfinite(v.px) && std::isfinite(v.py) && std::isfinite(v.pz));
        }
    }
}

namespace {

enum class Look { Wood, Ink, Red, Dark };

// Ink must be tested before Dark, because an ink colour also has red below 0.45. The plain tint
// (0.93, 0.82, 0.62) has too much green for Red and too much red for Ink or Dark, so it falls
// through to Wood.
Look Classify(const Rgb& c) {
    if (c.r > 0.5f && c.g < 0.25f && c.b < 0.25f) return Look::Red;
    if (c.r < 0.2f && c.g < 0.2f && c.b < 0.2f) return Look::Ink;
    if (c.r < 0.45f) return Look::Dark;
    return Look::Wood;
}

const char* Name(Look l) {
    switch (l) {
        case Look::Wood: return "wood";
        case Look::Ink: return "ink";
        case Look::Red: return "red";
        case Look::Dark: return "dark";
    }
    return "?";
}

}  // namespace

TEST(BoardPicture, MarkingsArePrintedWherePlayersExpectThem) {
    const int size = 1024;
    BoardLayout l = BoardLayout::ForBoard(9.9f, 0.595f, 9.3f);
    Picture pic = DrawBoardPicture(l, {0.93f, 0.82f, 0.62f}, size);
    ASSERT_EQ(pic.rgba.size(), static_cast<size_t>(size) * size * 4);
    // Each baseline is a pair of lines, half the gap to either side of its centre, so the probes
    // add or subtract gap / 2 to hit a line and use bc itself for the space between.
    const float bc = l.baselineCentre, gap = l.baselineGap, end = l.baselineEnd;
    // The middle of an arrow's shaft, measured from the hole's centre towards the middle of the
    // board. Along a diagonal, each axis gets 0.7071 of the distance: 2 units would take 1.414 off
    // both x and z.
    const float diag = l.holeCentre - (l.arrowStart + l.arrowLength / 2) * 0.70710678f;
    struct Probe {
        const char* what;
        float x, z;
        Look look;
    } probes[] = {
        {"centre circle", 0, 0, Look::Red},
        {"between centre rings and baselines", 4.0f, 0.5f, Look::Wood},
        {"near baseline, outer line", 0, -(bc + gap / 2), Look::Ink},
        {"near baseline, inner line", 2, -(bc - gap / 2), Look::Ink},
        {"between the near lines", 1, -bc, Look::Wood},
        {"far baseline line", -3, bc + gap / 2, Look::Ink},
        {"left baseline line", -(bc - gap / 2), 1.5f, Look::Ink},
        {"right baseline line", bc + gap / 2, -2.5f, Look::Ink},
        {"near-right end circle", end, -bc, Look::Red},
        {"near-left end circle", -end, -bc, Look::Red},
        {"far-left end circle", -end, bc, Look::Red},
        {"side end circle", bc, end, Look::Red},
        {"past a baseline's end", end + gap, -bc, Look::Wood},
        {"an arrow's shaft", diag, diag, Look::Ink},
        {"another arrow's shaft", -diag, diag, Look::Ink},
        {"beside an arrow", diag + 0.3f, diag - 0.3f, Look::Wood},
        {"a pocket's worn edge", l.holeCentre - l.holeRadius - 0.02f, l.holeCentre, Look::Dark},
        {"open board", 3.0f, -1.5f, Look::Wood},
    };
    for (const Probe& p : probes) {
        int i = 0, j = 0;
        BoardToPixel(l, size, p.x, p.z, i, j);
        // One pixel decides each probe, so a probe has to sit well within its marking.
        Look got = Classify(pic.At(i, j));
        EXPECT_EQ(got, p.look) << p.what << " at (" << p.x << ", " << p.z << ") is " << Name(got);
    }
}

TEST(BoardPicture, TakesTheBoardsTint) {
    BoardLayout l = BoardLayout::ForBoard(9.9f, 0.595f, 9.3f);
    Picture light = DrawBoardPicture(l, {0.93f, 0.82f, 0.62f}, 256);
    Picture dark = DrawBoardPicture(l, {0.6f, 0.4f, 0.25f}, 256);
    int i = 0, j = 0;
    BoardToPixel(l, 256, 3.0f, -1.5f, i, j);
    // The tints differ by 0.93 - 0.6 = 0.33 in red, so a margin of 0.2 shows that the wood follows
    // the tint without asking for the exact colour.
    EXPECT_GT(light.At(i, j).r, dark.At(i, j).r + 0.2f);
    // The markings do not take it: the red is the same red.
    BoardToPixel(l, 256, 0, 0, i, j);
    EXPECT_NEAR(light.At(i, j).r, dark.At(i, j).r, 0.01f);
}
