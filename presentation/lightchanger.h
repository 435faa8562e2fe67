// The placement warning: a scene light turns red while the human player's striker overlaps a piece.
#pragma once
#include "core/Common.h"
#include "engine/math/Color.h"
#include "engine/render/Render.h"

namespace carrom {

class lightchanger : public Component {
public:
    Light* lt = nullptr;
    Color OGColor;
    Color prettyColor;

    static constexpr Color kWarning{0.906f, 0.247f, 0.2f, 1.0f};

    void Start() override;
    void Update() override;
};

}  // namespace carrom
