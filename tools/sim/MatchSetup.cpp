// Match set-up against the computer and the next board's start, as the menus' actions leave the game.
#include "tools/sim/MatchSetup.h"

#include "core/AIControl.h"
#include "core/Push.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "menus/Quit.h"
#include "menus/VoumeUpdater.h"
#include "rules/Rules.h"

namespace carrom::sim {

// Sets up a match by writing straight into the shared static state of AIControl, Rules and Push
// and into the stored settings. StartMatchVsComputer saves the settings first, then fills in the
// players, the turn, the computer's pieces and the flags, and ends with the controls, the striker
// and the persistent data. When a board is over, NextBoardPending tells whether the next-board
// menu is waiting and LoadNextBoard hands over to Quit.
void HideRackControls(Scene& scene) {
    // The rack turn before a break is a presentation step the scripted human skips, as the computer does.
    if (GameObject* a = scene.FindAny("geeties/arrow")) a->SetActive(false);
    for (GameObject* c : scene.FindAllWithTag("cover")) c->SetActive(false);
}

namespace {
// The first list is taken by value, so appending to it leaves the shared piece lists as they were.
std::vector<GameObject*> Concat(std::vector<GameObject*> a, const std::vector<GameObject*>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
void ShowPlayControls() {
    Push* push = AIControl::playerdisc ? AIControl::playerdisc->GetComponent<Push>() : nullptr;
    if (!push) return;
    if (push->ingamemenu) push->ingamemenu->SetActive(true);
    if (push->ios_button) push->ios_button->SetActive(true);
}
// The striker waits on the near baseline, ready to be placed.
void StrikerOnBaseline() {
    GameObject* s = AIControl::playerdisc;
    s->transform.SetPosition(Push::originaldiscposition);
    // Kinematic and trigger together are the placed state; carrom::sim::Strike turns both off
    // before it applies the impulse.
    s->GetComponent<Rigidbody>()->isKinematic = true;
    s->GetComponent<Collider>()->isTrigger = true;
    Push::moving_horizontal = true;
    Push::touching_geeti = 0;
}
}  // namespace

void StartMatchVsComputer(Scene& scene, const MatchChoice& c) {
    VolumeMemory& settings = *VoumeUpdater::SoundVol;
    settings.game_mode = c.freestyle ? "freestyle" : "standard";
    settings.ai_difficulty = c.difficulty;
    settings.controls_reminder = 1;
    AIControl::ai_difficulty = c.difficulty;
    VoumeUpdater::SaveSettings();  // as the menus do: the next board's scene reads them back

    const bool humanWhite = c.freestyle || c.humanWhite;
    auto p1 = PlayerObject::Make("player1", "player", humanWhite ? "white" : "black");
    auto p2 = PlayerObject::Make("AI", "AI", humanWhite ? "black" : "white");
    // In standard play white starts: with humanWhite false, p1 is black, p2 is white, the computer
    // becomes currentplayer and breakshot ends up true. In freestyle the human is white and the
    // toss alone decides.
    const bool humanFirst = c.freestyle ? c.humanStartsToss : humanWhite;
    Rules::player1 = p1;
    Rules::player2 = p2;
    Rules::currentplayer = humanFirst ? p1 : p2;
    Rules::opponentplayer = humanFirst ? p2 : p1;
    Push::stored_data->player1 = p1;
    Push::stored_data->player2 = p2;
    Push::stored_data->currentplayer = Rules::currentplayer;
    Push::stored_data->two_player = false;
    Push::flipturncolour = *Rules::currentplayer->playerColour;

    // Freestyle gives the computer both colours and the queen; standard gives it the colour the
    // human does not have, and the queen.
    if (c.freestyle) AIControl::AIpiecearray = Concat(Concat(AIControl::BlackGeeties, AIControl::WhiteGeeties), {AIControl::queengeetie});
    else AIControl::AIpiecearray = Concat(humanWhite ? AIControl::BlackGeeties : AIControl::WhiteGeeties, {AIControl::queengeetie});
    AIControl::breakshot = !humanFirst;
    AIControl::turntaken = false;
    AIControl::colorselected = true;
    AIControl::mainmenuactive = false;
    AIControl::selectcolormenuactive = false;
    HideRackControls(scene);
    ShowPlayControls();
    StrikerOnBaseline();
    Push::Update_Persistant_Data(Rules::currentplayer);
}

bool NextBoardPending() {
    // The stored_data test must stay ahead of the two reads through it.
    return Rules::board_winner && Push::stored_data && Push::stored_data->loadnextgame && Push::stored_data->nextboardmenu;
}

void LoadNextBoard(Scene& scene) {
    GameObject* menus = scene.FindAny("MenuController");
    Quit* quit = menus ? menus->GetComponent<Quit>() : nullptr;
    // Without a MenuController or its Quit nothing is loaded, and the caller gets no sign of it.
    if (quit) quit->LoadNextGame();
}

}  // namespace carrom::sim
