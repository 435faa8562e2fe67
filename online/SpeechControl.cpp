// The phrase panel's first run: the "_android" pictures go on the phrase buttons.
#include "online/SpeechControl.h"

#include "engine/ui/UI.h"

namespace carrom {

void SpeechControl::Start() {
    auto put = [](GameObject* button, const std::string& picture) {
        if (!button) return;
        if (auto* image = button->GetComponent<Image>()) image->sprite = picture;
    };
    put(cina_emoji_button, cina_emoji_android);
    put(gotlucky_emoji_button, gotlucky_emoji_android);
    put(greatshot_emoji_button, greatshot_emoji_android);
    put(regrests_emoji_button, regrests_emoji_android);
}

}  // namespace carrom
