// Short notices to the player: about the game's files (a damaged file set aside, saves failing and working again)
// and a few about play (the rack turn ended by a tap):
// a line in the interface shown for a few seconds, one after another.
#pragma once
#include <deque>
#include <string>

#include "core/Common.h"
#include "core/SharedState.h"
#include "engine/core/StateRegistry.h"
#include "engine/ui/UI.h"

namespace carrom {

class Notice : public Component {
public:
    static constexpr float kShownSeconds = 4.0f;

    // The state dump shows no notice as null, and the seconds left as they are.
    static Json ShowingJson(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }
    static Json RemainingJson(const float& seconds) { return seconds; }
    // Class-wide, so that a notice posted just before a scene reload is still shown after it: field, first value,
    // scene references (core/SharedState.h).
    static SharedState& Shared() {
        static SharedState s("Notice");
        return s;
    }
    static inline auto& showing = Shared().Value<std::string>("showing", Blank, ShowingJson);  // on screen, or empty
    static inline auto& remaining = Shared().Value<float>("remaining", 0.0f, RemainingJson);   // its seconds left
    static inline auto& queued = Shared().Value<std::deque<std::string>>("queued");             // posted, not yet shown

    // Scene references.
    GameObject* panel = nullptr;  // the notice's background, hidden while there is nothing to say
    Text* label = nullptr;

    // Queues a notice; the same text already waiting or on screen is not queued twice.
    static void Post(const std::string& text);
    // Takes a notice back, waiting or on screen (what it said is no longer so).
    static void Withdraw(const std::string& text);

    void Start() override;
    void Update() override;


private:
    void Show();
};

}  // namespace carrom
