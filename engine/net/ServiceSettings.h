// Where the game's online play finds the room service: this machine and our port unless the player points it
// elsewhere. The front end fills it at start-up; the online controller builds its client from it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/net/Client.h"

namespace carrom::net {

struct ServiceSettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = kDefaultPort;
    std::string appId = "carrom";
    // Starts the server inside the game when none answers on this machine (see ClientSettings).
    std::function<bool(std::uint16_t port)> startLocalServer;

    // The settings the running game uses.
    static ServiceSettings& Current() {
        static ServiceSettings settings;
        return settings;
    }
    ClientSettings ForClient(const std::string& nickname) const {
        ClientSettings s;
        s.appId = appId;
        s.nickname = nickname;
        s.startLocalServer = startLocalServer;
        return s;
    }
};

}  // namespace carrom::net
