// Builds the objects an online match shows, under the interface canvas, in the menus' theme: the status line
// above the hint strip, the turn timer and the return-wait count as dials at the sides, the local player's tag
// under its side's piece icon, the disconnect and replay menus as framed panels in the middle, and quick chat at
// the bottom left (the bubble, with the phrase panel opening above it) with the received phrase at the top,
// coming from the far side of the board.
//
// Sections: placement | status and timers | menus | quick chat
#include "scene/OnlineScene.h"

#include "core/Common.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/ui/UI.h"
#include "menus/Control_Reminder_Background_Controller.h"
#include "online/SpeechControl.h"
#include "online/SpeechItemButton.h"
#include "online/TextPlate.h"
#include "online/WaitCountDial.h"
#include "scene/MenuTheme.h"

namespace carrom::scene {

namespace {

// ---- placement ---- (reference pixels of a 1280x720 screen; the canvas scales them by the window's height)
const Vector2 kBottomLeft{0, 0}, kBottomCentre{0.5f, 0}, kRightMiddle{1, 0.5f};
const Vector2 kStatusPos{0, 112}, kStatusSize{680, 42};       // just above the hint strip
const Vector2 kTagSize{84, 30};                              // under the side's piece icon (x 240, y -40)
const Vector2 kDialSize{128, 128};
// Both timers in one place, right of the board at mid height, clear of the phrase panel on the left: the turn
// timer runs in the local turn, the return wait in the opponent's.
const float kDialY = 30, kDialX = -96;
const Vector2 kBubblePos{74, 170}, kBubbleSize{92, 92};       // above the hint strip's left end
const Vector2 kPanelSize{400, 300};                           // its tail points down at the bubble
const Vector2 kPanelPos{24 + kPanelSize.x / 2, 248 + kPanelSize.y / 2};
const Vector2 kPhraseSize{372, 58};
const Vector2 kReceivedPos{0, -150}, kReceivedSize{440, 92};  // under the score title, tail up

Text* AddText(GameObject* go, const std::string& text, int fontSize, const Color& colour, bool bold = false,
              TextAnchor align = TextAnchor::MiddleCenter) {
    auto* t = go->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = colour;
    t->bold = bold;
    t->alignment = align;
    t->raycastTarget = false;
    return t;
}

// A picture that only shows: a press on it goes to what is under it (the board).
Image* Picture(GameObject* go, const std::string& sprite) {
    auto* image = go->AddComponent<Image>();
    image->sprite = sprite;
    image->raycastTarget = false;
    return image;
}

GameObject* Dial(Scene& s, const std::string& name, GameObject* canvas, Vector2 anchor, float x,
                 const std::string& sprite, const std::string& caption) {
    GameObject* dial = Ui(s, name, canvas, anchor, {x, kDialY}, kDialSize);
    Picture(dial, sprite);
    MakeText(s, name + "_caption", dial, {0, -kDialSize.y / 2 - 14}, {190, 26}, caption, 18, kIvory)->bold = true;
    return dial;
}

struct Phrase {
    const char* button;
    const char* picture;
    const char* text;
};
const Phrase kPhrases[4] = {
    {"gotlucky_emoji_button", "gotlucky_emoji", "I got lucky there!"},
    {"greatshot_emoji_button", "greatshot_emoji", "great shot!"},
    {"regrests_emoji_button", "regrests_emoji", "i regret my last move!"},
    {"cina_emoji_button", "cina_emoji", "i didn't see that coming!"},
};

}  // namespace

OnlineObjects BuildOnlineObjects(Scene& s, Transform* canvasTransform) {
    OnlineObjects o;
    GameObject* canvas = canvasTransform->gameObject;
    o.ios_button = s.FindAny("ios_button");

    // ---- status and timers ----
    o.general_text = Ui(s, "general_text", canvas, kBottomCentre, kStatusPos, kStatusSize);
    auto* plate = o.general_text->AddComponent<Image>();
    plate->color = Color(kWalnut.r, kWalnut.g, kWalnut.b, 0.9f);
    plate->raycastTarget = false;
    AddText(o.general_text, "", 22, kIvory);
    o.general_text->AddComponent<TextPlate>();

    struct Tag {
        GameObject** field;
        const char* name;
        Vector2 anchor;
        float x;
        const char* sprite;
    } tags[2] = {
        {&o.local_player_indicator_white, "local_player_indicator_white", kTopLeft, 250, "local_player_white"},
        {&o.local_player_indicator_black, "local_player_indicator_black", kTopRight, -250, "local_player_black"}};
    for (const Tag& t : tags) {
        GameObject* tag = Ui(s, t.name, canvas, t.anchor, {t.x, -86}, kTagSize);
        Picture(tag, t.sprite);
        AddText(Ui(s, std::string(t.name) + "_label", tag, kCentre, {13, 0}, {56, 30}), "You", 18, kInk, true);
        *t.field = tag;
    }

    o.counterGO = Dial(s, "counterGO", canvas, kRightMiddle, kDialX, "turn_timer", "Your turn");
    o.timerGO = Ui(s, "timerGO", o.counterGO, kCentre, {0, 0}, {110, 70});
    AddText(o.timerGO, "", 46, kIvory, true);
    o.shadowtimer_value = Dial(s, "shadowtimer_value", canvas, kRightMiddle, kDialX, "wait_timer", "Opponent's turn");
    AddText(o.shadowtimer_value, "", 40, kBodyText, true);
    // The canvas is always there to show and hide the count with the wait (the count's own object is hidden).
    auto* waitDial = canvas->AddComponent<WaitCountDial>();
    waitDial->dial = o.shadowtimer_value;
    if (GameObject* controller = s.FindAny("PhotonController")) {
        waitDial->photon = controller->GetComponent<PhotonControl>();
    }

    // ---- menus ----
    o.OpponentDisconnectedMenu = Framed(s, "OpponentDisconnectedMenu", canvas, {600, 300}, "");
    o.photon_manager_status_text = MakeText(s, "photon_manager_status_text", o.OpponentDisconnectedMenu, {0, 45},
                                            {550, 110}, "", 28, kIvory)->gameObject;
    o.photon_manager_status_text->GetComponent<Text>()->bold = true;
    SetImage(Ui(s, "OpponentDisconnectedMenu_rule", o.OpponentDisconnectedMenu, kCentre, {0, -20}, {348, 3}), kTrim)
        ->raycastTarget = false;
    o.disconnect_leave_button = MakeButton(s, "disconnect_leave_button", o.OpponentDisconnectedMenu, {0, -85},
                                           {300, kButtonHeight}, "Main Menu", Style::Primary, "", nullptr)
                                    ->gameObject;

    o.PhotonReplayMenu = Framed(s, "PhotonReplayMenu", canvas, {620, 400}, "");
    // Both put the control hint away while shown.
    for (const auto& go : s.objects())
        if (auto* hints = go->GetComponent<Control_Reminder_Background_Controller>()) {
            hints->covering_panels.push_back(o.OpponentDisconnectedMenu);
            hints->covering_panels.push_back(o.PhotonReplayMenu);
            break;
        }
    GameObject* replay = o.PhotonReplayMenu;
    // Room for two lines: the winner line gains the opponent's leaving when they go.
    o.PhotonGameWinnerText =
        MakeText(s, "PhotonGameWinnerText", replay, {0, 112}, {580, 110}, "", 36, kIvory)->gameObject;
    o.PhotonGameWinnerText->GetComponent<Text>()->bold = true;
    SetImage(Ui(s, "PhotonReplayMenu_rule", replay, kCentre, {0, 46}, {372, 3}), kTrim)->raycastTarget = false;
    o.replay_Request_text = MakeText(s, "replay_Request_text", replay, {0, -5}, {580, 70}, "", 26)->gameObject;
    o.replayrequestobjects = Ui(s, "replayrequestobjects", replay, kCentre, {0, -115}, {580, 80});
    o.replay_yes_button = MakeButton(s, "replay_yes_button", o.replayrequestobjects, {130, 0}, {230, kButtonHeight},
                                     "Yes", Style::Primary, "", nullptr)
                              ->gameObject;
    o.replay_no_button = MakeButton(s, "replay_no_button", o.replayrequestobjects, {-130, 0}, {230, kButtonHeight},
                                    "No", Style::Secondary, "", nullptr)
                             ->gameObject;
    o.opponent_left_objects = Ui(s, "opponent_left_objects", replay, kCentre, {0, -115}, {580, 80});
    o.replay_leave_button = MakeButton(s, "replay_leave_button", o.opponent_left_objects, {0, 0}, {300, kButtonHeight},
                                       "Main Menu", Style::Primary, "", nullptr)
                                ->gameObject;

    // ---- quick chat ----
    o.speech_bubble_button = Ui(s, "speech_bubble_button", canvas, kBottomLeft, kBubblePos, kBubbleSize);
    o.speech_bubble_button->AddComponent<Image>()->sprite = o.speech_bubble_image;
    o.speech_bubble_button->AddComponent<Button>();

    o.speech_assets = Ui(s, "speech_assets", canvas, kBottomLeft, kPanelPos, kPanelSize);
    auto* panel = o.speech_assets->AddComponent<Image>();
    panel->sprite = "speech_panel";  // opaque: a press on the panel is the panel's, not the board's
    auto* speech = o.speech_assets->AddComponent<SpeechControl>();
    speech->speech_image = panel->sprite;
    GameObject** buttons[4] = {&o.gotlucky_emoji_button, &o.greatshot_emoji_button, &o.regrests_emoji_button,
                               &o.cina_emoji_button};
    std::string* pictures[4] = {&speech->gotlucky_emoji, &speech->greatshot_emoji, &speech->regrests_emoji,
                                &speech->cina_emoji};
    std::string* androids[4] = {&speech->gotlucky_emoji_android, &speech->greatshot_emoji_android,
                                &speech->regrests_emoji_android, &speech->cina_emoji_android};
    GameObject** refs[4] = {&speech->gotlucky_emoji_button, &speech->greatshot_emoji_button,
                            &speech->regrests_emoji_button, &speech->cina_emoji_button};
    const float gap = 8, top = (4 * kPhraseSize.y + 3 * gap) / 2 - kPhraseSize.y / 2;
    for (int i = 0; i < 4; ++i) {
        const Phrase& p = kPhrases[i];
        GameObject* b = Ui(s, p.button, o.speech_assets, kCentre, {0, top - i * (kPhraseSize.y + gap)}, kPhraseSize);
        b->AddComponent<Image>()->sprite = p.picture;
        b->AddComponent<Button>();
        b->AddComponent<SpeechItemButton>()->textmsg = p.text;
        // The label beside the picture, which takes the plate's left end (a square of the plate's height).
        const float left = kPhraseSize.y + 6, width = kPhraseSize.x - left - 10;
        AddText(Ui(s, std::string(p.button) + "_label", b, kCentre, {left + width / 2 - kPhraseSize.x / 2, 0},
                   {width, kPhraseSize.y}),
                p.text, 21, kInk, false, TextAnchor::MiddleLeft);
        *buttons[i] = b;
        *pictures[i] = p.picture;
        *androids[i] = std::string(p.picture) + "_android";
        *refs[i] = b;
    }

    o.speech_msg_receiverGO = Ui(s, "speech_msg_receiverGO", canvas, kTopCentre, kReceivedPos, kReceivedSize);
    Picture(o.speech_msg_receiverGO, "speech_received");
    o.speech_msg_reciever_image = Ui(s, "speech_msg_reciever_image", o.speech_msg_receiverGO, kCentre,
                                     {-kReceivedSize.x / 2 + 50, 0}, {72, 72});
    Picture(o.speech_msg_reciever_image, kPhrases[0].picture);
    o.speech_msg_text = Ui(s, "speech_msg_text", o.speech_msg_receiverGO, kCentre, {45, 0}, {330, 80});
    AddText(o.speech_msg_text, "", 24, kInk, true, TextAnchor::MiddleLeft);

    for (GameObject* hidden : {o.general_text, o.local_player_indicator_white, o.local_player_indicator_black,
                               o.counterGO, o.timerGO, o.shadowtimer_value, o.OpponentDisconnectedMenu,
                               o.PhotonReplayMenu, o.replayrequestobjects, o.opponent_left_objects,
                               o.speech_bubble_button, o.speech_assets, o.speech_msg_receiverGO}) {
        hidden->SetActive(false);
    }
    return o;
}

}  // namespace carrom::scene
