// Measures how trustworthy the board's physics is, on the real scene: pairs of discs passing through each other,
// the deepest overlap, discs below the surface away from a hole, jumps, bodies through a rail or a net, lined-up
// drop rates by power band, how lively a full-force striker is, rest at the judgement, restitution as played and
// the physics cost per step. Prints one JSON object; counts add up across runs with different seeds.
// Usage: physics_measure [SHOTS] [SEED] [PARTS: any of s(hard shots) v(aried shots) l(ined-up) h(ead-on) r(uns)
// t(hrow of a spinning striker) c(ost), default all]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/AIControl.h"
#include "core/striker_collision.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Application.h"
#include "engine/services/Random.h"
#include "scene/DiscContact.h"
#include "scene/SceneConstants.h"
#include "scene/StandardScene.h"

using namespace carrom;
using namespace carrom::scene;

namespace {

constexpr float kDt = 0.02f;
constexpr int kJudgeSteps = 125;   // 2.5 s: when a shot is judged
constexpr int kWatchSteps = 200;   // 4 s: watched for faults after the judgement too
constexpr float kRest = 0.05f;     // speed below which a body counts as at rest
constexpr float kFullImpulse = 400.0f;
const float kPieceR = kPieceDiameter / 2;

bool PassedThrough(const Vector3& a0, const Vector3& b0, const Vector3& a1, const Vector3& b1, float touch);

// Pairs passing through each other, seen sub-step by sub-step where the physics has sub-steps: within one the
// motion is straight, so a disc that bounced off a rail inside a step is not taken for one that went through
// another. Looked at from the first disc's hook of each sub-step, when every disc is where that sub-step left it.
struct SubstepWatch {
    PhysicsWorld* world = nullptr;  // set only while a shot is watched
    std::vector<GameObject*> discs;
    std::vector<float> radius;
    std::vector<char> onBoard, passed;
    std::vector<Vector3> last;
    int seen = -1;
    bool any = false;  // whether this step had sub-steps
    void Look() {
        if (world->substepsTaken() == seen) return;
        seen = world->substepsTaken();
        any = true;
        size_t n = discs.size();
        for (size_t i = 0; i < n; ++i) {
            Vector3 a = discs[i]->transform.position();
            for (size_t j = i + 1; j < n; ++j) {
                if (!onBoard[i] || !onBoard[j]) continue;
                Vector3 b = discs[j]->transform.position();
                if (PassedThrough(last[i], last[j], a, b, radius[i] + radius[j])) passed[i * n + j] = 1;
            }
        }
        for (size_t i = 0; i < n; ++i) last[i] = discs[i]->transform.position();
    }
} watch;

// The distance a disc's velocity accounts for in one step, summed over the plane solver's sub-steps (left at zero
// by a physics without them): in each, the larger of its speeds before and after, since a contact inside a sub-step
// changes the speed on the way.
class Travel : public Component {
public:
    float accounted = 0;
    void FixedUpdate() override {
        accounted = 0;
        last_ = Speed();
    }
    void OnPhysicsSubstep(float dt) override {
        if (watch.world) watch.Look();
        float now = Speed();
        accounted += std::max(now, last_) * dt;
        last_ = now;
    }

private:
    float Speed() const {
        Vector3 v = gameObject->GetComponent<Rigidbody>()->velocity();
        return std::hypot(v.x, v.z);
    }
    float last_ = 0;
};

struct Disc {
    GameObject* go;
    Rigidbody* rb;
    DiscContact* contact;
    Travel* travel;
    float r;
};

std::vector<Disc> Discs() {
    std::vector<Disc> v;
    auto add = [&](GameObject* go) {
        auto* t = go->GetComponent<Travel>();
        if (!t) t = go->AddComponent<Travel>();
        v.push_back({go, go->GetComponent<Rigidbody>(), go->GetComponent<DiscContact>(), t, go->transform.localScale().x / 2});
    };
    for (GameObject* g : AIControl::allgeeties) add(g);
    add(AIControl::playerdisc);
    return v;
}

float HoleDistance(const Vector3& p) {
    return std::hypot(std::fabs(p.x) - kHoleCentre, std::fabs(p.z) - kHoleCentre);
}

// A disc lying on the board, free to move (not taken, not dropping into a hole).
bool OnBoard(const Disc& d) {
    return !d.rb->isKinematic && !d.contact->falling() && std::fabs(d.go->transform.position().y - d.contact->restY) < 1e-3f;
}

float Flat(const Vector3& v) { return std::hypot(v.x, v.z); }

// Whether two discs passed through each other over a step: taking each as moving straight from where it was to
// where it is, their centres came far closer than touching allows.
bool PassedThrough(const Vector3& a0, const Vector3& b0, const Vector3& a1, const Vector3& b1, float touch) {
    Vector3 b = a0 - b0;
    Vector3 m = (a1 - b1) - b;
    float mm = m.x * m.x + m.z * m.z;
    float t = mm > 0 ? std::clamp(-(b.x * m.x + b.z * m.z) / mm, 0.0f, 1.0f) : 0.0f;
    return std::hypot(b.x + m.x * t, b.z + m.z * t) < 0.5f * touch;
}

struct Faults {
    long shots = 0, shotsWithPassThrough = 0, passThroughs = 0, belowSurface = 0, jumps = 0, throughRail = 0,
         throughNet = 0, strikerBelowNet = 0, lost = 0, atRest = 0, jumpsIntoHole = 0;
    double deepest = 0, restTimeSum = 0, restTimeMax = 0;
    long restTimed = 0;
    // The bits of every disc's position after every step: two physics builds that give the same hash played
    // these shots identically.
    std::uint64_t hash = 1469598103934665603ull;
    void Fold(const Vector3& p) {
        for (float c : {p.x, p.y, p.z}) {
            std::uint32_t bits;
            std::memcpy(&bits, &c, sizeof bits);
            hash = (hash ^ bits) * 1099511628211ull;
        }
    }
};

// Watches one shot step by step and counts every fault.
void Watch(Engine& e, Faults& f) {
    std::vector<Disc> d = Discs();
    size_t n = d.size();
    std::vector<Vector3> prev(n), prevV(n);
    std::vector<bool> prevFree(n), prevBoard(n);
    for (size_t i = 0; i < n; ++i) {
        prev[i] = d[i].go->transform.position();
        prevV[i] = d[i].rb->velocity();
        prevFree[i] = !d[i].rb->isKinematic;
        prevBoard[i] = OnBoard(d[i]);
    }
    bool passed = false;
    int restStep = -1;
    watch.world = &e.scene().physics();
    watch.discs.clear();
    watch.radius.clear();
    for (const Disc& x : d) {
        watch.discs.push_back(x.go);
        watch.radius.push_back(x.r);
    }
    for (int step = 1; step <= kWatchSteps; ++step) {
        watch.onBoard.assign(prevBoard.begin(), prevBoard.end());
        watch.passed.assign(n * n, 0);
        watch.last = prev;
        watch.any = false;
        e.Frame(kDt);
        std::vector<Vector3> now(n), v(n);
        std::vector<bool> board(n);
        bool moving = false;
        for (size_t i = 0; i < n; ++i) {
            now[i] = d[i].go->transform.position();
            f.Fold(now[i]);
            v[i] = d[i].rb->velocity();
            board[i] = OnBoard(d[i]);
            bool free = !d[i].rb->isKinematic;
            if (!free) continue;
            const Vector3& p = now[i];
            float hole = HoleDistance(p);
            if (p.y < d[i].contact->restY - 0.01f && hole > kHoleRadius) ++f.belowSurface;
            if ((std::fabs(p.x) > kSurfaceHalf - d[i].r + 0.05f || std::fabs(p.z) > kSurfaceHalf - d[i].r + 0.05f) &&
                hole > kHoleRadius + d[i].r)
                ++f.throughRail;
            if (p.y < kNetTopY - 0.3f) ++(d[i].go->tag == "Player" ? f.strikerBelowNet : f.throughNet);
            if (prevFree[i]) {
                // Farther than its velocity accounts for, by more than a quarter of a piece's radius.
                float travel = Flat(p - prev[i]);
                float bound = std::max({Flat(v[i]) * kDt, Flat(prevV[i]) * kDt, d[i].travel->accounted}) + 0.1f;
                if (travel > bound) {
                    ++f.jumps;
                    if (d[i].contact->falling()) ++f.jumpsIntoHole;
                }
            }
            if (board[i] && Flat(v[i]) > kRest) moving = true;
        }
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = i + 1; j < n; ++j) {
                if (!board[i] || !board[j]) continue;
                float touch = d[i].r + d[j].r;
                Vector3 a = now[i] - now[j];
                float depth = touch - Flat(a);
                if (depth > f.deepest) f.deepest = depth;
                if (!prevBoard[i] || !prevBoard[j]) continue;
                bool through = watch.any ? watch.passed[i * n + j] != 0 : PassedThrough(prev[i], prev[j], now[i], now[j], touch);
                if (through) {
                    ++f.passThroughs;
                    passed = true;
                }
            }
        }
        if (moving) restStep = -1;
        else if (restStep < 0) restStep = step;
        if (step == kJudgeSteps) f.atRest += !moving;
        prev = now;
        prevV = v;
        for (size_t i = 0; i < n; ++i) {
            prevFree[i] = !d[i].rb->isKinematic;
            prevBoard[i] = board[i];
        }
    }
    for (size_t i = 0; i < n; ++i) {
        // Neither on the board, nor taken by a pocket, nor resting in a hole's net: lost.
        if (d[i].rb->isKinematic || d[i].go->tag == "Player") continue;
        Vector3 p = d[i].go->transform.position();
        if (!OnBoard(d[i]) && !(HoleDistance(p) < kHoleRadius && p.y > kNetTopY - 0.3f)) ++f.lost;
    }
    watch.world = nullptr;
    ++f.shots;
    f.shotsWithPassThrough += passed;
    if (restStep > 0) {
        double t = restStep * kDt;
        f.restTimeSum += t;
        f.restTimeMax = std::max(f.restTimeMax, t);
        ++f.restTimed;
    }
}

void Place(GameObject* go, float x, float z) {
    go->transform.SetPosition(Vector3(x, go->GetComponent<DiscContact>()->restY, z));
}

void Release(GameObject* go) {
    go->GetComponent<Rigidbody>()->isKinematic = false;
    go->GetComponent<Collider>()->isTrigger = false;
}

void Strike(float x, float bearingDeg, float impulse) {
    GameObject* s = AIControl::playerdisc;
    Place(s, x, kStrikerHomeZ);
    Release(s);
    float a = bearingDeg * Mathf::Deg2Rad;
    s->GetComponent<Rigidbody>()->AddForce(Vector3(std::sin(a), 0, std::cos(a)) * impulse, ForceMode::Impulse);
}

void Fresh(Engine& e) {
    SceneManager::LoadScene(0);
    e.Frame(0.0f);
}

void HidePieces() {
    for (GameObject* p : AIControl::allgeeties) {
        p->GetComponent<Rigidbody>()->isKinematic = true;
        p->transform.SetPosition(Vector3(-40, -10, 0));
    }
}

// Pieces strewn over the board, none touching another, the striker's baseline spot or a hole.
void Scatter() {
    std::vector<Vector3> placed;
    for (GameObject* p : AIControl::allgeeties) {
        for (int tries = 0; tries < 200; ++tries) {
            float lim = kSurfaceHalf - kPieceR - 0.05f;
            Vector3 at(Random::Range(-lim, lim), 0, Random::Range(-lim, 5.0f));
            bool ok = HoleDistance(at) > kHoleRadius + kPieceR + 0.05f && std::fabs(at.z - kStrikerHomeZ) > 1.0f;
            for (const Vector3& q : placed) ok = ok && Flat(at - q) > 2 * kPieceR + 0.02f;
            if (!ok) continue;
            placed.push_back(at);
            Place(p, at.x, at.z);
            break;
        }
    }
}

void Shots(Engine& e, int shots, Faults& brk, Faults& full) {
    for (int i = 0; i < shots; ++i) {
        Fresh(e);
        if (i % 2 == 0) {
            // The break: full force from the baseline into the rack.
            float x = Random::Range(-6.0f, 6.0f);
            float bearing = std::atan2(-x, -kStrikerHomeZ) * Mathf::Rad2Deg + Random::Range(-6.0f, 6.0f);
            Strike(x, bearing, kFullImpulse * Random::Range(0.85f, 1.0f));
            Watch(e, brk);
        } else {
            // Full force anywhere: at rails, strewn pieces and corners.
            Scatter();
            Strike(Random::Range(-6.0f, 6.0f), Random::Range(-75.0f, 75.0f), kFullImpulse * Random::Range(0.85f, 1.0f));
            Watch(e, full);
        }
    }
}

// Varied shots into the rack, as a match has them: place, direction and power drawn at random.
void Varied(Engine& e, int shots, Faults& f) {
    for (int i = 0; i < shots; ++i) {
        Fresh(e);
        Strike(Random::Range(-6.0f, 6.0f), Random::Range(-35.0f, 35.0f), Random::Range(40.0f, kFullImpulse));
        Watch(e, f);
    }
}

void PrintFaults(const char* name, const Faults& f, bool comma) {
    std::printf("  \"%s\": {\"shots\": %ld, \"shots_with_pass_through\": %ld, \"pass_throughs\": %ld, "
                "\"deepest_overlap\": %.4f, \"deepest_overlap_of_radius\": %.4f, \"below_surface_steps\": %ld, "
                "\"jumps\": %ld, \"jumps_into_a_hole\": %ld, \"through_rail_steps\": %ld, \"through_net_steps\": %ld, \"caught_striker_below_net_steps\": %ld, "
                "\"lost\": %ld, "
                "\"at_rest_at_judgement\": %ld, \"rest_time_sum\": %.2f, \"rest_timed\": %ld, \"rest_time_max\": %.2f, "
                "\"positions_hash\": \"%016llx\"}%s\n",
                name, f.shots, f.shotsWithPassThrough, f.passThroughs, f.deepest, f.deepest / kPieceR, f.belowSurface,
                f.jumps, f.jumpsIntoHole, f.throughRail, f.throughNet, f.strikerBelowNet, f.lost, f.atRest, f.restTimeSum, f.restTimed, f.restTimeMax,
                static_cast<unsigned long long>(f.hash), comma ? "," : "");
}

// Straight shots at a lone piece lined up with a corner hole, by band of striker impulse.
void LinedUp(Engine& e, int perBand) {
    struct Band {
        const char* name;
        float low, high;
        int dropped = 0;
    } bands[] = {{"gentle_60_110", 60, 110}, {"firm_120_200", 120, 200}, {"hard_200_300", 200, 300}, {"full_300_400", 300, 400}};
    Faults f;
    for (Band& band : bands) {
        for (int i = 0; i < perBand; ++i) {
            Fresh(e);
            HidePieces();
            GameObject* piece = AIControl::WhiteGeeties[0];
            Release(piece);
            float sx = Random::Range(-5.5f, 5.5f);
            Vector3 from(sx, 0, kStrikerHomeZ), hole(kHoleCentre, 0, kHoleCentre);
            Vector3 dir = (hole - from).normalized();
            Vector3 at = from + dir * Random::Range(3.0f, 9.0f);
            Place(piece, at.x, at.z);
            Strike(sx, std::atan2(dir.x, dir.z) * Mathf::Rad2Deg, Random::Range(band.low, band.high));
            Watch(e, f);
            band.dropped += piece->GetComponent<striker_collision>()->pocketed;
        }
    }
    std::printf("  \"lined_up\": {\"per_band\": %d", perBand);
    for (Band& b : bands) std::printf(", \"%s\": %.4f", b.name, static_cast<double>(b.dropped) / perBand);
    std::printf("},\n");
    PrintFaults("lined_up_faults", f, true);
}

// Two pieces head-on (or half a radius off centre) on an empty board: how often they pass through, and the
// restitution of a head-on contact.
void HeadOn(Engine& e, int trials) {
    std::printf("  \"head_on\": [");
    bool first = true;
    for (float offset : {0.0f, 0.5f * kPieceR}) {
        for (float speed : {40.0f, 80.0f, 100.0f, 150.0f, 200.0f, 300.0f}) {
            int through = 0;
            double eSum = 0;
            int eCount = 0;
            for (int t = 0; t < trials; ++t) {
                Fresh(e);
                HidePieces();
                GameObject* a = AIControl::WhiteGeeties[0];
                GameObject* b = AIControl::BlackGeeties[0];
                Release(a);
                Release(b);
                float gap = Random::Range(1.5f, 6.0f);  // start apart by a random part of a step's travel
                Place(a, -gap, 0);
                Place(b, gap, offset);
                auto* ra = a->GetComponent<Rigidbody>();
                auto* rbb = b->GetComponent<Rigidbody>();
                ra->SetVelocity(Vector3(speed / 2, 0, 0));
                rbb->SetVelocity(Vector3(-speed / 2, 0, 0));
                float seen = -1;
                bool passed = false;
                for (int s = 0; s < 60; ++s) {
                    float rel = ra->velocity().x - rbb->velocity().x;
                    Vector3 a0 = a->transform.position(), b0 = b->transform.position();
                    e.Frame(kDt);
                    passed = passed || PassedThrough(a0, b0, a->transform.position(), b->transform.position(), 2 * kPieceR);
                    float relAfter = ra->velocity().x - rbb->velocity().x;
                    if (seen < 0 && relAfter < 0 && rel > 0) {
                        // Friction takes about the same from both sides of the contact: take it off.
                        float loss = 2 * kSlidingFriction * kGravity * kDt;
                        seen = (-relAfter + loss) / rel;
                    }
                }
                through += passed;
                if (!passed && offset == 0 && seen >= 0) {
                    eSum += seen;
                    ++eCount;
                }
            }
            std::printf("%s\n    {\"offset\": %.3f, \"closing_speed\": %.0f, \"trials\": %d, \"passed_through\": %d",
                        first ? "" : ",", offset, speed, trials, through);
            if (eCount) std::printf(", \"restitution\": %.3f", eSum / eCount);
            std::printf("}");
            first = false;
        }
    }
    std::printf("\n  ],\n");
}

// A spinning striker hits a piece head-on: how far off the line of centres the piece leaves (the throw of the
// contact's friction), for a striker that spins at the contact and for one that starts spinning a run's length
// away and loses part of its spin to the board on the way (the spin left at the contact is shown).
void Throw(Engine& e) {
    std::printf("  \"throw_head_on\": [");
    bool first = true;
    const float touch = kPieceR + kStrikerDiameter / 2;
    for (float approach : {0.3f, 7.0f}) {
        for (float speed : {50.0f, 150.0f}) {
            for (float spin : {0.0f, 10.0f, 30.0f, 66.0f}) {
                Fresh(e);
                HidePieces();
                GameObject* s = AIControl::playerdisc;
                GameObject* p = AIControl::WhiteGeeties[0];
                Release(s);
                Release(p);
                Place(p, 0, 2);
                Place(s, 0, 2 - touch - approach);
                auto* rs = s->GetComponent<Rigidbody>();
                auto* rp = p->GetComponent<Rigidbody>();
                rs->SetVelocity(Vector3(0, 0, speed));
                rs->SetAngularVelocity(Vector3(0, spin, 0));
                float spinAtContact = -1, throwDeg = 0;
                for (int step = 0; step < 50; ++step) {
                    float before = rs->angularVelocity().y;
                    e.Frame(kDt);
                    Vector3 v = rp->velocity();
                    if (Flat(v) > 0) {
                        spinAtContact = before;
                        throwDeg = std::atan2(v.x, v.z) * 180.0f / 3.14159265f;
                        break;
                    }
                }
                std::printf("%s\n    {\"approach\": %.1f, \"speed\": %.0f, \"spin\": %.0f, \"spin_before_contact_step\": %.1f, "
                            "\"throw_deg\": %.2f}",
                            first ? "" : ",", approach, speed, spin, spinAtContact, throwDeg);
                first = false;
            }
        }
    }
    std::printf("\n  ],\n");
}

// A full-force striker straight up an empty board from the baseline: how far it goes (in runs of the length from
// the baseline to the far rail), when it stops, and how much speed a rail leaves it.
void Runs(Engine& e) {
    Fresh(e);
    HidePieces();
    GameObject* s = AIControl::playerdisc;
    Strike(0, 0, kFullImpulse);
    auto* rb = s->GetComponent<Rigidbody>();
    float runLength = (kSurfaceHalf - kStrikerDiameter / 2) - kStrikerHomeZ;
    double path = 0, stopped = -1, railE = -1;
    Vector3 prev = s->transform.position();
    float prevVz = rb->velocity().z;
    for (int step = 1; step <= 500; ++step) {
        e.Frame(kDt);
        Vector3 p = s->transform.position();
        path += Flat(p - prev);
        float vz = rb->velocity().z;
        if (railE < 0 && prevVz > 0 && vz < 0) railE = -vz / prevVz;  // first bounce, includes one step's friction
        prev = p;
        prevVz = vz;
        if (stopped < 0 && Flat(rb->velocity()) < kRest) stopped = step * kDt;
    }
    // A run: from the baseline to the far rail and back.
    std::printf("  \"full_force_striker\": {\"runs\": %.3f, \"stopped_after_s\": %.2f, \"rail_restitution_seen\": %.3f},\n",
                path / (2 * runLength), stopped, railE);
}

// A disc that dropped into a hole goes back onto the board at a free spot (the pocket, which would take it out
// of play, only acts in the game's own step), so that the discs counted as moving are moving on the board.
void PutBack(const Disc& x, const std::vector<Disc>& all, float speed) {
    float lim = kSurfaceHalf - x.r - 0.05f;
    for (int tries = 0; tries < 500; ++tries) {
        Vector3 at(Random::Range(-lim, lim), 0, Random::Range(-lim, lim));
        bool ok = HoleDistance(at) > kHoleRadius + x.r + 0.3f;
        for (const Disc& o : all) ok = ok && (o.go == x.go || Flat(at - o.go->transform.position()) > x.r + o.r + 0.05f);
        if (!ok) continue;
        Place(x.go, at.x, at.z);
        x.rb->isKinematic = true;  // for a moment, so that its contact starts afresh where it now lies
        x.contact->FixedUpdate();
        x.rb->isKinematic = false;
        float a = Random::Range(0.0f, 6.2831f);
        x.rb->SetVelocity(Vector3(std::cos(a), 0, std::sin(a)) * speed);
        return;
    }
}

// Physics cost per step with N discs sliding about on the board at a given speed (the board's friction left
// out so they keep moving; one that drops into a hole is put back, untimed): the median of 400 steps, and the mean
// number of sub-steps. Not inlined, so that a profiler can tell one case from another (callgrind's
// --dump-before=*CostOf*).
struct StepCost {
    double medianUs, substeps;
    std::uint64_t hash;  // every disc's position after every step, as Faults keeps it
};
[[gnu::noinline]] StepCost CostOf(Engine& e, float speed, int moving) {
    Fresh(e);
    Scatter();
    std::vector<Disc> d = Discs();
    for (size_t i = 0; i < d.size(); ++i) {
        if (static_cast<int>(i) >= moving) continue;
        float a = Random::Range(0.0f, 6.2831f);
        d[i].rb->SetVelocity(Vector3(std::cos(a), 0, std::sin(a)) * speed);
    }
    PhysicsWorld& w = e.scene().physics();
    w.Step(kDt);  // first step builds what it needs
    constexpr int kSteps = 400;
    std::vector<double> us;
    int substepsBefore = w.substepsTaken();
    Faults seen;
    for (int s = 0; s < kSteps; ++s) {
        auto t0 = std::chrono::steady_clock::now();
        w.Step(kDt);
        auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        for (const Disc& x : d) seen.Fold(x.go->transform.position());
        for (size_t i = 0; i < d.size(); ++i) {
            if (!d[i].rb->isKinematic && !OnBoard(d[i])) PutBack(d[i], d, static_cast<int>(i) < moving ? speed : 0.0f);
        }
        if (s % 50 == 49) {  // keep them moving: drag slows them
            for (size_t i = 0; i < d.size() && static_cast<int>(i) < moving; ++i) {
                Vector3 v = d[i].rb->velocity();
                float sp = Flat(v);
                if (sp > 0.01f) d[i].rb->SetVelocity(Vector3(v.x, 0, v.z) * (speed / sp));
            }
        }
    }
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], static_cast<double>(w.substepsTaken() - substepsBefore) / kSteps, seen.hash};
}

void Cost(Engine& e, float speed, bool last) {
    std::printf("  \"cost_us_per_step_at_%.0f\": {", speed);
    bool first = true;
    std::string substeps;
    std::uint64_t hash = 1469598103934665603ull;
    for (int moving : {1, 10, 19}) {
        StepCost c = CostOf(e, speed, moving);
        hash = (hash ^ c.hash) * 1099511628211ull;
        std::printf("%s\"%d\": %.1f", first ? "" : ", ", moving, c.medianUs);
        char mean[64];
        std::snprintf(mean, sizeof mean, "%s\"%d\": %.1f", first ? "" : ", ", moving, c.substeps);
        substeps += mean;
        first = false;
    }
    std::printf("},\n  \"substeps_per_step_at_%.0f\": {%s},\n  \"cost_positions_hash_at_%.0f\": \"%016llx\"%s\n", speed,
                substeps.c_str(), speed, static_cast<unsigned long long>(hash), last ? "" : ",");
}

// Physics cost per step in real breaks at full force: the mean and the worst over the first second of 50 breaks.
void BreakCost(Engine& e) {
    double sum = 0, worst = 0;
    int steps = 0;
    for (int i = 0; i < 50; ++i) {
        Fresh(e);
        float x = Random::Range(-6.0f, 6.0f);
        Strike(x, std::atan2(-x, -kStrikerHomeZ) * Mathf::Rad2Deg, kFullImpulse);
        PhysicsWorld& w = e.scene().physics();
        for (int s = 0; s < 50; ++s) {
            auto t0 = std::chrono::steady_clock::now();
            w.Step(kDt);
            auto t1 = std::chrono::steady_clock::now();
            double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
            sum += us;
            worst = std::max(worst, us);
            ++steps;
        }
    }
    std::printf("  \"break_cost_us_per_step\": {\"mean\": %.1f, \"worst\": %.1f},\n", sum / steps, worst);
}

}  // namespace

int main(int argc, char** argv) {
    int shots = argc > 1 ? std::atoi(argv[1]) : 200;
    unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 7;
    std::string parts = argc > 3 ? argv[3] : "svlhrtc";
    if (shots <= 0) {
        std::fprintf(stderr, "usage: physics_measure [SHOTS > 0] [SEED] [PARTS]\n");
        return 2;
    }
    auto dir = std::filesystem::temp_directory_path() / ("carrom-physics-measure-" + std::to_string(seed));
    std::filesystem::create_directories(dir);
    Application::persistentDataPath = dir.string();
    Engine e(scene::BuildStandardScene);
    // Seed n of the generator is seed 0 moved on by n draws, so nearby seeds would replay the same shots a draw or
    // two apart; seeds 2^32 draws apart share none.
    Random::InitState(static_cast<std::uint64_t>(seed) << 32);
    std::printf("{\n  \"seed\": %u,\n", seed);
    if (parts.find('s') != std::string::npos) {
        Faults brk, full;
        Shots(e, shots, brk, full);
        PrintFaults("break_force", brk, true);
        PrintFaults("full_force", full, true);
    }
    if (parts.find('v') != std::string::npos) {
        Faults varied;
        Varied(e, shots, varied);
        PrintFaults("varied", varied, true);
    }
    if (parts.find('l') != std::string::npos) LinedUp(e, std::max(1, shots / 4));
    if (parts.find('h') != std::string::npos) HeadOn(e, std::max(10, shots / 10));
    if (parts.find('r') != std::string::npos) Runs(e);
    if (parts.find('t') != std::string::npos) Throw(e);
    if (parts.find('c') != std::string::npos) {
        Cost(e, 30.0f, false);
        Cost(e, 150.0f, false);
        BreakCost(e);
    }
    std::printf("  \"end\": true\n}\n");
    return 0;
}
