// The interface's named pictures as ImGui shapes, in the menus' walnut, brass, ivory and amber.
//
// Sections: colours | shapes | the pictures | by name
#include "app/window/Sprites.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace carrom::window {

namespace {

// ---- colours ---- (those of the menus' theme, plus the pictures' own)
struct Rgb {
    int r, g, b;
};
constexpr Rgb kBrass{204, 163, 97};
constexpr Rgb kWalnut{51, 31, 18};
constexpr Rgb kIvory{250, 237, 209};
constexpr Rgb kPlate{237, 222, 189};  // the light buttons
constexpr Rgb kAmber{230, 158, 66};
constexpr Rgb kQuiet{115, 74, 41};
constexpr Rgb kInk{56, 31, 13};
constexpr Rgb kFace{244, 190, 84};
constexpr Rgb kLeaf{76, 152, 70};
constexpr Rgb kLeafDark{38, 92, 40};
constexpr Rgb kTear{120, 172, 218};
constexpr Rgb kStar{246, 196, 64};
constexpr Rgb kWhiteSide{247, 242, 230};
constexpr Rgb kBlackSide{20, 18, 18};
constexpr Rgb kQueen{196, 28, 44};
constexpr Rgb kQueenRing{236, 98, 104};

constexpr float kPi = 3.14159265f;

// One picture being drawn: where, how faded, how large a model pixel is.
struct Pen {
    ImDrawList* dl;
    float alpha;
    float scale;
    ImU32 operator()(Rgb c, float a = 1.0f) const {
        return IM_COL32(c.r, c.g, c.b, static_cast<int>(std::clamp(255.0f * a * alpha, 0.0f, 255.0f)));
    }
};

ImVec2 At(ImVec2 c, float dx, float dy) { return ImVec2(c.x + dx, c.y + dy); }

// ---- shapes ----

// A round badge: soft shadow, brass rim, fill.
void Medallion(const Pen& p, ImVec2 c, float r, Rgb fill) {
    p.dl->AddCircleFilled(At(c, 0, r * 0.06f), r, p(Rgb{0, 0, 0}, 0.3f), 48);
    p.dl->AddCircleFilled(c, r, p(kBrass), 48);
    p.dl->AddCircleFilled(c, r * 0.88f, p(fill), 48);
}

void Face(const Pen& p, ImVec2 c, float r) {
    p.dl->AddCircleFilled(c, r, p(kFace), 40);
    p.dl->AddCircle(c, r, p(kInk, 0.8f), 40, std::max(1.0f, r * 0.07f));
}

// An arc through the points at angles a0..a1 (screen angles: 0 along +x, growing clockwise) round centre.
void Arc(const Pen& p, ImVec2 centre, float radius, float a0, float a1, Rgb colour, float thickness) {
    p.dl->PathArcTo(centre, radius, a0, a1, 20);
    p.dl->PathStroke(p(colour), 0, thickness);
}

void Clover(const Pen& p, ImVec2 c, float r) {
    // The stem first, curving down to the right, then four heart-shaped leaves round the middle.
    ImVec2 stem[4] = {c, At(c, r * 0.1f, r * 0.4f), At(c, r * 0.3f, r * 0.62f), At(c, r * 0.55f, r * 0.78f)};
    p.dl->AddBezierCubic(stem[0], stem[1], stem[2], stem[3], p(kLeafDark), r * 0.12f, 16);
    for (int i = 0; i < 4; ++i) {
        float a = kPi / 4 + i * kPi / 2 - kPi / 2;
        ImVec2 dir(std::cos(a), std::sin(a)), side(-std::sin(a), std::cos(a));
        float d = r * 0.42f, lobe = r * 0.25f;
        for (float sgn : {-1.0f, 1.0f}) {
            ImVec2 lc = At(c, dir.x * d + side.x * sgn * lobe * 0.62f, dir.y * d + side.y * sgn * lobe * 0.62f);
            p.dl->AddCircleFilled(lc, lobe, p(kLeaf), 24);
        }
        ImVec2 tip = At(c, dir.x * r * 0.08f, dir.y * r * 0.08f);
        ImVec2 l = At(c, dir.x * d + side.x * lobe * 1.1f, dir.y * d + side.y * lobe * 1.1f);
        ImVec2 rr = At(c, dir.x * d - side.x * lobe * 1.1f, dir.y * d - side.y * lobe * 1.1f);
        p.dl->AddTriangleFilled(tip, l, rr, p(kLeaf));
        p.dl->AddLine(tip, At(c, dir.x * r * 0.5f, dir.y * r * 0.5f), p(kLeafDark, 0.7f), std::max(1.0f, r * 0.04f));
    }
    p.dl->AddCircleFilled(c, r * 0.07f, p(kLeafDark), 12);
}

void Star(const Pen& p, ImVec2 c, float r) {
    ImVec2 pts[10];
    for (int i = 0; i < 10; ++i) {
        float a = -kPi / 2 + i * kPi / 5;
        float rad = (i % 2 == 0) ? r * 0.86f : r * 0.36f;
        pts[i] = At(c, std::cos(a) * rad, std::sin(a) * rad + r * 0.04f);
    }
    for (int i = 0; i < 10; ++i) p.dl->AddTriangleFilled(At(c, 0, r * 0.04f), pts[i], pts[(i + 1) % 10], p(kStar));
    p.dl->AddPolyline(pts, 10, p(kInk, 0.85f), ImDrawFlags_Closed, std::max(1.0f, r * 0.07f));
    // A shine on the upper left arm.
    p.dl->AddLine(At(c, -r * 0.12f, -r * 0.3f), At(c, -r * 0.05f, -r * 0.48f), p(kIvory, 0.9f),
                  std::max(1.0f, r * 0.06f));
}

void SadFace(const Pen& p, ImVec2 c, float r) {
    Face(p, c, r);
    float t = std::max(1.0f, r * 0.09f);
    for (float sgn : {-1.0f, 1.0f}) {
        p.dl->AddCircleFilled(At(c, sgn * r * 0.33f, -r * 0.12f), r * 0.11f, p(kInk), 16);
        // Brows raised at the middle: sorry.
        p.dl->AddLine(At(c, sgn * r * 0.15f, -r * 0.4f), At(c, sgn * r * 0.5f, -r * 0.3f), p(kInk), t);
    }
    Arc(p, At(c, 0, r * 0.78f), r * 0.42f, kPi * 1.25f, kPi * 1.75f, kInk, t * 1.2f);  // the frown
    // A tear under the right eye.
    ImVec2 tear = At(c, r * 0.36f, r * 0.2f);
    p.dl->AddTriangleFilled(At(tear, -r * 0.09f, 0), At(tear, r * 0.09f, 0), At(tear, 0, -r * 0.2f), p(kTear));
    p.dl->AddCircleFilled(tear, r * 0.09f, p(kTear), 12);
}

void SurprisedFace(const Pen& p, ImVec2 c, float r) {
    Face(p, c, r);
    float t = std::max(1.0f, r * 0.08f);
    for (float sgn : {-1.0f, 1.0f}) {
        ImVec2 eye = At(c, sgn * r * 0.33f, -r * 0.12f);
        p.dl->AddCircleFilled(eye, r * 0.19f, p(kIvory), 20);
        p.dl->AddCircle(eye, r * 0.19f, p(kInk), 20, std::max(1.0f, r * 0.05f));
        p.dl->AddCircleFilled(eye, r * 0.08f, p(kInk), 12);
        Arc(p, At(eye, 0, r * 0.08f), r * 0.32f, kPi * 1.3f, kPi * 1.7f, kInk, t);  // brows up high
    }
    p.dl->AddCircleFilled(At(c, 0, r * 0.45f), r * 0.17f, p(kInk), 20);  // the open mouth
    p.dl->AddCircleFilled(At(c, 0, r * 0.5f), r * 0.08f, p(Rgb{170, 60, 50}), 12);
}

// ---- the pictures ----
using Painter = std::function<void(const Pen&, const SpriteBox&)>;

ImVec2 Mid(const SpriteBox& b) { return ImVec2((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2); }
float Short(const SpriteBox& b) { return std::min(b.x1 - b.x0, b.y1 - b.y0); }

// A phrase picture: its medallion fills a square box; on a wide box (a phrase button) it sits at the left end of a
// light plate, so the label beside it reads as on the menus' light buttons.
Painter Phrase(void (*symbol)(const Pen&, ImVec2, float), Rgb medallion) {
    return [symbol, medallion](const Pen& p, const SpriteBox& b) {
        const float w = b.x1 - b.x0, h = b.y1 - b.y0;
        ImVec2 c = Mid(b);
        float r = Short(b) / 2 * 0.94f;
        if (w > 1.4f * h) {
            float rounding = std::min(h * 0.3f, 14.0f * p.scale);
            p.dl->AddRectFilled(ImVec2(b.x0, b.y0), ImVec2(b.x1, b.y1), p(kPlate), rounding);
            p.dl->AddRect(ImVec2(b.x0, b.y0), ImVec2(b.x1, b.y1), p(kBrass), rounding, 0, 2 * p.scale);
            r = h / 2 * 0.8f;
            c = ImVec2(b.x0 + h / 2 + 2 * p.scale, c.y);
        }
        Medallion(p, c, r, medallion);
        symbol(p, c, r * 0.8f);
    };
}

void ChatDisc(const Pen& p, ImVec2 c, float r) {
    p.dl->AddCircleFilled(At(c, 0, r * 0.07f), r, p(Rgb{0, 0, 0}, 0.35f), 48);
    p.dl->AddCircleFilled(c, r, p(kBrass), 48);
    p.dl->AddCircleFilled(c, r * 0.88f, p(kWalnut), 48);
}

void Bubble(const Pen& p, const SpriteBox& b) {
    ImVec2 c = Mid(b);
    float r = Short(b) / 2 * 0.96f;
    ChatDisc(p, c, r);
    ImVec2 q0 = At(c, -0.52f * r, -0.42f * r), q1 = At(c, 0.52f * r, 0.2f * r);
    p.dl->AddTriangleFilled(At(c, -0.36f * r, 0.1f * r), At(c, -0.04f * r, 0.1f * r), At(c, -0.42f * r, 0.5f * r),
                            p(kIvory));
    p.dl->AddRectFilled(q0, q1, p(kIvory), 0.24f * r);
    for (float dx : {-0.25f, 0.0f, 0.25f}) p.dl->AddCircleFilled(At(c, dx * r, -0.11f * r), 0.075f * r, p(kInk), 12);
}

void CloseMark(const Pen& p, const SpriteBox& b) {
    ImVec2 c = Mid(b);
    float r = Short(b) / 2 * 0.96f;
    ChatDisc(p, c, r);
    float d = 0.3f * r, t = 0.13f * r;
    p.dl->AddLine(At(c, -d, -d), At(c, d, d), p(kIvory), t);
    p.dl->AddLine(At(c, -d, d), At(c, d, -d), p(kIvory), t);
}

// A rounded plate under a soft shadow, with a brass edge round fill.
void EdgedPlate(const Pen& p, const SpriteBox& b, Rgb fill, float rounding, float edge) {
    const ImVec2 a(b.x0, b.y0), z(b.x1, b.y1), drop(0, 4 * p.scale);
    p.dl->AddRectFilled(At(a, drop.x, drop.y), At(z, drop.x, drop.y), p(Rgb{0, 0, 0}, 0.3f), rounding);
    p.dl->AddRectFilled(a, z, p(kBrass), rounding);
    p.dl->AddRectFilled(At(a, edge, edge), At(z, -edge, -edge), p(fill), std::max(0.0f, rounding - edge));
}

// A speech bubble's tail from the plate's edge (base0, base1) to tip, edged in brass like the plate.
void Tail(const Pen& p, ImVec2 base0, ImVec2 base1, ImVec2 tip, Rgb fill, float edge) {
    ImVec2 along(base1.x - base0.x, base1.y - base0.y);
    const float len = std::sqrt(along.x * along.x + along.y * along.y);
    along = ImVec2(along.x / len * edge * 1.5f, along.y / len * edge * 1.5f);
    ImVec2 mid((base0.x + base1.x) / 2, (base0.y + base1.y) / 2), out(tip.x - mid.x, tip.y - mid.y);
    const float outLen = std::sqrt(out.x * out.x + out.y * out.y);
    out = ImVec2(out.x / outLen * edge * 1.6f, out.y / outLen * edge * 1.6f);
    p.dl->AddTriangleFilled(At(base0, -along.x, -along.y), At(base1, along.x, along.y), At(tip, out.x, out.y),
                            p(kBrass));
    p.dl->AddTriangleFilled(base0, base1, tip, p(fill));
}

// A walnut panel with a brass edge; the tail, below its left end, points at the bubble button under it (whose
// centre is 50 model pixels in from the panel's left edge).
void PhrasePanel(const Pen& p, const SpriteBox& b) {
    const float edge = 3 * p.scale;
    EdgedPlate(p, b, kWalnut, 14 * p.scale, edge);
    Tail(p, ImVec2(b.x0 + 36 * p.scale, b.y1 - edge), ImVec2(b.x0 + 78 * p.scale, b.y1 - edge),
         ImVec2(b.x0 + 50 * p.scale, b.y1 + 24 * p.scale), kWalnut, edge);
}

// The received phrase: a light bubble whose tail points up the screen, to the far side of the board.
void ReceivedBox(const Pen& p, const SpriteBox& b) {
    const float edge = 3 * p.scale, cx = Mid(b).x;
    EdgedPlate(p, b, kPlate, 16 * p.scale, edge);
    Tail(p, ImVec2(cx + 20 * p.scale, b.y0 + edge), ImVec2(cx - 20 * p.scale, b.y0 + edge),
         ImVec2(cx, b.y0 - 20 * p.scale), kPlate, edge);
}

// The local player's mark: an amber tag pointing up at the side's pieces, with a disc of the side's colour.
Painter LocalMark(Rgb side) {
    return [side](const Pen& p, const SpriteBox& b) {
        const float h = b.y1 - b.y0, cx = Mid(b).x;
        const ImVec2 a(b.x0, b.y0), z(b.x1, b.y1);
        p.dl->AddRectFilled(At(a, 0, 3 * p.scale), At(z, 0, 3 * p.scale), p(Rgb{0, 0, 0}, 0.3f), h / 2);
        p.dl->AddTriangleFilled(ImVec2(cx - 9 * p.scale, b.y0 + 1), ImVec2(cx + 9 * p.scale, b.y0 + 1),
                                ImVec2(cx, b.y0 - 9 * p.scale), p(kAmber));
        p.dl->AddRectFilled(a, z, p(kAmber), h / 2);
        p.dl->AddRect(a, z, p(kInk, 0.6f), h / 2, 0, 1.5f * p.scale);
        const ImVec2 disc(b.x0 + h / 2 + 1 * p.scale, Mid(b).y);
        p.dl->AddCircleFilled(disc, h * 0.32f, p(side), 20);
        p.dl->AddCircle(disc, h * 0.32f, p(kInk), 20, 1.5f * p.scale);
    };
}

// A timer's dial: walnut with a rim and a ring of ticks; the seconds are the text drawn over it.
Painter Dial(Rgb rim, Rgb ticks) {
    return [rim, ticks](const Pen& p, const SpriteBox& b) {
        ImVec2 c = Mid(b);
        float r = Short(b) / 2 * 0.96f;
        p.dl->AddCircleFilled(At(c, 0, r * 0.06f), r, p(Rgb{0, 0, 0}, 0.35f), 48);
        p.dl->AddCircleFilled(c, r, p(rim), 48);
        p.dl->AddCircleFilled(c, r * 0.9f, p(kWalnut, 0.96f), 48);
        for (int i = 0; i < 12; ++i) {
            float a = i * kPi / 6;
            float in = i % 3 == 0 ? 0.68f : 0.75f;
            p.dl->AddLine(At(c, std::cos(a) * r * in, std::sin(a) * r * in),
                          At(c, std::cos(a) * r * 0.83f, std::sin(a) * r * 0.83f), p(ticks, 0.9f),
                          std::max(1.0f, (i % 3 == 0 ? 3.0f : 1.8f) * p.scale));
        }
    };
}

// The queen covered: the queen herself (crimson with a lighter inner ring) under a small ivory crown.
void QueenCover(const Pen& p, const SpriteBox& b) {
    const ImVec2 c = Mid(b);
    const float r = Short(b) / 2 * 0.92f;
    p.dl->AddCircleFilled(At(c, 0, r * 0.1f), r, p(Rgb{0, 0, 0}, 0.35f), 40);
    p.dl->AddCircleFilled(c, r, p(kQueen), 40);
    p.dl->AddCircle(c, r * 0.7f, p(kQueenRing), 40, std::max(1.0f, r * 0.12f));
    p.dl->AddCircle(c, r, p(kInk, 0.7f), 40, std::max(1.0f, r * 0.08f));
    // The crown: a band and three points, inside the inner ring.
    const float w = r * 0.42f, base = c.y + r * 0.22f, band = r * 0.16f, top = c.y - r * 0.3f;
    p.dl->AddRectFilled(ImVec2(c.x - w, base - band), ImVec2(c.x + w, base), p(kIvory));
    for (float x : {-w, 0.0f, w}) {
        const float tip = x == 0.0f ? top - r * 0.08f : top;
        p.dl->AddTriangleFilled(ImVec2(c.x + x - w * 0.42f, base - band + 1), ImVec2(c.x + x + w * 0.42f, base - band + 1),
                                ImVec2(c.x + x, tip), p(kIvory));
    }
}

// ---- by name ----
const std::map<std::string, Painter>& Painters() {
    static const std::map<std::string, Painter> painters = [] {
        std::map<std::string, Painter> m;
        m["speech_bubble"] = Bubble;
        m["close_speech"] = CloseMark;
        m["speech_panel"] = PhrasePanel;
        m["speech_received"] = ReceivedBox;
        // Both sets of phrase pictures look alike: a received phrase shows the picture on the receiver's own
        // button, whichever set that button carries at the time.
        for (const char* suffix : {"", "_android"}) {
            std::string s = suffix;
            m["gotlucky_emoji" + s] = Phrase(Clover, kIvory);
            m["greatshot_emoji" + s] = Phrase(Star, kWalnut);
            m["regrests_emoji" + s] = Phrase(SadFace, kIvory);
            m["cina_emoji" + s] = Phrase(SurprisedFace, kIvory);
        }
        m["local_player_white"] = LocalMark(kWhiteSide);
        m["local_player_black"] = LocalMark(kBlackSide);
        m["turn_timer"] = Dial(kBrass, kAmber);
        m["wait_timer"] = Dial(kQuiet, kBrass);
        m["queen_cover"] = QueenCover;
        return m;
    }();
    return painters;
}

}  // namespace

bool KnowsSprite(const std::string& name) { return Painters().count(name) != 0; }

bool PaintSprite(ImDrawList* dl, const std::string& name, const SpriteBox& box, const engine::Color& tint,
                 float scale) {
    auto it = Painters().find(name);
    if (it == Painters().end()) return false;
    it->second(Pen{dl, std::clamp(tint.a, 0.0f, 1.0f), scale}, box);
    return true;
}

}  // namespace carrom::window
