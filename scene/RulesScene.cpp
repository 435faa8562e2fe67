// Builds the rules component's interface objects under "Canvas". The menus' buttons and their look come with the
// menus; these are the panels and texts the rules write to, found by name at the rules component's start-up.
#include "scene/RulesScene.h"

#include "core/Common.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/ui/UI.h"

namespace carrom::scene {

namespace {

// An object of this name if the scene has one already (another part of the scene may build the same menu),
// else a new one under parent.
GameObject* Panel(Scene& s, const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    if (GameObject* existing = s.FindAny(name)) return existing;
    GameObject* go = s.CreateObject(name, &parent->transform);
    auto* r = go->AddComponent<RectTransform>();
    r->anchorMin = r->anchorMax = anchor;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return go;
}

Text* Label(Scene& s, const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size,
            int fontSize) {
    GameObject* go = Panel(s, name, parent, anchor, pos, size);
    auto* t = go->GetComponent<Text>();
    if (!t) {
        t = go->AddComponent<Text>();
        t->fontSize = fontSize;
    }
    return t;
}

void Backdrop(GameObject* go, const Color& c) {
    if (!go->GetComponent<Image>()) go->AddComponent<Image>()->color = c;
}

}  // namespace

void BuildRulesUi(Scene& s) {
    GameObject* canvas = s.FindAny("Canvas");
    if (!canvas) return;
    const Vector2 centre{0.5f, 0.5f}, top{0.5f, 1.0f}, topLeft{0, 1}, topRight{1, 1};

    GameObject* foul = Panel(s, "FoulPanel", canvas, top, {0, -140}, {640, 70});
    Backdrop(foul, Color(0.55f, 0.08f, 0.06f, 0.85f));
    Label(s, "FoulText", foul, centre, {0, 0}, {620, 60}, 30)->bold = true;
    foul->SetActive(false);

    // Board scores beside the turn markers, game totals under them.
    Label(s, "WhiteBoardScore", canvas, topLeft, {160, -40}, {120, 50}, 34);
    Label(s, "BlackBoardScore", canvas, topRight, {-160, -40}, {120, 50}, 34);
    Label(s, "WhiteGameScore", canvas, topLeft, {160, -90}, {120, 40}, 24);
    Label(s, "BlackGameScore", canvas, topRight, {-160, -90}, {120, 40}, 24);

    GameObject* whitePink = Panel(s, "WhiteOwnsPink", canvas, topLeft, {70, -142}, {36, 36});  // under the side name
    if (!whitePink->GetComponent<Image>()) whitePink->AddComponent<Image>()->sprite = "queen_cover";
    whitePink->SetActive(false);
    GameObject* blackPink = Panel(s, "BlackOwnsPink", canvas, topRight, {-70, -142}, {36, 36});
    if (!blackPink->GetComponent<Image>()) blackPink->AddComponent<Image>()->sprite = "queen_cover";
    blackPink->SetActive(false);

    // The in-game menu button and the pause menu start hidden: a game shows them when it starts.
    GameObject* ios = Panel(s, "ios_button", canvas, topRight, {-50, -160}, {70, 70});
    Backdrop(ios, Color(0.2f, 0.2f, 0.2f, 0.8f));
    ios->SetActive(false);
    GameObject* pause = Panel(s, "pausemenu", canvas, centre, {0, 0}, {520, 420});
    Backdrop(pause, Color(0.1f, 0.08f, 0.07f, 0.9f));
    pause->SetActive(false);

    GameObject* next = Panel(s, "nextboardmenu", canvas, centre, {0, 0}, {560, 320});
    Backdrop(next, Color(0.1f, 0.08f, 0.07f, 0.9f));
    Label(s, "BoardWinnerText", next, centre, {0, 80}, {520, 70}, 40)->bold = true;
    next->SetActive(false);

    GameObject* over = Panel(s, "gameovermenu", canvas, centre, {0, 0}, {560, 320});
    Backdrop(over, Color(0.1f, 0.08f, 0.07f, 0.9f));
    Label(s, "GameWinnerText", over, centre, {0, 80}, {520, 70}, 40)->bold = true;
    over->SetActive(false);
}

}  // namespace carrom::scene
