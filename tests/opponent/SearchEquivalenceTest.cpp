// The fast search against its plain reference on seeded random boards: the same lists per piece, the same
// candidates in the same order with the same scores, hence the same chosen shot.
#include <map>

#include "tests/opponent/LiteralSearch.h"
#include "tests/opponent/OpponentFixture.h"

namespace carrom::testing {
namespace {

struct PieceLists {
    std::vector<Ghostpoint> ghosts;
    std::vector<Canons> canons;
    std::vector<Vector3> visible;
};

bool Same(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

void ExpectSameLists(const PieceLists& fast, const striker_collision& lit, const std::string& where) {
    ASSERT_EQ(fast.visible.size(), lit.visisblepockets.size()) << where;
    for (size_t i = 0; i < fast.visible.size(); ++i) EXPECT_TRUE(Same(fast.visible[i], lit.visisblepockets[i])) << where;
    ASSERT_EQ(fast.ghosts.size(), lit.ghostpoint.size()) << where;
    for (size_t i = 0; i < fast.ghosts.size(); ++i) {
        EXPECT_TRUE(Same(fast.ghosts[i].pocket, lit.ghostpoint[i].pocket)) << where;
        EXPECT_TRUE(Same(fast.ghosts[i].ghostpoint, lit.ghostpoint[i].ghostpoint)) << where;
        EXPECT_TRUE(Same(fast.ghosts[i].piecevector, lit.ghostpoint[i].piecevector)) << where;
    }
    ASSERT_EQ(fast.canons.size(), lit.Canons.size()) << where;
    for (size_t i = 0; i < fast.canons.size(); ++i) {
        const Canons &f = fast.canons[i], &l = lit.Canons[i];
        EXPECT_EQ(f.canonpiece, l.canonpiece) << where;
        EXPECT_TRUE(Same(f.ghostpoint, l.ghostpoint)) << where;
        EXPECT_TRUE(Same(f.canonvector, l.canonvector)) << where;
        EXPECT_EQ(f.shotangle, l.shotangle) << where;
        EXPECT_EQ(f.canontype, l.canontype) << where;
    }
}

using OpponentSearchEquivalence = OpponentTest;

TEST_F(OpponentSearchEquivalence, FastSearchChoosesTheLiteralShotOnRandomBoards) {
    LiteralSearch literal(ai());
    std::map<std::string, int> kinds;
    for (std::uint32_t seed = 0; seed < 1000; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        BoardState s = RandomState(seed);
        ApplyState(ai(), s);
        Vector3 before = AIControl::playerdisc->transform.position();

        ai().visiblepockets();
        std::vector<PieceLists> lists;
        for (GameObject* g : AIControl::AIpiecearray) {
            auto* sc = Sc(g);
            lists.push_back({sc->ghostpoint, sc->Canons, sc->visisblepockets});
        }
        ai().FindCandidatePositions();
        std::vector<Vector3> positions = ai().list;
        ai().SearchCandidatePositions();
        auto fast = AIControl::CurrentShotOptions;
        size_t fastBankCanons = ai().Canonbankshots.size();

        AIControl::CurrentShotOptions.clear();
        ai().Canonbankshots.clear();
        AIControl::playerdisc->transform.SetPosition(before);
        literal.visiblepockets();
        for (size_t a = 0; a < AIControl::AIpiecearray.size(); ++a)
            ExpectSameLists(lists[a], *Sc(AIControl::AIpiecearray[a]), AIControl::AIpiecearray[a]->name);
        for (const Vector3& p : positions) {
            AIControl::playerdisc->transform.SetPosition(p);
            literal.Shotselection();
        }
        const auto& lit = AIControl::CurrentShotOptions;
        ASSERT_EQ(fast.size(), lit.size());
        EXPECT_EQ(fastBankCanons, ai().Canonbankshots.size());
        for (size_t i = 0; i < fast.size(); ++i) {
            const ShotOptions &f = *fast[i], &l = *lit[i];
            ASSERT_EQ(f.shot_type, l.shot_type) << "candidate " << i;
            EXPECT_TRUE(Same(f.target_vector, l.target_vector)) << "candidate " << i;
            EXPECT_TRUE(Same(f.cueposition, l.cueposition)) << "candidate " << i;
            EXPECT_TRUE(Same(f.targetpocket, l.targetpocket)) << "candidate " << i;
            EXPECT_EQ(f.targetpiece, l.targetpiece) << "candidate " << i;
            EXPECT_EQ(f.shotangle, l.shotangle) << "candidate " << i;
            EXPECT_EQ(f.shot_difficulty, l.shot_difficulty) << "candidate " << i;
            ++kinds[f.shot_type];
        }
        int fb = AIControl::BestCandidate(fast), lb = AIControl::BestCandidate(lit);
        ASSERT_EQ(fb, lb);
        if (fb >= 0) {
            EXPECT_EQ(fast[fb]->shot_difficulty, lit[lb]->shot_difficulty);
        }
        if (HasFailure()) break;
    }
    // The corpus reaches every kind the search can produce, so the comparison covers each generator.
    for (const char* kind : {"straight", "canon", "rebound", "canon_rebound", "bank", "corner_rebound", "double_rebound"})
        EXPECT_GT(kinds[kind], 0) << kind;
}

}  // namespace
}  // namespace carrom::testing
