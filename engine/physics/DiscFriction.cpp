// The friction of a sliding, spinning disc, in closed form. With the point about which the face turns at a
// distance a = v/w from the centre, the force and torque integrals over the face reduce to complete elliptic
// integrals of q = a/R (a < R) or q = R/a (a > R):
//   a < R:  force = (4q/pi) J1(q),  torque = 4/(3pi) J3(q)
//   a > R:  force = (4/pi) J1(q),   torque = 4/(3pi) q J4(q)
// with J1 = int cos^2 t sqrt(1 - q^2 sin^2 t), J3 = int (1 - q^2 sin^2 t)^(3/2), J4 = int cos^4 t / sqrt(1 - q^2
// sin^2 t) over 0..pi/2. The three are tabulated once over q in [0, 1] and read by linear interpolation: a step
// with every disc moving reads them 19 times, and the table is within 1e-4 of the closed forms.
#include "engine/physics/DiscFriction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr int kTableSize = 512;

struct Table {
    std::array<float, kTableSize + 1> j1{}, j3{}, j4{};
    Table() {
        for (int i = 0; i <= kTableSize; ++i) {
            double q = static_cast<double>(i) / kTableSize;
            if (i == 0) {
                j1[0] = static_cast<float>(std::numbers::pi / 4);
                j3[0] = static_cast<float>(std::numbers::pi / 2);
                j4[0] = static_cast<float>(3 * std::numbers::pi / 16);
                continue;
            }
            if (i == kTableSize) {  // all three are int cos^3 = 2/3 there (K diverges, times a zero)
                j1[i] = j3[i] = j4[i] = 2.0f / 3;
                continue;
            }
            double k2 = q * q, K = std::comp_ellint_1(q), E = std::comp_ellint_2(q);
            j1[i] = static_cast<float>(((1 + k2) * E - (1 - k2) * K) / (3 * k2));
            j3[i] = static_cast<float>((2 * (2 - k2) * E - (1 - k2) * K) / 3);
            double i1 = (K - E) / k2, i2 = ((2 + k2) * K - 2 * (1 + k2) * E) / (3 * k2 * k2);
            j4[i] = static_cast<float>(K - 2 * i1 + i2);
        }
    }
};

const Table& TheTable() {
    static const Table table;
    return table;
}

float Read(const std::array<float, kTableSize + 1>& t, float q) {
    float x = std::clamp(q, 0.0f, 1.0f) * kTableSize;
    int i = std::min(static_cast<int>(x), kTableSize - 1);
    float f = x - static_cast<float>(i);
    return t[static_cast<size_t>(i)] + (t[static_cast<size_t>(i) + 1] - t[static_cast<size_t>(i)]) * f;
}

}  // namespace

DiscFrictionShare DiscFriction(float speed, float rimSpeed) {
    constexpr float kPi = std::numbers::pi_v<float>;
    speed = std::fabs(speed);
    rimSpeed = std::fabs(rimSpeed);
    if (speed == 0 && rimSpeed == 0) return {};
    const Table& t = TheTable();
    if (speed <= rimSpeed) {
        float q = speed / rimSpeed;
        return {4 * q / kPi * Read(t.j1, q), 4 / (3 * kPi) * Read(t.j3, q)};
    }
    float q = rimSpeed / speed;
    return {4 / kPi * Read(t.j1, q), 4 / (3 * kPi) * q * Read(t.j4, q)};
}

void StepDiscFriction(float& speed, float& spin, float radius, float muG, float dt) {
    if (speed <= 0 && spin == 0) return;
    float w = std::fabs(spin);
    // Slowing rates: the slide's mu*g*force, the spin's torque / (m R^2 / 2) = 2 mu g torque / R.
    auto rates = [&](float v, float s) {
        DiscFrictionShare share = DiscFriction(v, s * radius);
        return std::pair{muG * share.force, 2 * muG * share.torque / radius};
    };
    auto [dv0, dw0] = rates(speed, w);
    // A half step that already stops one of the two says little about the rest of it: then the start's rates hold.
    float vm = speed - dv0 * dt / 2, wm = w - dw0 * dt / 2;
    auto [dv, dw] = (vm > 0 && wm > 0) ? rates(vm, wm) : std::pair{dv0, dw0};
    speed = std::max(0.0f, speed - dv * dt);
    w = std::max(0.0f, w - dw * dt);
    spin = std::copysign(w, spin);
}

}  // namespace engine
