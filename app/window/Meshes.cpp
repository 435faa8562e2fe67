// Shapes made in code: boxes, the holed playing surface, turned discs (pieces, striker, cover), the corner holes
// with their nets, the rack arrow, and plain cylinders and spheres for room furniture.
//
// Sections: helpers | box | board | lathe and discs | hole and net | arrow | by name
#include "app/window/Meshes.h"

#include <algorithm>
#include <cmath>

namespace carrom::window {

namespace {

constexpr float kPi = 3.14159265358979f;

float Param(const MeshParams& p, const char* key, float fallback) {
    auto it = p.find(key);
    return it == p.end() ? fallback : it->second;
}

// How finely a round shape is cut (segments round it, or rings or steps along it): its own default unless the
// parameters ask for another, never fewer than 3 segments round or 1 step along.
int Segments(const MeshParams& p, int fallback, const char* key = "segments") {
    const int floor = std::string(key) == "segments" ? 3 : 1;
    return std::clamp(static_cast<int>(Param(p, key, static_cast<float>(fallback))), floor, 256);
}

std::uint32_t Push(MeshData& m, float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    m.vertices.push_back({x, y, z, nx, ny, nz, u, v});
    return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

void Quad(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// A flat, upward-facing rectangle of the board's top, textured by board coordinates.
void TopRect(MeshData& m, float x0, float z0, float x1, float z1, float y, float half) {
    auto uv = [half](float c) { return (c + half) / (2 * half); };
    std::uint32_t a = Push(m, x0, y, z0, 0, 1, 0, uv(x0), uv(z0));
    std::uint32_t b = Push(m, x1, y, z0, 0, 1, 0, uv(x1), uv(z0));
    std::uint32_t c = Push(m, x1, y, z1, 0, 1, 0, uv(x1), uv(z1));
    std::uint32_t d = Push(m, x0, y, z1, 0, 1, 0, uv(x0), uv(z1));
    Quad(m, a, b, c, d);
}

}  // namespace

// ---- box ----

void AddBox(MeshData& m, float sx, float sy, float sz, float cx, float cy, float cz) {
    const float hx = sx / 2, hy = sy / 2, hz = sz / 2;
    struct Face {
        float n[3], u[3], v[3];
    };
    // Each face: its normal and two in-plane axes (u x v = n).
    static const Face faces[6] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    const float h[3] = {hx, hy, hz};
    for (const Face& f : faces) {
        std::uint32_t idx[4];
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int k = 0; k < 4; ++k) {
            float p[3];
            for (int a = 0; a < 3; ++a) p[a] = (f.n[a] + f.u[a] * corners[k][0] + f.v[a] * corners[k][1]) * h[a];
            idx[k] = Push(m, p[0] + cx, p[1] + cy, p[2] + cz, f.n[0], f.n[1], f.n[2], (corners[k][0] + 1) / 2,
                          (corners[k][1] + 1) / 2);
        }
        Quad(m, idx[0], idx[1], idx[2], idx[3]);
    }
}

// ---- board ----

void BuildBoard(MeshData& m, float half, float thickness, float holeRadius, float holeCentre) {
    const float top = thickness / 2, bottom = -thickness / 2;
    // Around each hole a square of side 2s, cut to the board's edge; the rest of the top is three rectangles.
    const float s = std::max(std::min(half - holeCentre, holeCentre) , holeRadius * 1.05f);
    const float inner = holeCentre - s;  // where the corner squares begin
    TopRect(m, -inner, -half, inner, half, top, half);
    TopRect(m, -half, -inner, -inner, inner, top, half);
    TopRect(m, inner, -inner, half, inner, top, half);

    // Each corner square: a ring from the hole's edge out to the square, so the hole is really open.
    const int segments = 48;  // a multiple of 4 so the square's corners are ring points
    auto uv = [half](float c) { return (c + half) / (2 * half); };
    for (int q = 0; q < 4; ++q) {
        const float cx = (q == 0 || q == 3) ? holeCentre : -holeCentre;
        const float cz = (q < 2) ? -holeCentre : holeCentre;
        std::uint32_t first = static_cast<std::uint32_t>(m.vertices.size());
        for (int k = 0; k <= segments; ++k) {
            float a = kPi / 4 + 2 * kPi * k / segments;
            float dx = std::cos(a), dz = std::sin(a);
            float ix = cx + dx * holeRadius, iz = cz + dz * holeRadius;
            float t = s / std::max(std::fabs(dx), std::fabs(dz));
            float ox = std::clamp(cx + dx * t, -half, half), oz = std::clamp(cz + dz * t, -half, half);
            Push(m, ix, top, iz, 0, 1, 0, uv(ix), uv(iz));
            Push(m, ox, top, oz, 0, 1, 0, uv(ox), uv(oz));
        }
        for (int k = 0; k < segments; ++k) {
            std::uint32_t i0 = first + 2 * k, o0 = i0 + 1, i1 = i0 + 2, o1 = i0 + 3;
            Quad(m, i0, o0, o1, i1);
        }
    }
    // Bottom and sides: plain, under the frame.
    std::uint32_t a = Push(m, -half, bottom, -half, 0, -1, 0, 0, 0);
    std::uint32_t b = Push(m, half, bottom, -half, 0, -1, 0, 1, 0);
    std::uint32_t c = Push(m, half, bottom, half, 0, -1, 0, 1, 1);
    std::uint32_t d = Push(m, -half, bottom, half, 0, -1, 0, 0, 1);
    Quad(m, a, d, c, b);
    for (int side = 0; side < 4; ++side) {
        float nx = side == 0 ? 1.0f : side == 1 ? -1.0f : 0.0f;
        float nz = side == 2 ? 1.0f : side == 3 ? -1.0f : 0.0f;
        float ux = -nz, uz = nx;  // along the side
        std::uint32_t p0 = Push(m, nx * half - ux * half, bottom, nz * half - uz * half, nx, 0, nz, 0, 0);
        std::uint32_t p1 = Push(m, nx * half + ux * half, bottom, nz * half + uz * half, nx, 0, nz, 1, 0);
        std::uint32_t p2 = Push(m, nx * half + ux * half, top, nz * half + uz * half, nx, 0, nz, 1, 1);
        std::uint32_t p3 = Push(m, nx * half - ux * half, top, nz * half - uz * half, nx, 0, nz, 0, 1);
        Quad(m, p0, p1, p2, p3);
    }
}

// ---- lathe and discs ----

void AddLathe(MeshData& m, const std::vector<std::pair<float, float>>& profile, int segments) {
    const size_t n = profile.size();
    if (n < 2) return;
    // Normal of each profile segment in (r, y): the tangent turned a quarter to the outside.
    std::vector<std::pair<float, float>> segN(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        float dr = profile[i + 1].first - profile[i].first, dy = profile[i + 1].second - profile[i].second;
        float len = std::sqrt(dr * dr + dy * dy);
        segN[i] = len > 1e-9f ? std::make_pair(-dy / len, dr / len) : std::make_pair(0.0f, 1.0f);
    }
    // Smooth across gentle bends (grooves), hard across sharp ones (edges).
    auto endNormal = [&](size_t seg, size_t other) {
        auto a = segN[seg], b = segN[other];
        if (a.first * b.first + a.second * b.second < 0.64f) return a;  // more than about 50 degrees
        float r = a.first + b.first, y = a.second + b.second, len = std::sqrt(r * r + y * y);
        return std::make_pair(r / len, y / len);
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        auto n0 = i > 0 ? endNormal(i, i - 1) : segN[i];
        auto n1 = i + 2 < n ? endNormal(i, i + 1) : segN[i];
        std::uint32_t first = static_cast<std::uint32_t>(m.vertices.size());
        for (int k = 0; k <= segments; ++k) {
            float a = 2 * kPi * k / segments, ca = std::cos(a), sa = std::sin(a);
            for (int e = 0; e < 2; ++e) {
                auto p = profile[i + e];
                auto nn = e == 0 ? n0 : n1;
                float x = ca * p.first, z = sa * p.first;
                Push(m, x, p.second, z, ca * nn.first, nn.second, sa * nn.first, 0.5f + x, 0.5f + z);
            }
        }
        for (int k = 0; k < segments; ++k) {
            std::uint32_t a0 = first + 2 * k, b0 = a0 + 1, a1 = a0 + 2, b1 = a0 + 3;
            Quad(m, a0, b0, b1, a1);
        }
    }
}

namespace {

// A turned disc of radius 0.5 and height 1 (it is scaled flat): a flat top, a rounded edge (er across, ey up:
// the disc is squashed by its scale, so the two differ), a straight side and a flat bottom. The grooves on the
// top are the renderer's (shading), which keeps twenty discs light to draw.
// segments round the axis and edgeSteps round the edge set how finely it is cut (a software renderer draws
// small discs coarser: every tiny triangle costs it a block of pixels).
void Disc(MeshData& m, float er, float ey, int segments, int edgeSteps) {
    std::vector<std::pair<float, float>> p;
    const float top = 0.5f, r = 0.5f;
    p.push_back({0.0f, top});
    const int arc = edgeSteps;
    for (int k = 0; k <= arc; ++k) {  // top edge: from the top face round to the side
        float a = (kPi / 2) * k / arc;
        p.push_back({r - er + std::sin(a) * er, top - ey + std::cos(a) * ey});
    }
    p.push_back({r, -top + ey});
    p.push_back({r * 0.96f, -top});
    p.push_back({0.0f, -top});
    AddLathe(m, p, segments);
}

void Cylinder(MeshData& m, float radius, float y0, float y1, int segments) {
    AddLathe(m, {{0, y1}, {radius, y1}, {radius, y0}, {0, y0}}, segments);
}

void Sphere(MeshData& m, float radius, int rings, int segments) {
    std::vector<std::pair<float, float>> p;
    for (int i = 0; i <= rings; ++i) {
        float a = kPi * i / rings;
        p.push_back({std::sin(a) * radius, std::cos(a) * radius});
    }
    AddLathe(m, p, segments);
}

// ---- hole and net ----

// The wall of a corner hole, seen from inside: an open tube from the surface down, normals inward.
void HoleWall(MeshData& m, float radius, float depth, int segments) {
    std::uint32_t first = static_cast<std::uint32_t>(m.vertices.size());
    for (int k = 0; k <= segments; ++k) {
        float a = 2 * kPi * k / segments, ca = std::cos(a), sa = std::sin(a);
        Push(m, ca * radius, 0, sa * radius, -ca, 0, -sa, float(k) / segments, 1);
        Push(m, ca * radius, -depth, sa * radius, -ca, 0, -sa, float(k) / segments, 0);
    }
    for (int k = 0; k < segments; ++k) {
        std::uint32_t a0 = first + 2 * k, b0 = a0 + 1, a1 = a0 + 2, b1 = a0 + 3;
        Quad(m, a0, a1, b1, b0);
    }
}

// The net: a sagging bowl a little wider than the hole, seen from above.
void NetBowl(MeshData& m, float radius, int rings, int segments) {
    std::vector<std::pair<float, float>> p;
    const float rim = radius * 1.15f, sag = radius * 0.55f;
    // From the centre outward (so the normals face up, into the bowl).
    for (int i = 0; i <= rings; ++i) {
        float t = float(i) / rings;
        p.push_back({t * rim, 0.1f - sag * (1 - t * t)});
    }
    AddLathe(m, p, segments);
}

// ---- arrow ----

// The rack-rotation arrow: a flat curved band around the rack's centre with a head at one end.
void RackArrow(MeshData& m) {
    const float radius = 2.6f, width = 0.28f, thick = 0.03f;
    const float cz = radius;  // the object sits on the rack's near side; the rack's centre is ahead
    const int segments = 24;
    const float a0 = -kPi / 2 - 0.55f, a1 = -kPi / 2 + 0.45f;
    auto ring = [&](float a, float r) { return std::make_pair(std::cos(a) * r, cz + std::sin(a) * r); };
    std::uint32_t first = static_cast<std::uint32_t>(m.vertices.size());
    for (int k = 0; k <= segments; ++k) {
        float a = a0 + (a1 - a0) * k / segments;
        auto in = ring(a, radius - width / 2), out = ring(a, radius + width / 2);
        Push(m, in.first, thick, in.second, 0, 1, 0, 0, 0);
        Push(m, out.first, thick, out.second, 0, 1, 0, 1, 0);
    }
    for (int k = 0; k < segments; ++k) {
        std::uint32_t i0 = first + 2 * k;
        Quad(m, i0, i0 + 1, i0 + 3, i0 + 2);
    }
    // The head, pointing along the band's direction at its end.
    auto tipBase0 = ring(a1, radius - width * 1.3f), tipBase1 = ring(a1, radius + width * 1.3f);
    auto tip = ring(a1 + 0.22f, radius);
    std::uint32_t h0 = Push(m, tipBase0.first, thick, tipBase0.second, 0, 1, 0, 0, 0);
    std::uint32_t h1 = Push(m, tipBase1.first, thick, tipBase1.second, 0, 1, 0, 1, 0);
    std::uint32_t h2 = Push(m, tip.first, thick, tip.second, 0, 1, 0, 0.5f, 1);
    m.indices.insert(m.indices.end(), {h0, h1, h2});
}

// ---- room furniture ----

// The room's shell seen from inside: four walls and a ceiling, no floor (the floor is its own object).
void RoomShell(MeshData& m, float sx, float sy, float sz) {
    MeshData box;
    AddBox(box, sx, sy, sz);
    for (int face = 0; face < 6; ++face) {
        if (face == 3) continue;  // the bottom
        std::uint32_t first = static_cast<std::uint32_t>(m.vertices.size());
        for (int k = 0; k < 4; ++k) {
            Vertex v = box.vertices[static_cast<size_t>(face * 4 + k)];
            v.nx = -v.nx;
            v.ny = -v.ny;
            v.nz = -v.nz;
            m.vertices.push_back(v);
        }
        Quad(m, first, first + 3, first + 2, first + 1);
    }
}

// Swaps y and z: a shape turned about y becomes one facing along +z (positions and normals alike).
void YToZ(MeshData& m, size_t from) {
    for (size_t i = from; i < m.vertices.size(); ++i) {
        Vertex& v = m.vertices[i];
        std::swap(v.py, v.pz);
        std::swap(v.ny, v.nz);
    }
}

void ClockFace(MeshData& m, float radius, float depth) {
    size_t from = m.vertices.size();
    AddLathe(m, {{0, depth}, {radius * 0.97f, depth}, {radius, depth * 0.8f}, {radius, 0}, {0, 0}}, 64);
    YToZ(m, from);
    for (size_t i = from; i < m.vertices.size(); ++i) {  // the face's picture spans the disc
        m.vertices[i].u = 0.5f + m.vertices[i].px / (2 * radius);
        m.vertices[i].v = 0.5f + m.vertices[i].py / (2 * radius);
    }
}

// The zen room's ground: a flat disc cut in rings (it is lit at its corners on a software renderer, so the lights'
// fall-off needs the vertices), its picture spanning the disc.
void ZenFloor(MeshData& m, float radius) {
    std::vector<std::pair<float, float>> p;
    constexpr int kRings = 10;
    for (int i = 0; i <= kRings; ++i) p.push_back({radius * static_cast<float>(i) / kRings, 0.0f});
    size_t from = m.vertices.size();
    AddLathe(m, p, 48);
    for (size_t i = from; i < m.vertices.size(); ++i) {
        m.vertices[i].u = 0.5f + m.vertices[i].px / (2 * radius);
        m.vertices[i].v = 0.5f + m.vertices[i].pz / (2 * radius);
    }
}

void WindowFrame(MeshData& m, float sx, float sy, float sz) {
    const float b = 0.07f * std::min(sx, sy), t = b * 0.5f;
    AddBox(m, sx, b, sz, 0, sy / 2 - b / 2, 0);
    AddBox(m, sx, b, sz, 0, -sy / 2 + b / 2, 0);
    AddBox(m, b, sy - 2 * b, sz, sx / 2 - b / 2, 0, 0);
    AddBox(m, b, sy - 2 * b, sz, -sx / 2 + b / 2, 0, 0);
    AddBox(m, t, sy - 2 * b, sz * 0.6f, 0, 0, 0);       // the mullion
    AddBox(m, sx - 2 * b, t, sz * 0.6f, 0, sy * 0.12f, 0);  // the transom
}

void Shelf(MeshData& m, float sx, float sy, float sz) {
    AddBox(m, sx, sy, sz);
    for (float z : {-0.35f * sz, 0.35f * sz}) AddBox(m, sx * 0.85f, sy * 3.0f, sy * 0.9f, sx * 0.07f, -2.0f * sy, z);
}

void LampShade(MeshData& m, float radius, float height) {
    AddLathe(m, {{0, 0}, {radius * 0.3f, 0}, {radius * 0.9f, -height * 0.85f}, {radius, -height}}, 48);
}

}  // namespace

// ---- by name ----

bool BuildMesh(const std::string& name, const MeshParams& params, MeshData& out) {
    out = {};
    if (name == "board") {
        BuildBoard(out, Param(params, "half", 9.9f), Param(params, "thickness", 0.5f),
                   Param(params, "holeRadius", 0.6f), Param(params, "holeCentre", 9.3f));
    } else if (name == "box") {
        AddBox(out, Param(params, "sx", 1), Param(params, "sy", 1), Param(params, "sz", 1));
    } else if (name == "piece" || name == "striker") {
        const int segments = Segments(params, 32), edgeSteps = Segments(params, 3, "edgeSteps");
        if (name == "piece") Disc(out, 0.04f, 0.18f, segments, edgeSteps);
        else Disc(out, 0.035f, 0.16f, segments, edgeSteps);
    } else if (name == "striker_cover") {
        // A thin cap on the striker's top face (the object sits at the top, in the striker's units).
        AddLathe(out, {{0, 0.12f}, {0.30f, 0.12f}, {0.33f, 0.09f}, {0.33f, 0.02f}, {0.36f, 0.0f}, {0, 0}},
                 Segments(params, 48));
    } else if (name == "hole") {
        HoleWall(out, Param(params, "radius", 0.6f), Param(params, "depth", 1.8f), Segments(params, 40));
    } else if (name == "net") {
        NetBowl(out, Param(params, "radius", 0.6f), Segments(params, 8, "rings"), Segments(params, 32));
    } else if (name == "arrow") {
        RackArrow(out);
    } else if (name == "room") {
        RoomShell(out, Param(params, "sx", 1), Param(params, "sy", 1), Param(params, "sz", 1));
    } else if (name == "zen_backdrop") {
        Sphere(out, Param(params, "radius", 100), Segments(params, 24, "rings"), Segments(params, 48));
    } else if (name == "zen_floor") {
        ZenFloor(out, Param(params, "radius", 100));
    } else if (name == "clock_face") {
        ClockFace(out, Param(params, "radius", 0.5f), Param(params, "depth", 0.1f));
    } else if (name == "clock_hand") {
        float length = Param(params, "length", 1), width = Param(params, "width", 0.1f);
        AddBox(out, width, length * 1.15f, 0.08f, 0, length * 0.425f, 0);  // a short tail behind the pivot
    } else if (name == "window_frame") {
        WindowFrame(out, Param(params, "sx", 1), Param(params, "sy", 1), Param(params, "sz", 0.1f));
    } else if (name == "shelf") {
        Shelf(out, Param(params, "sx", 1), Param(params, "sy", 0.1f), Param(params, "sz", 1));
    } else if (name == "lamp_shade") {
        LampShade(out, Param(params, "radius", 0.5f), Param(params, "height", 0.5f));
    } else if (name == "cylinder") {
        float r = Param(params, "radius", 0.5f), h = Param(params, "height", 1);
        Cylinder(out, r, -h / 2, h / 2, 48);
    } else if (name == "sphere") {
        Sphere(out, Param(params, "radius", 0.5f), 16, 32);
    } else {
        AddBox(out, Param(params, "sx", 1), Param(params, "sy", 1), Param(params, "sz", 1));
        return false;
    }
    return true;
}

}  // namespace carrom::window
