// Names the two sides under the turn markers, so the person at the screen sees which colour is theirs: against
// the computer "You" and "Computer", two players on one device "Player 1" and "Player 2". The side to move is
// written in the highlight colour, the other plainly.
#pragma once
#include "core/Common.h"
#include "engine/math/Color.h"
#include "engine/ui/UI.h"

namespace carrom {

class SideLabels : public Component {
public:
    Text* whiteLabel = nullptr;
    Text* blackLabel = nullptr;
    Color toMove{0.36f, 1.0f, 0.31f, 1};    // the green of the turn marker's ring
    Color waiting{0.93f, 0.86f, 0.72f, 1};

    // Who plays this colour, as the person at this screen calls them; empty before a game.
    static std::string OwnerOf(const std::string& colour);

    void Update() override;
};

}  // namespace carrom
