// Scalar helpers with the usual game-engine semantics (clamped interpolation, degrees).
#pragma once
#include <algorithm>
#include <cmath>

namespace engine {

struct Mathf {
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    static constexpr float Epsilon = 1.401298e-45f;

    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    static float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
    static float Abs(float v) { return std::fabs(v); }
    static float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
    static float Sqrt(float v) { return std::sqrt(v); }
    static float Sin(float r) { return std::sin(r); }
    static float Cos(float r) { return std::cos(r); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    // True when a and b differ by less than a relative tolerance (as engines define it).
    static bool Approximately(float a, float b) {
        return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    }
    static float MoveTowards(float current, float target, float maxDelta) {
        if (std::fabs(target - current) <= maxDelta) return target;
        return current + Sign(target - current) * maxDelta;
    }
    // Wraps an angle in degrees into [0, 360).
    static float Repeat360(float deg) {
        float r = std::fmod(deg, 360.0f);
        return r < 0.0f ? r + 360.0f : r;
    }
    // Difference between two angles in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target) {
        float d = Repeat360(target - current);
        return d > 180.0f ? d - 360.0f : d;
    }
};

}  // namespace engine
