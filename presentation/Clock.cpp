// Room clock.
#include "presentation/Clock.h"

#include "engine/core/Time.h"

#include <ctime>

namespace carrom {

void Clock::Start() {
    if (!realTime) return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // On failure the hour, minutes and seconds keep the values they were set to.
    if (!localtime_r(&now, &local)) return;
    hour = local.tm_hour;
    minutes = local.tm_min;
    seconds = local.tm_sec;
}

// Each unit carries into the next only when it wraps, so 23:59:59 becomes 0:00:00.
void Clock::Tick() {
    if (++seconds < 60) return;
    seconds = 0;
    if (++minutes < 60) return;
    minutes = 0;
    if (++hour >= 24) hour = 0;
}

void Clock::Turn(GameObject* hand, float degrees) {
    if (hand) hand->transform.SetLocalEulerAngles(Vector3(0, 0, degrees));
}

void Clock::Update() {
    msecs += Time::deltaTime * clockSpeed;
    if (msecs >= 1.0f) {  // at most one second a frame
        // Subtracting keeps the remainder for later frames.
        msecs -= 1.0f;
        Tick();
    }
    Turn(pointerSeconds, seconds * 6.0f);
    Turn(pointerMinutes, minutes * 6.0f);
    // Hours need no reduction to twelve: 15:30 gives 15 + 450 = 465 degrees, the same as 105.
    Turn(pointerHours, minutes * 0.5f + hour * 30.0f);
}

}  // namespace carrom
