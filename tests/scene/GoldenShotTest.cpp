// The golden shot: one fixed break on the seeded board, played to rest. The hash of where every disc ends and the
// step at which all came to rest are committed below; they change only when the physics is changed on purpose,
// and then both are updated with the change.
#include <cstdint>
#include <cstring>
#include <sstream>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "scene/DiscContact.h"
#include "tests/scene/SceneFixture.h"

namespace carrom::testing {
namespace {

using namespace scene;

constexpr std::uint64_t kGoldenHash = 0x6e2ac74fce60d3dcULL;
constexpr int kGoldenRestStep = 62;

std::uint64_t Fnv(std::uint64_t h, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        h ^= (bits >> (8 * i)) & 0xffu;
        h *= 0x100000001b3ULL;
    }
    return h;
}

class GoldenShot : public SceneTest {};

TEST_F(GoldenShot, TheFixedBreakEndsWhereItAlwaysHas) {
    std::vector<GameObject*> bodies = AIControl::allgeeties;
    bodies.push_back(AIControl::playerdisc);
    GameObject* striker = AIControl::playerdisc;
    striker->transform.SetPosition(Vector3(0.8f, kStrikerY, kStrikerHomeZ));
    auto* rb = striker->GetComponent<Rigidbody>();
    rb->isKinematic = false;
    striker->GetComponent<Collider>()->isTrigger = false;
    rb->AddForce(Vector3(-0.1f, 0, 1).normalized() * 390.0f, ForceMode::Impulse);

    int restStep = -1;
    for (int step = 1; step <= 400 && restStep < 0; ++step) {
        Steps(1);
        bool still = true;
        for (GameObject* b : bodies) {
            auto* body = b->GetComponent<Rigidbody>();
            bool onBoard = !body->isKinematic && !b->GetComponent<DiscContact>()->falling();
            if (onBoard && body->velocity().magnitude() > 0.0f) still = false;
        }
        if (still) restStep = step;
    }
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (GameObject* b : bodies) {
        Vector3 p = b->transform.position();
        hash = Fnv(Fnv(Fnv(hash, p.x), p.y), p.z);
    }
    std::ostringstream now;
    now << "0x" << std::hex << hash << "ULL, rest step " << std::dec << restStep;
    EXPECT_EQ(hash, kGoldenHash) << "the physics changed: if on purpose, commit kGoldenHash = " << now.str();
    EXPECT_EQ(restStep, kGoldenRestStep) << "the physics changed: if on purpose, commit kGoldenRestStep from " << now.str();
}

}  // namespace
}  // namespace carrom::testing
