// A started standard scene with a board laid out for one judgement: the players, what is already pocketed and by
// whom, the queen, the board's judged turns, owed counts and scores, and what falls in the turn being judged.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <map>
#include <set>

#include "core/AIControl.h"
#include "core/Push.h"
#include "menus/VoumeUpdater.h"
#include "core/striker_collision.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"
#include "scene/StandardScene.h"
#include "tests/rules/PocketedPiece.h"
#include "tests/common/TempDataFolder.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Random.h"
#include "engine/ui/UI.h"

namespace carrom::testing {

// One board before the judgement. Pieces are named as in the scene ("White1", "Black4", "Queen").
struct Board {
    std::string mode = "standard";
    bool vsComputer = true;          // player 2 is "AI"/"AI", else "player2"/"player"
    std::string player1Colour = "white";
    std::string shooter = "white";   // colour of the player whose turn is judged
    int turnsBefore = 1;             // judged turns of this board before this one (0: the board's first turn)
    std::vector<std::string> mineBefore;    // pocketed earlier by the shooter
    std::vector<std::string> theirsBefore;  // pocketed earlier by the opponent
    bool queenAwaitingCover = false;  // the shooter pocketed the queen last turn and it stays pocketed
    std::string queenCoveredBy;       // colour (standard) or playername (freestyle); covers and pockets the queen
    int owedWhite = 0, owedBlack = 0;
    int whiteScore = 0, blackScore = 0;  // board scores before the turn
    std::vector<std::string> inTurn;     // pocketed in this turn, in order
    bool strikerIn = false;
    bool noFreePoint = false;  // the centre grid has no free point
};

class RulesTest : public ::testing::Test {
protected:
    RulesTest() {
        Random::InitState(7);
        engine_ = std::make_unique<Engine>(scene::BuildStandardScene);
        engine_->Frame(0.0f);  // start-ups
        rules_ = Find("AIController")->GetComponent<Rules>();
        Scatter();
    }
    ~RulesTest() override {
        engine_.reset();
    }

    GameObject* Find(const std::string& name) {
        GameObject* go = engine_->scene().FindAny(name);
        EXPECT_NE(go, nullptr) << name;
        return go;
    }
    striker_collision* Flags(const std::string& name) { return Find(name)->GetComponent<striker_collision>(); }
    bool Active(const std::string& name) { return Find(name)->activeSelf(); }
    std::string TextOf(const std::string& name) { return Find(name)->GetComponent<Text>()->text; }
    const std::filesystem::path& DataDir() const { return data_.path(); }

    // The board after a break: every piece on a ring well clear of the centre grid, at its resting height.
    void Scatter() {
        const auto& all = AIControl::allgeeties;
        for (size_t i = 0; i < all.size(); ++i) {
            float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(all.size());
            float y = all[i]->GetComponent<striker_collision>()->original_location.y;
            all[i]->transform.SetPosition(Vector3(6.5f * std::cos(a), y, 6.5f * std::sin(a)));
        }
    }

    // Players as the new-game actions set them up.
    void SetPlayers(const Board& b) {
        auto player = [](const char* name, const char* type, const std::string& colour) {
            auto p = std::make_shared<PlayerObject>();
            p->playername = name;
            p->playertype = type;
            p->playerColour = colour;
            return p;
        };
        const std::string other = b.player1Colour == "white" ? "black" : "white";
        Rules::player1 = player("player1", "player", b.player1Colour);
        Rules::player2 = b.vsComputer ? player("AI", "AI", other) : player("player2", "player", other);
        const bool firstShoots = b.shooter == b.player1Colour;
        Rules::currentplayer = firstShoots ? Rules::player1 : Rules::player2;
        Rules::opponentplayer = firstShoots ? Rules::player2 : Rules::player1;
        Push::stored_data->player1 = Rules::player1;
        Push::stored_data->player2 = Rules::player2;
        Push::stored_data->currentplayer = Rules::currentplayer;
        Push::stored_data->two_player = !b.vsComputer;
        VoumeUpdater::SoundVol->game_mode = b.mode;
    }

    // What the pocket does to a piece that falls in.
    void Pocketed(const std::string& name, const std::string& pocketer) { PutInPocket(Find(name), pocketer); }

    void Lay(const Board& b) {
        SetPlayers(b);
        const std::string me = *Rules::currentplayer->playername, them = *Rules::opponentplayer->playername;
        for (auto& n : b.mineBefore) Pocketed(n, me);
        for (auto& n : b.theirsBefore) Pocketed(n, them);
        for (int i = 0; i < b.turnsBefore; ++i) {
            Pocket::CurrentGameTracker.push_back(std::make_shared<GameTracker>());
            auto saved = std::make_shared<Persistant_GameTracker>();
            if (i == b.turnsBefore - 1 && b.queenAwaitingCover) saved->pocketed_gotis->push_back("Queen");
            Push::stored_data->CurrentGameTracker->push_back(saved);
        }
        if (b.queenAwaitingCover) Pocketed("Queen", me);
        if (!b.queenCoveredBy.empty()) {
            Pocketed("Queen", b.queenCoveredBy == b.shooter || b.queenCoveredBy == me ? me : them);
            Flags("Queen")->covered = true;
            Flags("Queen")->who_covered = b.queenCoveredBy;
        }
        Pocket::owedwhitepieces = b.owedWhite;
        Pocket::owedblackpieces = b.owedBlack;
        Pocket::whitescore = b.whiteScore;
        Pocket::blackscore = b.blackScore;
        for (auto& n : b.inTurn) {
            Pocketed(n, me);
            Pocket::pocketed_in_turn->pocketed_gotis.push_back(Find(n));
        }
        Pocket::pocketed_in_turn->discpotted = b.strikerIn;
        if (b.noFreePoint) Push::centregrid.clear();
        before_.clear();
        for (GameObject* p : AIControl::allgeeties)
            if (p->GetComponent<striker_collision>()->pocketed) before_.insert(p->name);
    }

    PlayerRef Judge(const Board& b) {
        Lay(b);
        return b.mode == "standard" ? rules_->Assess_Turn_NewStandard() : rules_->Assess_Turn_Freestyle();
    }

    // Pieces that were pocketed before the judgement and are back on the board now.
    std::set<std::string> PutBack() {
        std::set<std::string> out;
        for (auto& n : before_)
            if (!Flags(n)->pocketed) out.insert(n);
        return out;
    }

    // A piece put back lies on a centre-grid point at its resting height, as a dynamic solid body, and no other
    // piece on the board is within the clearance of that point.
    void ExpectOnFreeGridPoint(const std::string& name) {
        GameObject* go = Find(name);
        Vector3 p = go->transform.position();
        bool onGrid = false;
        for (const Vector3& g : Push::centregrid)
            if (std::fabs(g.x - p.x) < 1e-4f && std::fabs(g.z - p.z) < 1e-4f) onGrid = true;
        EXPECT_TRUE(onGrid) << name << " is not on a centre-grid point";
        EXPECT_FLOAT_EQ(p.y, go->GetComponent<striker_collision>()->original_location.y) << name;
        float clearance = 1.05f * Find("AIController")->GetComponent<AIControl>()->goti_collider_radius;
        for (GameObject* other : AIControl::allgeeties) {
            if (other == go || other->GetComponent<striker_collision>()->pocketed) continue;
            EXPECT_GE(Vector3::Distance(other->transform.position(), p), clearance) << name << " on " << other->name;
        }
        EXPECT_FALSE(go->GetComponent<Rigidbody>()->isKinematic) << name;
        EXPECT_TRUE(go->GetComponent<Rigidbody>()->useGravity) << name;
        EXPECT_FALSE(go->GetComponent<Collider>()->isTrigger) << name;
        EXPECT_EQ(go->GetComponent<striker_collision>()->pocketer, "") << name;
    }

    std::string QueenState() {
        auto* q = Flags("Queen");
        if (q->covered) return "covered";
        return q->pocketed ? "pocketed" : "board";
    }

    Rules* rules_ = nullptr;
    std::set<std::string> before_;

private:
    TempDataFolder data_{"carrom-rules"};
    std::unique_ptr<Engine> engine_;

protected:
    Engine& engine() { return *engine_; }
};

// Names "White1".."White<n>" or "Black1"..; from is the first number.
inline std::vector<std::string> Pieces(const std::string& colour, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back(colour + std::to_string(i));
    return out;
}

}  // namespace carrom::testing
