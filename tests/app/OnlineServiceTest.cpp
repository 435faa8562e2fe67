// Where the game looks for the room service: --server, else online.json in the data folder, else this machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/OnlineService.h"
#include "app/Options.h"
#include "engine/net/ServiceSettings.h"
#include "tests/common/TempDataFolder.h"

namespace carrom::app {
namespace {

// Checks how the address of the online service is chosen, in two stages. ParseOptions must first
// accept or refuse the text after --server; then ConfigureOnlineService gets an option text and a
// folder, and its result is read back from the settings that ServiceSettings::Current() refers to.
// Those settings and online.json both outlive a table row, so the second test resets them before
// each call.
TEST(OnlineService, TheServerOptionTakesHostAndPortOnly) {
    struct Case {
        const char* value;
        bool ok;
    };
    for (auto [value, ok] : std::vector<Case>{{"example.org:41207", true}, {"10.0.0.2:1", true},
                                              {"example.org", false}, {":41207", false}, {"host:", false},
                                              {"host:0", false}, {"host:65536", false}, {"host:12x", false}}) {
        std::vector<std::string> args{"carrom", "--server", value};
        // The pointers lead into the strings of args, so args must stay alive and unchanged until
        // ParseOptions returns.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        Options o;
        std::string error;
        EXPECT_EQ(ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error), ok) << value;
        if (ok) {
            EXPECT_EQ(o.server, value);
        } else {
            EXPECT_NE(error.find("--server: not HOST:PORT"), std::string::npos) << error;
        }
    }
}

TEST(OnlineService, OptionThenSettingThenThisMachine) {
    carrom::testing::TempDataFolder folder("online-service");
    std::filesystem::path dir = engine::Application::persistentDataPath;
    struct Case {
        const char* what;
        const char* option;
        const char* file;  // nullptr: no online.json
        const char* host;
        std::uint16_t port;
        const char* warning;  // part of the warning, or "" for none
    };
    // A missing file or entry falls back to this machine silently; a file that is there but
    // unusable falls back too, with a warning.
    std::vector<Case> cases{
        {"nothing set", "", nullptr, "127.0.0.1", net::kDefaultPort, ""},
        {"the setting", "", R"({"server": "play.example.org:5000"})", "play.example.org", 5000, ""},
        {"the option over the setting", "10.0.0.9:7000", R"({"server": "play.example.org:5000"})", "10.0.0.9", 7000, ""},
        {"a file without the entry", "", R"({"other": 1})", "127.0.0.1", net::kDefaultPort, ""},
        {"a broken file", "", "{not json", "127.0.0.1", net::kDefaultPort, "is not a JSON object"},
        {"a number for the server", "", R"({"server": 5})", "127.0.0.1", net::kDefaultPort, "must be a text"},
        {"a bad address", "", R"({"server": "nowhere"})", "127.0.0.1", net::kDefaultPort, "is not HOST:PORT: nowhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this reset a row could pass or fail on the address left by the row before: row
        // two leaves play.example.org:5000, and row four expects 127.0.0.1.
        net::ServiceSettings::Current() = {};
        std::filesystem::remove(dir / "online.json");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // it is read.
        if (c.file) std::ofstream(dir / "online.json") << c.file;
        std::string warning;
        ConfigureOnlineService(c.option, dir.string(), warning);
        const auto& s = net::ServiceSettings::Current();
        EXPECT_EQ(s.host, c.host);
        EXPECT_EQ(s.port, c.port);
        EXPECT_TRUE(s.startLocalServer) << "the game can host the server itself";
        // An empty text starts with its terminating NUL, which selects the branch that wants no
        // warning.
        if (*c.warning) {
            EXPECT_NE(warning.find(c.warning), std::string::npos) << warning;
        } else {
            EXPECT_TRUE(warning.empty()) << warning;
        }
        if (c.file) {
            std::ifstream in(dir / "online.json");
            std::string kept((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(kept, c.file) << "the file is left as it was";
        }
    }
}

}  // namespace
}  // namespace carrom::app
