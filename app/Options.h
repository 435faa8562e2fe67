// Command-line options of the game program.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace carrom::app {

struct Options {
    bool headless = false;
    std::string dataDir;          // empty: the default private data folder
    std::optional<std::uint64_t> seed;
    std::optional<long> frames;   // stop after this many frames
    std::string script;           // automation script to run
    std::string dump;             // write the state dump here at the end
    std::string server;           // HOST:PORT of the room service; empty: the setting, else this machine
    int width = 1280, height = 720;
    bool help = false;
    bool version = false;
};

// Parses argv; on a bad option returns false with a message naming it.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
const char* Usage();
// "carrom VERSION" and a newline.
const char* VersionText();

}  // namespace carrom::app
