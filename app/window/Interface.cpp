// The interface model through Dear ImGui: one full-screen, see-through window; each object of a canvas is drawn
// at its screen rect in tree order, so children draw over their parents as in the model.
//
// Sections: set-up | pointer ownership | drawing one object | the frame
#include "app/window/Interface.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "app/window/Sprites.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace carrom::window {

using namespace engine;

namespace {

// Init loads both faces from these fixed paths. Neither has to exist: a missing regular face gives
// way to ImGui's built-in font, and a missing bold one to whatever regular_ became.
const char* kFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Packs a model colour for the draw list. alphaScale weakens only the opacity, so a glow can share
// its ring's colour: alpha 1 with a scale of 0.35 gives alpha 0.35.
ImU32 ToImColor(const Color& c, float alphaScale = 1.0f) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * alphaScale));
}

// Text being typed, per field, until the edit ends (then it goes to the model in one SetText call).
std::map<const InputField*, std::string> gEditing;

// ImGui calls this after each edit of the field, with UserData pointing at the field's character
// limit; zero or less means no limit. The lengths compared are bytes, not characters. If the limit
// leaves 4 bytes of a 6-byte text, DeleteChars(4, 2) removes the tail. The cut goes through
// DeleteChars because ImGui keeps its own length and cursor for the buffer.
int LimitChars(ImGuiInputTextCallbackData* data) {
    int limit = *static_cast<int*>(data->UserData);
    if (limit <= 0) return 0;
    std::string cut = TruncateUtf8(std::string(data->Buf, static_cast<size_t>(data->BufTextLen)), limit);
    if (static_cast<int>(cut.size()) < data->BufTextLen) {
        data->DeleteChars(static_cast<int>(cut.size()), data->BufTextLen - static_cast<int>(cut.size()));
    }
    return 0;
}

}  // namespace

// ---- set-up ----

Interface::~Interface() {
    // ready_ is set only once both back ends have started, so nothing is shut down that did not
    // start. The back ends go before the context because they keep their state in it.
    if (!ready_) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    gEditing.clear();
}

bool Interface::Init(SDL_Window* window, SDL_GLContext context, std::string& error) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of the interface is saved between runs
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavNoCaptureKeyboard;
    if (!ImGui_ImplSDL2_InitForOpenGL(window, context)) {
        error = "the interface's SDL back end did not start";
        return false;
    }
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error = "the interface's OpenGL back end did not start";
        return false;
    }
    // From here on the destructor has back ends to shut down. A missing font is not a failure, so
    // the steps below no longer return false.
    ready_ = true;
    // One large atlas size; texts and controls are drawn scaled from it to the window's height.
    regular_ = io.Fonts->AddFontFromFileTTF(kFontRegular, fontPixels_);
    if (!regular_) {
        Debug::Log(std::string("interface: cannot load the font ") + kFontRegular + "; using the built-in one");
        regular_ = io.Fonts->AddFontDefault();
        // controlFont divides by fontPixels_, so it must match the size of the font really loaded.
        // Control text of 26 pixels needs a scale of 2 from a 13-pixel font, but about 0.54 from a
        // 48-pixel one.
        fontPixels_ = 13;
    }
    bold_ = io.Fonts->AddFontFromFileTTF(kFontBold, fontPixels_);
    if (!bold_) bold_ = regular_;
    // Controls are drawn in this font; labels choose between regular_ and bold_ themselves.
    io.FontDefault = regular_;

    ImGuiStyle& style = ImGui::GetStyle();
    ImGui::StyleColorsDark(&style);
    // Without padding or border the full-screen window's content can reach the very edges of the
    // screen.
    style.WindowPadding = ImVec2(0, 0);
    style.WindowBorderSize = 0;
    style.FrameRounding = 10;
    style.GrabRounding = 10;
    style.PopupRounding = 8;
    style.FrameBorderSize = 1;
    style.Colors[ImGuiCol_FrameBg] = ImVec4(0.16f, 0.11f, 0.08f, 0.85f);
    style.Colors[ImGuiCol_FrameBgHovered] = ImVec4(0.26f, 0.18f, 0.12f, 0.9f);
    style.Colors[ImGuiCol_FrameBgActive] = ImVec4(0.32f, 0.22f, 0.14f, 0.95f);
    style.Colors[ImGuiCol_SliderGrab] = ImVec4(0.93f, 0.78f, 0.45f, 1);
    style.Colors[ImGuiCol_SliderGrabActive] = ImVec4(1.0f, 0.88f, 0.55f, 1);
    style.Colors[ImGuiCol_CheckMark] = ImVec4(0.95f, 0.82f, 0.5f, 1);
    style.Colors[ImGuiCol_Header] = ImVec4(0.45f, 0.3f, 0.18f, 0.8f);
    style.Colors[ImGuiCol_HeaderHovered] = ImVec4(0.55f, 0.38f, 0.22f, 0.9f);
    style.Colors[ImGuiCol_PopupBg] = ImVec4(0.12f, 0.09f, 0.07f, 1.0f);  // an open list hides what is under it
    style.Colors[ImGuiCol_Border] = ImVec4(0.6f, 0.45f, 0.3f, 0.6f);
    style.Colors[ImGuiCol_Button] = ImVec4(0.45f, 0.3f, 0.18f, 0.9f);
    style.Colors[ImGuiCol_ButtonHovered] = ImVec4(0.58f, 0.4f, 0.24f, 0.95f);
    style.Colors[ImGuiCol_ButtonActive] = ImVec4(0.68f, 0.48f, 0.28f, 1);
    style.Colors[ImGuiCol_HeaderActive] = ImVec4(0.68f, 0.48f, 0.28f, 1);
    style.Colors[ImGuiCol_TextSelectedBg] = ImVec4(0.8f, 0.6f, 0.3f, 0.45f);
    return true;
}

void Interface::ProcessEvent(const SDL_Event& e) {
    if (!ready_) return;
    ImGui_ImplSDL2_ProcessEvent(&e);
    // Keys for an open list, kept from the event itself: a press and release within one frame still counts.
    if (e.type == SDL_KEYDOWN) keysDown_.push_back(e.key.keysym.sym);
    // The pointer as the window's events give it, the same the game gets: the back end reads the desktop's global
    // pointer state, which a warped or synthetic pointer (and some desktops) leave stale.
    if (e.type == SDL_MOUSEMOTION) pointer_ = ImVec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
        pointer_ = ImVec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
    if (e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) pointerKnown_ = true;
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_LEAVE) pointerKnown_ = false;
}

// ---- pointer ownership ----

bool Interface::WantsPointer(float x, float y) const {
    if (activeItem_ || listWasOpen_) return true;  // a press beside an open list only closes it
    float ty = static_cast<float>(screenHeight_) - y;
    for (const Box& b : controls_) {
        if (x >= b.x0 && x <= b.x1 && ty >= b.y0 && ty <= b.y1) return true;
    }
    return false;
}

bool Interface::Typing() const { return ready_ && (ImGui::GetIO().WantTextInput || listWasOpen_); }

// Buttons outside 0 to 2 count as not held, and the range test comes before the array is indexed.
bool Interface::Held(int button) const {
    // ImGui numbers its buttons 0 left, 1 right, 2 middle, as the game does.
    return ready_ && button >= 0 && button < 3 && ImGui::GetIO().MouseDown[button];
}

// ---- covers ----

namespace {
Rect ScreenRectOf(const RectTransform& rt, int sw, int sh) {
    return rt.ScreenRect(static_cast<float>(sw), static_cast<float>(sh));
}
}  // namespace

// Walks the tree exactly as DrawObject does: the same early return, one number taken per active
// object whether or not it has a rect, parent before children. An object therefore gets the same
// order in both walks, which Covered depends on. A change to the walk in one must be made in the
// other.
void Interface::CollectCovers(GameObject* go, int sw, int sh) {
    if (go->destroyed || !go->activeSelf()) return;
    const int order = order_++;
    auto* rt = go->GetComponent<RectTransform>();
    auto* image = go->GetComponent<Image>();
    // A see-through image does not count as a cover: at alpha 0.5 the controls beneath it stay
    // usable.
    if (rt && image && image->enabled && image->raycastTarget && image->color.a >= 0.99f) {
        Rect r = ScreenRectOf(*rt, sw, sh);
        // Flips the rect to a top-left origin. With a screen height of 720, a rect at y = 100 with
        // height 50 gets its top at 570 and its bottom at 620.
        float top = static_cast<float>(sh) - (r.y + r.height);
        covers_.push_back({order, {r.x, top, r.x + r.width, top + r.height}, go});
    }
    for (Transform* child : go->transform.children()) CollectCovers(child->gameObject, sw, sh);
}

// Tests the point under the pointer, not the whole control, so a half-covered control still works
// in the part that shows.
bool Interface::Covered(const GameObject* control, int order) const {
    const ImVec2 m = ImGui::GetIO().MousePos;
    for (const Cover& c : covers_) {
        // Covers drawn earlier lie beneath the control, such as the panel it stands on. An equal
        // order is the control's own image, which must not block it either.
        if (c.order <= order || m.x < c.box.x0 || m.x > c.box.x1 || m.y < c.box.y0 || m.y > c.box.y1) continue;
        bool own = false;  // a part of the control itself (its label's backing, an icon on it)
        // Climbs from the cover through its parents; meeting the control on the way means that the
        // cover belongs to it.
        for (const Transform* t = &c.object->transform; t && !own; t = t->parent()) own = t->gameObject == control;
        if (!own) return true;
    }
    return false;
}

// ---- drawing one object ----

void Interface::DrawObject(GameObject* go, float scale, int sw, int sh) {
    if (go->destroyed || !go->activeSelf()) return;
    const int order = order_++;
    auto* rt = go->GetComponent<RectTransform>();
    if (rt) {
        Rect r = rt->ScreenRect(static_cast<float>(sw), static_cast<float>(sh));
        // Model rects are bottom-left; ImGui's top-left.
        ImVec2 p0(r.x, static_cast<float>(sh) - (r.y + r.height));
        ImVec2 p1(r.x + r.width, static_cast<float>(sh) - r.y);
        ImVec2 size(std::max(r.width, 1.0f), std::max(r.height, 1.0f));
        ImDrawList* dl = ImGui::GetWindowDrawList();
        ImGui::PushID(go);
        auto controlFont = [&](float frameHeight) {
            // The control's text fills about half its height; at least a finger's width in the model's pixels.
            float px = std::max(frameHeight * 0.5f, 14.0f * scale);
            ImGui::SetWindowFontScale(px / fontPixels_);
            ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                                ImVec2(10 * scale, std::max(0.0f, (frameHeight - px) / 2)));
            ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, std::max(frameHeight * 0.8f, 24.0f * scale));
        };
        auto endControlFont = [] {
            ImGui::PopStyleVar(2);
            ImGui::SetWindowFontScale(1.0f);
        };
        auto remember = [&] {
            controlsNext_.push_back({p0.x, p0.y, p1.x, p1.y});
        };

        auto* image = go->GetComponent<Image>();
        if (image && image->enabled) {
            // Small images are rounded; a large panel only at its corners, a full-screen one not at all.
            bool full = size.x >= sw - 1 && size.y >= sh - 1;
            const float rounding = full ? 0.0f : std::min(std::min(size.x, size.y) * 0.18f, 14.0f * scale);
            if (PaintSprite(dl, image->sprite, SpriteBox{p0.x, p0.y, p1.x, p1.y}, image->color, scale)) {
                // a named picture (app/window/Sprites.cpp)
            } else if (image->sprite == "turn_white" || image->sprite == "turn_black") {
                // The turn marker: a disc in the side's own colour. A tint other than white marks the side to
                // move: a glowing ring of the tint around the disc, which reads on white and on black alike
                // (tinting the disc itself would leave a black disc black).
                bool white = image->sprite == "turn_white";
                Color base = white ? Color(0.97f, 0.95f, 0.9f) : Color(0.08f, 0.07f, 0.07f);
                base.a = image->color.a;
                const Color& tint = image->color;
                const bool lit = tint.r < 0.98f || tint.g < 0.98f || tint.b < 0.98f;
                ImVec2 centre((p0.x + p1.x) / 2, (p0.y + p1.y) / 2);
                float radius = std::min(size.x, size.y) * (lit ? 0.36f : 0.42f);
                if (lit) {
                    const Color ring(tint.r, tint.g, tint.b, tint.a);
                    dl->AddCircleFilled(centre, radius * 1.32f, ToImColor(ring, 0.35f), 48);
                    dl->AddCircle(centre, radius * 1.18f, ToImColor(ring), 48, 5 * scale);
                }
                dl->AddCircleFilled(ImVec2(centre.x + 2 * scale, centre.y + 3 * scale), radius, IM_COL32(0, 0, 0, 90), 48);
                dl->AddCircleFilled(centre, radius, ToImColor(base), 48);
                dl->AddCircle(centre, radius * 0.72f, white ? IM_COL32(0, 0, 0, 50) : IM_COL32(255, 255, 255, 50), 48,
                              2 * scale);
                dl->AddCircle(centre, radius, white ? IM_COL32(60, 50, 40, 200) : IM_COL32(200, 190, 170, 200), 48,
                              2 * scale);
            } else {
                ImVec2 q1 = p1;
                if (image->fillAmount < 1.0f) q1.x = p0.x + (p1.x - p0.x) * std::clamp(image->fillAmount, 0.0f, 1.0f);
                dl->AddRectFilled(p0, q1, ToImColor(image->color), rounding);
            }
        }

        // Under a panel drawn later, a control takes no pointer where the panel covers it; while a list is open
        // it is on top: no other control takes the pointer (a click beside the list only closes it).
        const bool covered = listWasOpen_ || Covered(go, order);
        if (covered) ImGui::PushItemFlag(ImGuiItemFlags_Disabled, true);

        if (auto* button = go->GetComponent<Button>(); button && button->enabled) {
            bool usable = button->Usable();
            ImGui::SetCursorScreenPos(p0);
            bool clicked = ImGui::InvisibleButton("##button", size);
            float rounding = std::min(std::min(size.x, size.y) * 0.18f, 14.0f * scale);
            if (!image) dl->AddRectFilled(p0, p1, IM_COL32(60, 42, 28, 220), rounding);
            if (!usable) dl->AddRectFilled(p0, p1, IM_COL32(20, 20, 20, 110), rounding);
            else if (ImGui::IsItemActive()) dl->AddRectFilled(p0, p1, IM_COL32(0, 0, 0, 60), rounding);
            else if (ImGui::IsItemHovered()) dl->AddRectFilled(p0, p1, IM_COL32(255, 255, 255, 40), rounding);
            if (clicked) calls_.push_back([button] { button->Press(); });  // Press refuses when not usable
            remember();
        }

        if (auto* slider = go->GetComponent<Slider>(); slider && slider->enabled) {
            ImGui::SetCursorScreenPos(p0);
            ImGui::PushItemWidth(size.x);
            controlFont(size.y);
            ImGui::BeginDisabled(!slider->Usable());
            bool changed = false;
            float value = slider->value();
            if (slider->wholeNumbers) {
                int v = static_cast<int>(std::lround(value));
                changed = ImGui::SliderInt("##slider", &v, static_cast<int>(std::lround(slider->minValue)),
                                           static_cast<int>(std::lround(slider->maxValue)), "%d");
                value = static_cast<float>(v);
            } else {
                changed = ImGui::SliderFloat("##slider", &value, slider->minValue, slider->maxValue, "");
            }
            ImGui::EndDisabled();
            endControlFont();
            ImGui::PopItemWidth();
            if (changed) calls_.push_back([slider, value] { slider->SetValue(value); });
            remember();
        }

        if (auto* toggle = go->GetComponent<Toggle>(); toggle && toggle->enabled) {
            ImGui::SetCursorScreenPos(p0);
            float box = std::min(size.x, size.y);
            controlFont(box);
            ImGui::BeginDisabled(!toggle->Usable());
            bool on = toggle->isOn();
            bool changed = ImGui::Checkbox("##toggle", &on);
            ImGui::EndDisabled();
            endControlFont();
            if (changed) calls_.push_back([toggle, on] { toggle->SetIsOn(on); });
            remember();
        }

        if (auto* dropdown = go->GetComponent<Dropdown>(); dropdown && dropdown->enabled) {
            ImGui::SetCursorScreenPos(p0);
            ImGui::PushItemWidth(size.x);
            controlFont(size.y);
            ImGui::BeginDisabled(!dropdown->Usable());
            int current = dropdown->value();
            const char* preview = current >= 0 && current < static_cast<int>(dropdown->options.size())
                                      ? dropdown->options[static_cast<size_t>(current)].c_str()
                                      : "";
            if (ImGui::BeginCombo("##dropdown", preview)) {
                // The open list is a window of its own above everything: what covers the closed control does not
                // cover its rows.
                ImGui::PushItemFlag(ImGuiItemFlags_Disabled, false);  // Begin hands the flags on: set them anew
                listOpen_ = true;
                const int count = static_cast<int>(dropdown->options.size());
                if (openList_ != dropdown) {
                    openList_ = dropdown;
                    listRow_ = std::clamp(current, 0, std::max(count - 1, 0));
                }
                // The keyboard works in the open list: arrows move the highlight, Return picks, Escape closes.
                bool pick = false;
                for (SDL_Keycode key : keys_) {
                    if (key == SDLK_DOWN) listRow_ = std::min(listRow_ + 1, count - 1);
                    if (key == SDLK_UP) listRow_ = std::max(listRow_ - 1, 0);
                    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) pick = true;
                    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) ImGui::CloseCurrentPopup();
                }
                const ImVec2 mouse = ImGui::GetIO().MousePos;
                const bool mouseMoved = ImGui::GetIO().MouseDelta.x != 0 || ImGui::GetIO().MouseDelta.y != 0;
                ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0.0f, 0.5f));
                for (int i = 0; i < count; ++i) {
                    ImGui::PushID(i);
                    // The highlighted row (under the pointer, or moved to with the keys) is drawn selected.
                    const bool clicked = ImGui::Selectable(dropdown->options[static_cast<size_t>(i)].c_str(),
                                                           i == listRow_, 0, ImVec2(0, size.y * 0.9f));
                    const ImVec2 r0 = ImGui::GetItemRectMin(), r1 = ImGui::GetItemRectMax();
                    if (mouseMoved && mouse.x >= r0.x && mouse.x < r1.x && mouse.y >= r0.y && mouse.y < r1.y)
                        listRow_ = i;
                    if (clicked) calls_.push_back([dropdown, i] { dropdown->SetValue(i); });
                    ImGui::PopID();
                }
                ImGui::PopStyleVar();
                if (pick && listRow_ >= 0 && listRow_ < count) {
                    calls_.push_back([dropdown, row = listRow_] { dropdown->SetValue(row); });
                    ImGui::CloseCurrentPopup();
                }
                ImVec2 wp = ImGui::GetWindowPos(), ws = ImGui::GetWindowSize();
                controlsNext_.push_back({wp.x, wp.y, wp.x + ws.x, wp.y + ws.y});
                ImGui::PopItemFlag();
                ImGui::EndCombo();
            }
            ImGui::EndDisabled();
            endControlFont();
            ImGui::PopItemWidth();
            remember();
        }

        if (auto* field = go->GetComponent<InputField>(); field && field->enabled) {
            ImGui::SetCursorScreenPos(p0);
            ImGui::PushItemWidth(size.x);
            controlFont(size.y);
            ImGui::BeginDisabled(!field->Usable());
            auto it = gEditing.find(field);
            std::string text = it != gEditing.end() ? it->second : field->text();
            int limit = field->characterLimit;
            ImGui::InputTextWithHint("##field", field->placeholder.c_str(), &text, ImGuiInputTextFlags_CallbackEdit,
                                     LimitChars, &limit);
            if (ImGui::IsItemActive()) {
                gEditing[field] = text;
            } else {
                if (ImGui::IsItemDeactivatedAfterEdit()) calls_.push_back([field, text] { field->SetText(text); });
                gEditing.erase(field);
            }
            ImGui::EndDisabled();
            endControlFont();
            ImGui::PopItemWidth();
            remember();
        }

        if (covered) ImGui::PopItemFlag();

        if (auto* label = go->GetComponent<Text>(); label && label->enabled && !label->text.empty()) {
            ImFont* font = label->bold ? bold_ : regular_;
            float px = static_cast<float>(label->fontSize) * scale;
            // Lines one by one, each placed by the alignment; a line too wide for the rect wraps at a word, and
            // each of its parts is placed by the alignment too (a centred notice stays centred on two lines).
            std::vector<std::string> lines;
            std::stringstream ss(label->text);
            const float wrap = size.x;
            for (std::string line; std::getline(ss, line);) {
                const char* b = line.c_str();
                const char* e = b + line.size();
                if (b == e) lines.emplace_back();
                while (b < e) {
                    const char* cut = font->CalcWordWrapPositionA(px / font->FontSize, b, e, wrap);
                    if (cut <= b) cut = e;  // one word wider than the rect: it stays whole
                    const char* end = cut;
                    while (end > b && end[-1] == ' ') --end;
                    lines.emplace_back(b, end);
                    b = cut;
                    while (b < e && *b == ' ') ++b;
                }
            }
            std::vector<ImVec2> sizes;
            float total = 0;
            for (const auto& line : lines) {
                ImVec2 s = font->CalcTextSizeA(px, FLT_MAX, 0.0f, line.c_str());
                if (line.empty()) s.y = px;
                sizes.push_back(s);
                total += s.y;
            }
            int a = static_cast<int>(label->alignment);
            int col = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
            float y = row == 0 ? p0.y : row == 1 ? (p0.y + p1.y - total) / 2 : p1.y - total;
            ImU32 colour = ToImColor(label->color);
            for (size_t i = 0; i < lines.size(); ++i) {
                float x = col == 0 ? p0.x : col == 1 ? (p0.x + p1.x - sizes[i].x) / 2 : p1.x - sizes[i].x;
                dl->AddText(font, px, ImVec2(std::floor(x + 1.5f * scale), std::floor(y + 1.5f * scale)),
                            IM_COL32(0, 0, 0, static_cast<int>(110 * label->color.a)), lines[i].c_str());
                dl->AddText(font, px, ImVec2(std::floor(x), std::floor(y)), colour, lines[i].c_str());
                y += sizes[i].y;
            }
        }
        ImGui::PopID();
    }
    for (Transform* child : go->transform.children()) DrawObject(child->gameObject, scale, sw, sh);
}

// ---- the frame ----

void Interface::Paint() {
    // Uses the draw data of the last Render, which stays valid until the next NewFrame.
    if (ready_) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void Interface::Draw(Scene& scene, int sw, int sh) {
    if (!ready_) return;
    screenHeight_ = sh;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    if (pointerKnown_) ImGui::GetIO().MousePos = pointer_;
    ImGui::NewFrame();
    keys_.swap(keysDown_);
    keysDown_.clear();

    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                             ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoNav;
    ImGui::Begin("##canvas", nullptr, flags);
    controlsNext_.clear();
    listOpen_ = false;

    std::vector<std::pair<int, GameObject*>> canvases;
    for (const auto& go : scene.objects()) {
        if (go->destroyed || !go->activeInHierarchy()) continue;
        if (auto* c = go->GetComponent<Canvas>(); c && c->enabled) canvases.push_back({c->sortingOrder, go.get()});
    }
    std::stable_sort(canvases.begin(), canvases.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    covers_.clear();
    order_ = 0;
    for (auto& [order, go] : canvases) CollectCovers(go, sw, sh);
    // A press on a panel is the interface's, even away from its controls.
    for (const Cover& c : covers_) controlsNext_.push_back(c.box);
    order_ = 0;
    for (auto& [order, go] : canvases) {
        float scale = go->GetComponent<Canvas>()->ScaleFor(static_cast<float>(sw), static_cast<float>(sh));
        DrawObject(go, scale, sw, sh);
    }
    activeItem_ = ImGui::IsAnyItemActive();
    if (!listOpen_) openList_ = nullptr;
    listWasOpen_ = listOpen_;
    ImGui::End();
    ImGui::Render();
    // What the interface looks like this frame, to tell whether it changed since the last one drawn.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t bytes) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < bytes; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    const ImDrawData* dd = ImGui::GetDrawData();
    for (int i = 0; dd && i < dd->CmdListsCount; ++i) {
        const ImDrawList* list = dd->CmdLists[i];
        mix(list->VtxBuffer.Data, static_cast<size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
        mix(list->IdxBuffer.Data, static_cast<size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& cmd : list->CmdBuffer) mix(&cmd.ClipRect, sizeof cmd.ClipRect);
    }
    changed_ = h != lastLook_;
    lastLook_ = h;
    controls_.swap(controlsNext_);

    // The model's calls, after the interface is built: an action may change or rebuild the interface.
    auto calls = std::move(calls_);
    calls_.clear();
    for (auto& call : calls) call();
}

}  // namespace carrom::window
