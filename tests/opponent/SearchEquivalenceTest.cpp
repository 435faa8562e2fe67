// The game's shot search against the independent reference on seeded random boards: pieces spread out, against
// the rails (beyond the mirror lines) and packed round the centre, the striker on its scanned baseline points and
// away from them. Both must give the same lists per piece and the same candidates in the same order with the
// same scores, hence the same chosen shot.
#include <map>

#include "tests/opponent/OpponentFixture.h"
#include "tests/opponent/ReferenceSearch.h"

namespace carrom::testing {
namespace {

constexpr float kTol = 1e-4f;
// The reference is plain and slow; unoptimised (sanitizer) builds try a quarter of each corpus.
#ifdef NDEBUG
constexpr int kShare = 1;
#else
constexpr int kShare = 4;
#endif

bool Near(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) <= kTol && std::fabs(a.y - b.y) <= kTol && std::fabs(a.z - b.z) <= kTol;
}

void ExpectSameLists(const striker_collision& game, const ReferenceSearch::Lists& ref, const std::string& where) {
    ASSERT_EQ(game.visisblepockets.size(), ref.visible.size()) << where;
    for (size_t i = 0; i < ref.visible.size(); ++i) EXPECT_TRUE(Near(game.visisblepockets[i], ref.visible[i])) << where;
    ASSERT_EQ(game.ghostpoint.size(), ref.ghosts.size()) << where;
    for (size_t i = 0; i < ref.ghosts.size(); ++i) {
        EXPECT_TRUE(Near(game.ghostpoint[i].pocket, ref.ghosts[i].pocket)) << where << " aim point " << i;
        EXPECT_TRUE(Near(game.ghostpoint[i].ghostpoint, ref.ghosts[i].ghost)) << where << " aim point " << i;
        EXPECT_TRUE(Near(game.ghostpoint[i].piecevector, ref.ghosts[i].piecevector)) << where << " aim point " << i;
    }
    ASSERT_EQ(game.Canons.size(), ref.canons.size()) << where;
    for (size_t i = 0; i < ref.canons.size(); ++i) {
        const Canons& g = game.Canons[i];
        const ReferenceSearch::Canon& r = ref.canons[i];
        EXPECT_EQ(g.canonpiece, r.canonpiece) << where << " canon " << i;
        EXPECT_TRUE(Near(g.pocket, r.pocket)) << where << " canon " << i;
        EXPECT_TRUE(Near(g.ghostpoint, r.ghost)) << where << " canon " << i;
        EXPECT_TRUE(Near(g.targetghost, r.targetghost)) << where << " canon " << i;
        EXPECT_TRUE(Near(g.canonvector, r.canonvector)) << where << " canon " << i;
        EXPECT_TRUE(Near(g.targetpiecevector, r.targetpiecevector)) << where << " canon " << i;
        EXPECT_NEAR(g.shotangle, r.shotangle, kTol) << where << " canon " << i;
        EXPECT_EQ(g.canontype, r.canontype) << where << " canon " << i;
    }
}

struct Corpus {
    const char* name;
    Layout layout;
    int boards;
};

class OpponentSearchEquivalence : public OpponentTest, public ::testing::WithParamInterface<Corpus> {};

TEST_P(OpponentSearchEquivalence, GameSearchMatchesTheReference) {
    const Corpus& corpus = GetParam();
    std::map<std::string, int> kinds;
    int beyondMirror = 0;
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> across(-6.5f, 6.5f), upDown(-7.5f, 7.5f);
    const int boards = corpus.boards / kShare;
    for (int b = 0; b < boards; ++b) {
        const std::uint32_t seed = 10000u * static_cast<std::uint32_t>(corpus.layout) + static_cast<std::uint32_t>(b);
        SCOPED_TRACE("seed " + std::to_string(seed));
        BoardState s = RandomState(seed, Phase::Any, -1, -1, -1, corpus.layout);
        ApplyState(ai(), s);
        for (GameObject* g : AIControl::allgeeties) {
            const Vector3 p = g->transform.position();
            beyondMirror += !Sc(g)->pocketed && (std::fabs(p.x) > 9.35f || std::fabs(p.z) > 9.35f);
        }

        ai().visiblepockets();
        ReferenceSearch ref(ai());  // reads the board with the striker where the game's pass saw it
        ASSERT_EQ(ref.lists().size(), AIControl::AIpiecearray.size());
        for (size_t a = 0; a < AIControl::AIpiecearray.size(); ++a)
            ExpectSameLists(*Sc(AIControl::AIpiecearray[a]), ref.lists()[a], AIControl::AIpiecearray[a]->name);

        // The scanned baseline points, then two points elsewhere on the board.
        ai().FindCandidatePositions();
        std::vector<Vector3> positions = ai().list;
        for (int k = 0; k < 2; ++k) positions.push_back(Vector3(across(rng), AIControl::playerdisc->transform.position().y, upDown(rng)));
        for (const Vector3& p : positions) {
            AIControl::playerdisc->transform.SetPosition(p);
            ai().Shotselection();
            ref.SearchAt(p);
        }
        const auto& game = AIControl::CurrentShotOptions;
        const auto& shots = ref.shots();
        ASSERT_EQ(game.size(), shots.size());
        EXPECT_EQ(static_cast<int>(ai().Canonbankshots.size()), ref.bankCanons());
        for (size_t i = 0; i < shots.size(); ++i) {
            const ShotOptions& g = *game[i];
            const ReferenceSearch::Shot& r = shots[i];
            ASSERT_EQ(g.shot_type, r.type) << "candidate " << i;
            EXPECT_TRUE(Near(g.target_vector, r.aim)) << "candidate " << i;
            EXPECT_TRUE(Near(g.cueposition, r.cue)) << "candidate " << i;
            EXPECT_TRUE(Near(g.targetpocket, r.pocket)) << "candidate " << i;
            EXPECT_EQ(g.targetpiece, r.piece) << "candidate " << i;
            EXPECT_NEAR(g.shotangle, r.angle, kTol) << "candidate " << i;
            EXPECT_NEAR(g.shot_difficulty, r.score, kTol) << "candidate " << i;
            ++kinds[r.type];
        }
        int best = -1;
        for (size_t i = 0; i < shots.size(); ++i)
            if (best < 0 || shots[i].score > shots[best].score) best = static_cast<int>(i);
        EXPECT_EQ(AIControl::BestCandidate(game), best);
        if (HasFailure()) break;
    }
    // The corpus reaches what it is meant to: every kind of shot, and pieces beyond the mirror lines.
    std::vector<const char*> expected = {"straight", "canon", "rebound", "canon_rebound", "bank", "corner_rebound",
                                         "double_rebound"};
    if (corpus.layout == Layout::Rails) {
        expected.push_back("bank_canon");
        EXPECT_GT(beyondMirror, boards);
    }
    for (const char* kind : expected) EXPECT_GT(kinds[kind], 0) << kind;
}

INSTANTIATE_TEST_SUITE_P(Boards, OpponentSearchEquivalence,
                         ::testing::Values(Corpus{"Spread", Layout::Spread, 700},
                                           Corpus{"AgainstTheRails", Layout::Rails, 700},
                                           Corpus{"CrowdedCentre", Layout::CrowdedCentre, 400}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace carrom::testing
