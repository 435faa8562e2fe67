// Board states for the computer's search: seeded random positions (opening, mid-board and end-board counts, a
// crowded or free baseline, both rule sets, the advanced stages on and off), applied to a running standard scene.
#pragma once
#include <random>

#include "core/AIControl.h"
#include "core/Push.h"
#include "core/striker_collision.h"
#include "menus/VoumeUpdater.h"
#include "scene/SceneConstants.h"

namespace carrom::testing {

struct BoardState {
    std::vector<Vector3> at;        // per piece of allgeeties (x, z used)
    std::vector<bool> pocketed;
    bool standard = true;
    int AIScore = 0;
    bool queenCovered = false;
    std::string queenPocketer;
    std::string aiColour = "black";
};

enum class Phase { Opening, Mid, End, Any };
// Where the pieces lie: spread over the board; a few against the rails, their centres between the mirror lines
// (half a striker inside the rails) and the rails, where a piece's image across its rail is the piece itself;
// or most of them packed round the centre.
enum class Layout { Spread, Rails, CrowdedCentre };

inline BoardState RandomState(std::uint32_t seed, Phase phase = Phase::Any, int crowdBaseline = -1, int rules = -1,
                              int advanced = -1, Layout layout = Layout::Spread) {
    std::mt19937 rng(seed);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto coin = [&] { return std::uniform_int_distribution<int>(0, 1)(rng) == 1; };
    BoardState s;
    if (phase == Phase::Any) phase = static_cast<Phase>(std::uniform_int_distribution<int>(0, 2)(rng));
    int onBoard = phase == Phase::Opening ? 19 : phase == Phase::Mid ? std::uniform_int_distribution<int>(9, 16)(rng)
                                                                     : std::uniform_int_distribution<int>(1, 6)(rng);
    s.standard = rules < 0 ? coin() : rules == 1;
    bool adv = advanced < 0 ? coin() : advanced == 1;
    s.AIScore = adv ? std::uniform_int_distribution<int>(5, 9)(rng) : std::uniform_int_distribution<int>(0, 4)(rng);
    s.queenCovered = phase != Phase::Opening && coin();
    s.queenPocketer = coin() ? "AI" : "player1";
    s.aiColour = coin() ? "white" : "black";
    bool crowd = crowdBaseline < 0 ? coin() : crowdBaseline == 1;

    std::vector<int> order(19);
    for (int i = 0; i < 19; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    s.at.assign(19, Vector3());
    s.pocketed.assign(19, true);
    std::vector<Vector3> placed;
    for (int k = 0; k < onBoard; ++k) {
        int i = order[k];
        for (int tries = 0; tries < 200; ++tries) {
            Vector3 p = (phase == Phase::Opening && tries < 100)
                            ? Vector3(uni(-2.2f, 2.2f), 0, uni(-2.2f, 2.2f))
                            : (crowd && k < 3) ? Vector3(uni(-6, 6), 0, uni(6.2f, 8.0f))
                                               : Vector3(uni(-8.6f, 8.6f), 0, uni(-8.6f, 8.6f));
            if (layout == Layout::Rails && k % 3 != 2 && tries < 150) {
                // Against a rail: from a little inside the mirror line to touching the rail.
                const float along = uni(-8.4f, 8.4f);
                const float across = uni(9.1f, scene::kSurfaceHalf - scene::kPieceDiameter / 2);
                const int rail = std::uniform_int_distribution<int>(0, 3)(rng);
                p = rail < 2 ? Vector3(along, 0, rail == 0 ? across : -across)
                             : Vector3(rail == 2 ? across : -across, 0, along);
            } else if (layout == Layout::CrowdedCentre && k < 14 && tries < 150) {
                p = Vector3(uni(-2.6f, 2.6f), 0, uni(-2.6f, 2.6f));
            }
            bool ok = true;
            for (const Vector3& q : placed) ok = ok && (p - q).magnitude() >= 0.9f;
            if (ok) {
                placed.push_back(p);
                s.at[i] = p;
                s.pocketed[i] = false;
                break;
            }
        }
    }
    for (int i = 0; i < 19; ++i)  // pocketed pieces lie under the holes, each at its own point
        if (s.pocketed[i]) s.at[i] = Vector3((i % 2 ? 9.3f : -9.3f) + 0.01f * i, -2.0f, (i % 4 < 2 ? 9.3f : -9.3f));
    return s;
}

// Puts the board in `s` and prepares the computer's turn as its trigger does (candidates, images).
inline void ApplyState(AIControl& ai, const BoardState& s) {
    const auto& all = AIControl::allgeeties;
    for (size_t i = 0; i < all.size(); ++i) {
        auto* sc = all[i]->GetComponent<striker_collision>();
        sc->pocketed = s.pocketed[i];
        float y = s.pocketed[i] ? s.at[i].y : scene::kPieceY;
        all[i]->transform.SetPosition(Vector3(s.at[i].x, y, s.at[i].z));
    }
    auto* queen = AIControl::queengeetie->GetComponent<striker_collision>();
    queen->covered = s.queenCovered;
    queen->pocketer = s.queenPocketer;
    VoumeUpdater::SoundVol->game_mode = s.standard ? "standard" : "freestyle";
    auto p2 = std::make_shared<PlayerObject>();
    p2->playername = "AI";
    p2->playertype = "AI";
    p2->playerColour = s.aiColour;
    Push::stored_data->player2 = p2;
    ai.AIScore = s.AIScore;
    ai.moved = false;
    AIControl::playerdisc->transform.SetPosition(AIControl::originalposition);
    AIControl::UpdateGeetiCount();
    for (GameObject* g : all) g->GetComponent<striker_collision>()->place_phantom_positions();
    AIControl::CurrentShotOptions.clear();
    for (auto* l : {&ai.Stragihtshots, &ai.Bankshots, &ai.Canonshots, &ai.Reboundshots, &ai.CanonReboundshots,
                    &ai.Cutshots, &ai.DeferredShots, &ai.TripleCanonShots, &ai.DoubleReboundShots,
                    &ai.Canonbankshots, &ai.CornerReboundShots})
        l->clear();
}

}  // namespace carrom::testing
