// The scripted human: target choice by straight lines on the board, and the pointer steps of one shot.
#include "tools/sim/ScriptedHuman.h"

#include <cmath>

#include "core/AIControl.h"
#include "core/Push.h"
#include "core/striker_collision.h"
#include "engine/input/Input.h"
#include "engine/math/Vector2.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Render.h"
#include "menus/VoumeUpdater.h"
#include "rules/Rules.h"
#include "scene/SceneConstants.h"

namespace carrom::sim {

namespace {
constexpr float kBaselineReach = 5.1f;  // past 5.22 the striker snaps to the baseline's end
constexpr float kBaselineStep = 0.15f;
constexpr float kMaxCut = 72.0f;        // degrees between the striker's run and the piece's run
constexpr float kClearance = 0.05f;
constexpr float kFriction = scene::kSlidingFriction * scene::kGravity;  // sliding deceleration
constexpr float kPointerSteps = 8;      // a drag moves the pointer in this many frames
constexpr float kFirm = 2.0f;           // the piece's speed over the least that would carry it to the pocket

struct Disc {
    GameObject* go;
    Vector3 at;  // board plane (y = 0)
};
Vector3 Flat(const Vector3& v) { return Vector3(v.x, 0, v.z); }
float DistanceToSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    Vector3 ab = b - a;
    float len2 = Vector3::Dot(ab, ab);
    float t = len2 > 0 ? Mathf::Clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return (a + ab * t - p).magnitude();
}
bool PathClear(const std::vector<Disc>& discs, const Vector3& a, const Vector3& b, float gap, const GameObject* skip) {
    for (const Disc& d : discs)
        if (d.go != skip && DistanceToSegment(d.at, a, b) < gap) return false;
    return true;
}
// Where a disc sent from `from` straight at `to` touches a disc at `to`, `reach` being their two radii.
Vector3 Contact(const Vector3& from, const Vector3& to, float reach) {
    Vector3 d = to - from;
    float len = d.magnitude();
    return len > reach ? to - d * (reach / len) : from;
}
bool OnBoard(GameObject* g) {
    auto* sc = g->GetComponent<striker_collision>();
    return sc && !sc->pocketed;
}
}  // namespace

ShotPlan ScriptedHuman::Plan() const {
    GameObject* striker = AIControl::playerdisc;
    const float rS = striker->transform.localScale().x / 2;
    const float rP = AIControl::queengeetie->transform.localScale().x / 2;
    const float baseZ = Push::originaldiscposition.z;
    const float freeGap = 0.9f * striker->transform.localScale().x + 0.1f;  // the overlap test's reach and a margin

    std::vector<Disc> discs;
    for (GameObject* g : AIControl::allgeeties)
        if (OnBoard(g)) discs.push_back({g, Flat(g->transform.position())});

    // Targets: own pieces, and the queen; with one own piece left an uncovered queen must go first.
    const bool standard = VoumeUpdater::SoundVol->game_mode == "standard";
    const std::string mine = Rules::player1 && Rules::player1->playerColour ? *Rules::player1->playerColour : "white";
    std::vector<GameObject*> own;
    GameObject* queen = nullptr;
    for (const Disc& d : discs) {
        if (d.go->tag == "queen") queen = d.go;
        else if (!standard || d.go->tag == mine) own.push_back(d.go);
    }
    std::vector<GameObject*> targets = own;
    if (queen) {
        if (standard && own.size() == 1) targets = {queen};
        else targets.push_back(queen);
    }

    std::vector<Vector3> pockets;
    for (int i = 1; i <= 4; ++i)
        if (GameObject* p = GameObject::FindWithTag("pocket" + std::to_string(i))) pockets.push_back(Flat(p->transform.position()));

    std::vector<float> free;
    for (float x = -kBaselineReach; x <= kBaselineReach + 1e-4f; x += kBaselineStep) {
        Vector3 s(x, 0, baseZ);
        bool ok = true;
        for (const Disc& d : discs) ok = ok && (d.at - s).magnitude() > freeGap;
        if (ok) free.push_back(x);
    }

    ShotPlan best;
    float bestScore = -1e9f;
    for (GameObject* t : targets) {
        Vector3 T = Flat(t->transform.position());
        for (const Vector3& P : pockets) {
            Vector3 u = (P - T).normalized();
            Vector3 G = T - u * (rS + rP);
            // Against a rail the ghost point lies inside the frame: take the nearest point the striker can reach,
            // which drives the piece along the rail.
            const float reach = scene::kSurfaceHalf - rS - 0.01f;
            G.x = Mathf::Clamp(G.x, -reach, reach);
            G.z = Mathf::Clamp(G.z, -reach, reach);
            float run = (P - T).magnitude();
            if (!PathClear(discs, T, P, 2 * rP + kClearance, t)) continue;
            for (float x : free) {
                Vector3 S(x, 0, baseZ);
                Vector3 d = G - S;
                if (d.z < 0.3f) continue;  // not behind the baseline
                float cosCut = Vector3::Dot(d.normalized(), u);
                if (cosCut < std::cos(kMaxCut * Mathf::Deg2Rad)) continue;
                if (!PathClear(discs, S, G, rS + rP + kClearance, t)) continue;
                float score = cosCut - 0.02f * (d.magnitude() + run);
                if (score <= bestScore) continue;
                bestScore = score;
                // A firm shot: the piece reaches the pocket with speed to spare after the striker's run.
                float vPiece = kFirm * std::sqrt(2 * kFriction * run);
                float transfer = (1 + 0.81f) * scene::kStrikerMass / (scene::kStrikerMass + scene::kPieceMass);
                float vHit = vPiece / (transfer * cosCut);
                float v0 = std::sqrt(vHit * vHit + 2 * kFriction * d.magnitude());
                best = ShotPlan{t, P, true, x, G, v0 * scene::kStrikerMass / scene::kStrikerStrength};
            }
        }
    }
    if (!best.target) {
        // No clean cut: hit the nearest reachable target straight on, firmly.
        float bestRun = 1e9f;
        for (GameObject* t : targets) {
            Vector3 T = Flat(t->transform.position());
            for (float x : free) {
                Vector3 S(x, 0, baseZ);
                // The striker's path ends where it touches the piece: a neighbour behind the piece is no obstacle.
                if (T.z - S.z < 0.3f || !PathClear(discs, S, Contact(S, T, rS + rP), rS + rP + kClearance, t)) continue;
                float run = (T - S).magnitude();
                if (run < bestRun) {
                    bestRun = run;
                    best = ShotPlan{t, Vector3(), false, x, T, 6.0f};
                }
            }
        }
    }
    if (!best.target) {
        // Nothing in reach straight on: a rebound off the far or a side rail, as a person would play a piece that
        // sits on or behind the baseline or behind other pieces. The striker's centre turns half a striker
        // inside the rail faces, so it aims at the target's image across that line.
        const float L = scene::kSurfaceHalf - rS;
        float bestRun = 1e9f;
        for (GameObject* t : targets) {
            Vector3 T = Flat(t->transform.position());
            const Vector3 images[] = {Vector3(T.x, 0, 2 * L - T.z), Vector3(-2 * L - T.x, 0, T.z),
                                      Vector3(2 * L - T.x, 0, T.z)};
            for (int rail = 0; rail < 3; ++rail) {
                const Vector3& I = images[rail];
                for (float x : free) {
                    Vector3 S(x, 0, baseZ);
                    Vector3 d = I - S;
                    if (d.z < 0.3f) continue;
                    // Where the run meets the rail line.
                    float k = rail == 0 ? (L - S.z) / d.z : ((rail == 1 ? -L : L) - S.x) / d.x;
                    if (!(k > 0 && k < 1)) continue;
                    Vector3 B = S + d * k;
                    if (std::fabs(rail == 0 ? B.x : B.z) > L - 1.5f) continue;  // not into a corner pocket
                    if (!PathClear(discs, S, B, rS + rP + kClearance, nullptr) ||
                        !PathClear(discs, B, Contact(B, T, rS + rP), rS + rP + kClearance, t))
                        continue;
                    float run = d.magnitude();
                    if (run < bestRun) {
                        bestRun = run;
                        best = ShotPlan{t, Vector3(), false, x, I, 7.0f};
                    }
                }
            }
        }
    }
    if (!best.target) {
        // Nothing in reach: straight up the board from the first free point.
        float x = free.empty() ? 0.0f : free[free.size() / 2];
        best = ShotPlan{nullptr, Vector3(), false, x, Vector3(x, 0, 0), 6.0f};
    }
    best.aimDistance = Mathf::Clamp(best.aimDistance * power, 2.0f, 9.0f);
    return best;
}

void ScriptedHuman::Frames(int n) {
    for (int i = 0; i < n; ++i) frame_();
}

Vector3 ScriptedHuman::OnDragPlane(float x, float z) const {
    Camera* cam = Camera::main();
    Vector3 c = cam->transform().position();
    Vector3 f = cam->transform().forward();
    // (p - c) . f = depth, solved for p.y.
    float y = c.y + (pressDepth_ - (x - c.x) * f.x - (z - c.z) * f.z) / f.y;
    return Vector3(x, y, z);
}

void ScriptedHuman::PointerAt(const Vector3& world) {
    Vector3 sp = Camera::main()->WorldToScreenPoint(world);
    Input::SetMousePosition(Vector2(sp.x, sp.y));
}

bool ScriptedHuman::PressOnStriker() {
    Vector3 s = AIControl::playerdisc->transform.position();
    pressDepth_ = Camera::main()->WorldToScreenPoint(s).z;
    PointerAt(s);
    Frames(1);  // the pointer arrives before the button goes down
    Input::SetMouseButton(0, true);
    Frames(1);
    Push* push = AIControl::playerdisc->GetComponent<Push>();
    return push->isMouseDragging;
}

bool ScriptedHuman::Play(const ShotPlan& plan) {
    GameObject* striker = AIControl::playerdisc;
    Push* push = striker->GetComponent<Push>();
    const float baseZ = Push::originaldiscposition.z;
    auto release = [&] {
        Input::SetMouseButton(0, false);
        Frames(1);
    };
    // Before a break the rack can be turned; a tap beside the board leaves it as it lies, as a person does.
    for (int tap = 0; tap < 4 && push->arrow && push->arrow->activeInHierarchy(); ++tap) {
        PointerAt(Vector3(scene::kSurfaceHalf + 4.0f, 0, 0));
        Frames(2);
        Input::SetMouseButton(0, true);
        Frames(2);
        release();
    }
    // A strike mode left over from an earlier tap: a tap away from the striker ends it.
    if (push->aimmode == 1) {
        PointerAt(Vector3(0, 0, 0));
        Frames(25);
        Input::SetMouseButton(0, true);
        Frames(1);
        release();
    }

    // 1. Drag the striker along the baseline to its point.
    if (!PressOnStriker()) {
        release();
        failure = std::string("the press to move the striker did not take it") +
                  (push->arrow && push->arrow->activeInHierarchy() ? " (the rack arrow is still shown)" : "") +
                  (push->ios_button && !push->ios_button->activeInHierarchy() ? " (the play controls are hidden)" : "");
        return false;
    }
    Frames(18);  // longer than a tap
    Vector3 from = striker->transform.position();
    for (int i = 1; i <= kPointerSteps; ++i) {
        float t = i / kPointerSteps;
        PointerAt(OnDragPlane(from.x + (plan.strikerX - from.x) * t, from.z + (baseZ - from.z) * t));
        Frames(1);
    }
    Frames(3);
    release();
    Frames(2);  // the overlap test runs on the physics steps

    // 2. Tap it into strike mode.
    if (!PressOnStriker()) {
        release();
        failure = "the tap did not take the striker";
        return false;
    }
    release();
    if (push->aimmode != 1) {
        Vector3 at = striker->transform.position();
        failure = "the tap left the striker out of strike mode at x=" + std::to_string(at.x) + " (planned " +
                  std::to_string(plan.strikerX) + "), touching " + std::to_string(push->touching_geeti) + " pieces";
        return false;
    }

    // 3. Pull back, away from the aim point, and let go; the hand is not quite steady.
    Vector3 s = striker->transform.position();
    Vector3 dir = Vector3(plan.aimPoint.x - s.x, 0, plan.aimPoint.z - s.z).normalized();
    std::normal_distribution<float> aimError(0.0f, aimSpreadDegrees * Mathf::Deg2Rad);
    std::normal_distribution<float> pullError(0.0f, pullSpread);
    float turn = aimSpreadDegrees > 0 ? aimError(rng_) : 0.0f;
    dir = Vector3(dir.x * std::cos(turn) - dir.z * std::sin(turn), 0, dir.x * std::sin(turn) + dir.z * std::cos(turn));
    float aim = Mathf::Clamp(plan.aimDistance * (1 + (pullSpread > 0 ? pullError(rng_) : 0.0f)), 1.8f, 9.0f);
    const float dy = 1.3f * 0.5f - s.y;  // the drag point sits above the striker
    float pull = std::sqrt(std::max(aim * aim - dy * dy, 0.0f));
    Frames(25);  // the next press is not a tap of the same
    if (!PressOnStriker()) {
        release();
        failure = "the press to pull back did not take the striker";
        return false;
    }
    Frames(6);
    for (int i = 1; i <= kPointerSteps; ++i) {
        float t = i / kPointerSteps;
        PointerAt(OnDragPlane(s.x - dir.x * pull * t, s.z - dir.z * pull * t));
        Frames(1);
    }
    Frames(8);  // past the tap time before letting go
    release();
    auto* rb = striker->GetComponent<Rigidbody>();
    if (!rb->isKinematic && !push->routinehasfinished) return true;
    failure = "the release did not strike";
    return false;
}

bool ScriptedHuman::TakeShot() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        last = Plan();
        if (Play(last)) return true;
        Frames(30);
    }
    return false;
}

}  // namespace carrom::sim
