// Every picture the online objects name is one the window draws: the bubble's two, the panel's, both sets of
// phrase pictures, the received-phrase box, the player tags and the timer dials. A name the window does not know
// would show as a bare rectangle.
#include <gtest/gtest.h>
#include <imgui.h>

#include <set>
#include <vector>

#include "app/window/Sprites.h"
#include "engine/core/Engine.h"
#include "engine/math/Color.h"
#include "engine/services/Random.h"
#include "engine/ui/UI.h"
#include "online/SpeechControl.h"
#include "scene/OnlineScene.h"
#include "scene/StandardScene.h"
#include "tests/common/TempDataFolder.h"

namespace carrom::testing {
namespace {

void CollectSprites(engine::GameObject* go, std::set<std::string>& out) {
    if (auto* image = go->GetComponent<engine::Image>(); image && !image->sprite.empty()) out.insert(image->sprite);
    for (engine::Transform* child : go->transform.children()) CollectSprites(child->gameObject, out);
}

std::set<std::string> OnlinePictureNames() {
    TempDataFolder data("carrom-online-pictures");
    engine::Random::InitState(1);
    scene::OnlineObjects o;
    engine::Engine engine([&o](engine::Scene& s) {
        scene::BuildStandardScene(s);
        o = scene::BuildOnlineObjects(s, &s.FindAny("Canvas")->transform);
    });
    std::set<std::string> names{o.speech_bubble_image, o.close_speech};
    for (engine::GameObject* root : {o.general_text, o.local_player_indicator_white, o.local_player_indicator_black,
                                     o.counterGO, o.shadowtimer_value, o.speech_bubble_button, o.speech_assets,
                                     o.speech_msg_receiverGO}) {
        CollectSprites(root, names);
    }
    auto* speech = o.speech_assets->GetComponent<SpeechControl>();
    for (const std::string* n : {&speech->cina_emoji, &speech->gotlucky_emoji, &speech->greatshot_emoji,
                                 &speech->regrests_emoji, &speech->cina_emoji_android, &speech->gotlucky_emoji_android,
                                 &speech->greatshot_emoji_android, &speech->regrests_emoji_android,
                                 &speech->speech_image}) {
        names.insert(*n);
    }
    return names;
}

// A headless ImGui frame to draw into: shapes land in the window's draw list, nothing is shown.
class OnlinePicturesTest : public ::testing::Test {
protected:
    OnlinePicturesTest() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1280, 720);
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);  // the font atlas a frame needs
        ImGui::NewFrame();
        ImGui::Begin("pictures");
        dl = ImGui::GetWindowDrawList();
    }
    ~OnlinePicturesTest() override {
        ImGui::End();
        ImGui::EndFrame();
        ImGui::DestroyContext();
    }
    ImDrawList* dl = nullptr;
};

TEST_F(OnlinePicturesTest, EveryNamedPictureIsDrawn) {
    const std::set<std::string> names = OnlinePictureNames();
    ASSERT_GE(names.size(), 15u);  // bubble, close, panel, 8 phrase pictures, box, 2 tags, 2 dials
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(window::KnowsSprite(name));
        const int before = dl->VtxBuffer.Size;
        EXPECT_TRUE(window::PaintSprite(dl, name, {100, 100, 472, 158}, engine::Color::white(), 1.0f));
        EXPECT_GT(dl->VtxBuffer.Size, before) << "nothing drawn";
    }
    const int before = dl->VtxBuffer.Size;
    EXPECT_FALSE(window::PaintSprite(dl, "no_such_picture", {0, 0, 10, 10}, engine::Color::white(), 1.0f));
    EXPECT_FALSE(window::PaintSprite(dl, "", {0, 0, 10, 10}, engine::Color::white(), 1.0f));
    EXPECT_EQ(dl->VtxBuffer.Size, before);
}

// Every picture named anywhere in the standard scene (the in-game markers too, such as the queen-cover one) is
// drawn as a picture, never as the bare box of an unknown name. The turn markers are drawn by the interface
// itself, in the side's colour.
TEST_F(OnlinePicturesTest, EveryPictureTheSceneNamesIsDrawn) {
    TempDataFolder data("carrom-scene-pictures");
    engine::Random::InitState(1);
    engine::Engine engine([](engine::Scene& s) { scene::BuildStandardScene(s); });
    std::set<std::string> names;
    for (const auto& go : engine.scene().objects()) {
        if (auto* image = go->GetComponent<engine::Image>(); image && !image->sprite.empty()) names.insert(image->sprite);
    }
    EXPECT_TRUE(names.count("queen_cover"));
    for (const std::string& name : names) {
        if (name == "turn_white" || name == "turn_black") continue;
        SCOPED_TRACE(name);
        const int before = dl->VtxBuffer.Size;
        EXPECT_TRUE(window::PaintSprite(dl, name, {100, 100, 136, 136}, engine::Color::white(), 1.0f));
        EXPECT_GT(dl->VtxBuffer.Size, before) << "nothing drawn";
    }
}

// A received phrase shows the picture on the receiver's own button, which is the first set until its panel has
// been opened once and the "_android" set after: both sets must look the same, or the two screens would differ.
TEST_F(OnlinePicturesTest, BothPhrasePictureSetsLookTheSame) {
    auto draw = [this](const std::string& name) {
        const int from = dl->VtxBuffer.Size;
        window::PaintSprite(dl, name, {10, 10, 82, 82}, engine::Color::white(), 1.0f);
        std::vector<float> out;
        for (int i = from; i < dl->VtxBuffer.Size; ++i) {
            out.push_back(dl->VtxBuffer[i].pos.x);
            out.push_back(dl->VtxBuffer[i].pos.y);
            out.push_back(static_cast<float>(dl->VtxBuffer[i].col));
        }
        return out;
    };
    for (const char* name : {"cina_emoji", "gotlucky_emoji", "greatshot_emoji", "regrests_emoji"}) {
        std::vector<float> plain = draw(name);
        EXPECT_FALSE(plain.empty()) << name;
        EXPECT_EQ(plain, draw(std::string(name) + "_android")) << name;
    }
    // The four phrases are told apart by their pictures.
    EXPECT_NE(draw("cina_emoji"), draw("regrests_emoji"));
    EXPECT_NE(draw("gotlucky_emoji"), draw("greatshot_emoji"));
}

}  // namespace
}  // namespace carrom::testing
