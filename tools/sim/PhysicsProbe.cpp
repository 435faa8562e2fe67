// Forked copies of the game for trying shots, and the physics search over ghost points, powers and baseline points.
#include "tools/sim/PhysicsProbe.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "core/AIControl.h"
#include "core/striker_collision.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "rules/Pocket.h"
#include "scene/SceneConstants.h"

namespace carrom::sim {

namespace {
constexpr float kProbeFrame = 0.05f;      // coarse frames in the copy: the fixed physics steps are the same
// One coarse frame short of the judging, so Probe reads the turn's pockets before that moment: 49
// frames of 0.05 s.
constexpr double kJudgeTime = 2.45;       // a turn is judged 2.5 s after the strike
constexpr float kMaxCut = 60.0f;          // degrees between the striker's run and the piece's run
// Each combination gives three aims at two powers, so a search runs at most 36 copies.
constexpr int kCombos = 6;                // best target, pocket and baseline point combinations tried
Vector3 Flat(const Vector3& v) { return Vector3(v.x, 0, v.z); }
// The projection is clamped to the segment, so beyond an end the distance is to that end: from
// (5,0,4) to the segment (0,0,0)-(2,0,0) it is 5, not 4. A segment of no length counts as its
// first point.
float SegmentDistance(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float len2 = Vector3::Dot(ab, ab);
    const float t = len2 > 0 ? Mathf::Clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return (a + ab * t - p).magnitude();
}
bool OnBoard(GameObject* g) {
    auto* sc = g->GetComponent<striker_collision>();
    return sc && !sc->pocketed;
}
}  // namespace

// The copy sends its result through a pipe as raw bytes, which works because both sides are the
// same program and the struct holds no pointers. If the pipe, the fork or the report fails, ok
// stays false.
ProbeOutcome Probe(const std::function<void()>& play) {
    int fds[2];
    ProbeOutcome out;
    if (pipe(fds) != 0) return out;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return out;
    }
    // From here on the copy has its own memory, so whatever play() moves or pockets stays in it.
    // This branch must end in _exit; returning would let a second game run on in the caller.
    if (pid == 0) {
        close(fds[0]);
        play();
        ProbeOutcome o;
        o.ok = true;
        if (Pocket::pocketed_in_turn) {
            for (GameObject* g : Pocket::pocketed_in_turn->pocketed_gotis) {
                o.white += g->tag == "white";
                o.black += g->tag == "black";
                o.queen = o.queen || g->tag == "queen";
            }
            o.striker = Pocket::pocketed_in_turn->discpotted;
        }
        ssize_t n = write(fds[1], &o, sizeof o);
        (void)n;
        _exit(0);  // no destructors, no buffers flushed: the copy leaves nothing behind
    }
    // The parent must drop its writing end, or read() would wait forever on a copy that died
    // without reporting.
    close(fds[1]);
    ProbeOutcome got;
    // Only a complete report is taken; a copy that crashed yields end of file and leaves the
    // failed outcome.
    if (read(fds[0], &got, sizeof got) == static_cast<ssize_t>(sizeof got)) out = got;
    close(fds[0]);
    int status = 0;
    // Collects the ended copy, which would otherwise stay as a zombie process for each shot tried.
    waitpid(pid, &status, 0);
    return out;
}

// The striker is placed before it is turned, since the direction runs from where it stands. The
// aim takes the striker's own height to keep the impulse level.
void Strike(const ProbeStrike& s) {
    GameObject* disc = AIControl::playerdisc;
    Transform& t = disc->transform;
    auto* rb = disc->GetComponent<Rigidbody>();
    t.SetPosition(s.cue);
    rb->useGravity = true;
    disc->GetComponent<Collider>()->isTrigger = false;
    rb->isKinematic = false;
    t.LookAt(Vector3(s.aim.x, s.cue.y, s.aim.z));
    rb->AddForce(t.forward() * s.force, ForceMode::Impulse);
}

// Runs whole frames and rounds up: 0.12 s takes three frames, 0.15 s in all.
void RunFor(double seconds) {
    for (double t = 0; t < seconds; t += kProbeFrame) Engine::current->Frame(kProbeFrame);
}

void StrikeAndSettle(const ProbeStrike& s) {
    AIControl::turntaken = true;  // in the copy the computer, if it is to move, must not take the striker
    Strike(s);
    RunFor(kJudgeTime);
}

float Worth(const ProbeOutcome& o, bool standard, const std::string& colour) {
    if (!o.ok) return -100;
    if (!standard) return (20.0f * o.white + 10.0f * o.black) / 10.0f + (o.queen ? 1.0f : 0.0f) - (o.striker ? 2.0f : 0.0f);
    const int own = colour == "white" ? o.white : o.black;
    const int theirs = colour == "white" ? o.black : o.white;
    return static_cast<float>(own) + (o.queen ? 1.0f : 0.0f) - static_cast<float>(theirs) - (o.striker ? 1.5f : 0.0f);
}

int OwnPocketed(const ProbeOutcome& o, bool standard, const std::string& colour) {
    if (!standard) return o.white + o.black;
    return colour == "white" ? o.white : o.black;
}

// Unlike Worth it leaves the queen out and charges one, not 1.5, for the striker. It can go below
// zero: one own piece, the striker and two of theirs give -2.
int NetPocketed(const ProbeOutcome& o, bool standard, const std::string& colour) {
    const int theirs = !standard ? 0 : colour == "white" ? o.black : o.white;
    return OwnPocketed(o, standard, colour) - (o.striker ? 1 : 0) - theirs;
}

// Reads the board without moving anything. Target, pocket and baseline point are combined, blocked
// or too thin shots dropped, and the best few varied in aim and power. The list is empty when no
// line is open.
std::vector<ProbeStrike> SearchStrikes(float baseZ, float forward, const std::vector<GameObject*>& targets) {
    const float rS = scene::kStrikerDiameter / 2, rP = scene::kPieceDiameter / 2;
    const float friction = scene::kSlidingFriction * scene::kGravity;
    const float y = AIControl::playerdisc->transform.position().y;
    std::vector<Vector3> discs;
    std::vector<GameObject*> discOwners;
    for (GameObject* g : AIControl::allgeeties)
        if (OnBoard(g)) {
            discs.push_back(Flat(g->transform.position()));
            discOwners.push_back(g);
        }
    // The gap is measured between centres. The target is skipped because it lies at the end of the
    // striker's path and the start of its own.
    auto clear = [&](const Vector3& a, const Vector3& b, float gap, GameObject* skip) {
        for (size_t i = 0; i < discs.size(); ++i)
            if (discOwners[i] != skip && SegmentDistance(discs[i], a, b) < gap) return false;
        return true;
    };
    std::vector<Vector3> pockets;
    for (int i = 1; i <= 4; ++i)
        if (GameObject* p = GameObject::FindWithTag("pocket" + std::to_string(i))) pockets.push_back(Flat(p->transform.position()));
    // The scanned baseline points: as the computer scans, a striker's width apart, free of pieces within 1.1.
    std::vector<Vector3> points;
    for (float x = -5.0f; x <= 5.0f + 1e-4f; x += 1.0f) {
        Vector3 s(x, 0, baseZ);
        bool free = true;
        for (const Vector3& d : discs) free = free && (d - s).magnitude() >= 1.1f;
        if (free) points.push_back(s);
    }
    struct Combo {
        float score;
        Vector3 S, G;
        float force;
    };
    std::vector<Combo> combos;
    for (GameObject* t : targets) {
        if (!OnBoard(t)) continue;
        const Vector3 T = Flat(t->transform.position());
        for (const Vector3& P : pockets) {
            const Vector3 u = (P - T).normalized();
            // The ghost point: where the striker's centre is when it touches the piece exactly
            // opposite the pocket. The clamp below keeps it where the striker fits on the surface.
            Vector3 G = T - u * (rS + rP);
            const float reach = scene::kSurfaceHalf - rS - 0.01f;
            G.x = Mathf::Clamp(G.x, -reach, reach);
            G.z = Mathf::Clamp(G.z, -reach, reach);
            const float run = (P - T).magnitude();
            if (!clear(T, P, 2 * rP + 0.05f, t)) continue;
            for (const Vector3& S : points) {
                const Vector3 d = G - S;
                // The shot must gain at least 0.3 towards the far side; forward flips the sign for
                // the other baseline. This also rules out a zero-length run.
                if (d.z * forward < 0.3f) continue;
                // 1 is a straight shot and 0.5 the 60 degree limit, which also keeps the division
                // by cosCut well away from zero.
                const float cosCut = Vector3::Dot(d.normalized(), u);
                if (cosCut < std::cos(kMaxCut * Mathf::Deg2Rad)) continue;
                if (!clear(S, G, rS + rP + 0.05f, t)) continue;
                // Firm: the piece reaches the pocket with speed to spare after the striker's run.
                const float vPiece = 2.0f * std::sqrt(2 * friction * run);
                const float transfer = (1 + 0.81f) * scene::kStrikerMass / (scene::kStrikerMass + scene::kPieceMass);
                // Worked backwards: only the part of the striker's speed along the piece's line is
                // passed on, so thin cuts need a faster hit; the friction of the striker's own run
                // is then added.
                const float vHit = vPiece / (transfer * cosCut);
                const float v0 = std::sqrt(vHit * vHit + 2 * friction * d.magnitude());
                // Straight and short shots rank first: a straight one over 10 units scores 0.8, a
                // 60 degree cut over 5 scores 0.4. The impulse is speed times mass.
                combos.push_back({cosCut - 0.02f * (d.magnitude() + run), S, G, v0 * scene::kStrikerMass});
            }
        }
    }
    // Stable, so equal scores keep the order found and the same board gives the same list.
    std::stable_sort(combos.begin(), combos.end(), [](const Combo& a, const Combo& b) { return a.score > b.score; });
    std::vector<ProbeStrike> out;
    for (size_t c = 0; c < combos.size() && c < static_cast<size_t>(kCombos); ++c) {
        const Combo& k = combos[c];
        const Vector3 run = (k.G - k.S).normalized();
        const Vector3 side(-run.z, 0, run.x);
        for (float offset : {0.0f, -0.04f, 0.04f})
            for (float power : {1.0f, 1.5f}) {
                const Vector3 aim = k.G + side * offset;
                // The cap applies after the power factor: 350 gives 350 and 450, not 525.
                out.push_back({Vector3(k.S.x, y, k.S.z), Vector3(aim.x, y, aim.z), std::min(k.force * power, 450.0f)});
            }
    }
    return out;
}

// On false, best and worth are left as they came in, so the caller must test the result before
// using them. tried counts only copies that reported.
bool BestStrike(float baseZ, float forward, const std::vector<GameObject*>& targets, bool standard,
                const std::string& colour, ProbeStrike& best, float& worth, int& tried,
                ProbeOutcome* bestOutcome) {
    const std::vector<ProbeStrike> strikes = SearchStrikes(baseZ, forward, targets);
    tried = 0;
    bool found = false;
    for (const ProbeStrike& s : strikes) {
        const ProbeOutcome o = Probe([&] { StrikeAndSettle(s); });
        if (!o.ok) continue;
        ++tried;
        const float w = Worth(o, standard, colour);
        // Strictly greater, so among equals the earlier strike stays, which favours the
        // better-ranked combination, the centred aim and the lower power.
        if (!found || w > worth) {
            found = true;
            worth = w;
            best = s;
            if (bestOutcome) *bestOutcome = o;
        }
    }
    return found;
}

}  // namespace carrom::sim
