// The room clock: keeps the time of day (from the device's clock at start, or a set time) and turns its three hands.
#pragma once
#include <cstdint>

#include "core/Common.h"

namespace carrom {

class Clock : public Component {
public:
    std::int32_t minutes = 0;
    std::int32_t hour = 0;
    std::int32_t seconds = 0;
    bool realTime = true;  // start from the device's local time of day
    GameObject* pointerSeconds = nullptr;
    GameObject* pointerMinutes = nullptr;
    GameObject* pointerHours = nullptr;
    float clockSpeed = 1.0f;  // clock seconds per real second
    float msecs = 0;          // the fraction of the current second

    void Start() override;
    void Update() override;

private:
    void Tick();
    static void Turn(GameObject* hand, float degrees);
};

}  // namespace carrom
