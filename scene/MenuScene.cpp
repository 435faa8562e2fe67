// The menus, built in code in one theme (walnut panels with a brass trim, ivory text, buttons a finger can hit),
// and the menu controller's references. Screens opened over another menu (rules, controls, help, confirmations,
// the resume offer) sit on a canvas of their own drawn above "Canvas", with their buttons in the side columns so
// that they never lie over a button of the menu beneath.
//
// Sections: theme | building blocks | the menus built | main menu | start menus | in-game | board ends | overlays |
// wiring
#include "scene/SceneConstants.h"
#include "scene/MenuScene.h"

#include "core/AIControl.h"
#include "core/Common.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/services/Application.h"
#include "engine/ui/UI.h"
#include "menus/BackKey.h"
#include "menus/Control_Reminder_Background_Controller.h"
#include "menus/Controlreminderscript.h"
#include "menus/MenuWatchman.h"
#include "menus/Quit.h"
#include "menus/VoumeUpdater.h"
#include "menus/restart.h"
#include "presentation/DifficultyUpdater.h"
#include "presentation/PinchZoom.h"
#include "presentation/SideLabels.h"
#include "scene/MenuTheme.h"
#include "scene/PresentationScene.h"

namespace carrom::scene {

namespace {

// ---- theme ---- (its colours and building blocks are in scene/MenuTheme.h)

// What each way out does to the match: only Main Menu and Exit Game end it (both delete the saved match); Save
// and Quit closes the game as closing the window does, and the match is offered again at the next start.
const char* const kLeaveText =
    "Save and Quit: close Carrom and resume this match next time.\n"
    "Main Menu: end this match and start a new one.\n"
    "Exit Game: close Carrom and lose this match.";

// The store listing the rate prompt opens.
const char* const kStoreListing = "https://packages.debian.org/carrom";

}  // namespace

// ---- building blocks ----
GameObject* Ui(Scene& s, const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    // A null parent puts the object at the top of the scene. Callers that pass one give
    // coordinates relative to the parent's anchor point.
    GameObject* go = s.CreateObject(name, parent ? &parent->transform : nullptr);
    go->layer = Layers::UI;
    auto* r = go->AddComponent<RectTransform>();
    // Both anchors fall on one point, so the size given is the full width and height and does not
    // stretch with the parent. The trim strips in Framed are the case where the anchors differ.
    r->anchorMin = r->anchorMax = anchor;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return go;
}

// Puts an object that already exists at a point anchor, adding the rect only if there is none.
// Unlike Ui it also sets the pivot to the centre, because the object may have been made elsewhere
// with another one. It changes neither parent nor layer, so pos counts from whatever parent the
// object has at that moment.
RectTransform* Place(GameObject* go, Vector2 anchor, Vector2 pos, Vector2 size) {
    auto* r = go->GetComponent<RectTransform>();
    if (!r) r = go->AddComponent<RectTransform>();
    r->anchorMin = r->anchorMax = anchor;
    r->pivot = {0.5f, 0.5f};
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return r;
}

// Text is anchored to its parent's centre and lets the pointer through. That matters for button
// labels, which cover the whole button and would otherwise take the press meant for it.
Text* MakeText(Scene& s, const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, const std::string& text,
               int fontSize, Color colour, TextAnchor align) {
    auto* t = Ui(s, name, parent, kCentre, pos, size)->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = colour;
    t->alignment = align;
    t->raycastTarget = false;
    return t;
}

// Colours the image the object already has, or adds one, so that calling it twice does not stack
// two images. It returns the image because callers go on to switch off its raycastTarget.
Image* SetImage(GameObject* go, const Color& c) {
    auto* image = go->GetComponent<Image>();
    if (!image) image = go->AddComponent<Image>();
    image->color = c;
    return image;
}

// Turns a panel that is already in the scene into a themed one, or makes it if no object has that
// name. A reused panel keeps its children, which is how controls made elsewhere end up inside it.
// The trim and title are created anew on every call, so a second call with the same name would
// double them.
GameObject* Framed(Scene& s, const std::string& name, GameObject* parent, Vector2 size, const std::string& title,
                   Vector2 pos) {
    GameObject* go = s.FindAny(name);
    if (go) {
        // The parent is changed before Place runs, since the position and size set there are
        // relative to the new parent.
        if (parent && go->transform.parent() != &parent->transform) go->transform.SetParent(&parent->transform, false);
        go->layer = Layers::UI;
        Place(go, kCentre, pos, size);
    } else {
        go = Ui(s, name, parent, kCentre, pos, size);
    }
    SetImage(go, kWalnut);
    // The trim: four strips along the edges, so that it never covers what the panel already holds.
    struct Edge {
        // A strip's anchors span the whole edge, so a size of 0 along that axis adds nothing to
        // the panel's length, and 6 is the thickness. The pivot lies on the same edge, so the
        // strip grows inward: the top one has its anchors and pivot at y 1 and covers the six
        // units below the panel's upper edge.
        const char* side;
        Vector2 anchorMin, anchorMax, pivot, size;
    } edges[4] = {{"top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 6}},
                  {"bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 6}},
                  {"left", {0, 0}, {0, 1}, {0, 0.5f}, {6, 0}},
                  {"right", {1, 0}, {1, 1}, {1, 0.5f}, {6, 0}}};
    for (const Edge& e : edges) {
        GameObject* strip = s.CreateObject(name + "_trim_" + e.side, &go->transform);
        strip->layer = Layers::UI;
        auto* r = strip->AddComponent<RectTransform>();
        r->anchorMin = e.anchorMin;
        r->anchorMax = e.anchorMax;
        r->pivot = e.pivot;
        r->sizeDelta = e.size;
        SetImage(strip, kTrim)->raycastTarget = false;
    }
    // The board-end and game-over panels pass an empty title, because they place a winner text or
    // a heading of their own where the title would be.
    if (!title.empty()) {
        // Heights are measured from the centre, so the title follows the panel's size. For the 840
        // by 620 main menu it sits at 310 - 48 = 262 and is 800 wide, and the rule beneath it sits
        // at 310 - 86 = 224 and is 504 wide.
        auto* t = MakeText(s, name + "_title", go, {0, size.y / 2 - 48}, {size.x - 40, 60}, title, 38, kIvory);
        t->bold = true;
        SetImage(Ui(s, name + "_rule", go, kCentre, {0, size.y / 2 - 86}, {size.x * 0.6f, 3}), kTrim)->raycastTarget =
            false;
    }
    return go;
}

// Builds the button as an image, a Button and a child text named "Label". The style picks both the
// fill and the label colour: ivory on Quiet, ink on the other two. The action string is handed
// over with the function as the listener's name.
Button* MakeButton(Scene& s, const std::string& name, GameObject* parent, Vector2 pos, Vector2 size,
                   const std::string& label, Style style, const std::string& action, std::function<void()> fn,
                   Vector2 anchor) {
    GameObject* go = Ui(s, name, parent, anchor, pos, size);
    SetImage(go, style == Style::Primary ? kPrimary : style == Style::Secondary ? kSecondary : kQuiet);
    auto* b = go->AddComponent<Button>();
    // The label's size follows the button's height: 60 or more gives 26, while the common 56-high
    // buttons get 22.
    auto* t = MakeText(s, "Label", go, {0, 0}, size, label, size.y >= 60 ? 26 : 22, style == Style::Quiet ? kIvory : kInk);
    t->bold = style == Style::Primary;
    // An empty function adds no listener at all. The online buttons and the rules tabs rely on
    // this, as their action is bound later.
    if (fn) b->onClick.AddListener(action, std::move(fn));
    return b;
}

namespace {

// A Quit action bound to a button: "Quit.Method".
#define QUIT_ACTION(q, Method) "Quit." #Method, [q] { q->Method(); }

// Returns the first match in the scene's object order, or null when no object carries the
// component, so callers must test the result.
template <typename T>
T* FindComponentInScene(Scene& s) {
    for (const auto& go : s.objects())
        if (auto* c = go->GetComponent<T>()) return c;
    return nullptr;
}

// Hands back the object it was given so that it can wrap a Framed or Ui call. The panel is hidden
// before its contents are added, and the builders go on filling it through the returned pointer.
GameObject* Hidden(GameObject* go) {
    go->SetActive(false);
    return go;
}

// Keeps every copy of the control-hints toggle showing the setting (the pause menu has one of its own).
class ReminderToggleMirror : public Component {
public:
    // Filled once at the end of BuildMenus with the toggles of the pause menu and the More
    // Settings panel. The pointers are borrowed, not owned.
    std::vector<Toggle*> toggles;
    void Update() override {
        // With no settings object yet, the boxes show as off.
        bool on = VoumeUpdater::SoundVol && VoumeUpdater::SoundVol->controls_reminder != 0;
        for (Toggle* t : toggles) {
            // Only a box that differs from the setting is changed, and without notifying. A normal
            // change would run the toggle's listener, which acts on the setting this component is
            // merely copying.
            if (t && t->isOn() != on) t->SetIsOnWithoutNotify(on);
        }
    }
};

// This is display text only: changing the 29 or the 5 here changes no scoring. The line breaks are
// typed by hand to suit the rules screen's text box, 860 wide at size 21.
const char* const kStandardRules =
    "Each side owns a colour, white or black. White breaks.\n"
    "Place the striker on your baseline and flick it at your own pieces.\n"
    "Pocket one of your own pieces and you shoot again.\n"
    "The queen (red) must be covered: pocket one of your own pieces in the same\n"
    "turn or the next one, or the queen goes back to the centre.\n"
    "Fouls: pocketing the striker, pocketing your opponent's piece (except in the\n"
    "first turn of a board) and pocketing your last piece before the queen is\n"
    "covered. A foul costs you one of your pieces back on the board.\n"
    "A board ends when a side has all nine of its pieces in with the queen covered.\n"
    "The winner of the board scores one point for each of the loser's pieces still\n"
    "on the board, and 5 more if the winner covered the queen.\n"
    "The first side to reach 29 points wins the game.";

// Shown in the same text box as the standard rules when the Freestyle tab is pressed. The point
// values are words in a string and have to be kept in step with the scoring by hand.
const char* const kFreestyleRules =
    "Either player may pocket any piece.\n"
    "Points: 20 for a white piece, 10 for a black piece, 50 for covering the queen.\n"
    "A toss decides who breaks.\n"
    "Pocket a piece and you shoot again; otherwise the turn passes.\n"
    "The queen (red) must be covered: pocket another piece in the same turn or the\n"
    "next one, or the queen goes back to the centre.\n"
    "Pocketing the striker is a foul and costs you a piece back on the board.\n"
    "A board ends when every piece is pocketed; the higher board score is added to\n"
    "its player's game total (on a tie, both are added).\n"
    "The first player to reach 400 points wins the game.";

const char* const kControlsText =
    "Place: drag the striker along your baseline (or use the arrow keys).\n"
    "Strike mode: tap the striker; it turns green.\n"
    "Aim and fire: drag back from the striker, away from where you want it to go;\n"
    "the further you pull, the harder the shot. Let go to fire.\n"
    "Cancel: move back onto the striker until the line turns red, or tap away\n"
    "from the striker.\n"
    "Before the break: drag the pieces to rotate the rack.\n"
    "View: drag the board to turn it; pinch or use the mouse wheel to zoom.\n"
    "Menu: the Menu button or Escape opens the pause menu; Escape also goes back.";

// The 70 seconds is wording too, so a change to the turn's length has to be repeated here.
const char* const kOnlineHelpText =
    "Online play pairs you with another player on another computer.\n"
    "While you wait for an opponent you can practise alone; the game\n"
    "starts as soon as the second player joins. White breaks; each\n"
    "player has 70 seconds a turn.";

// ---- the menus built (what the builders below fill in and the wiring joins up) ----
struct Built {
    // The shared controller. It must be set before any builder runs, because the buttons'
    // listeners copy this pointer at the moment they are bound.
    Quit* quit = nullptr;
    // The first canvas is looked up in the scene, while the other two are created by BuildMenus.
    // Which of them a panel gets decides whether it is drawn over the other menus.
    GameObject *canvas = nullptr, *overlay = nullptr, *wide = nullptr;
    GameObject *main = nullptr, *colour = nullptr, *names = nullptr, *pause = nullptr, *quitMenu = nullptr;
    GameObject *more = nullptr, *rules = nullptr, *controls = nullptr, *help = nullptr, *rate = nullptr;
    GameObject *reload = nullptr, *nextBoard = nullptr, *nextGame = nullptr, *gameOver = nullptr;
    // Gathered by the pause and More Settings builders, then copied into the mirror component.
    std::vector<Toggle*> reminderToggles;
};

// ---- main menu ----
void BuildMainMenu(Scene& s, Built& b) {
    Quit* q = b.quit;
    GameObject* m = Framed(s, "mainmenu", b.canvas, {840, 620}, "Carrom");
    b.main = m;
    // Column centres and width. The left column runs from -385 to -25 and the right from 25 to
    // 385, which leaves 35 at each side of the 840-wide panel and 50 between them. Positions below
    // are written relative to these, so a change of w also shifts the half-width buttons.
    const float left = -205, right = 205, w = 360;
    // Captions are as wide as the column and aligned left, so their text starts at the same edge
    // as the control beneath.
    auto caption = [&](const std::string& name, Vector2 pos, const std::string& text) {
        MakeText(s, name, m, pos, {w, 28}, text, 20, kBodyText, TextAnchor::MiddleLeft);
    };

    // Left: the games.
    MakeButton(s, "vscomputer_button", m, {left, 170}, {w, kButtonHeight}, "Play vs Computer", Style::Primary,
               QUIT_ACTION(q, VsComputer));
    caption("difficulty_caption", {left, 118}, "Computer difficulty");
    // The dropdowns, slider and rating texts are looked up by name, and one that is absent is
    // skipped without disturbing the rest. Place does not move them to this panel, so the numbers
    // fit only while their parent shares the panel's centre.
    if (GameObject* d = s.FindAny("dropdowndifficulty")) Place(d, kCentre, {left, 82}, {w, 46});
    MakeButton(s, "twoplayer_button", m, {left, 10}, {w, kButtonHeight}, "Two Players", Style::Primary,
               QUIT_ACTION(q, TwoPlayer));
    // The online controller binds the button's action when the scene is wired.
    MakeButton(s, "online_button", m, {left - 108, -70}, {144, 56}, "Online", Style::Secondary, "", nullptr);
    // The three buttons of this row fill the column with gaps of 8: -385 to -241, -233 to -89 and
    // -81 to -25. This one gets no action here because BuildFriendMenu finds it by its name and
    // binds it, so the name must stay the same in both places.
    MakeButton(s, "play_friend_button", m, {left + 44, -70}, {144, 56}, "Play a friend", Style::Secondary, "", nullptr);
    MakeButton(s, "onlinehelp_button", m, {left + w / 2 - 28, -70}, {56, 56}, "?", Style::Quiet,
               QUIT_ACTION(q, OpenOnlineHelp));
    caption("gametype_caption", {left, -122}, "Game type");
    if (GameObject* d = s.FindAny("game_mode_dropdown")) {
        Place(d, kCentre, {left, -158}, {w, 46});
        auto* dd = d->GetComponent<Dropdown>();
        // The listener below passes no value along, so the controller is given the dropdown
        // itself.
        q->gametype_dropdown = dd;
        dd->onValueChanged.AddListener(QUIT_ACTION(q, Set_game_mode));
    }
    MakeButton(s, "exit_button", m, {left, -240}, {w, 56}, "Exit Game", Style::Quiet, QUIT_ACTION(q, Exitgame));

    // Right: settings and help.
    caption("volume_caption", {right, 190}, "Volume");
    if (GameObject* v = s.FindAny("VolumeSlider")) Place(v, kCentre, {right, 154}, {w, 44});
    caption("board_caption", {right, 110}, "Board style");
    if (GameObject* d = s.FindAny("main_menu_board_options")) Place(d, kCentre, {right, 74}, {w, 46});
    MakeButton(s, "moresettings_button", m, {right, 0}, {w, 56}, "More Settings", Style::Secondary,
               QUIT_ACTION(q, LoadMoreSettings));
    // Rules and Controls share the column's width: centres at 111 and 299 and a width of 172 give
    // 25 to 197 and 213 to 385, a gap of 16.
    MakeButton(s, "rules_button", m, {right - w / 4 - 4, -72}, {w / 2 - 8, 56}, "Rules", Style::Secondary,
               QUIT_ACTION(q, LoadRules));
    MakeButton(s, "controls_button", m, {right + w / 4 + 4, -72}, {w / 2 - 8, 56}, "Controls", Style::Secondary,
               QUIT_ACTION(q, LoadControls));
    if (GameObject* t = s.FindAny("player_rating_title")) {
        Place(t, kCentre, {right - 60, -160}, {240, 40});
        if (auto* text = t->GetComponent<Text>()) text->color = kBodyText;
    }
    if (GameObject* t = s.FindAny("player_rating")) {
        Place(t, kCentre, {right + 110, -160}, {140, 40});
        if (auto* text = t->GetComponent<Text>()) {
            text->color = kPrimary;
            text->bold = true;
        }
    }
}

// ---- start menus ----
void BuildColourChoice(Scene& s, Built& b) {
    Quit* q = b.quit;
    GameObject* c = Hidden(Framed(s, "selectcolourmenu", b.canvas, {660, 400}, "Choose Your Colour"));
    b.colour = c;
    MakeText(s, "selectcolour_text", c, {0, 70}, {600, 40}, "White breaks first.", 24);
    Button* white = MakeButton(s, "white_button", c, {-140, -20}, {240, 96}, "White", Style::Secondary,
                               QUIT_ACTION(q, selectedwhite));
    // The fill is replaced by the piece's own colour, but the label keeps the one its style gave
    // it. That is why White is built as Secondary, with ink text, and Black as Quiet, with ivory
    // text; swapping the styles would make the labels hard to read.
    white->gameObject->GetComponent<Image>()->color = Color(0.97f, 0.95f, 0.9f, 1);
    Button* black = MakeButton(s, "black_button", c, {140, -20}, {240, 96}, "Black", Style::Quiet,
                               QUIT_ACTION(q, selectedblack));
    black->gameObject->GetComponent<Image>()->color = Color(0.09f, 0.08f, 0.07f, 1);
    MakeButton(s, "selectcolour_back", c, {0, -140}, {200, 56}, "Back", Style::Quiet, QUIT_ACTION(q, Main_menu));
}

void BuildNameEntry(Scene& s, Built& b) {
    Quit* q = b.quit;
    GameObject* n = Framed(s, "namesetup_menu", b.canvas, {680, 440}, "Player Names");
    b.names = n;
    n->SetActive(false);
    MakeText(s, "names_text", n, {0, 100}, {620, 36}, "Leave a name empty to keep the one shown.", 20);
    const char* colours[2] = {"White", "Black"};
    for (int i = 0; i < 2; ++i) {
        // White's row is at 30 and Black's at -50.
        float y = 30.0f - 80.0f * i;
        MakeText(s, std::string("names_caption") + colours[i], n, {-230, y}, {140, 56}, colours[i], 26, kIvory,
                 TextAnchor::MiddleLeft);
        // The scene's inputs are numbered from 1, so player1Input_text belongs to White and
        // player2Input_text to Black.
        if (GameObject* f = s.FindAny("player" + std::to_string(i + 1) + "Input_text")) {
            Place(f, kCentre, {60, y}, {400, 56});
            // One input field fills both the entry and the placeholder reference of its colour,
            // while the third reference takes the object that holds it. The index must keep
            // matching the colours array, or a name would go to the other side.
            auto* field = f->GetComponent<InputField>();
            (i == 0 ? q->freestyle_whiteplayername_entry : q->freestyle_blackplayername_entry) = field;
            (i == 0 ? q->freestyle_whiteplayername_placeholder : q->freestyle_blackplayername_placeholder) = field;
            (i == 0 ? q->whiteplaceholder : q->blackplaceholder) = f;
        }
    }
    MakeButton(s, "names_start", n, {110, -150}, {260, kButtonHeight}, "Start Game", Style::Primary,
               QUIT_ACTION(q, Set_player_names));
    MakeButton(s, "names_back", n, {-170, -150}, {180, 56}, "Back", Style::Quiet, QUIT_ACTION(q, IOS_button));
}

// The ways out of a match, in a confirmation panel: staying is the highlighted choice, saving and quitting the
// next, and the two that end the match are the quiet ones; the text says what each does to the match.
void LeaveChoices(Scene& s, const std::string& name, GameObject* panel, Quit* q, const std::string& stayLabel,
                  const std::string& stayAction, std::function<void()> stay) {
    // Every object here is named from the prefix, which keeps the three confirmation panels apart
    // when something is looked up by name. The two columns of 270 run from -290 to -20 and from 20
    // to 290, inside the 660-wide panels that use them.
    MakeText(s, name + "_text", panel, {0, 62}, {620, 90}, kLeaveText, 20);
    // Staying is the one choice that differs between callers: the match in progress closes its
    // confirmation one way, a board-end menu another. The caller therefore supplies the label, the
    // action's name and the function.
    MakeButton(s, name + "_cancel", panel, {-155, -40}, {270, kButtonHeight}, stayLabel, Style::Primary, stayAction,
               std::move(stay));
    // Quitting keeps the saved match, exactly as closing the window does.
    MakeButton(s, name + "_save", panel, {155, -40}, {270, kButtonHeight}, "Save and Quit", Style::Secondary,
               "Application.Quit", [] { Application::Quit(); });
    // Runs the same controller method as New Game in the resume offer, since both give up the
    // match in hand.
    MakeButton(s, name + "_mainmenu", panel, {-155, -125}, {270, 56}, "Main Menu", Style::Quiet,
               QUIT_ACTION(q, DontReloadGame));
    MakeButton(s, name + "_exit", panel, {155, -125}, {270, 56}, "Exit Game", Style::Quiet, QUIT_ACTION(q, Exitgame));
}

// ---- in-game ----
void BuildHud(Scene& s, Built& b) {
    Quit* q = b.quit;
    // Without the in-game panel the whole function is skipped, the menu button's wiring included,
    // and the controller's ios_button is then not set here for the builders that copy it.
    GameObject* ingame = s.FindAny("ingamemenu");
    if (!ingame) return;
    q->ingamemenu = ingame;
    // The scores belong to a game in progress: with the in-game panel, not over the main menu.
    for (const char* score : {"WhiteBoardScore", "BlackBoardScore", "WhiteGameScore", "BlackGameScore"}) {
        if (GameObject* go = s.FindAny(score)) go->transform.SetParent(&ingame->transform, false);
    }
    auto* title = Ui(s, "board_score_title", ingame, kTopCentre, {0, -28}, {420, 36})->AddComponent<Text>();
    title->fontSize = 22;
    title->color = kIvory;
    title->text = "Pieces Pocketed";
    q->board_score_title = title;
    // The icons hang from the window's top corners, so the x offsets mirror each other: 240 goes
    // inward from the left corner and -240 inward from the right. The names and side labels follow
    // the same pattern.
    auto icon = [&](const char* name, Vector2 anchor, float x, const char* sprite) {
        GameObject* go = Ui(s, name, ingame, anchor, {x, -40}, {34, 34});
        go->AddComponent<Image>()->sprite = sprite;
        return go;
    };
    q->white_piece_icon = icon("white_piece_icon", kTopLeft, 240, "turn_white");
    q->black_piece_icon = icon("black_piece_icon", kTopRight, -240, "turn_black");
    auto name = [&](const char* n, Vector2 anchor, float x, TextAnchor align) {
        auto* t = Ui(s, n, ingame, anchor, {x, -125}, {200, 30})->AddComponent<Text>();
        t->fontSize = 20;
        t->color = kIvory;
        t->alignment = align;
        return t;
    };
    q->freestyle_whiteplayername_display = name("whiteplayername_display", kTopLeft, 190, TextAnchor::MiddleLeft);
    // Whose side is whose, under the turn markers.
    auto* sides = ingame->AddComponent<SideLabels>();
    auto side = [&](const char* n, Vector2 anchor, float x) {
        auto* t = Ui(s, n, ingame, anchor, {x, -106}, {130, 26})->AddComponent<Text>();  // inside the window
        t->fontSize = 19;
        t->raycastTarget = false;
        return t;
    };
    sides->whiteLabel = side("WhiteSideLabel", kTopLeft, 70);
    sides->blackLabel = side("BlackSideLabel", kTopRight, -70);
    q->freestyle_blackplayername_display = name("blackplayername_display", kTopRight, -190, TextAnchor::MiddleRight);

    // The menu button already exists in the scene. Here it gets its place, look and action, and
    // its reference is kept because the board-end menus and the back key copy it later.
    if (GameObject* ios = s.FindAny("ios_button")) {
        q->ios_button = ios;
        Place(ios, kTopRight, {-80, -185}, {130, 58});
        SetImage(ios, kTrim);
        if (auto* button = ios->GetComponent<Button>()) button->onClick.AddListener(QUIT_ACTION(q, IOS_button));
        if (auto* label = ios->GetComponentInChildren<Text>(true)) {
            label->color = kInk;
            label->bold = true;
            label->fontSize = 24;
        }
        ios->AddComponent<IgnoreUiRaycastWhenInactive>();
    }
}

void BuildPauseMenu(Scene& s, Built& b) {
    Quit* q = b.quit;
    GameObject* p = Framed(s, "pausemenu", b.canvas, {620, 640}, "Paused");
    b.pause = p;
    p->SetActive(false);
    auto caption = [&](const std::string& n, float y, const std::string& text) {
        MakeText(s, n, p, {-200, y}, {160, 44}, text, 22, kBodyText, TextAnchor::MiddleLeft);
    };
    caption("pause_volume_caption", 185, "Volume");
    // The volume slider moves here from the placeholder in-game menu; its room and board-style choices follow it
    // when the scene wakes.
    if (GameObject* v = s.FindAny("VolumeSlider2")) {
        v->transform.SetParent(&p->transform, false);
        Place(v, kCentre, {60, 185}, {360, 44});
    }
    caption("pause_room_caption", 125, "Room");
    caption("pause_board_caption", 65, "Board style");
    if (GameObject* settings = s.FindAny("pause_settings")) {
        // The box is centred at 95 and its dropdowns at 30 above and below that, which puts them
        // at 125 and 65, level with the Room and Board style captions. Move the box and the
        // captions together.
        Place(settings, kCentre, {0, 95}, {560, 120});
        if (GameObject* d = s.FindAny("backgroundoptions")) Place(d, kCentre, {60, 30}, {360, 46});
        if (GameObject* d = s.FindAny("board_options")) Place(d, kCentre, {60, -30}, {360, 46});
    }
    caption("pause_hints_caption", 5, "Reminders");
    // Written as left edge plus half the width: the 44-wide box starts at -100, so its centre is
    // at -78. The More Settings panel uses the same sum.
    GameObject* hints = Ui(s, "pause_reminders_toggle", p, kCentre, {-100 + 22, 5}, {44, 44});
    auto* toggle = hints->AddComponent<Toggle>();
    auto* script = hints->AddComponent<Controlreminderscript>();
    toggle->onValueChanged.AddListener("Controlreminderscript.ToggleControlReminders",
                                       [script] { script->ToggleControlReminders(); });
    // The script is given the on-screen hint's text, if the scene has one.
    if (GameObject* hint = s.FindAny("controlText")) script->controlreminder = hint->GetComponent<Text>();
    // Registered so that the mirror keeps this box showing the setting when it is changed from
    // More Settings.
    b.reminderToggles.push_back(toggle);

    MakeButton(s, "resume_button", p, {0, -80}, {400, kButtonHeight}, "Resume", Style::Primary,
               QUIT_ACTION(q, ClosePauseMenu));
    // Two buttons of 196 centred at -102 and 102 cover -200 to -4 and 4 to 200, so the pair lines
    // up with the 400-wide buttons above and below.
    MakeButton(s, "pause_rules_button", p, {-102, -158}, {196, 56}, "Rules", Style::Secondary, QUIT_ACTION(q, LoadRules));
    MakeButton(s, "pause_controls_button", p, {102, -158}, {196, 56}, "Controls", Style::Secondary,
               QUIT_ACTION(q, LoadControls));
    MakeButton(s, "quitgame_button", p, {0, -236}, {400, 56}, "Quit Game", Style::Quiet, QUIT_ACTION(q, LoadQuitMenu));
}

// ---- board ends ----
// A next-board menu with its own controller and its own quit confirmation, so that cancelling comes back to it.
void BuildNextBoardMenu(Scene& s, Built& b, GameObject* parent, const std::string& name, GameObject*& out) {
    // Called twice, for two menus that differ in name and heading. The result goes out through the
    // reference parameter, which is a field of Built, so the wiring can reach the panel
    // afterwards.
    GameObject* n = Framed(s, name, parent, {620, 380}, "");
    n->tag = "menu";
    n->SetActive(false);
    out = n;
    // The scene's winner text can sit in one place only, so it is claimed by the menu named
    // nextboardmenu. When no text is found, a fixed heading is made in the same spot.
    if (GameObject* winner = s.FindAny(name == "nextboardmenu" ? "BoardWinnerText" : "")) {
        Place(winner, kCentre, {0, 120}, {580, 60});
        if (auto* t = winner->GetComponent<Text>()) t->color = kIvory;
    } else {
        MakeText(s, name + "_title", n, {0, 120}, {580, 60}, "Board Over", 38, kIvory)->bold = true;
    }
    MakeText(s, name + "_text", n, {0, 50}, {560, 40}, "The board is over. The winner breaks the next one.", 22);
    // This controller lives on the panel and holds just the references set here: the panel to come
    // back to, the menu button and its own confirmation. The shared controller's references are
    // left alone.
    auto* own = n->AddComponent<Quit>();
    own->loadnextgamemenu = n;
    // Copied from the shared controller, so BuildHud must have run before this.
    own->ios_button = b.quit->ios_button;
    // Placed on the overlay canvas so that it is drawn above the board-end panel it belongs to.
    // BuildMenus later looks it up by this composed name; for nextgamemenu_ that gives a double
    // underscore.
    GameObject* confirm = Framed(s, name + "_quitmenu", b.overlay, {660, 420}, "Leave the Game?");
    confirm->tag = "menu";
    confirm->SetActive(false);
    own->quitgamemenu = confirm;
    // From here on q is the panel's own controller, not b.quit, and the listeners below capture
    // that one. Using the shared one would send Cancel to the wrong menu.
    Quit* q = own;
    LeaveChoices(s, name + "_quit", confirm, q, "Cancel", QUIT_ACTION(q, CloseQuitMenuFromNextGameMenu));

    MakeButton(s, name + "_next", n, {120, -80}, {300, kButtonHeight}, "Next Board", Style::Primary,
               QUIT_ACTION(q, LoadNextGame));
    MakeButton(s, name + "_quit", n, {-170, -80}, {200, 56}, "Quit", Style::Quiet,
               QUIT_ACTION(q, LoadQuitMenuFromNextGameMenu));
}

void BuildGameOver(Scene& s, Built& b) {
    GameObject* g = Framed(s, "gameovermenu", b.canvas, {620, 360}, "");
    g->SetActive(false);
    b.gameOver = g;
    if (GameObject* winner = s.FindAny("GameWinnerText")) {
        Place(winner, kCentre, {0, 110}, {580, 60});
        if (auto* t = winner->GetComponent<Text>()) t->color = kPrimary;
    }
    MakeText(s, "gameover_text", g, {0, 40}, {560, 40}, "Game over. Thanks for playing!", 24);
    // Continue does not go through Quit: the restart component sits on this panel, and the button
    // calls it directly.
    auto* again = g->AddComponent<restart>();
    MakeButton(s, "gameover_continue", g, {120, -80}, {300, kButtonHeight}, "Continue", Style::Primary,
               "restart.RestartGame", [again] { again->RestartGame(); });
    Quit* q = b.quit;
    MakeButton(s, "gameover_exit", g, {-170, -80}, {200, 56}, "Exit Game", Style::Quiet, QUIT_ACTION(q, Exitgame));
}

// ---- overlays ----
void BuildQuitMenu(Scene& s, Built& b) {
    Quit* q = b.quit;
    GameObject* m = Hidden(Framed(s, "quitgamemenu", b.overlay, {660, 420}, "Quit Game?"));
    b.quitMenu = m;
    // The stay action is the one for a match in progress, as opposed to the board-end
    // confirmations, which return to their menu.
    LeaveChoices(s, "quit", m, q, "Keep Playing", QUIT_ACTION(q, close_quitgamemenu_inprogress));
}

void BuildResumeOffer(Scene& s, Built& b) {
    Quit* q = b.quit;
    GameObject* r = Hidden(Framed(s, "reloadgamemenu", b.overlay, {640, 340}, "Resume Game?"));
    r->tag = "menu";
    b.reload = r;
    MakeText(s, "reloadgame_text", r, {0, 35}, {600, 40}, "You have a game in progress.", 24);
    MakeButton(s, "reload_yes", r, {140, -70}, {280, kButtonHeight}, "Resume", Style::Primary,
               QUIT_ACTION(q, ReloadGame));
    MakeButton(s, "reload_no", r, {-160, -70}, {240, kButtonHeight}, "New Game", Style::Secondary,
               QUIT_ACTION(q, DontReloadGame));
}

void BuildRatePrompt(Scene& s, Built& b) {
    Quit* q = b.quit;
    GameObject* r = Framed(s, "rategamemenu", b.canvas, {640, 400}, "Enjoying Carrom?");
    r->tag = "menu";
    r->SetActive(false);
    b.rate = r;
    if (GameObject* t = s.FindAny("rategame_text")) {
        Place(t, kCentre, {0, 60}, {600, 40});
        if (auto* text = t->GetComponent<Text>()) text->color = kBodyText;
    }
    // The explanation starts hidden at the same position as the "Why rate?" button, so the two are
    // meant to take turns. The controller is given both objects below for that reason.
    GameObject* criteria = Hidden(Ui(s, "ratingcriteria", r, kCentre, {0, 5}, {600, 60}));
    auto* ct = criteria->AddComponent<Text>();
    ct->text = "A rating helps other players find the game\nand tells us what to make better.";
    ct->fontSize = 20;
    ct->color = kBodyText;
    Button* why = MakeButton(s, "showcriteria", r, {0, 5}, {220, 48}, "Why rate?", Style::Quiet,
                             QUIT_ACTION(q, ShowCriteria));
    q->ratingcriteria = criteria;
    q->showcriteria = why->gameObject;
    MakeButton(s, "rate_now", r, {140, -110}, {280, kButtonHeight}, "Rate Now", Style::Primary,
               QUIT_ACTION(q, OpenPlayStore));
    MakeButton(s, "rate_later", r, {-160, -110}, {240, kButtonHeight}, "Not Now", Style::Secondary,
               QUIT_ACTION(q, CloseRateGameMenu));
}

// A wide overlay screen: text in the middle, controls in the side columns (outside any menu beneath).
GameObject* Screen(Scene& s, Built& b, const std::string& name, const std::string& title) {
    // The panel is 1180 wide and reaches 590 to each side. Its text, 860 wide, ends at 430, which
    // leaves a column of 160 on either side for buttons.
    return Hidden(Framed(s, name, b.wide, {1180, 640}, title));
}

void CloseButton(Scene& s, GameObject* screen, const std::string& name, const std::string& action,
                 std::function<void()> fn) {
    // Centred at 505 and 150 wide, it covers 430 to 580: it starts where the text ends and stays
    // inside the panel. The rules tabs mirror this on the left.
    MakeButton(s, name, screen, {505, 200}, {150, 56}, "Close", Style::Quiet, action, std::move(fn));
}

void BuildRulesScreen(Scene& s, Built& b) {
    Quit* q = b.quit;
    GameObject* r = Screen(s, b, "rulestext", "Rules");
    b.rules = r;
    // Left empty here; the call near the end of this function fills it. It is shared by the main
    // controller and both tabs, so whichever acts last decides what is shown.
    auto* text = MakeText(s, "Rules_Text", r, {0, -40}, {860, 500}, "", 21, kBodyText, TextAnchor::UpperLeft);
    q->Rules_Text = text;
    // A hidden holder for the two wordings. These texts are never read on screen, which is why 10
    // by 10 is enough; they serve as the source the controllers are pointed at.
    GameObject* templates = Hidden(Ui(s, "rules_templates", r, kCentre, {0, 0}, {10, 10}));
    q->standard_rules_template_text =
        MakeText(s, "standard_rules_template_text", templates, {0, 0}, {10, 10}, kStandardRules);
    q->freestyle_rules_template_text =
        MakeText(s, "freestyle_rules_template_text", templates, {0, 0}, {10, 10}, kFreestyleRules);
    auto tab = [&](const std::string& name, float y, const std::string& label, bool freestyle) {
        // Made without an action because the listener calls a Quit component on the button itself,
        // and that can be added only once the button exists.
        Button* button = MakeButton(s, name, r, {-505, y}, {150, 60}, label, Style::Secondary, "", nullptr);
        auto* own = button->gameObject->AddComponent<Quit>();
        own->Rules_Text = text;
        own->standard_rules_template_text = q->standard_rules_template_text;
        own->freestyle_rules_template_text = q->freestyle_rules_template_text;
        Quit* t = own;
        if (freestyle) button->onClick.AddListener(QUIT_ACTION(t, Switch_To_Freestyle_Rules_Text));
        else button->onClick.AddListener(QUIT_ACTION(t, Switch_To_Standard_Rules_Text));
        return button;
    };
    Button* standard = tab("standard_rules_GO", 200, "Standard", false);
    Button* freestyle = tab("freestyle_rules_GO", 130, "Freestyle", true);
    // A second pass is needed because each tab's controller refers to both tabs' images, and the
    // second button does not exist while the first is being made.
    for (Button* t : {standard, freestyle}) {
        auto* own = t->gameObject->GetComponent<Quit>();
        own->standard_rules_tab = standard->gameObject->GetComponent<Image>();
        own->freestyle_rules_tab = freestyle->gameObject->GetComponent<Image>();
    }
    q->standard_rules_GO = standard->gameObject;
    q->freestyle_rules_GO = freestyle->gameObject;
    q->standard_rules_tab = standard->gameObject->GetComponent<Image>();
    q->freestyle_rules_tab = freestyle->gameObject->GetComponent<Image>();
    // Run once while building, so that the screen has its text before a tab is pressed. It has to
    // follow the loop above, which supplies the tab images to this controller.
    standard->gameObject->GetComponent<Quit>()->Switch_To_Standard_Rules_Text();
    CloseButton(s, r, "rules_close", QUIT_ACTION(q, CloseRules));
}

void BuildControlsScreen(Scene& s, Built& b) {
    Quit* q = b.quit;
    GameObject* c = Screen(s, b, "controlsmenu", "Controls");
    b.controls = c;
    MakeText(s, "controls_text", c, {0, -40}, {860, 500}, kControlsText, 21, kBodyText, TextAnchor::UpperLeft);
    CloseButton(s, c, "controls_close", QUIT_ACTION(q, CloseControls));
}

void BuildOnlineHelp(Scene& s, Built& b) {
    Quit* q = b.quit;
    GameObject* h = Screen(s, b, "Online_Help_Pane", "Online Play");
    b.help = h;
    MakeText(s, "onlinehelp_text", h, {0, -40}, {860, 500}, kOnlineHelpText, 22, kBodyText, TextAnchor::UpperLeft);
    CloseButton(s, h, "onlinehelp_close", QUIT_ACTION(q, CloseOnlineHelp));
}

void BuildMoreSettings(Scene& s, Built& b) {
    Quit* q = b.quit;
    GameObject* m = Framed(s, "more_settings_menu", b.canvas, {640, 440}, "More Settings");
    m->SetActive(false);
    b.more = m;
    MakeText(s, "more_room_caption", m, {-200, 80}, {160, 46}, "Room", 22, kBodyText, TextAnchor::MiddleLeft);
    if (GameObject* d = s.FindAny("moresettings_backgroundoptions")) Place(d, kCentre, {60, 80}, {360, 46});
    if (GameObject* t = s.FindAny("control_reminders_toggle")) {
        Place(t, kCentre, {-100 + 22, 10}, {44, 44});
        // Its caption sits beside the box rather than over it.
        if (GameObject* label = t->transform.Find("Label") ? t->transform.Find("Label")->gameObject : nullptr) {
            // Measured from the box's centre: 300 wide at 190 starts at 40, which is 18 clear of
            // the 44-wide box's right edge.
            Place(label, kCentre, {190, 0}, {300, 44});
            if (auto* text = label->GetComponent<Text>()) {
                text->color = kBodyText;
                text->fontSize = 22;
                text->alignment = TextAnchor::MiddleLeft;
            }
        }
        // This toggle is only moved, recoloured and registered for the mirror; no listener is
        // added to it here, unlike the pause menu's copy.
        if (auto* toggle = t->GetComponent<Toggle>()) b.reminderToggles.push_back(toggle);
    }
    MakeButton(s, "moresettings_back", m, {0, -140}, {240, 56}, "Back", Style::Quiet, QUIT_ACTION(q, CloseMoreSettings));
}

}  // namespace

// ---- wiring ----
void BuildMenus(Scene& s) {
    // Collects what the builders make. It is local, so anything needed after this function returns
    // must be handed to a component below.
    Built b;
    b.canvas = s.FindAny("Canvas");
    // Without the main canvas nothing is created or changed.
    if (!b.canvas) return;
    // Screens over other menus: a canvas drawn after "Canvas".
    b.overlay = s.CreateObject("MenuCanvas");
    // BuildFriendMenu looks for this canvas by its name and gives up if it is absent, so the menus
    // have to be built before the friend panel.
    b.overlay->layer = Layers::UI;
    auto* overlayCanvas = b.overlay->AddComponent<Canvas>();
    overlayCanvas->sortingOrder = 10;
    overlayCanvas->referenceResolution.x = kInterfaceWidth;
    // The wide screens (rules, controls, online help) on one of their own, which a narrow window scales further.
    b.wide = s.CreateObject("WideMenuCanvas");
    b.wide->layer = Layers::UI;
    auto* wideCanvas = b.wide->AddComponent<Canvas>();
    // The same order as the other overlay canvas, so the wide screens too are drawn over "Canvas".
    wideCanvas->sortingOrder = 10;
    wideCanvas->referenceResolution.x = kOverlayWidth;

    // The controller comes before every panel because the builders bind buttons to it as they go.
    GameObject* controller = s.CreateObject("MenuController");
    b.quit = controller->AddComponent<Quit>();
    Quit* q = b.quit;
    q->store_address = kStoreListing;
    controller->AddComponent<MenuWatchman>();
    auto* mirror = controller->AddComponent<ReminderToggleMirror>();

    // The HUD goes first: it sets the controller's ios_button, which the two next-board menus copy
    // when they are built.
    BuildHud(s, b);
    BuildPauseMenu(s, b);
    BuildMainMenu(s, b);
    BuildColourChoice(s, b);
    BuildNameEntry(s, b);
    BuildMoreSettings(s, b);
    BuildRatePrompt(s, b);
    BuildNextBoardMenu(s, b, b.canvas, "nextboardmenu", b.nextBoard);
    BuildNextBoardMenu(s, b, b.canvas, "nextgamemenu_", b.nextGame);
    BuildGameOver(s, b);
    BuildQuitMenu(s, b);
    BuildResumeOffer(s, b);
    BuildRulesScreen(s, b);
    BuildControlsScreen(s, b);
    BuildOnlineHelp(s, b);
    // This copies the list, so it must come after the pause and More Settings builders; a toggle
    // added to Built later would not be mirrored.
    mirror->toggles = b.reminderToggles;
    // The control hint is put away under every menu and dialog over a game (the start menus have no hint).
    if (auto* hints = FindComponentInScene<Control_Reminder_Background_Controller>(s)) {
        // Runs after the builders, when these pointers are filled. A new panel that can open over
        // a game has to be added to this list, or the hint would stay visible beneath it.
        for (GameObject* panel : {b.pause, b.quitMenu, b.rules, b.controls, b.help, b.reload, b.nextBoard, b.nextGame,
                                  b.gameOver})
            if (panel) hints->covering_panels.push_back(panel);
        // These two confirmations are not kept in Built, so they are found by the names
        // BuildNextBoardMenu composed. The double underscore is right: the menu's own name already
        // ends in one.
        for (const char* name : {"nextboardmenu_quitmenu", "nextgamemenu__quitmenu"})
            if (GameObject* panel = s.FindAny(name)) hints->covering_panels.push_back(panel);
    }

    // The menu controller's references.
    q->main = q->main_ = b.main;
    q->selectcolour = b.colour;
    // Two references to one panel: the name entry serves under both, so they must be changed
    // together.
    q->freestyle_menu_setup = q->set_player_names_menu = b.names;
    q->pausemenu = b.pause;
    q->reloadmenu = b.reload;
    q->quitgamemenu = b.quitMenu;
    // The shared controller knows only the first of the two board-end menus. The other is reached
    // through its own controller and through the back key.
    q->loadnextgamemenu = b.nextBoard;
    q->controlsmenu = b.controls;
    q->rulestext = b.rules;
    q->moresettings_menu = b.more;
    q->Online_Help_Pane = b.help;
    q->rategamemenu = b.rate;
    if (GameObject* d = s.FindAny("dropdowndifficulty")) q->dropdown = d->GetComponent<Dropdown>();
    if (GameObject* hint = s.FindAny("controlText")) {
        q->controlText = hint->GetComponent<Text>();
        // Both the text and its object are kept. The back key copies the object further down, so
        // this block has to stay ahead of it.
        q->controlsreminder = hint;
    }

    // The opponent component's menus (its camera move hides them) and the back key beside it.
    if (GameObject* ai = s.FindAny("AIController")) {
        if (auto* control = ai->GetComponent<AIControl>()) {
            control->mainmenu = b.main;
            control->selectcolormenu = b.colour;
            control->namesetup_menu = b.names;
        }
        // Unlike the AIControl references, the back key is added whether or not the object has an
        // AIControl. Its fields name the same panels as the controller's, some under two names, so
        // a panel that is replaced must be updated in both.
        auto* back = ai->AddComponent<BackKey>();
        back->pausemenu = back->menu = b.pause;
        back->quitgamemenu = back->quitcurrentgameinprogressmenu = b.quitMenu;
        back->boardwinnermenu = b.nextBoard;
        back->namesetup_menu = b.names;
        back->mainmenu = b.main;
        back->ios_button = q->ios_button;
        back->controlsmenu = b.controls;
        back->onlinehelppane = b.help;
        back->rulesmenu = b.rules;
        back->more_settings_menu = b.more;
        back->nextgamemenu_ = b.nextGame;
        back->gameovermenu = b.gameOver;
        back->selectcolormenu = b.colour;
        back->controlsreminder = q->controlsreminder;
    }

    // The camera does not zoom under these menus.
    if (GameObject* cam = s.FindAny("Main Camera")) {
        // The zoom is given the panels themselves, so the pointers must be to the finished menus,
        // and a scene without this component is simply skipped.
        if (auto* zoom = cam->GetComponent<PinchZoom>()) {
            zoom->mainmenu = b.main;
            zoom->moresettingsmenu = b.more;
            zoom->settingsmenu = b.pause;
            zoom->gameovermenu = b.gameOver;
            zoom->quitgamemenu = b.quitMenu;
            zoom->nextroundmenu = b.nextBoard;
        }
    }

    // The room and board-style choices, each copy kept in step with the other.
    auto dropdown = [&](const char* name) -> Dropdown* {
        // Gives null both when the object is absent and when it has no Dropdown, so the loops
        // below need a single test.
        GameObject* go = s.FindAny(name);
        return go ? go->GetComponent<Dropdown>() : nullptr;
    };
    Dropdown* pauseRoom = dropdown("backgroundoptions");
    Dropdown* moreRoom = dropdown("moresettings_backgroundoptions");
    Dropdown* mainBoard = dropdown("main_menu_board_options");
    Dropdown* pauseBoard = dropdown("board_options");
    // Each dropdown gets an updater of its own, and each updater is told of both copies so that a
    // choice made in one can be shown in the other. If one copy is absent, the remaining one is
    // still wired, with a null reference for its partner.
    for (Dropdown* d : {pauseRoom, moreRoom}) {
        if (!d) continue;
        DifficultyUpdater* u = AddRoomChoice(s, d);
        u->pause_menu = b.pause;
        u->pause_menu_background_dropdown = pauseRoom;
        u->more_settings_background_dropdown = moreRoom;
    }
    // The same pairing for the board style, between the main menu's dropdown and the pause menu's.
    // Here the updater's board fields are filled and its room fields are left as they were made.
    for (Dropdown* d : {mainBoard, pauseBoard}) {
        if (!d) continue;
        DifficultyUpdater* u = AddBoardChoice(s, d);
        u->pause_menu = b.pause;
        u->pause_menu_boardselection_dropdown = pauseBoard;
        u->main_menu_boardselection_dropdown = mainBoard;
    }
}

}  // namespace carrom::scene
