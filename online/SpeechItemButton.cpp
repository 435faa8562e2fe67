// The phrase button's send action.
#include "online/SpeechItemButton.h"

#include "engine/core/Engine.h"

namespace carrom {

void SpeechItemButton::SendSpeechText() {
    if (!send_target) {
        Debug::Log("quick chat: the phrase button has no send target");
        return;
    }
    send_target(textmsg);
}

}  // namespace carrom
