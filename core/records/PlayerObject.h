// PlayerObject: one player of a match (name, kind and colour), shared by reference between match records.
#pragma once

#include <memory>
#include <tuple>

#include "core/records/Binding.h"

namespace carrom {

struct PlayerObject {
    NullableString displayname;   // never set; always absent
    NullableString playername;    // "player1", "player2" or "AI"
    NullableString playertype;    // "player" or "AI"
    NullableString playerColour;  // "white" or "black"

    // A player with its name, kind and colour (the display name stays absent).
    static std::shared_ptr<PlayerObject> Make(const char* name, const char* type, const char* colour) {
        auto p = std::make_shared<PlayerObject>();
        p->playername = name;
        p->playertype = type;
        p->playerColour = colour;
        return p;
    }

    static constexpr std::string_view kClassName = "PlayerObject";
    static auto Fields() {
        using R = PlayerObject;
        return std::make_tuple(
            records::Field{"displayname", &R::displayname}, records::Field{"playername", &R::playername},
            records::Field{"playertype", &R::playertype}, records::Field{"playerColour", &R::playerColour});
    }
};

}  // namespace carrom
