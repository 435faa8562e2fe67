// One quick-chat phrase button: its phrase, and the send action its button runs.
#pragma once
#include <functional>
#include <string>

#include "core/Common.h"

namespace carrom {

class SpeechItemButton : public Component {
public:
    std::string textmsg;  // the phrase this button sends
    // Where the phrase goes: the online controller's send (the scene's wiring sets it). Kept as a callback so the
    // button needs nothing of the online controller.
    std::function<void(const std::string&)> send_target;

    // The button's action: hands textmsg to the send target. Without one there is nobody to send to: it logs.
    void SendSpeechText();

    bool WantsUpdates() const override { return false; }
};

}  // namespace carrom
