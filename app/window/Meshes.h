// Shapes made in code for the renderer: every mesh name of the scene, built from its parameters into plain
// vertex and index lists (no GL here, so the shapes can be checked without a window).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace carrom::window {

struct Vertex {
    float px, py, pz;  // position, local units
    float nx, ny, nz;  // unit normal
    float u, v;        // texture coordinates
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles
};

using MeshParams = std::map<std::string, float>;

// The named shapes (see scene/README.md). Returns false for a name it does not know; `out` is then a unit cube
// (or a box of sx, sy, sz when given), so that an unknown object still shows.
bool BuildMesh(const std::string& name, const MeshParams& params, MeshData& out);

// Pieces of the above, exposed for the tests.
void AddBox(MeshData& m, float sx, float sy, float sz, float cx = 0, float cy = 0, float cz = 0);
// The playing surface: top at y = thickness/2, bottom at -thickness/2, four round holes through it.
void BuildBoard(MeshData& m, float half, float thickness, float holeRadius, float holeCentre);
// A surface of revolution about y from a profile of (radius, height) points, outer edge last.
void AddLathe(MeshData& m, const std::vector<std::pair<float, float>>& profile, int segments);

}  // namespace carrom::window
