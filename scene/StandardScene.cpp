// Builds the standard scene in code. This is the one place that knows which object carries which component and
// which reference points where.
#include "scene/StandardScene.h"

#include <cmath>

#include "core/AIControl.h"
#include "core/Push.h"
#include "core/Restart2.h"
#include "menus/Quit.h"
#include "online/PhotonControl.h"
#include "online/SpeechItemButton.h"
#include "core/striker_collision.h"
#include "presentation/PinchZoom.h"
#include "presentation/rotaterack.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"
#include "scene/BannerScene.h"
#include "scene/Build.h"
#include "scene/NoticeScene.h"
#include "scene/FriendScene.h"
#include "scene/OnlineScene.h"
#include "scene/DiscContact.h"
#include "scene/MenuScene.h"
#include "scene/PresentationScene.h"
#include "scene/RulesScene.h"
#include "presentation/BoardFraming.h"
#include "scene/SceneConstants.h"
#include "scene/SettingsScene.h"
#include "engine/audio/Audio.h"
#include "engine/math/Color.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "engine/math/Vector2.h"

namespace carrom::scene {

namespace {

// Creates the board, pockets, discs, striker, camera and interface as named objects, then adds
// their components and fills in their fields. BuildStandardScene runs the builders in a fixed
// order because later ones use what earlier ones leave behind: the discs take the surface collider
// from BuildBoard, and BuildCanvas takes the striker's Push and the arrow made with the pieces.
// Many links go through object names and tags, so a rename here can break a lookup elsewhere
// without a compile error. The online links are not made during the build: WireOnline is stored as
// a callback on PhotonControl.
const char* const kPieceNames[19] = {"Black1", "Black2", "Black3", "Black4", "Black5", "Black6", "Black7",
                                     "Black8", "Black9", "White1", "White2", "White3", "White4", "White5",
                                     "White6", "White7", "White8", "White9", "Queen"};

// Adds a collider but no Rigidbody, so the box stays put while discs hit it. Bounciness values of
// two touching bodies multiply: a rail at 1.0 and a disc at 0.9 give 0.9, and two discs give 0.81.
BoxCollider* StaticBox(GameObject* go, const Vector3& size, float friction, float bounciness) {
    auto* c = go->AddComponent<BoxCollider>();
    c->size = size;
    c->friction = friction;
    c->bounciness = bounciness;
    return c;
}

// The index is zero-based, 0 to 3, while the object names and tags count from 1. With kHoleCentre
// = 9.9 - 0.6 = 9.3, index 0 gives (9.3, 0, -9.3), which is pocket1.
Vector3 HoleCentre(int pocketIndex) {  // pocket1 bottom-right, pocket2 bottom-left, pocket3 top-left, pocket4 top-right
    static const float sx[4] = {1, -1, -1, 1};
    static const float sz[4] = {-1, -1, 1, 1};
    return {sx[pocketIndex] * kHoleCentre, kSurfaceY, sz[pocketIndex] * kHoleCentre};
}

// Hands the surface collider back through the reference parameter; MakeDisc later gives it to each
// disc's DiscContact. The board's centre sits half its thickness down, at y = -0.25, so that its
// top face is exactly y = 0.
void BuildBoard(Scene& s, Collider*& surface) {
    GameObject* board = Make(s, "Board", nullptr, Vector3(0, kSurfaceY - kBoardThickness / 2, 0));
    surface = StaticBox(board, Vector3(2 * kSurfaceHalf, kBoardThickness, 2 * kSurfaceHalf), kBoardFriction, 0.0f);
    Visual(board, "board", Color(0.93f, 0.82f, 0.62f), "plywood",
           {{"half", kSurfaceHalf}, {"thickness", kBoardThickness}, {"holeRadius", kHoleRadius},
            {"holeCentre", kHoleCentre}});

    GameObject* frame = Make(s, "Frame", nullptr, Vector3::zero());
    float outer = kSurfaceHalf + kRailWidth;
    float height = kRailHeight + kBoardThickness;
    // Centres a rail that runs from the board's underside to kRailHeight above the surface: height
    // 0.5 + 0.5 = 1.0 around cy = 0 spans -0.5 to 0.5. The formula still holds if the two heights
    // stop being equal.
    float cy = kSurfaceY + (kRailHeight - kBoardThickness) / 2;
    // The top and bottom rails are 2 * 11.9 = 23.8 long and take in the corners; the side rails
    // are 19.8 long and fit between them without overlapping. The inner faces lie at 9.9, flush
    // with the surface's edge.
    struct RailSpec {
        const char* name;
        Vector3 pos;
        Vector3 size;
    } rails[4] = {
        {"RailTop", {0, cy, kSurfaceHalf + kRailWidth / 2}, {2 * outer, height, kRailWidth}},
        {"RailBottom", {0, cy, -kSurfaceHalf - kRailWidth / 2}, {2 * outer, height, kRailWidth}},
        {"RailLeft", {-kSurfaceHalf - kRailWidth / 2, cy, 0}, {kRailWidth, height, 2 * kSurfaceHalf}},
        {"RailRight", {kSurfaceHalf + kRailWidth / 2, cy, 0}, {kRailWidth, height, 2 * kSurfaceHalf}},
    };
    for (auto& r : rails) {
        GameObject* rail = Make(s, r.name, &frame->transform, r.pos);
        StaticBox(rail, r.size, kRailFriction, kRailBounciness);
        Visual(rail, "box", Color(0.45f, 0.25f, 0.12f), "frame", {{"sx", r.size.x}, {"sy", r.size.y}, {"sz", r.size.z}});
    }

    // Each hole: a net below it on which a dropped disc comes to rest, below the pocket's sweep. The hole's wall
    // needs no collider: a disc that has sunk into a hole is held inside it by its contact with the board.
    float wallTop = kSurfaceY - 0.3f, wallBottom = kNetTopY - 0.4f;
    for (int i = 0; i < 4; ++i) {
        Vector3 c = HoleCentre(i);
        GameObject* hole = Make(s, "Hole" + std::to_string(i + 1), &frame->transform, Vector3(c.x, 0, c.z));
        Visual(hole, "hole", Color(0.08f, 0.06f, 0.05f), "hole", {{"radius", kHoleRadius}, {"depth", wallTop - wallBottom}});
        // The box is 0.2 thick and centred 0.1 below kNetTopY, so its top face is at -1.45. That
        // is under the pocket object at -0.55, and the box is 1.59 wide, more than the hole's 1.19
        // diameter.
        GameObject* net = Make(s, "Net" + std::to_string(i + 1), &hole->transform, Vector3(0, kNetTopY - 0.1f, 0));
        StaticBox(net, Vector3(2 * kHoleRadius + 0.4f, 0.2f, 2 * kHoleRadius + 0.4f), 0.8f, 0.0f);
        Visual(net, "net", Color(0.2f, 0.15f, 0.1f), "net", {{"radius", kHoleRadius}});
    }
}

// Pocket objects share x and z with the holes but stand on their own at kPocketObjectY, apart from
// the "Hole" objects that carry the visuals. The tags "pocket1" to "pocket4" follow HoleCentre's
// order.
void BuildPockets(Scene& s) {
    for (int i = 0; i < 4; ++i) {
        Vector3 c = HoleCentre(i);
        GameObject* p = Make(s, "Pocket" + std::to_string(i + 1), nullptr, Vector3(c.x, kPocketObjectY, c.z));
        p->tag = "pocket" + std::to_string(i + 1);
        auto* audio = p->AddComponent<AudioSource>();
        audio->clip.name = "pocket";
        audio->volume = 1.0f;
        p->AddComponent<Pocket>();
    }
}

// Shared by the pieces and the striker. Position and scale must already be set on the object,
// because the swept radius, resting heights and contact radius are all read from its transform
// here and are not updated by later changes.
void MakeDisc(GameObject* go, float mass, Collider* surface) {
    auto* rb = go->AddComponent<Rigidbody>();
    rb->mass = mass;
    rb->drag = kPieceDrag;
    rb->angularDrag = kPieceAngularDrag;
    // Leaves sliding in x and z and spin about the vertical axis free; the disc can neither tip
    // over nor be lifted by a collision.
    rb->constraints = FreezeRotationX | FreezeRotationZ | FreezePositionY;
    rb->continuousCollision = true;
    // Slightly less than the real radius: a piece sweeps 0.95 * 0.425 = 0.404 and the striker 0.95
    // * 0.55 = 0.5225.
    rb->sweptRadius = 0.95f * 0.5f * go->transform.localScale().x;  // the disc's footprint
    auto* col = go->AddComponent<CylinderCollider>();
    // Radius and height are in local units and the transform scales them, so a piece becomes 0.425
    // in radius and 0.2 thick. The half-scale sums below depend on these unit sizes.
    col->radius = 0.5f;
    col->height = 1.0f;
    col->friction = kDiscFriction;
    col->bounciness = kDiscBounciness;
    auto* contact = go->AddComponent<DiscContact>();
    contact->board = surface;
    contact->restY = go->transform.position().y;
    // Height of the disc's centre when it lies on the net: -1.45 + 0.1 = -1.35 for a piece, -1.45
    // + 0.125 = -1.325 for the striker.
    contact->netY = kNetTopY + go->transform.localScale().y / 2;
    for (int i = 0; i < 4; ++i) contact->holes.push_back(HoleCentre(i));
    contact->holeRadius = kHoleRadius;
    contact->radius = 0.5f * go->transform.localScale().x;
}

// All nineteen pieces are created at the same point, the board's centre; the rack is not laid out
// here.
void BuildPieces(Scene& s, Collider* surface) {
    GameObject* geeties = Make(s, "geeties", nullptr, Vector3::zero());
    Vector3 scale(kPieceDiameter, kPieceThickness, kPieceDiameter);
    for (int i = 0; i < 19; ++i) {
        // These index tests must agree with the order of kPieceNames: 0 to 8 black, 9 to 17 white,
        // 18 the queen. Reordering the names alone would give pieces the wrong tag and colour.
        bool black = i < 9, queen = i == 18;
        GameObject* piece = Make(s, kPieceNames[i], &geeties->transform, Vector3(0, kPieceY, 0), scale);
        piece->tag = queen ? "queen" : (black ? "black" : "white");
        MakeDisc(piece, kPieceMass, surface);
        auto* sc = piece->AddComponent<striker_collision>();
        // Only the queen is given a home point here; the other pieces keep the component's
        // default.
        if (queen) sc->original_location = Vector3(kQueenHomeX, kPieceY, kQueenHomeZ);
        Color c = queen ? Color(0.78f, 0.08f, 0.1f) : (black ? Color(0.12f, 0.1f, 0.09f) : Color(0.93f, 0.88f, 0.76f));
        Visual(piece, "piece", c, queen ? "queen" : (black ? "black" : "white"));
    }
    // The rack-rotation arrow and its handle, shown before the break.
    GameObject* arrow = Make(s, "arrow", &geeties->transform, Vector3(0, kPieceY + 0.25f, -2.6f));
    Visual(arrow, "arrow", Color(0.95f, 0.75f, 0.1f), "arrow");
    // Named "Cover": while it is up, a press on the board turns the rack, not the view.
    GameObject* handle = Make(s, "Cover", &geeties->transform, Vector3(0, kPieceY + 0.02f, 0));
    handle->tag = "cover";
    // A box over the whole rack, reaching above the pieces, so that a press anywhere on the rack takes the handle.
    auto* grip = handle->AddComponent<BoxCollider>();
    // With the handle at y = 0.12 and the box centre 0.1 above it, the box spans 0.02 to 0.42,
    // clear of the piece tops at 0.2. It reaches 2.2 from the centre each way, and a tightly
    // packed rack of 19 reaches 2 * 0.85 + 0.425 = 2.125.
    grip->size = Vector3(4.4f, 0.4f, 4.4f);
    grip->center = Vector3(0, 0.1f, 0);
    // As a trigger it takes presses without pushing the pieces that stand inside it.
    grip->isTrigger = true;
    handle->layer = Layers::IgnoreRaycast;  // only the rack's own cast (all layers) sees it
    handle->AddComponent<rotaterack>();  // finds the hint text "controlText" when it starts
}

// Must run before BuildCanvas, which is handed the Push component found on "CueDisk".
void BuildStriker(Scene& s, Collider* surface) {
    GameObject* disc = Make(s, "CueDisk", nullptr, Vector3(0, kStrikerY, kStrikerHomeZ),
                            Vector3(kStrikerDiameter, kStrikerThickness, kStrikerDiameter));
    disc->tag = "Player";
    MakeDisc(disc, kStrikerMass, surface);
    auto* line = disc->AddComponent<LineRenderer>();
    line->startWidth = 0.4f;
    line->endWidth = 0.1f;
    line->enabled = true;
    // Adds two separate sources in this order, so the looping roll and the one-shot hit can sound
    // at the same time.
    for (const char* clip : {"rolling", "striker_hit"}) {
        auto* a = disc->AddComponent<AudioSource>();
        a->clip.name = clip;
        a->loop = a->clip.name == "rolling";  // rolls as long as the striker does; its level follows the speed
    }
    Visual(disc, "striker", Color(0.96f, 0.95f, 0.9f), "striker");
    auto* push = disc->AddComponent<Push>();
    push->executionOrder = kOrderStriker;
    push->strength = kStrikerStrength;
    push->speed = kStrikerKeySpeed;
    // The two aim materials repeat the colours given to the disc's and the cover's Visual in this
    // function. Change them together, or the striker's starting look will differ from its aiming
    // look.
    push->aim_disc_material = {"striker", Color(0.96f, 0.95f, 0.9f), ""};
    push->strike_disc_material = {"striker", Color(0.55f, 0.95f, 0.5f), ""};
    push->aim_disc_cover_material = {"striker_cover", Color(0.3f, 0.55f, 0.85f), ""};
    push->strike_disc_cover_material = {"striker_cover", Color(0.25f, 0.85f, 0.3f), ""};

    // Child positions are in the striker's scaled space: 0.5 up becomes 0.5 * 0.25 = 0.125, which
    // puts the cover on the striker's top face.
    GameObject* cover = Make(s, "StrikerCover", &disc->transform, Vector3(0, 0.5f, 0), Vector3::one());
    cover->tag = "cylinder";
    Visual(cover, "striker_cover", Color(0.3f, 0.55f, 0.85f), "striker_cover");

    // A wider press target than the striker itself: about 0.44 units (a dozen pixels in the playing view) beyond
    // its edge all round, so a press a few pixels off the disc still takes it rather than turning the view.
    GameObject* cursor = Make(s, "Cursor", &disc->transform, Vector3::zero(), Vector3(1.8f, 1.0f, 1.8f));
    auto* box = cursor->AddComponent<BoxCollider>();
    // A solid box here would knock pieces away before the striker touched them.
    box->isTrigger = true;
}

// The camera is a child of "Sphere" at the board's centre, so turning that pivot swings the camera
// round the board at a constant distance.
void BuildCamera(Scene& s) {
    GameObject* pivot = Make(s, "Sphere", nullptr, Vector3::zero());
    float pitch = PinchZoom::kRestingPitch * Mathf::Deg2Rad;
    // Places the camera kCameraDistance from the pivot along the resting pitch; a pitch of 60
    // degrees, for example, would give y = 23.4 and z = -13.5. Tilting it by the same angle below
    // aims it at the pivot. The sine and cosine need radians, Euler takes degrees.
    GameObject* cam = Make(s, "Main Camera", &pivot->transform,
                           Vector3(0, kCameraDistance * std::sin(pitch), -kCameraDistance * std::cos(pitch)));
    cam->tag = "MainCamera";
    cam->transform.SetLocalRotation(Quaternion::Euler(PinchZoom::kRestingPitch, 0, 0));
    auto* c = cam->AddComponent<Camera>();
    c->fieldOfView = kCameraFov;
}

void BuildCanvas(Scene& s, Push* push) {
    GameObject* canvas = Make(s, "Canvas", nullptr, Vector3::zero());
    canvas->layer = Layers::UI;
    canvas->AddComponent<Canvas>()->referenceResolution.x = kInterfaceWidth;
    auto rect = [](GameObject* go, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size) {
        auto* r = go->AddComponent<RectTransform>();
        r->anchorMin = anchorMin;
        r->anchorMax = anchorMax;
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        return r;
    };
    GameObject* image = Make(s, "Image", &canvas->transform, Vector3::zero());
    rect(image, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    image->AddComponent<Image>()->color = Color(0.08f, 0.06f, 0.05f, 0.55f);

    // The in-game panel: turn indicators and the menu button, shown once a game is under way.
    GameObject* ingame = Make(s, "ingamemenu", &canvas->transform, Vector3::zero());
    rect(ingame, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    GameObject* white = Make(s, "WhiteTurn", &ingame->transform, Vector3::zero());
    rect(white, {0, 1}, {0, 1}, {70, -50}, {90, 90});
    white->AddComponent<Image>()->sprite = "turn_white";
    GameObject* black = Make(s, "BlackTurn", &ingame->transform, Vector3::zero());
    rect(black, {1, 1}, {1, 1}, {-70, -50}, {90, 90});
    black->AddComponent<Image>()->sprite = "turn_black";
    GameObject* menuButton = Make(s, "ios_button", &ingame->transform, Vector3::zero());
    rect(menuButton, {1, 1}, {1, 1}, {-190, -50}, {110, 70});
    menuButton->AddComponent<Image>()->color = Color(0.2f, 0.14f, 0.1f, 0.85f);
    menuButton->AddComponent<Button>();
    GameObject* menuLabel = Make(s, "Label", &menuButton->transform, Vector3::zero());
    rect(menuLabel, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    menuLabel->AddComponent<Text>()->text = "Menu";
    ingame->SetActive(false);
    menuButton->SetActive(true);

    GameObject* hints = Make(s, "controlText", &canvas->transform, Vector3::zero());
    // Under the board (which fills the window's height but for this strip) and above the banner at the bottom.
    rect(hints, {0.5f, 0}, {0.5f, 0}, {0, 62}, {kInterfaceWidth - 60, 40});  // inside the narrowest window
    auto* hintText = hints->AddComponent<Text>();
    hintText->fontSize = 17;
    GameObject* race = Make(s, "function_race", &canvas->transform, Vector3::zero());
    rect(race, {0, 0}, {0, 0}, {120, 20}, {200, 24});
    race->AddComponent<Text>()->fontSize = 12;
    // A diagnostic field the turn cycle writes ("Push" at a board's end online): kept for the state, never drawn,
    // since a player has no use for it.
    race->SetActive(false);

    // The in-game menu (opened with the menu button or the back key).
    GameObject* menu = Make(s, "menu", &canvas->transform, Vector3::zero());
    rect(menu, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {520, 420});
    menu->AddComponent<Image>()->color = Color(0.16f, 0.11f, 0.08f, 0.92f);
    GameObject* slider = Make(s, "VolumeSlider2", &menu->transform, Vector3::zero());
    rect(slider, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {400, 48});
    slider->AddComponent<Slider>();
    menu->SetActive(false);

    push->controlText = hintText;
    push->function_race = race->GetComponent<Text>();
    push->ios_button = menuButton;
    push->ingamemenu = ingame;
    push->arrow = s.FindAny("geeties/arrow");

    GameObject* names = Make(s, "namesetup_menu", &canvas->transform, Vector3::zero());
    rect(names, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {560, 360});
    for (int i = 1; i <= 2; ++i) {
        GameObject* field = Make(s, "player" + std::to_string(i) + "Input_text", &names->transform, Vector3::zero());
        rect(field, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60.0f - 90.0f * (i - 1)}, {400, 56});
        auto* input = field->AddComponent<InputField>();
        input->placeholder = "Player " + std::to_string(i);
        (i == 1 ? push->player1Input_text : push->player2Input_text) = input;
    }
    names->SetActive(false);
}

// The online controller's objects and the controls that call it.
void WireOnline(Scene& s, PhotonControl* photon) {
    GameObject* canvas = s.FindAny("Canvas");
    if (!canvas) return;
    // Built here unless the scene's caller has already added them.
    OnlineObjects o;
    if (s.FindAny("general_text")) {
        auto find = [&s](const char* name) { return s.FindAny(name); };
        o.general_text = find("general_text");
        o.local_player_indicator_white = find("local_player_indicator_white");
        o.local_player_indicator_black = find("local_player_indicator_black");
        o.ios_button = find("ios_button");
        o.counterGO = find("counterGO");
        o.timerGO = find("timerGO");
        o.shadowtimer_value = find("shadowtimer_value");
        o.OpponentDisconnectedMenu = find("OpponentDisconnectedMenu");
        o.photon_manager_status_text = find("photon_manager_status_text");
        o.disconnect_leave_button = find("disconnect_leave_button");
        o.PhotonReplayMenu = find("PhotonReplayMenu");
        o.PhotonGameWinnerText = find("PhotonGameWinnerText");
        o.replay_Request_text = find("replay_Request_text");
        o.replayrequestobjects = find("replayrequestobjects");
        o.replay_yes_button = find("replay_yes_button");
        o.replay_no_button = find("replay_no_button");
        o.opponent_left_objects = find("opponent_left_objects");
        o.replay_leave_button = find("replay_leave_button");
        o.speech_bubble_button = find("speech_bubble_button");
        o.speech_assets = find("speech_assets");
        o.cina_emoji_button = find("cina_emoji_button");
        o.gotlucky_emoji_button = find("gotlucky_emoji_button");
        o.greatshot_emoji_button = find("greatshot_emoji_button");
        o.regrests_emoji_button = find("regrests_emoji_button");
        o.speech_msg_receiverGO = find("speech_msg_receiverGO");
        o.speech_msg_reciever_image = find("speech_msg_reciever_image");
        o.speech_msg_text = find("speech_msg_text");
    } else {
        o = BuildOnlineObjects(s, &canvas->transform);
    }
    photon->general_text = o.general_text;
    photon->local_player_indicator_white = o.local_player_indicator_white;
    photon->local_player_indicator_black = o.local_player_indicator_black;
    photon->ios_button = o.ios_button ? o.ios_button : s.FindAny("ios_button");
    photon->counterGO = o.counterGO;
    photon->timerGO = o.timerGO;
    photon->shadowtimer_value = o.shadowtimer_value;
    photon->OpponentDisconnectedMenu = o.OpponentDisconnectedMenu;
    photon->photon_manager_status_text = o.photon_manager_status_text;
    photon->PhotonReplayMenu = o.PhotonReplayMenu;
    photon->PhotonGameWinnerText = o.PhotonGameWinnerText;
    photon->replay_Request_text = o.replay_Request_text;
    photon->replayrequestobjects = o.replayrequestobjects;
    photon->opponent_left_objects = o.opponent_left_objects;
    photon->speech_bubble_button = o.speech_bubble_button;
    photon->speech_bubble_image = o.speech_bubble_image;
    photon->close_speech = o.close_speech;
    photon->speech_assets = o.speech_assets;
    photon->speech_msg_receiverGO = o.speech_msg_receiverGO;
    photon->speech_msg_reciever_image = o.speech_msg_reciever_image;
    photon->speech_msg_text = o.speech_msg_text;
    photon->phrase_buttons.clear();
    for (GameObject* b : {o.gotlucky_emoji_button, o.greatshot_emoji_button, o.regrests_emoji_button, o.cina_emoji_button}) {
        auto* item = b ? b->GetComponent<SpeechItemButton>() : nullptr;
        if (!item) continue;
        photon->phrase_buttons.emplace_back(item->textmsg, b);
        item->send_target = [photon](const std::string& phrase) { photon->TriggerSpeechSend(phrase); };
        if (auto* button = b->GetComponent<Button>())
            button->onClick.AddListener("SpeechItemButton.SendSpeechText", [item] { item->SendSpeechText(); });
    }

    GameObject* menus = s.FindAny("MenuController");
    Quit* quit = menus ? menus->GetComponent<Quit>() : nullptr;
    photon->LocalTwo_PlayerMenu = menus;
    if (quit) {
        photon->main_menu = quit->main;
        photon->PauseMenu = quit->pausemenu;
        photon->ExitGameMenu = quit->quitgamemenu;
    }
    photon->Board_Cover = s.FindWithTag("cover");
    photon->rack_rotator_arrow = s.FindAny("geeties/arrow");
    if (GameObject* pc = s.FindAny("PhotonController"))
        if (!pc->GetComponent<AudioSource>()) pc->AddComponent<AudioSource>()->clip.name = "pocket";

    auto listen = [](GameObject* go, const char* name, std::function<void()> fn) {
        if (auto* b = go ? go->GetComponent<Button>() : nullptr) b->onClick.AddListener(name, std::move(fn));
    };
    if (GameObject* online = s.FindAny("online_button")) {
        if (auto* b = online->GetComponent<Button>()) b->interactable = true;
        listen(online, "PhotonControl.PhotonConnect", [photon] { photon->PhotonConnect(); });
    }
    BuildFriendMenu(s, photon);
    listen(o.replay_yes_button, "PhotonControl.SelectedYesToGameReplay", [photon] { photon->SelectedYesToGameReplay(); });
    listen(o.speech_bubble_button, "PhotonControl.Load_CloseSpeechOptions", [photon] { photon->Load_CloseSpeechOptions(); });
    if (quit) {
        for (GameObject* leave : {o.disconnect_leave_button, o.replay_no_button, o.replay_leave_button})
            listen(leave, "Quit.DontReloadGame", [quit] { quit->DontReloadGame(); });
    }
}

}  // namespace

// The index must be 0 to 18, in the order of the table at the top. The pointer refers to a
// constant string and stays valid for the whole run.
const char* PieceName(int index) { return kPieceNames[index]; }

void BuildStandardScene(Scene& s) {
    BuildSettings(s);
    s.physics().settings.gravity = Vector3(0, -kGravity, 0);
    s.physics().settings.substeps = kPhysicsSubsteps;
    s.physics().settings.maxSubstepTravel = kSubstepTravel;
    // A disc's drop into a hole is followed sub-step by sub-step: near a hole its sub-steps stay short.
    for (int i = 0; i < 4; ++i) s.physics().settings.zones.push_back({HoleCentre(i).x, HoleCentre(i).z, kHoleRadius});
    Collider* surface = nullptr;
    BuildBoard(s, surface);
    BuildPockets(s);
    BuildPieces(s, surface);
    BuildStriker(s, surface);
    BuildCamera(s);
    BuildPresentation(s);

    GameObject* controller = Make(s, "AIController", nullptr, Vector3::zero());
    AIControl* ai = controller->AddComponent<AIControl>();
    ai->executionOrder = kOrderOpponent;
    // What the computer's force limits are computed from: the board's own physics quantities (colliders'
    // bounciness combines by product).
    ai->feel.slideDeceleration = kSlidingFriction * kGravity;
    ai->feel.drag = kPieceDrag;
    ai->feel.discRestitution = kDiscBounciness * kDiscBounciness;
    ai->feel.railRestitution = kDiscBounciness * kRailBounciness;
    ai->feel.strikerMass = kStrikerMass;
    ai->feel.pieceMass = kPieceMass;
    ai->feel.strikerRadius = kStrikerDiameter / 2;
    ai->feel.pieceRadius = kPieceDiameter / 2;
    ai->feel.holeRadius = kHoleRadius;
    // A disc sinks once it has dropped the rattle depth over a hole, and one that crosses the hole before that
    // rides out; crossing its full width takes longer than that drop only below this speed. (Into a corner hole
    // the rails often throw a faster disc back over it, but not always: below this speed it never needs them.)
    ai->feel.catchSpeed = 2 * kHoleRadius / std::sqrt(2 * kRattleDepth / kGravity);
    controller->AddComponent<Rules>();
    Make(s, "PhotonController", nullptr, Vector3::zero())->AddComponent<PhotonControl>();

    BuildCanvas(s, s.Find("CueDisk")->GetComponent<Push>());
    // On a narrow window the board keeps clear of the in-game interface's bands.
    if (auto* framing = s.FindAny("Main Camera")->GetComponent<BoardFraming>())
        framing->hud = s.FindAny("Canvas")->GetComponent<Canvas>();
    controller->GetComponent<AIControl>()->namesetup_menu = s.FindAny("namesetup_menu");
    BuildRulesUi(s);
    BuildMenus(s);
    BuildBanner(s);
    BuildNotice(s);
    auto* photon = s.FindAny("PhotonController")->GetComponent<PhotonControl>();
    photon->wire_scene = [&s, photon] { WireOnline(s, photon); };
}

}  // namespace carrom::scene
