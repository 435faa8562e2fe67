// The pockets: what their downward sweep takes, the fast-body rule, the striker's sound once per turn, and the
// pocket images beyond the mirror lines.
#include <cmath>

#include "core/striker_collision.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Render.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"
#include "tests/scene/SceneFixture.h"

namespace carrom::testing {
namespace {

using namespace scene;

class PocketTest : public SceneTest {
protected:
    Pocket* First() { return Find("Pocket1")->GetComponent<Pocket>(); }
    // A piece lying in the first pocket's net, below the sweep's start, moving at the given speed.
    GameObject* PieceInNet(float vx, float vz) {
        GameObject* piece = AIControl::WhiteGeeties[0];
        auto* rb = piece->GetComponent<Rigidbody>();
        rb->isKinematic = false;
        piece->GetComponent<Collider>()->isTrigger = false;
        piece->GetComponent<striker_collision>()->pocketed = false;
        Vector3 p = First()->transform().position();
        piece->transform.SetPosition(Vector3(p.x, kNetTopY + kPieceThickness / 2, p.z));
        rb->SetVelocity(Vector3(vx, 0, vz));
        return piece;
    }
};

TEST_F(PocketTest, SlowBodiesAreAlwaysTakenFastOnesFourTimesInFive) {
    struct Case {
        float vx, vz;
        double takenShare;
    } cases[] = {{50, 0, 1.0}, {0, -50, 1.0}, {30, 40, 1.0}, {51, 0, 0.8}, {40, -60, 0.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vx) + "," + std::to_string(c.vz));
        int taken = 0, trials = 2000;
        for (int i = 0; i < trials; ++i) {
            GameObject* piece = PieceInNet(c.vx, c.vz);
            Pocket::pocketed_in_turn->pocketed_gotis.clear();
            First()->FixedUpdate();  // one physics step's sweep, before the body moves on
            taken += piece->GetComponent<striker_collision>()->pocketed ? 1 : 0;
        }
        EXPECT_NEAR(static_cast<double>(taken) / trials, c.takenShare, 0.03);
    }
}

TEST_F(PocketTest, ATakenPieceIsHiddenUnderItsHomeAndNotFoundAgain) {
    GameObject* piece = PieceInNet(0, 0);
    Rules::currentplayer->playername = "player1";
    First()->FixedUpdate();
    auto* sc = piece->GetComponent<striker_collision>();
    ASSERT_TRUE(sc->pocketed);
    EXPECT_EQ(sc->pocketer, "player1");
    EXPECT_EQ(piece->transform.position(), sc->original_location - Vector3(0, 3, 0));
    EXPECT_TRUE(piece->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_FALSE(piece->GetComponent<Rigidbody>()->useGravity);
    EXPECT_TRUE(piece->GetComponent<Collider>()->isTrigger);
    for (int i = 0; i < 5; ++i) First()->FixedUpdate();
    EXPECT_EQ(Pocket::pocketed_in_turn->pocketed_gotis.size(), 1u);  // not taken a second time
}

TEST_F(PocketTest, TheStrikersPocketSoundPlaysOncePerTurnAPiecesEachTime) {
    GameObject* striker = AIControl::playerdisc;
    auto* rb = striker->GetComponent<Rigidbody>();
    rb->isKinematic = false;
    Vector3 p = First()->transform().position();
    striker->transform.SetPosition(Vector3(p.x, kNetTopY + kStrikerThickness / 2, p.z));
    AudioSource* sound = First()->audio;
    int before = sound->playCount();
    for (int i = 0; i < 4; ++i) First()->FixedUpdate();
    EXPECT_TRUE(Pocket::pocketed_in_turn->discpotted);
    EXPECT_EQ(sound->playCount(), before + 1);
    EXPECT_FALSE(striker->GetComponent<MeshRenderer>()->enabled);  // hidden until it goes back on the baseline
    striker->transform.SetPosition(Vector3(-40, -10, 0));
    for (int i = 0; i < 2; ++i) {
        PieceInNet(0, 0);
        First()->FixedUpdate();
    }
    EXPECT_EQ(sound->playCount(), before + 3);
}

TEST_F(PocketTest, AFrozenStrikerLyingInTheNetIsNotTakenAgain) {
    // The last turn's striker, frozen by the judgement, still in the hole when the next player takes over.
    GameObject* striker = AIControl::playerdisc;
    auto* rb = striker->GetComponent<Rigidbody>();
    Vector3 p = First()->transform().position();
    striker->transform.SetPosition(Vector3(p.x, kNetTopY + kStrikerThickness / 2, p.z));
    rb->isKinematic = true;
    striker->GetComponent<Collider>()->isTrigger = true;
    Pocket::pocketed_in_turn->discpotted = false;
    for (int i = 0; i < 4; ++i) First()->FixedUpdate();
    EXPECT_FALSE(Pocket::pocketed_in_turn->discpotted);
    // In play (struck: solid and free) over the hole: it falls in.
    rb->isKinematic = false;
    striker->GetComponent<Collider>()->isTrigger = false;
    First()->FixedUpdate();
    EXPECT_TRUE(Pocket::pocketed_in_turn->discpotted);
}

TEST_F(PocketTest, ImagesReflectThePocketAcrossTheMirrorLines) {
    Steps(2);  // each pocket computes its images on its first step; the pruning follows once all four have
    // Axis-parallel mirror lines at x = -L, x = +R, z = +T, z = -B.
    float L = -AIControl::reboundpocket3.x, T = AIControl::reboundpocket3.z;
    float R = AIControl::reboundpocket4.x, B = -AIControl::reboundpocket2.z;
    for (int i = 1; i <= 4; ++i) {
        auto* pc = Find("Pocket" + std::to_string(i))->GetComponent<Pocket>();
        ASSERT_TRUE(pc->variablesassigned);
        Vector3 q = pc->transform().position();
        float y = AIControl::disclevelYaxis;
        auto near = [](const Vector3& a, const Vector3& b) { return Vector3::Distance(a, b) < 1e-3f; };
        EXPECT_TRUE(near(pc->topboard_position, Vector3(q.x, y, 2 * T - q.z))) << i;
        EXPECT_TRUE(near(pc->leftboard_position, Vector3(-2 * L - q.x, y, q.z))) << i;
        EXPECT_TRUE(near(pc->topleft_cornerboard_position, Vector3(-2 * L - q.x, y, 2 * T - q.z))) << i;
        EXPECT_TRUE(near(pc->hypertop_position, Vector3(q.x, y, 2 * T + 2 * B + q.z))) << i;
        EXPECT_TRUE(near(pc->hyperleft_position, Vector3(q.x - 2 * L - 2 * R, y, q.z))) << i;
        EXPECT_TRUE(pc->phantomsremoved);
    }
    // What each pocket keeps after the pruning: two single images, one corner image and two double images.
    struct Keep {
        int pocket;
        Vector3 Pocket::*singles[2];
        Vector3 Pocket::*corner;
        Vector3 Pocket::*doubles[2];
    } keeps[] = {
        {1, {&Pocket::leftboard_position, &Pocket::topboard_position}, &Pocket::topleft_cornerboard_position,
         {&Pocket::hyperbottom_position, &Pocket::hyperright_position}},
        {2, {&Pocket::rightboard_position, &Pocket::topboard_position}, &Pocket::topright_cornerboard_position,
         {&Pocket::hyperbottom_position, &Pocket::hyperleft_position}},
        {3, {&Pocket::rightboard_position, &Pocket::bottomboard_position}, &Pocket::bottomright_cornerboard_position,
         {&Pocket::hypertop_position, &Pocket::hyperleft_position}},
        {4, {&Pocket::leftboard_position, &Pocket::bottomboard_position}, &Pocket::bottomleft_cornerboard_position,
         {&Pocket::hypertop_position, &Pocket::hyperright_position}},
    };
    for (const Keep& k : keeps) {
        auto* pc = Find("Pocket" + std::to_string(k.pocket))->GetComponent<Pocket>();
        ASSERT_EQ(pc->phantompositions.size(), 2u) << k.pocket;
        ASSERT_EQ(pc->cornerphantompositions.size(), 1u) << k.pocket;
        ASSERT_EQ(pc->hyperphantompositions.size(), 2u) << k.pocket;
        for (Vector3 Pocket::*m : k.singles) {
            bool found = pc->phantompositions[0] == pc->*m || pc->phantompositions[1] == pc->*m;
            EXPECT_TRUE(found) << k.pocket;
        }
        EXPECT_EQ(pc->cornerphantompositions[0], pc->*k.corner) << k.pocket;
        for (Vector3 Pocket::*m : k.doubles) {
            bool found = pc->hyperphantompositions[0] == pc->*m || pc->hyperphantompositions[1] == pc->*m;
            EXPECT_TRUE(found) << k.pocket;
        }
    }
}

}  // namespace
}  // namespace carrom::testing
