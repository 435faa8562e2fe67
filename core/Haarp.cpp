// The probability tables, computed from their curves and rounded to 4 decimals as the scoring expects.
#include <cmath>

#include "core/OpponentRecords.h"

namespace carrom {

namespace {
double Round4(double v) { return std::round(v * 10000.0) / 10000.0; }
double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
}  // namespace

Haarp::Haarp() {
    for (int i = 0; i < 61; ++i) {
        pocket_angle[i] = static_cast<float>(Round4(std::exp(-(i - 30.0) * (i - 30.0) / (2 * 17.753 * 17.753))));
        canon_angle[i] = static_cast<float>(Round4(Phi((i - 30.0) / 9.092)));
    }
    canon_angle[60] = 1.0f;  // a perfectly straight line is certain
    // A bell peaking at 1.0003 between entries 93 and 94, with each flank fitted to its end value
    // (0.2286 at entry 0, 0.2214 at entry 188); both flanks meet with zero slope at the peak.
    const double peak = 1.0003, centre = 93.5;
    const double leftVar = centre * centre / (2 * std::log(peak / 0.2286));
    const double rightVar = (188 - centre) * (188 - centre) / (2 * std::log(peak / 0.2214));
    for (int i = 0; i < 189; ++i) {
        double d = i - centre;
        double var = d < 0 ? leftVar : rightVar;
        cue_to_pocket_distance[i] = static_cast<float>(Round4(peak * std::exp(-d * d / (2 * var))));
    }
    for (int i = 0; i < 226; ++i) canon_distance[i] = static_cast<float>(Round4(1 - Phi((i - 112.5) / 65.385)));
    for (int i = 0; i < 226; ++i) pocket_to_goti_distance[i] = canon_distance[225 - i];
}

}  // namespace carrom
