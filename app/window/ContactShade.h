// The soft dark under the discs on the board, drawn on the processor into a small grey picture over the board's
// top (in the board picture's uv) that the board's shader looks up once per pixel.
#pragma once
#include <glm/glm.hpp>

#include <vector>

namespace carrom::window {

class ContactShade {
public:
    static constexpr int kSize = 512;  // texels across the board's top

    ContactShade();
    // Draws the shade of these discs (x, z of the centre, radius, height of the bottom; world units) on the top of
    // a board whose half size and top height are in its local units, placed by model. Only what changed since the
    // last call is drawn again: round the discs where they were and where they are, or everything when the board
    // moved. false when nothing changed; otherwise the first and last row of the picture that hold a change.
    bool Update(float half, float top, const glm::mat4& model, const std::vector<glm::vec4>& discs, int& rowFirst,
                int& rowLast);
    // kSize x kSize texels, rows along the board's local z; 255 where no disc darkens the board.
    const std::vector<unsigned char>& pixels() const { return pixels_; }

private:
    struct TexelRect {
        int i0, j0, i1, j1;  // inclusive
    };
    std::vector<unsigned char> pixels_;
    std::vector<float> shade_;       // the same, unrounded: each disc darkens its texels by a factor
    std::vector<float> key_;         // what the picture was drawn from
    std::vector<TexelRect> drawn_;   // where the last discs darkened it
};

}  // namespace carrom::window
