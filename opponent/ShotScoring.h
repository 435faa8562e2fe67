// Score terms of the computer's candidate shots: table lookups by truncated angles and lengths, and the means
// the kinds combine them with.
#pragma once
#include <algorithm>

#include "core/OpponentRecords.h"

namespace carrom::scoring {

// canon_angle entry for an angle already known to be above 120 degrees.
inline float AngleTerm(const Haarp& h, float angle) { return h.canon_angle[static_cast<int>(angle) - 120]; }
// canon_angle entry for the mean of two such angles (whole degrees, integer division).
inline float MeanAngleTerm(const Haarp& h, float a, float b) {
    return h.canon_angle[(static_cast<int>(a) + static_cast<int>(b)) / 2 - 120];
}
// Distance value of the combination shots: entry 10 x (whole length) - 5, bounded to the table.
inline float CanonDistanceValue(const Haarp& h, float length) {
    int k = 10 * static_cast<int>(length) - 5;
    return h.canon_distance[std::clamp(k, 0, static_cast<int>(h.canon_distance.size()) - 1)];
}
// Distance value of the corner and double rebounds: entry 10 x (whole length) - 43, bounded to the table.
inline float RailDistanceValue(const Haarp& h, float length) {
    int k = 10 * static_cast<int>(length) - 43;
    return h.canon_distance[std::clamp(k, 0, static_cast<int>(h.canon_distance.size()) - 1)];
}
inline float Mean(float a, float b) { return (a + b) / 2.0f; }
inline float Mean(float a, float b, float c) { return (a + b + c) / 3.0f; }
inline float Mean(float a, float b, float c, float d) { return (a + b + c + d) / 4.0f; }

}  // namespace carrom::scoring
