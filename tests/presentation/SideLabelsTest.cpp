// The side names under the turn markers: which colour is the person's against the computer, which is which player's
// on one device, nothing before a game; the side to move is the highlighted one.
#include "core/Push.h"
#include "engine/ui/UI.h"
#include "presentation/SideLabels.h"
#include "rules/Rules.h"
#include "tests/presentation/PresentationFixture.h"

namespace carrom::testing {
namespace {

struct SidesCase {
    const char* name;
    const char* p1colour;
    const char* p2type;  // nullptr: no game yet
    const char* white;
    const char* black;
};

class SideNames : public PresentationTest, public ::testing::WithParamInterface<SidesCase> {};

TEST_P(SideNames, NameTheOwnerOfEachColour) {
    const SidesCase& c = GetParam();
    Boot();
    auto p1 = std::make_shared<PlayerObject>();
    auto p2 = std::make_shared<PlayerObject>();
    p1->playername = "player1";
    p1->playertype = "player";
    p1->playerColour = c.p1colour;
    p2->playername = c.p2type && std::string(c.p2type) == "AI" ? "AI" : "player2";
    p2->playertype = c.p2type ? c.p2type : "";
    p2->playerColour = std::string(c.p1colour) == "white" ? "black" : "white";
    if (!c.p2type) p2->playerColour = c.p1colour;  // the fresh records before any game: no colours told apart
    Rules::player1 = p1;
    Rules::player2 = p2;
    EXPECT_EQ(SideLabels::OwnerOf("white"), c.white);
    EXPECT_EQ(SideLabels::OwnerOf("black"), c.black);
}

INSTANTIATE_TEST_SUITE_P(Sides, SideNames,
                         ::testing::Values(SidesCase{"youOnWhite", "white", "AI", "You", "Computer"},
                                           SidesCase{"youOnBlack", "black", "AI", "Computer", "You"},
                                           SidesCase{"twoPlayers", "white", "player", "Player 1", "Player 2"},
                                           SidesCase{"noGameYet", "white", nullptr, "", ""}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PresentationTest, TheSideToMoveIsHighlighted) {
    Boot();
    GameObject* go = S().CreateObject("Sides");
    auto* labels = go->AddComponent<SideLabels>();
    labels->whiteLabel = S().CreateObject("W")->AddComponent<Text>();
    labels->blackLabel = S().CreateObject("B")->AddComponent<Text>();
    for (const char* moving : {"white", "black"}) {
        Push::flipturncolour = moving;
        Frame();
        const bool white = std::string(moving) == "white";
        EXPECT_EQ(labels->whiteLabel->color, white ? labels->toMove : labels->waiting) << moving;
        EXPECT_EQ(labels->blackLabel->color, white ? labels->waiting : labels->toMove) << moving;
        EXPECT_EQ(labels->whiteLabel->bold, white);
    }
    Push::flipturncolour = "white";
}

}  // namespace
}  // namespace carrom::testing
