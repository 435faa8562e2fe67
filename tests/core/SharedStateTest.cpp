// The class-wide state across scene reloads and engines: on every path that reloads the scene, and when a second
// engine starts in the same process, no class-wide field may still point at an object of a destroyed scene, and the
// state dump reads only live objects (run under AddressSanitizer, a stale pointer is a use-after-free there).
#include <gtest/gtest.h>

#include <set>

#include "core/Restart2.h"
#include "engine/core/Engine.h"
#include "engine/core/StateRegistry.h"
#include "menus/MenuWatchman.h"
#include "menus/Quit.h"
#include "menus/restart.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"
#include "tests/resume/ResumeFixture.h"

namespace carrom::testing {
namespace {

template <class T>
T* FindComponent(Engine& engine) {
    for (const auto& go : engine.scene().objects())
        if (T* c = go->GetComponent<T>()) return c;
    return nullptr;
}

AIControl* Controller(Engine& engine) { return FindComponent<AIControl>(engine); }

// A saved match that the start-up check discards (a reset match), with this version's marker beside it.
void SaveDiscardableMatch() {
    auto r = std::make_shared<Persistant>();
    r->player1 = PlayerObject::Make("player1", "player", "white");
    r->player2 = PlayerObject::Make("AI", "AI", "black");
    r->currentplayer = r->player1;
    r->extra_reset = true;
    ASSERT_TRUE(Push::Save(SavedMatch::PlayerInfoPath(), r));
    ASSERT_TRUE(SavedMatch::WriteMarker());
}

struct ReloadPath {
    const char* name;
    void (*trigger)(Engine&);
};

void PrintTo(const ReloadPath& path, std::ostream* os) { *os << path.name; }

const ReloadPath kPaths[] = {
    // The start-up check discards a saved match that cannot be resumed, and loads the scene again.
    {"ResumeCheckDiscards",
     [](Engine& e) {
         SaveDiscardableMatch();
         Controller(e)->Restart_Checks();
     }},
    // A match from before the version marker existed is set aside once, and the scene loaded again.
    {"OlderVersionsMatch",
     [](Engine& e) {
         SaveDiscardableMatch();
         Controller(e)->Create_VersionInfoFile();
     }},
    // The match reset and a fresh first scene.
    {"Restart2",
     [](Engine& e) { e.scene().CreateObject("restart2")->AddComponent<Restart2>()->RestartGame(); }},
    // The next board from its menu.
    {"QuitLoadNextGame", [](Engine& e) { FindComponent<Quit>(e)->LoadNextGame(); }},
    // The game-over menu's play-again button.
    {"RestartButton", [](Engine& e) { FindComponent<restart>(e)->RestartGame(); }},
};

class SharedStateReload : public RunsTest, public ::testing::WithParamInterface<ReloadPath> {
protected:
    // A game against the computer under way: the computer's pieces chosen and one turn's pocketing recorded, so the
    // class-wide state holds pieces of this scene.
    void StartGameWithPocketing() {
        Quit* quit = FindComponent<Quit>(engine());
        ASSERT_NE(quit, nullptr);
        quit->VsComputer();
        quit->selectedwhite();
        Frames(3);
        ASSERT_FALSE(AIControl::AIpiecearray.empty());
        GameObject* piece = AIControl::BlackGeeties.front();
        Pocket::pocketed_in_turn->pocketed_gotis.push_back(piece);
        Pocket::CurrentGameTracker.push_back(std::make_shared<GameTracker>(*Pocket::pocketed_in_turn));
        Rules::queen = AIControl::queengeetie;
    }

    // Every scene object the class-wide state refers to belongs to the running scene.
    void ExpectOnlyLiveReferences(const char* when) {
        SCOPED_TRACE(when);
        std::set<const GameObject*> live;
        for (const auto& go : engine().scene().objects()) live.insert(go.get());
        auto expectLive = [&](const GameObject* go, const char* field) {
            EXPECT_TRUE(!go || live.count(go)) << field << " points at an object of a destroyed scene";
        };
        auto expectAllLive = [&](const std::vector<GameObject*>& list, const char* field) {
            for (const GameObject* go : list) expectLive(go, field);
        };
        expectLive(AIControl::playerdisc, "AIControl::playerdisc");
        expectLive(AIControl::queengeetie, "AIControl::queengeetie");
        expectAllLive(AIControl::WhiteGeeties, "AIControl::WhiteGeeties");
        expectAllLive(AIControl::BlackGeeties, "AIControl::BlackGeeties");
        expectAllLive(AIControl::allgeeties, "AIControl::allgeeties");
        expectAllLive(AIControl::AIpiecearray, "AIControl::AIpiecearray");
        expectLive(Rules::queen, "Rules::queen");
        expectAllLive(MenuWatchman::menus, "MenuWatchman::menus");
        if (Pocket::pocketed_in_turn)
            expectAllLive(Pocket::pocketed_in_turn->pocketed_gotis, "Pocket::pocketed_in_turn");
        for (const auto& turn : Pocket::CurrentGameTracker)
            if (turn) expectAllLive(turn->pocketed_gotis, "Pocket::CurrentGameTracker");
        // The dump names every object it refers to.
        const Json dump = StateRegistry::Dump();
        EXPECT_TRUE(dump.contains("AIControl"));
        EXPECT_TRUE(dump["AIControl"]["AIpiecearray"].is_array());
    }
};

TEST_P(SharedStateReload, NoClassWideFieldOutlivesItsScene) {
    Run();
    ASSERT_NO_FATAL_FAILURE(StartGameWithPocketing());
    const int loads = engine().loadedScenes();
    GetParam().trigger(engine());
    Frames(3);  // the reloaded scene's start-ups
    ASSERT_GT(engine().loadedScenes(), loads) << "the path did not reload the scene";
    ExpectOnlyLiveReferences("after the reload");

    ASSERT_NO_FATAL_FAILURE(StartGameWithPocketing());
    Run();  // a second engine in the same process
    ExpectOnlyLiveReferences("in a second engine");
}

INSTANTIATE_TEST_SUITE_P(EveryPath, SharedStateReload, ::testing::ValuesIn(kPaths),
                         [](const auto& test) { return std::string(test.param.name); });

// The records of a turn keep what they say about it when a scene unloads; only the pieces in them are forgotten,
// so the rules count the board's turns as before.
TEST_F(RunsTest, ASceneUnloadDropsThePiecesButKeepsTheTurnRecords) {
    Run();
    auto turn = std::make_shared<GameTracker>();
    turn->pocketed_gotis.push_back(AIControl::queengeetie);
    turn->discpotted = true;
    turn->shot_taker = "white";
    Pocket::CurrentGameTracker = {turn, std::make_shared<GameTracker>()};
    AIControl::breakshot = true;
    engine().LoadScene(0);
    ASSERT_EQ(Pocket::CurrentGameTracker.size(), 2u);
    EXPECT_TRUE(Pocket::CurrentGameTracker[0]->pocketed_gotis.empty());
    EXPECT_TRUE(Pocket::CurrentGameTracker[0]->discpotted);
    EXPECT_EQ(Pocket::CurrentGameTracker[0]->shot_taker, "white");
    EXPECT_TRUE(AIControl::breakshot) << "plain values survive a reload";

    Run();  // a new engine: every field at its first value
    EXPECT_TRUE(Pocket::CurrentGameTracker.empty());
    EXPECT_FALSE(AIControl::breakshot);
}

// Each table's first values: a new engine starts from them whatever the last one left behind.
TEST(SharedState, ResetGivesEveryFieldItsFirstValueAndFreshRecords) {
    static SharedState table("SharedStateTest");  // tables live as long as the program: the engine calls them
    static std::string& colour = table.Value<std::string>("colour", "white");
    static std::shared_ptr<PlayerObject>& player =
        table.Value<std::shared_ptr<PlayerObject>>("player", Fresh, NotDumped);
    static GameObject*& object = table.SceneRef<GameObject*>("object");
    EXPECT_EQ(colour, "white");
    ASSERT_NE(player, nullptr);
    const PlayerObject* first = player.get();
    colour = "black";
    player->playername = "Ann";
    object = reinterpret_cast<GameObject*>(&colour);  // any non-null pointer; never read
    table.ForgetScene();
    EXPECT_EQ(colour, "black");
    EXPECT_EQ(object, nullptr);
    table.Reset();
    EXPECT_EQ(colour, "white");
    ASSERT_NE(player, nullptr);
    EXPECT_NE(player.get(), first) << "a fresh record, not the last engine's";
    EXPECT_FALSE(player->playername);
    Json out = Json::object();
    table.Write(out);
    EXPECT_EQ(out, (Json{{"colour", "white"}, {"object", nullptr}}));
}

}  // namespace
}  // namespace carrom::testing
