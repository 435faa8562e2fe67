// The quick-chat phrase panel: the phrase pictures (two sets) and the four phrase buttons. When it first runs it
// puts the "_android" set on the buttons; a received phrase shows the picture its button carries.
#pragma once
#include <string>

#include "core/Common.h"

namespace carrom {

class SpeechControl : public Component {
public:
    // Picture names (drawn in code by the front end).
    std::string cina_emoji, gotlucky_emoji, greatshot_emoji, regrests_emoji;
    std::string cina_emoji_android, gotlucky_emoji_android, greatshot_emoji_android, regrests_emoji_android;
    std::string speech_image;  // the panel's own picture
    // The phrase buttons (each with an Image).
    GameObject* cina_emoji_button = nullptr;
    GameObject* gotlucky_emoji_button = nullptr;
    GameObject* greatshot_emoji_button = nullptr;
    GameObject* regrests_emoji_button = nullptr;

    void Start() override;
    bool WantsUpdates() const override { return false; }
};

}  // namespace carrom
