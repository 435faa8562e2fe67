// A small deterministic generator (splitmix64): the same seed gives the same game on every machine.
#include "engine/services/Random.h"

namespace engine {

void Random::InitState(std::uint64_t seed) { state_ = seed * 0x9E3779B97F4A7C15ULL + 0x2545F4914F6CDD1DULL; }

std::uint64_t Random::Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection sampling keeps every value equally likely.
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t r;
    do {
        r = Next();
    } while (r >= limit);
    return static_cast<int>(min + static_cast<std::int64_t>(r % span));
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps: 0 and 1 both reachable.
    return static_cast<float>(Next() >> 40) / 16777215.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

}  // namespace engine
