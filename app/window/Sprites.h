// Pictures the interface draws by name (an Image's sprite), as shapes in the menus' colours: the quick-chat
// bubble and its close mark, the phrase panel, the four phrase pictures (both sets), the received-phrase box, the
// local player's mark, the timer dials and the queen-cover marker. Shapes, not bitmaps, so they stay sharp at every window size.
#pragma once
#include <string>

#include "engine/math/Color.h"

struct ImDrawList;

namespace carrom::window {

struct SpriteBox {
    float x0, y0, x1, y1;  // screen pixels, top-left origin
};

// Whether a picture of this name is drawn here.
bool KnowsSprite(const std::string& name);
// Draws the named picture into box (tint's alpha fades it; scale: screen pixels per model pixel). False, and
// nothing drawn, for a name it does not know.
bool PaintSprite(ImDrawList* dl, const std::string& name, const SpriteBox& box, const engine::Color& tint, float scale);

}  // namespace carrom::window
