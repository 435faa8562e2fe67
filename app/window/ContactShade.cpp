// The contact shade under the discs: a disc touches only the few texels round it, where a loop over every disc in
// the board's shader would cost each pixel of the board the work of all of them. Moving pieces redraw a few
// thousand texels a frame (round each disc, where it was and where it is), not the whole picture.
#include "app/window/ContactShade.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

namespace carrom::window {

namespace {
constexpr float kSinkFade = 0.5f;  // a disc's shade is gone once its bottom is this share of its radius below the top
}  // namespace

ContactShade::ContactShade()
    : pixels_(static_cast<size_t>(kSize) * kSize, 255), shade_(pixels_.size(), 1.0f) {}

bool ContactShade::Update(float half, float top, const glm::mat4& model, const std::vector<glm::vec4>& discs,
                          int& rowFirst, int& rowLast) {
    std::vector<float> key(glm::value_ptr(model), glm::value_ptr(model) + 16);
    key.push_back(half);
    key.push_back(top);
    const size_t boardKey = key.size();
    for (const glm::vec4& d : discs) key.insert(key.end(), {d.x, d.y, d.z, d.w});
    if (key == key_) return false;
    const bool boardMoved =
        key_.size() < boardKey || !std::equal(key.begin(), key.begin() + static_cast<long>(boardKey), key_.begin());
    key_ = std::move(key);
    // The texels to draw again: those the last discs darkened (the whole picture when the board itself moved).
    std::vector<TexelRect> dirty = std::move(drawn_);
    drawn_.clear();
    if (boardMoved) dirty = {{0, 0, kSize - 1, kSize - 1}};
    for (const TexelRect& r : dirty) {
        for (int j = r.j0; j <= r.j1; ++j) std::fill_n(&shade_[static_cast<size_t>(j) * kSize + r.i0], r.i1 - r.i0 + 1, 1.0f);
    }
    // Texel (i, j) is the board's top at local x = -half + (i + 0.5) * step, z likewise (its picture's uv).
    const float step = 2 * half / kSize;
    const glm::mat4 toLocal = glm::inverse(model);
    const float localUnit = std::max(glm::length(glm::vec3(model[0])), 1e-6f);  // world units per local one
    for (const glm::vec4& d : discs) {
        const float reach = d.z * 1.35f;  // the shade ends here
        const glm::vec3 centre = glm::vec3(toLocal * glm::vec4(d.x, d.w, d.y, 1));
        // Only a disc on the top shades it: one sinking into a hole fades out, and a pocketed one (kept under the
        // board) casts nothing, wherever it lies beneath.
        if ((centre.y - top) * localUnit <= -kSinkFade * d.z) continue;
        const float r = reach / localUnit;
        const TexelRect rect{std::max(0, static_cast<int>(std::floor((centre.x - r + half) / step))),
                             std::max(0, static_cast<int>(std::floor((centre.z - r + half) / step))),
                             std::min(kSize - 1, static_cast<int>(std::ceil((centre.x + r + half) / step))),
                             std::min(kSize - 1, static_cast<int>(std::ceil((centre.z + r + half) / step)))};
        if (rect.i0 > rect.i1 || rect.j0 > rect.j1) continue;  // off the board's top
        drawn_.push_back(rect);
        dirty.push_back(rect);
        for (int j = rect.j0; j <= rect.j1; ++j) {
            for (int i = rect.i0; i <= rect.i1; ++i) {
                const glm::vec3 w(model * glm::vec4(-half + (i + 0.5f) * step, top, -half + (j + 0.5f) * step, 1));
                const float dist = glm::length(glm::vec2(w.x - d.x, w.z - d.y));
                if (dist >= reach) continue;
                const float gap = d.w - w.y;  // the disc's bottom above the top (below it: sinking)
                const float lift = gap >= 0 ? std::clamp(1.0f - gap / (d.z * 1.5f), 0.0f, 1.0f)
                                            : std::clamp(1.0f + gap / (kSinkFade * d.z), 0.0f, 1.0f);
                const float t = std::clamp((dist - d.z * 0.75f) / (reach - d.z * 0.75f), 0.0f, 1.0f);
                shade_[static_cast<size_t>(j) * kSize + i] *= 1.0f - 0.6f * lift * (1.0f - t * t * (3 - 2 * t));
            }
        }
    }
    // Into bytes where anything changed (the shade lies in 0.4..1, so adding a half rounds it).
    rowFirst = kSize;
    rowLast = -1;
    for (const TexelRect& r : dirty) {
        for (int j = r.j0; j <= r.j1; ++j) {
            const size_t row = static_cast<size_t>(j) * kSize;
            for (int i = r.i0; i <= r.i1; ++i) pixels_[row + i] = static_cast<unsigned char>(shade_[row + i] * 255.0f + 0.5f);
        }
        rowFirst = std::min(rowFirst, r.j0);
        rowLast = std::max(rowLast, r.j1);
    }
    return rowLast >= rowFirst;
}

}  // namespace carrom::window
