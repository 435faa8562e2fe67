// Resolving the service address, and the embedded server the first window on a machine starts.
#include "app/OnlineService.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/net/ServiceSettings.h"
#include "server/Server.h"

namespace carrom::app {

namespace {

// The server hosted inside this game, alive until the program ends.
server::EmbeddedServer& Hosted() {
    static server::EmbeddedServer hosted;
    return hosted;
}

bool StartHosted(std::uint16_t port) {
    if (Hosted().running()) return true;
    server::ServerConfig config;
    // Only this machine's windows use it: it does not listen on the network unless a real server is set up.
    config.bind = "127.0.0.1";
    config.port = port;
    config.quiet = true;
    config.service.maxClients = 64;
    config.service.maxRooms = 32;
    std::string error;
    // Failing here usually means another window took the port a moment ago: the connect is tried again there.
    return Hosted().Start(config, error);
}

}  // namespace

void ConfigureOnlineService(const std::string& serverOption, const std::string& dataDir, std::string& warning) {
    net::ServiceSettings& s = net::ServiceSettings::Current();
    s.startLocalServer = StartHosted;
    std::string address = serverOption;
    if (address.empty()) {
        std::filesystem::path file = std::filesystem::path(dataDir) / "online.json";
        std::ifstream in(file);
        if (in) {
            nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
            if (j.is_discarded() || !j.is_object()) {
                warning = file.string() + " is not a JSON object; using this machine's server";
            } else if (j.contains("server")) {
                if (j["server"].is_string()) address = j["server"].get<std::string>();
                else warning = file.string() + ": \"server\" must be a text HOST:PORT; using this machine's server";
            }
        }
        if (!address.empty()) {
            std::string host;
            std::uint16_t port = 0;
            if (!net::ParseAddress(address, host, port)) {
                warning = file.string() + ": \"server\" is not HOST:PORT: " + address + "; using this machine's server";
                address.clear();
            }
        }
    }
    if (!address.empty()) net::ParseAddress(address, s.host, s.port);
}

}  // namespace carrom::app
