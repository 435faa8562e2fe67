// Short notices to the player about the game's files (a damaged file set aside, saves failing and working again):
// a line in the interface shown for a few seconds, one after another.
#pragma once
#include <deque>
#include <string>

#include "core/Common.h"

namespace carrom {

class Notice : public Component {
public:
    static constexpr float kShownSeconds = 4.0f;

    // Class-wide, so that a notice posted just before a scene reload is still shown after it.
    static inline std::deque<std::string> queued;  // posted, not yet shown
    static inline std::string showing;             // the notice on screen, or empty
    static inline float remaining = 0;             // its seconds left

    // Scene references.
    GameObject* panel = nullptr;  // the notice's background, hidden while there is nothing to say
    Text* label = nullptr;

    // Queues a notice; the same text already waiting or on screen is not queued twice.
    static void Post(const std::string& text);

    void Start() override;
    void Update() override;

    static void ResetProcess();
    static void DumpState(Json& out);

private:
    void Show();
};

}  // namespace carrom
