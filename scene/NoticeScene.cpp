// Builds the notice line: "NoticeCanvas" with the Notice component, and the hidden panel "notice" at the foot of the
// screen, in the banner's dark wood and cream, drawn above every menu. It is only drawn: it takes no clicks.
#include "scene/SceneConstants.h"
#include "scene/NoticeScene.h"

#include "core/Common.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UI.h"
#include "menus/Notice.h"

namespace carrom::scene {

void BuildNotice(Scene& s) {
    GameObject* canvas = s.CreateObject("NoticeCanvas");
    canvas->layer = Layers::UI;
    auto* noticeCanvas = canvas->AddComponent<Canvas>();
    noticeCanvas->sortingOrder = 20;  // over the menus and the banner
    noticeCanvas->referenceResolution.x = kInterfaceWidth;
    auto* notice = canvas->AddComponent<Notice>();

    GameObject* panel = s.CreateObject("notice", &canvas->transform);
    panel->layer = Layers::UI;
    auto* rect = panel->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = Vector2(0.5f, 0.0f);
    rect->anchoredPosition = Vector2(0, 26);  // in the strip under the menus' panel, never over a control
    rect->sizeDelta = Vector2(620, 40);
    panel->AddComponent<Image>()->color = Color(0.18f, 0.12f, 0.07f, 0.92f);

    GameObject* label = s.CreateObject("noticeText", &panel->transform);
    label->layer = Layers::UI;
    auto* labelRect = label->AddComponent<RectTransform>();
    labelRect->anchorMin = Vector2(0, 0);
    labelRect->anchorMax = Vector2(1, 1);
    labelRect->sizeDelta = Vector2(-24, 0);
    auto* text = label->AddComponent<Text>();
    text->fontSize = 20;
    text->color = Color(0.96f, 0.88f, 0.7f);

    notice->panel = panel;
    notice->label = text;
    panel->SetActive(false);
}

}  // namespace carrom::scene
