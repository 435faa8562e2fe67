// Persistant_GameTracker: one judged turn of the saved match.
#pragma once

#include <memory>
#include <tuple>
#include <vector>

#include "core/records/Binding.h"

namespace carrom {

struct Persistant_GameTracker {
    // Scene names of the pieces pocketed in the turn; a new record starts with an empty list.
    SharedList<NullableString> pocketed_gotis = std::make_shared<std::vector<NullableString>>();
    NullableString shot_taker;  // colour of the player who shot; online matches only
    bool discpotted = false;    // the striker fell into a pocket in the turn

    static constexpr std::string_view kClassName = "Persistant_GameTracker";
    static auto Fields() {
        using R = Persistant_GameTracker;
        return std::make_tuple(records::Field{"pocketed_gotis", &R::pocketed_gotis},
                               records::Field{"shot_taker", &R::shot_taker},
                               records::Field{"discpotted", &R::discpotted});
    }
};

}  // namespace carrom
