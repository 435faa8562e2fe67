// The force limits of a planned shot: the board's friction, drag and restitution applied leg by leg along the
// planned path, backwards from the pocket for the least force and forwards from the contact for the most.
#include "opponent/ShotForce.h"

#include <algorithm>
#include <cmath>

namespace carrom {

namespace {
constexpr float kCap = 400.0f;  // the game's cap on any strike

Vector3 Flat(const Vector3& v) { return Vector3(v.x, 0, v.z); }
Vector3 Unit(const Vector3& v) {
    const float m = v.magnitude();
    return m > 1e-5f ? v / m : Vector3::zero();
}

// Distance slid while slowing from v0 to v (v <= v0) under dv/dt = -a - k v.
float Covered(float a, float k, float v0, float v) {
    if (k < 1e-6f) return (v0 * v0 - v * v) / (2 * a);
    return (v0 - v) / k - a / (k * k) * std::log((a + k * v0) / (a + k * v));
}

// One leg's rail bounces, each taking a share of the speed (the normal share at worst; taken whole, which errs
// towards more force for the least and is left out of the most).
float RailLoss(const BoardFeel& f, int rails) {
    const float e = f.railRestitution > 0 ? f.railRestitution : 1.0f;
    return std::pow(e, static_cast<float>(rails));
}

struct Leg {  // a disc's run from its start to its contact (or to the pocket), with its rail bounces
    float length = 0;
    int rails = 0;
};
}  // namespace

float SlideLength(const BoardFeel& f, float speed) {
    if (!f.Known() || speed <= 0) return 0;
    return Covered(f.slideDeceleration, f.drag, speed, 0);
}

float SpeedToCover(const BoardFeel& f, float distance, float speedEnd) {
    speedEnd = std::max(0.0f, speedEnd);
    if (!f.Known() || distance <= 0) return speedEnd;
    const float a = f.slideDeceleration, k = f.drag;
    if (k < 1e-6f) return std::sqrt(speedEnd * speedEnd + 2 * a * distance);
    // Covered() grows with the start speed: bisect between the frictionless and a generous bound.
    float lo = speedEnd, hi = std::sqrt(speedEnd * speedEnd + 2 * a * distance) + k * distance + 1.0f;
    while (Covered(a, k, hi, speedEnd) < distance) hi *= 2;
    for (int i = 0; i < 40; ++i) {
        const float mid = (lo + hi) / 2;
        (Covered(a, k, mid, speedEnd) < distance ? lo : hi) = mid;
    }
    return hi;
}

ForceBounds PlanForceBounds(const BoardFeel& f, const ShotOptions& o) {
    ForceBounds b;
    if (!f.Known()) return b;
    const std::string& kind = o.shot_type;
    const bool canon = kind == "canon" || kind == "canon_rebound" || kind == "bank_canon";
    const Vector3 S = Flat(o.cueposition), K = Flat(o.targetpocket);
    Vector3 aim = Flat(o.target_vector);
    // The corner rebound aims 2.0 beyond its ghost point; the striker meets the piece at the ghost point.
    if (kind == "corner_rebound") aim = aim - Unit(aim - S) * 2.0f;
    const int strikerRails = kind == "rebound" || kind == "canon_rebound"           ? 1
                             : kind == "corner_rebound" || kind == "double_rebound" ? 2
                                                                                    : 0;
    const int canonRails = kind == "bank_canon" ? 1 : 0;
    const int pieceRails = kind == "bank" ? 1 : 0;

    // The target's ghost point (where the last disc meets it) and the target itself, on the line to the pocket.
    const Vector3 G = canon ? Flat(o.originalghostvector) : aim;
    const Vector3 P = G + Unit(K - G) * f.ghostOffset;
    const Leg strikerLeg{(aim - S).magnitude(), strikerRails};
    const Leg pieceLeg{(K - P).magnitude(), pieceRails};

    // Speed handed on at a contact: the struck disc takes (1 + e) m1 / (m1 + m2) of the striking disc's speed
    // along the line of centres; the striking disc keeps (m1 - e m2) / (m1 + m2) of it and all of the rest.
    const float e = f.discRestitution;
    const float ms = f.strikerMass, mp = f.pieceMass;
    const float strikerGives = (1 + e) * ms / (ms + mp), strikerKeeps = (ms - e * mp) / (ms + mp);
    const float pieceGives = (1 + e) / 2;

    // The first contact: the striker from S at `aim` against the disc at C (the canon piece, or the target).
    const Vector3 C = canon ? Flat(o.canon_vector) : P;
    const Vector3 in = Unit(aim - S), n1 = Unit(C - aim);
    const float cos1 = std::max(0.0f, Vector3::Dot(in, n1));
    // The second contact (canon kinds): the canon piece from C at G against the target.
    float cos2 = 1;
    Leg canonLeg;
    if (canon) {
        canonLeg = {(G - C).magnitude(), canonRails};
        cos2 = std::max(0.0f, Vector3::Dot(Unit(G - C), Unit(P - G)));
    }

    // Least: backwards from the pocket. The target must slide past the hole's near edge by a hole's diameter.
    float need = SpeedToCover(f, pieceLeg.length + f.holeRadius, 0) / RailLoss(f, pieceLeg.rails);
    bool possible = true;
    if (canon) {
        if (cos2 < 0.05f) possible = false;
        else need = SpeedToCover(f, canonLeg.length, need / (pieceGives * cos2)) / RailLoss(f, canonLeg.rails);
    }
    if (cos1 < 0.05f) possible = false;
    b.least = possible ? ms * SpeedToCover(f, strikerLeg.length, need / (strikerGives * cos1) /
                                                                     RailLoss(f, strikerLeg.rails))
                       : kCap;

    // Most, for the piece: it must reach the hole's near edge no faster than the hole can catch it (rail losses
    // left out: it arrives at most this fast).
    if (f.catchSpeed > 0 && cos1 >= 0.05f && (!canon || cos2 >= 0.05f)) {
        float fastest = SpeedToCover(f, std::max(0.0f, pieceLeg.length - f.holeRadius), f.catchSpeed);
        if (canon) fastest = SpeedToCover(f, canonLeg.length, fastest / (pieceGives * cos2));
        b.most = std::min(b.most, ms * SpeedToCover(f, strikerLeg.length, fastest / (strikerGives * cos1)));
    }

    // Most, for the striker: forwards from the first contact. The striker leaves it with its kept share along the line of
    // centres and its whole share across it; if that line runs over the pocket, it must stop a striker's radius
    // short of the hole.
    const Vector3 across = Unit(in - n1 * Vector3::Dot(in, n1));
    const float sin1 = std::sqrt(std::max(0.0f, 1 - cos1 * cos1));
    const Vector3 after = n1 * (strikerKeeps * cos1) + across * sin1;  // per unit of contact speed
    const float afterSpeed = after.magnitude();
    const Vector3 dir = Unit(after);
    const float along = Vector3::Dot(K - aim, dir);
    const float off = (K - aim - dir * along).magnitude();
    if (afterSpeed > 1e-4f && along > 0 && off < f.holeRadius) {
        const float room = along - std::sqrt(f.holeRadius * f.holeRadius - off * off) - f.strikerRadius;
        const float contactMost = room > 0 ? SpeedToCover(f, room, 0) / afterSpeed : 0.0f;
        // No rail loss on the way in: the striker arrives at most this fast.
        b.most = std::min(b.most, ms * SpeedToCover(f, strikerLeg.length, contactMost));
    }
    b.least = std::min(b.least, kCap);
    return b;
}

float BoundForce(float wanted, const ForceBounds& b) {
    return std::min({kCap, b.most, std::max(b.least, wanted)});
}

}  // namespace carrom
