// Seeded uniform random numbers with the usual ranges: integers exclude the maximum, floats include it.
#pragma once
#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(std::uint64_t seed);
    // Whole number in [min, max); min when max <= min.
    static int Range(int min, int max);
    // Float in [min, max], both ends included.
    static float Range(float min, float max);
    static float value();  // [0, 1]

private:
    static std::uint64_t Next();
    static inline std::uint64_t state_ = 0x853c49e6748fea9bULL;
};

}  // namespace engine
