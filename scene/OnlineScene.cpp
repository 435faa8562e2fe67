// Builds the objects an online match shows, under the interface canvas: the status line, the turn timer and the
// return-wait count, the local player's marks, the disconnect and replay menus, and quick chat.
#include "scene/OnlineScene.h"

#include "core/Common.h"
#include "online/SpeechControl.h"
#include "online/SpeechItemButton.h"

namespace carrom::scene {

namespace {

const Vector2 kCentre{0.5f, 0.5f};

GameObject* Ui(Scene& s, const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    GameObject* go = s.CreateObject(name, parent);
    go->layer = Layers::UI;
    auto* r = go->AddComponent<RectTransform>();
    r->anchorMin = r->anchorMax = anchor;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return go;
}

Text* AddText(GameObject* go, const std::string& text, int fontSize) {
    auto* t = go->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->raycastTarget = false;
    return t;
}

GameObject* MakeButton(Scene& s, const std::string& name, Transform* parent, Vector2 pos, Vector2 size,
                       const std::string& label) {
    GameObject* go = Ui(s, name, parent, kCentre, pos, size);
    go->AddComponent<Image>();
    go->AddComponent<Button>();
    GameObject* text = Ui(s, name + "_label", &go->transform, kCentre, {0, 0}, size);
    AddText(text, label, 24);
    return go;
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

OnlineObjects BuildOnlineObjects(Scene& s, Transform* canvas) {
    OnlineObjects o;
    o.ios_button = s.FindAny("ios_button");

    o.general_text = Ui(s, "general_text", canvas, {0.5f, 1}, {0, -90}, {760, 44});
    AddText(o.general_text, "", 24);

    o.local_player_indicator_white = Ui(s, "local_player_indicator_white", canvas, {0, 1}, {70, -170}, {90, 30});
    o.local_player_indicator_white->AddComponent<Image>()->sprite = "local_player_white";
    o.local_player_indicator_black = Ui(s, "local_player_indicator_black", canvas, {1, 1}, {-70, -170}, {90, 30});
    o.local_player_indicator_black->AddComponent<Image>()->sprite = "local_player_black";

    o.counterGO = Ui(s, "counterGO", canvas, {0, 0.5f}, {90, 0}, {130, 90});
    o.counterGO->AddComponent<Image>();
    o.timerGO = Ui(s, "timerGO", &o.counterGO->transform, kCentre, {0, 0}, {120, 80});
    AddText(o.timerGO, "", 40);

    o.shadowtimer_value = Ui(s, "shadowtimer_value", canvas, {1, 0.5f}, {-90, 0}, {130, 60});
    AddText(o.shadowtimer_value, "", 30);

    o.OpponentDisconnectedMenu = Ui(s, "OpponentDisconnectedMenu", canvas, kCentre, {0, 0}, {560, 300});
    o.OpponentDisconnectedMenu->AddComponent<Image>();
    o.photon_manager_status_text =
        Ui(s, "photon_manager_status_text", &o.OpponentDisconnectedMenu->transform, kCentre, {0, 50}, {520, 80});
    AddText(o.photon_manager_status_text, "", 30);
    o.disconnect_leave_button =
        MakeButton(s, "disconnect_leave_button", &o.OpponentDisconnectedMenu->transform, {0, -80}, {260, 64}, "Main Menu");

    o.PhotonReplayMenu = Ui(s, "PhotonReplayMenu", canvas, kCentre, {0, 0}, {600, 360});
    o.PhotonReplayMenu->AddComponent<Image>();
    Transform* replay = &o.PhotonReplayMenu->transform;
    o.PhotonGameWinnerText = Ui(s, "PhotonGameWinnerText", replay, kCentre, {0, 110}, {560, 70});
    AddText(o.PhotonGameWinnerText, "", 36);
    o.replay_Request_text = Ui(s, "replay_Request_text", replay, kCentre, {0, 30}, {560, 50});
    AddText(o.replay_Request_text, "", 26);
    o.replayrequestobjects = Ui(s, "replayrequestobjects", replay, kCentre, {0, -90}, {560, 100});
    o.replay_yes_button = MakeButton(s, "replay_yes_button", &o.replayrequestobjects->transform, {-130, 0}, {220, 64}, "Yes");
    o.replay_no_button = MakeButton(s, "replay_no_button", &o.replayrequestobjects->transform, {130, 0}, {220, 64}, "No");
    o.opponent_left_objects = Ui(s, "opponent_left_objects", replay, kCentre, {0, -90}, {560, 100});
    o.replay_leave_button =
        MakeButton(s, "replay_leave_button", &o.opponent_left_objects->transform, {0, 0}, {260, 64}, "Main Menu");

    o.speech_bubble_button = Ui(s, "speech_bubble_button", canvas, {0, 0}, {70, 160}, {80, 80});
    o.speech_bubble_button->AddComponent<Image>()->sprite = o.speech_bubble_image;
    o.speech_bubble_button->AddComponent<Button>();

    o.speech_assets = Ui(s, "speech_assets", canvas, {0, 0}, {260, 330}, {360, 300});
    auto* panelImage = o.speech_assets->AddComponent<Image>();
    panelImage->sprite = "speech_panel";
    auto* speech = o.speech_assets->AddComponent<SpeechControl>();
    speech->speech_image = panelImage->sprite;
    GameObject** buttons[4] = {&o.gotlucky_emoji_button, &o.greatshot_emoji_button, &o.regrests_emoji_button,
                               &o.cina_emoji_button};
    std::string* pictures[4] = {&speech->gotlucky_emoji, &speech->greatshot_emoji, &speech->regrests_emoji,
                                &speech->cina_emoji};
    std::string* androids[4] = {&speech->gotlucky_emoji_android, &speech->greatshot_emoji_android,
                                &speech->regrests_emoji_android, &speech->cina_emoji_android};
    GameObject** refs[4] = {&speech->gotlucky_emoji_button, &speech->greatshot_emoji_button,
                            &speech->regrests_emoji_button, &speech->cina_emoji_button};
    for (int i = 0; i < 4; ++i) {
        const Phrase& p = kPhrases[i];
        GameObject* b = Ui(s, p.button, &o.speech_assets->transform, kCentre, {0, 105.0f - 70.0f * i}, {340, 62});
        b->AddComponent<Image>()->sprite = p.picture;
        b->AddComponent<Button>();
        b->AddComponent<SpeechItemButton>()->textmsg = p.text;
        AddText(Ui(s, std::string(p.button) + "_label", &b->transform, kCentre, {30, 0}, {270, 62}), p.text, 20);
        *buttons[i] = b;
        *pictures[i] = p.picture;
        *androids[i] = std::string(p.picture) + "_android";
        *refs[i] = b;
    }

    o.speech_msg_receiverGO = Ui(s, "speech_msg_receiverGO", canvas, {1, 0}, {-230, 160}, {400, 90});
    o.speech_msg_receiverGO->AddComponent<Image>();
    o.speech_msg_reciever_image =
        Ui(s, "speech_msg_reciever_image", &o.speech_msg_receiverGO->transform, kCentre, {-150, 0}, {70, 70});
    o.speech_msg_reciever_image->AddComponent<Image>()->sprite = kPhrases[0].picture;
    o.speech_msg_text = Ui(s, "speech_msg_text", &o.speech_msg_receiverGO->transform, kCentre, {40, 0}, {300, 80});
    AddText(o.speech_msg_text, "", 22);

    for (GameObject* hidden : {o.general_text, o.local_player_indicator_white, o.local_player_indicator_black,
                               o.counterGO, o.timerGO, o.shadowtimer_value, o.OpponentDisconnectedMenu, o.PhotonReplayMenu, o.replayrequestobjects, o.opponent_left_objects,
                               o.speech_bubble_button, o.speech_assets, o.speech_msg_receiverGO}) {
        hidden->SetActive(false);
    }
    return o;
}

}  // namespace carrom::scene
