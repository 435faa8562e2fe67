// The restart action: the first scene of the game loaded afresh (the saved match stays as it is).
#pragma once
#include "core/Common.h"
#include "engine/core/Engine.h"

namespace carrom {

class restart : public Component {
public:
    void RestartGame() { SceneManager::LoadScene(0); }
    bool WantsUpdates() const override { return false; }
};

}  // namespace carrom
