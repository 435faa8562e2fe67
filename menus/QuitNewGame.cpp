// The actions that start, resume, continue or end a match: against the computer (standard with a colour choice, or
// freestyle with a toss), two players on this device (standard, or freestyle with names), the game type, the resume
// offer, the next board, the main menu and leaving the app.
#include "core/AIControl.h"
#include "core/Push.h"
#include "core/Restart2.h"
#include "core/SavedMatch.h"
#include "core/ViewState.h"
#include "engine/core/Engine.h"
#include "engine/services/Application.h"
#include "engine/services/Random.h"
#include "engine/ui/UI.h"
#include "menus/Quit.h"
#include "menus/VoumeUpdater.h"
#include "online/PhotonControl.h"
#include "rules/Rules.h"

namespace carrom {

namespace {

using PlayerRef = std::shared_ptr<PlayerObject>;

// Sets name and type only; the colour is left for SetColours.
void SetPlayer(const PlayerRef& p, const char* name, const char* type) {
    p->playername = name;
    p->playertype = type;
}

// Player 1 is always the human on this device; player 2 the computer or the second human. The Rules players keep
// their records; the saved match gets fresh ones with the same values.
void SetPlayers(const char* p2name, const char* p2type) {
    SetPlayer(Rules::player1, "player1", "player");
    SetPlayer(Rules::player2, p2name, p2type);
    Persistant& d = *Push::stored_data;
    // New records also replace any colours from an earlier match, so SetColours and SetFirst have
    // to run after this. Changes to these records do not reach the Rules players.
    d.player1 = std::make_shared<PlayerObject>();
    d.player2 = std::make_shared<PlayerObject>();
    SetPlayer(d.player1, "player1", "player");
    SetPlayer(d.player2, p2name, p2type);
}

// The colours are held in three places: the Push fields, the Rules players and the saved match's
// players. They are written together here so that they agree.
void SetColours(const char* p1, const char* p2) {
    Push::player1colour = p1;
    Push::player2colour = p2;
    Rules::player1->playerColour = p1;
    Rules::player2->playerColour = p2;
    if (Push::stored_data->player1) Push::stored_data->player1->playerColour = p1;
    if (Push::stored_data->player2) Push::stored_data->player2->playerColour = p2;
}

// Who moves first: 1 player 1, 2 player 2.
void SetFirst(int which) {
    // Any value other than 1 means player 2.
    bool one = which == 1;
    Rules::currentplayer = one ? Rules::player1 : Rules::player2;
    Rules::opponentplayer = one ? Rules::player2 : Rules::player1;
    // Points at one of the saved match's own players, not at a Rules player. Calling SetPlayers
    // afterwards would leave it on a replaced record.
    Push::stored_data->currentplayer = one ? Push::stored_data->player1 : Push::stored_data->player2;
}

// Passes on the player to move as SetFirst left it, so the first player must be chosen before a
// new match is saved.
void SaveMatch() { Push::Update_Persistant_Data(Push::stored_data->currentplayer); }

bool Is(const NullableString& s, const char* value) { return s && *s == value; }
bool Empty(const NullableString& s) { return !s || s->empty(); }

// A name counts as typed when it has something other than blanks.
bool Typed(const std::string& s) { return s.find_first_not_of(" \t\r\n") != std::string::npos; }

void SetText(Text* t, const std::string& text) {
    if (t) t->text = text;
}

void Deactivate(const char* nameOrPath) {
    if (GameObject* go = GameObject::Find(nameOrPath)) go->SetActive(false);
}

// The rack-rotation arrow and its handle: not offered when the computer breaks.
void HideRackRotation() {
    Deactivate("geeties/arrow");
    if (GameObject* cover = GameObject::FindWithTag("cover")) cover->SetActive(false);
}

// With any other setting the hint text is left as it was.
void ShowRotateHintIfAsked(Text* controlText) {
    if (VoumeUpdater::SoundVol->controls_reminder == 1) SetText(controlText, Quit::kRotateHint);
}

// The list is taken by value, so adding the queen does not change AIControl's own lists. If no
// queen is found, the pieces come back alone.
std::vector<GameObject*> WithQueen(std::vector<GameObject*> pieces) {
    if (GameObject* q = GameObject::Find("Queen")) pieces.push_back(q);
    return pieces;
}

// The first scene afresh (the class-wide references into the old one are dropped as it unloads).
void LoadFirstScene() { SceneManager::LoadScene(0); }

}  // namespace

Rules* Quit::RulesComponent() const {
    GameObject* go = Engine::current->scene().FindAny("AIController");
    return go ? go->GetComponent<Rules>() : nullptr;
}

void Quit::StartCameraMove() {
    if (GameObject* cam = GameObject::Find("Main Camera")) StartCoroutine(AIControl::MoveCameraBack(cam, 2.0f));
}

void Quit::ShowTossMessage(const std::string& text) {
    // The message runs on the rules component, which owns the foul panel.
    if (Rules* r = RulesComponent()) r->StartCoroutine(r->Set_Foul_Text(text));
}

// Sets up what both game types share, then splits: standard play waits for selectedwhite or
// selectedblack, while freestyle goes on at once.
void Quit::VsComputer() {
    SetShown(ios_button, true);
    Push::stored_data->two_player = false;
    Push::otherplayer = "AI";
    SetPlayers("AI", "AI");
    // Without a dropdown the difficulty already in force stays.
    if (dropdown) AIControl::ai_difficulty = dropdown->value();
    const NullableString& mode = VoumeUpdater::SoundVol->game_mode;
    // A mode not yet stored counts as standard; any other text leads to freestyle.
    if (Is(mode, "standard") || Empty(mode)) {
        SetText(board_score_title, "Pieces Pocketed");
        SetShown(white_piece_icon, true);
        SetShown(black_piece_icon, true);
        SetShown(selectcolour, true);
        AIControl::selectcolormenuactive = true;
        AIControl::mainmenuactive = false;
        SetShown(main, false);
        return;  // the game starts from the colour choice
    }
    SetText(board_score_title, "Board Score");
    SetShown(white_piece_icon, false);
    SetShown(black_piece_icon, false);
    SetText(freestyle_whiteplayername_display, "Player");
    SetText(freestyle_blackplayername_display, "AI");
    Start_Freestyle_OnePlayer(Random::Range(1, 3));
}

// The human takes white and moves first. The computer gets the black pieces and the queen as its
// targets. Relies on VsComputer having set the players.
void Quit::selectedwhite() {
    StartCameraMove();
    SetShown(selectcolour, false);
    SetShown(ingamemenu, true);
    Deactivate("Image");
    menulock = false;
    SetColours("white", "black");
    Push::flipturncolour = "white";
    SetFirst(1);
    AIControl::AIpiecearray = WithQueen(AIControl::BlackGeeties);
    AIControl::colorselected = true;
    AIControl::selectcolormenuactive = false;
    ShowRotateHintIfAsked(controlText);
    // Saved after the colours and the first player are set, so that the record holds both.
    SaveMatch();
}

// The mirror of selectedwhite: the human is black, so the computer has white and breaks.
void Quit::selectedblack() {
    StartCameraMove();
    SetShown(selectcolour, false);
    SetShown(ingamemenu, true);
    Deactivate("Image");
    menulock = false;
    if (Is(Rules::player2->playertype, "AI")) HideRackRotation();
    // Marks the computer's coming shot as the break; together with the cleared turntaken below it
    // is set on the paths where the computer starts.
    AIControl::breakshot = true;
    SetColours("black", "white");
    // The colour of the side that starts, here the computer's.
    Push::flipturncolour = "white";
    SetFirst(2);
    AIControl::AIpiecearray = WithQueen(AIControl::WhiteGeeties);
    SaveMatch();
    AIControl::colorselected = true;
    AIControl::turntaken = false;
}

// The toss settles who starts, not the colours: player 1 is white and the computer black either
// way. The player names come from SetPlayers in VsComputer.
void Quit::Start_Freestyle_OnePlayer(int random_number) {
    Push::stored_data->two_player = false;
    SetShown(ingamemenu, true);
    Deactivate("Image");
    menulock = false;
    SetColours("white", "black");
    Rules::player2->playertype = "AI";
    if (Push::stored_data->player2) Push::stored_data->player2->playertype = "AI";

    int starter = random_number == 1 ? 1 : 2;
    // With 1 the human starts, the message reads "player1 wins toss, strikes first" and
    // flipturncolour becomes white. With 2 the computer starts, the message begins with "AI" and
    // the colour is black. The lines below read currentplayer, so this must come first.
    SetFirst(starter);
    ShowTossMessage(Rules::currentplayer->playername.value_or("") + kTossSuffix);
    Push::flipturncolour = Rules::currentplayer->playerColour.value_or("white");

    // In freestyle the computer may play for either colour, so its targets are black, white and
    // the queen. The black list is copied before the white pieces are added.
    std::vector<GameObject*> pieces = AIControl::BlackGeeties;
    pieces.insert(pieces.end(), AIControl::WhiteGeeties.begin(), AIControl::WhiteGeeties.end());
    AIControl::AIpiecearray = WithQueen(pieces);
    AIControl::colorselected = true;
    AIControl::selectcolormenuactive = false;
    // White is player 1's colour here, so this asks whether the human won the toss. Otherwise the
    // computer breaks.
    if (Is(Rules::currentplayer->playerColour, "white")) {
        SetText(controlText, kRotateHint);
    } else {
        HideRackRotation();
        AIControl::breakshot = true;
        AIControl::turntaken = false;
    }
    StartCameraMove();
    SetShown(main, false);
    SaveMatch();
}

void Quit::TwoPlayer() {
    SetShown(ios_button, true);
    VolumeMemory& settings = *VoumeUpdater::SoundVol;
    // Freestyle stops at the name entry: the players, colours and saved match are untouched until
    // Set_player_names.
    if (Is(settings.game_mode, "freestyle")) {
        SetText(board_score_title, "Board Score");
        SetShown(white_piece_icon, false);
        SetShown(black_piece_icon, false);
        // Player 1's stored name decides for both. If it is empty the pair becomes "Player1" and
        // "Player2", even if a second name is stored; otherwise a missing second name becomes an
        // empty string.
        bool unnamed = Empty(settings.player1_displayname);
        std::string white = unnamed ? "Player1" : *settings.player1_displayname;
        std::string black = unnamed ? "Player2" : settings.player2_displayname.value_or("");
        // More than a hint: Set_player_names takes this text as the name when the field is left
        // blank.
        if (freestyle_whiteplayername_placeholder) freestyle_whiteplayername_placeholder->placeholder = white;
        if (freestyle_blackplayername_placeholder) freestyle_blackplayername_placeholder->placeholder = black;
        SetShown(whiteplaceholder, true);
        SetShown(blackplaceholder, true);
        AIControl::mainmenuactive = false;
        SetShown(main, false);
        SetShown(freestyle_menu_setup, true);
        return;  // the game starts from Set_player_names
    }
    SetText(board_score_title, "Pieces Pocketed");
    SetShown(white_piece_icon, true);
    SetShown(black_piece_icon, true);
    Push::stored_data->two_player = true;
    Push::otherplayer = "player2";
    // Type "player" for both sides, so neither is the computer; AIpiecearray is not filled on this
    // path.
    SetPlayers("player2", "player");
    Deactivate("Image");
    menulock = false;
    SetColours("white", "black");
    Push::flipturncolour = "white";
    SetFirst(1);
    AIControl::colorselected = true;
    AIControl::selectcolormenuactive = false;
    SetShown(selectcolour, false);
    ShowRotateHintIfAsked(controlText);
    SaveMatch();
    SetShown(ingamemenu, true);
    SetShown(main, false);
    StartCameraMove();
}

void Quit::Set_player_names() {
    VolumeMemory& settings = *VoumeUpdater::SoundVol;
    // Typed text is returned as it stands, outer blanks included: " Ann" keeps its space, while a
    // field of blanks alone gives the placeholder, such as "Player1".
    auto choose = [](InputField* entry, InputField* placeholder) {
        std::string typed = entry ? entry->text() : std::string();
        if (Typed(typed)) return typed;
        return placeholder ? placeholder->placeholder : std::string();
    };
    std::string white = choose(freestyle_whiteplayername_entry, freestyle_whiteplayername_placeholder);
    std::string black = choose(freestyle_blackplayername_entry, freestyle_blackplayername_placeholder);
    SetText(freestyle_whiteplayername_display, white);
    SetText(freestyle_blackplayername_display, black);
    // Stored so that the next TwoPlayer offers the same names as placeholders.
    settings.player1_displayname = white;
    settings.player2_displayname = black;
    VoumeUpdater::SaveSettings();

    SetShown(ios_button, true);
    Push::stored_data->two_player = true;
    Push::otherplayer = "player2";
    // The match records use the fixed names "player1" and "player2"; the typed names go to the
    // display, the settings and the toss message.
    SetPlayers("player2", "player");
    Deactivate("Image");
    menulock = false;
    SetColours("white", "black");

    int starter = Random::Range(1, 3);
    SetFirst(starter);
    // Player 1 is white, so starter 1 takes the white name. If starter is 2 and the black name is
    // "Ben", the message is "Ben wins toss, strikes first".
    ShowTossMessage((starter == 1 ? white : black) + kTossSuffix);
    // Follows the toss winner, so it has to come after SetColours and SetFirst.
    Push::flipturncolour = Rules::currentplayer->playerColour.value_or("white");

    SetShown(white_piece_icon, false);
    SetShown(black_piece_icon, false);
    AIControl::colorselected = true;
    StartCameraMove();
    SetShown(freestyle_menu_setup, false);
    AIControl::selectcolormenuactive = false;
    ShowRotateHintIfAsked(controlText);
    SetShown(ingamemenu, true);
    SaveMatch();
}

void Quit::Set_game_mode() {
    if (!gametype_dropdown) return;
    // Entry 0 is standard and every other entry freestyle. VsComputer, TwoPlayer and LoadRules
    // read this text to choose their path.
    VoumeUpdater::SoundVol->game_mode = gametype_dropdown->value() == 0 ? "standard" : "freestyle";
    VoumeUpdater::SaveSettings();
}

void Quit::ReloadGame() {
    SetShown(ingamemenu, true);
    if (GameObject* disc = GameObject::Find("CueDisk")) {
        // The match is restored by the Push component on the disc; the rest of this method only
        // arranges the screen around it.
        if (auto* push = disc->GetComponent<Push>()) push->Load_Persistant_Data();
    }
    SetShown(reloadmenu, false);
    HideRackRotation();
    Deactivate("Image");
    // A resumed match skips the rack phase, whose end would have shown the striker controls: show them now.
    if (VoumeUpdater::SoundVol && VoumeUpdater::SoundVol->controls_reminder == 1) {
        SetText(controlText, shared::rotaterack::kStrikerHint);
    }
}

void Quit::DontReloadGame() {
    if (PhotonControl::PhotonGame) {
        // Leaving on purpose: the disconnect that follows is not a lost connection.
        if (PhotonControl* photon = PhotonControl::Instance()) {
            if (GameObject* status = photon->general_text)
                if (auto* t = status->GetComponent<Text>()) t->text.clear();
        }
        // Set before Disconnect, so that the flag is already true for whatever responds to the
        // disconnect.
        PhotonControl::intentional_disconnect = true;
        PhotonControl::Disconnect();
        PhotonControl::PhotonGame = false;
    }
    // Done before the scene loads, so that the fresh start-up does not meet the abandoned match.
    Restart2::reset_details();  // deletes the saved match
    LoadFirstScene();
}

void Quit::LoadNextGame() {
    // Cleared before the save, so that the stored match does not say the next-board menu is still
    // open.
    Push::stored_data->nextboardmenu = false;
    SaveMatch();
    LoadFirstScene();  // the one scene; its start-up lays out the next board
}

// Changes menus and their flags only: the match is neither saved nor deleted, and menulock and
// cameralock keep their values.
void Quit::Main_menu() {
    SetShown(main, true);
    AIControl::mainmenuactive = true;
    AIControl::menuactive = false;
    AIControl::selectcolormenuactive = false;
    SetShown(pausemenu, false);
    SetShown(selectcolour, false);
}

void Quit::Exitgame() {
    const std::string path = SavedMatch::PlayerInfoPath();
    // Leaving this way gives up the match, so there is nothing to resume at the next start. The
    // file goes first, while the app is still running.
    SavedMatch::Delete(path);
    Application::Quit();
}


}  // namespace carrom
