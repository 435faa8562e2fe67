// Fits the main camera's picture to the window: in the playing view (the camera at its resting place, looking
// down at the board from the player's side) the whole board, frame included, fills `fill` of the window's height
// or width, whichever binds, at any window shape. It sets the camera's fit and lens shift only, so the resting
// field of view, the zoom range and the camera's place and angle stay the game's own.
#pragma once
#include "core/Common.h"
#include "engine/math/Vector2.h"
#include "engine/ui/UI.h"
#include "presentation/PinchZoom.h"

namespace carrom {

class BoardFraming : public Component {
public:
    float boardHalf = 11.9f;    // half the board's outer width, frame included (board units)
    float topY = 0.5f;          // the height of the frame's top
    float bottomY = -0.5f;      // the height of the board's underside at its outer edge
    float fill = 0.86f;         // share of the binding window side the board fills
    float topShare = 0.15f;     // share of the space left over that goes above the board (the rest is below,
                                // where the hint and the banner sit)
    float cameraPitch = PinchZoom::kRestingPitch;  // the resting camera's downward angle, degrees

    // On a narrow window (portrait or near square) the in-game interface cannot stand beside the board: it takes a
    // band above the board and one below (the hint and the banner), in the interface canvas's reference pixels,
    // and the board fills the width between them.
    // A window between narrow and wide (4:3, 5:4) keeps the scores and the Menu button beside the board's far
    // half, which the view narrows, and clears only the top row (the pocketed pieces and their title).
    const Canvas* hud = nullptr;
    float narrowAspect = 1.25f;  // below this width-to-height ratio the window is narrow
    float wideAspect = 1.6f;     // from this ratio on the interface stands beside the board
    float hudTop = 225.0f;
    float hudTopRow = 70.0f;
    float hudBottom = 100.0f;
    float narrowFill = 0.94f;    // share of a narrow window's width the board fills

    // The fit and shift for a window of this shape, with the camera at its resting place and field of view.
    // `topBand` and `bottomBand`: shares of the window's height the board keeps clear (it is centred between).
    struct Fit {
        float scale = 1;
        Vector2 shift;
    };
    Fit FitFor(float aspect, float topBand = 0, float bottomBand = 0) const;

    void LateUpdate() override;
};

}  // namespace carrom
