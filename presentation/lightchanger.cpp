// Red tint of a light while the striker overlaps a piece.
#include "presentation/lightchanger.h"

#include "core/Push.h"
#include "engine/render/Render.h"
#include "rules/Rules.h"

namespace carrom {

void lightchanger::Start() {
    lt = gameObject->GetComponent<Light>();
    if (lt) OGColor = lt->color;
}

void lightchanger::Update() {
    if (!lt) return;
    // Only a human places the striker by hand; the computer's overlaps are its own business.
    bool human = Rules::currentplayer && Rules::currentplayer->playertype == "player";
    if (Push::touching_geeti > 0 && human) {
        prettyColor = kWarning;
        lt->color = prettyColor;
    } else {
        lt->color = OGColor;
    }
}

}  // namespace carrom
