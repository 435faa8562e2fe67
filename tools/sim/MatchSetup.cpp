// Match set-up against the computer and the next board's start, as the menus' actions leave the game.
#include "tools/sim/MatchSetup.h"

#include "core/AIControl.h"
#include "core/Push.h"
#include "core/SavedMatch.h"
#include "menus/VoumeUpdater.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"

namespace carrom::sim {

std::shared_ptr<PlayerObject> MakePlayer(const char* name, const char* type, const char* colour) {
    auto p = std::make_shared<PlayerObject>();
    p->playername = name;
    p->playertype = type;
    p->playerColour = colour;
    return p;
}

namespace {
void HideRackControls(Scene& scene) {
    // The rack turn before a break is a presentation step the scripted human skips, as the computer does.
    if (GameObject* a = scene.FindAny("geeties/arrow")) a->SetActive(false);
    for (GameObject* c : scene.FindAllWithTag("cover")) c->SetActive(false);
}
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

    const bool humanWhite = c.freestyle || c.humanWhite;
    auto p1 = MakePlayer("player1", "player", humanWhite ? "white" : "black");
    auto p2 = MakePlayer("AI", "AI", humanWhite ? "black" : "white");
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
    return Rules::board_winner && Push::stored_data && Push::stored_data->loadnextgame && Push::stored_data->nextboardmenu;
}

void LoadNextBoard() {
    Push::stored_data->nextboardmenu = false;
    Push::Save(SavedMatch::PlayerInfoPath(), Push::stored_data);
    SceneManager::LoadScene(0);
}

void ResumeNextBoard(Scene& scene) {
    if (AIControl::colorselected) return;  // the start-up resumed the match itself
    Persistant& d = *Push::stored_data;
    d.loadnextgame = false;
    Pocket::pocketed_in_turn = std::make_shared<GameTracker>();
    Pocket::CurrentGameTracker.clear();
    AIControl::breakshot = d.ai_break;
    Pocket::whitegamescore = d.white_gamescore;
    Pocket::blackgamescore = d.black_gamescore;
    Rules::player1 = d.player1;
    Rules::player2 = d.player2;
    Rules::currentplayer = d.currentplayer;
    const bool firstIsP1 = d.currentplayer && d.player1 && d.currentplayer->playerColour == d.player1->playerColour;
    Rules::opponentplayer = firstIsP1 ? d.player2 : d.player1;
    Push::flipturncolour = d.currentplayer && d.currentplayer->playerColour ? *d.currentplayer->playerColour : "white";
    const bool standard = VoumeUpdater::SoundVol->game_mode == "standard";
    const bool aiWhite = d.player2 && d.player2->playerColour == "white";
    if (standard) AIControl::AIpiecearray = Concat(aiWhite ? AIControl::WhiteGeeties : AIControl::BlackGeeties, {AIControl::queengeetie});
    else AIControl::AIpiecearray = Concat(Concat(AIControl::BlackGeeties, AIControl::WhiteGeeties), {AIControl::queengeetie});
    AIControl::turntaken = false;
    AIControl::colorselected = true;
    AIControl::mainmenuactive = false;
    HideRackControls(scene);
    ShowPlayControls();
    StrikerOnBaseline();
}

}  // namespace carrom::sim
