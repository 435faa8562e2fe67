// Game time as the frame loop advances it. deltaTime is the fixed step inside physics-step hooks.
#pragma once
#include <cstdint>

namespace engine {

struct Time {
    static constexpr float kFixedStep = 0.02f;
    static inline float deltaTime = 0.0f;
    static inline float unscaledDeltaTime = 0.0f;
    static inline float fixedDeltaTime = kFixedStep;
    static inline double time = 0.0;
    static inline double fixedTime = 0.0;
    static inline std::uint64_t frameCount = 0;
    static inline bool inFixedTimeStep = false;
};

}  // namespace engine
