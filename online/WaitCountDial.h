// Shows the return-wait count's dial exactly while the wait for the opponent's turn runs, and hides it otherwise,
// so a count left from the last wait never stands on the screen.
#pragma once
#include "core/Common.h"
#include "online/PhotonControl.h"

namespace carrom {

class WaitCountDial : public Component {
public:
    GameObject* dial = nullptr;      // the count ("shadowtimer_value")
    PhotonControl* photon = nullptr;  // whose wait it shows

    void LateUpdate() override {
        if (!dial || !photon) return;
        const bool waiting = photon->shadowcounter_triggered;
        if (dial->activeSelf() != waiting) dial->SetActive(waiting);
    }
};

}  // namespace carrom
