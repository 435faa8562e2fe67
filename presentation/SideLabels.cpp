// The side names under the turn markers, from the match's players.
#include "presentation/SideLabels.h"

#include "core/Push.h"
#include "rules/Rules.h"

namespace carrom {

// Both labels are rewritten each frame from the match's players and the turn colour. A side gets a
// name only while both players exist with different colours; against an AI second player, the
// first is "You".
std::string SideLabels::OwnerOf(const std::string& colour) {
    const auto& one = Rules::player1;
    const auto& two = Rules::player2;
    if (!one || !two || one->playerColour == two->playerColour) return "";
    const bool first = one->playerColour == colour;
    if (!first && two->playerColour != colour) return "";
    if (two->playertype == "AI") return first ? "You" : "Computer";
    return first ? "Player 1" : "Player 2";
}

void SideLabels::Update() {
    const bool whiteToMove = Push::flipturncolour == "white";
    for (auto [label, colour] : {std::pair{whiteLabel, "white"}, std::pair{blackLabel, "black"}}) {
        if (!label) continue;
        label->text = OwnerOf(colour);
        // Equal when both are true or both false, so exactly one side is highlighted.
        const bool moving = whiteToMove == (std::string(colour) == "white");
        label->color = moving ? toMove : waiting;
        label->bold = moving;
    }
}

}  // namespace carrom
