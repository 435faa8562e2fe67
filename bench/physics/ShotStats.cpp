// Plays many varied shots on the real board and reports how it plays: the share of shots with every body at
// rest when the shot is judged (2.5 s), the share of firm straight shots at a piece lined up with a pocket that
// drop it, the largest speed reached, and any body that left the board through a rail.
// Usage: shot_stats [SHOTS] [SEED]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/AIControl.h"
#include "core/striker_collision.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Application.h"
#include "engine/services/Random.h"
#include "scene/DiscContact.h"
#include "scene/SceneConstants.h"
#include "scene/StandardScene.h"

using namespace carrom;
using namespace carrom::scene;

namespace {

constexpr int kJudgeSteps = 125;  // 2.5 s of 0.02 s steps
constexpr float kRest = 0.05f;    // speed below which a body counts as at rest

struct Outcome {
    bool allAtRest = true;
    bool escaped = false;
    float topSpeed = 0;
    std::string fastest;
};

// Only what lies on the board counts for rest: not a body taken by a pocket, dropping into a hole or caught there
// (a caught striker no longer collides and is held in the hole).
bool OnBoard(GameObject* b) {
    auto* rb = b->GetComponent<Rigidbody>();
    auto* col = b->GetComponent<Collider>();
    auto* contact = b->GetComponent<DiscContact>();
    return !rb->isKinematic && !(col && col->isTrigger) && !(contact && contact->falling());
}

Outcome Play(Engine& e, std::vector<GameObject*> bodies) {
    Outcome o;
    for (int i = 0; i < kJudgeSteps; ++i) {
        e.Frame(0.02f);
        for (GameObject* b : bodies) {
            auto* rb = b->GetComponent<Rigidbody>();
            if (rb->isKinematic) continue;
            Vector3 p = b->transform.position();
            float r = b->transform.localScale().x / 2;
            bool overHole = std::hypot(std::fabs(p.x) - kHoleCentre, std::fabs(p.z) - kHoleCentre) < kHoleRadius + r;
            if ((std::fabs(p.x) > kSurfaceHalf - r + 0.05f || std::fabs(p.z) > kSurfaceHalf - r + 0.05f) && !overHole)
                o.escaped = true;
            Vector3 vel = rb->velocity();
            float v = Vector3(vel.x, 0, vel.z).magnitude();  // on the board (a caught striker falls freely below)
            if (v > o.topSpeed) {
                o.topSpeed = v;
                o.fastest = b->name;
            }
        }
    }
    for (GameObject* b : bodies) {
        if (OnBoard(b) && b->GetComponent<Rigidbody>()->velocity().magnitude() > kRest) o.allAtRest = false;
    }
    return o;
}

std::vector<GameObject*> Bodies() {
    std::vector<GameObject*> v = AIControl::allgeeties;
    v.push_back(AIControl::playerdisc);
    return v;
}

void Place(GameObject* go, float x, float z) {
    go->transform.SetPosition(Vector3(x, go->GetComponent<DiscContact>()->restY, z));
}

void Strike(float x, float bearingDeg, float impulse) {
    GameObject* s = AIControl::playerdisc;
    Place(s, x, kStrikerHomeZ);
    auto* rb = s->GetComponent<Rigidbody>();
    rb->isKinematic = false;
    s->GetComponent<Collider>()->isTrigger = false;
    float a = bearingDeg * Mathf::Deg2Rad;
    rb->AddForce(Vector3(std::sin(a), 0, std::cos(a)) * impulse, ForceMode::Impulse);
}

}  // namespace

int main(int argc, char** argv) {
    int shots = argc > 1 ? std::atoi(argv[1]) : 200;
    unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 7;
    if (shots <= 0) {
        std::fprintf(stderr, "usage: shot_stats [SHOTS > 0] [SEED]\n");
        return 2;
    }
    auto dataDir = std::filesystem::temp_directory_path() / "carrom-shot-stats";
    std::filesystem::create_directories(dataDir);
    Application::persistentDataPath = dataDir.string();
    Engine e(scene::BuildStandardScene);
    Random::InitState(seed);

    // 1. Varied shots from the baseline into the rack: direction, power and place drawn at random.
    int atRest = 0, escaped = 0;
    float top = 0;
    std::string fastestBody;
    for (int i = 0; i < shots; ++i) {
        SceneManager::LoadScene(0);
        e.Frame(0.0f);
        Strike(Random::Range(-6.0f, 6.0f), Random::Range(-35.0f, 35.0f), Random::Range(40.0f, 400.0f));
        Outcome o = Play(e, Bodies());
        atRest += o.allAtRest;
        escaped += o.escaped;
        if (o.topSpeed > top) {
            top = o.topSpeed;
            fastestBody = o.fastest;
        }
    }

    // 2. Straight shots at a lone piece lined up with a corner pocket, in two bands of power: firm (the piece
    // reaches the pocket at a playing pace, as the computer's shot force gives) and gentle (it may stop short).
    struct Band {
        const char* name;
        float low, high;
        int dropped = 0;
    } bands[2] = {{"gentle", 60.0f, 110.0f}, {"firm", 120.0f, 200.0f}};
    int lined = shots;
    for (Band& band : bands)
    for (int i = 0; i < lined; ++i) {
        SceneManager::LoadScene(0);
        e.Frame(0.0f);
        for (GameObject* p : AIControl::allgeeties) {
            p->GetComponent<Rigidbody>()->isKinematic = true;
            p->transform.SetPosition(Vector3(-40, -10, 0));
        }
        GameObject* piece = AIControl::WhiteGeeties[0];
        piece->GetComponent<Rigidbody>()->isKinematic = false;
        // A piece somewhere on the diagonal toward the top-right hole, the striker behind it on the same line.
        float sx = Random::Range(-5.5f, 5.5f);
        Vector3 from(sx, 0, kStrikerHomeZ), hole(kHoleCentre, 0, kHoleCentre);
        Vector3 dir = (hole - from).normalized();
        float along = Random::Range(3.0f, 9.0f);
        Vector3 at = from + dir * along;
        Place(piece, at.x, at.z);
        Strike(sx, std::atan2(dir.x, dir.z) * Mathf::Rad2Deg, Random::Range(band.low, band.high));
        Outcome o = Play(e, Bodies());
        band.dropped += piece->GetComponent<striker_collision>()->pocketed;
        escaped += o.escaped;
        top = std::max(top, o.topSpeed);
    }

    std::printf("{\"shots\": %d, \"all_at_rest_at_judgement\": %.3f, \"lined_up_shots_per_band\": %d, "
                "\"gentle_lined_up_dropped\": %.3f, \"firm_lined_up_dropped\": %.3f, \"top_speed\": %.1f, "
                "\"left_the_board\": %d, \"fastest_body\": \"%s\"}\n",
                shots, static_cast<double>(atRest) / shots, lined, static_cast<double>(bands[0].dropped) / lined,
                static_cast<double>(bands[1].dropped) / lined, top, escaped, fastestBody.c_str());
    return escaped == 0 ? 0 : 1;
}
