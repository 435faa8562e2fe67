// Application services: the private data folder, quitting, opening an address, vibration, platform facts.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct Application {
    // The private data folder (no trailing slash); files are named by appending "/Name.dat".
    static std::string persistentDataPath;
    static bool isMobilePlatform;
    static bool quitRequested;
    static std::vector<std::string> openedAddresses;  // every address asked to open, for tests

    static void Quit() { quitRequested = true; }
    // Opens an address in the desktop's browser when a front end set a handler; always recorded.
    static void OpenURL(const std::string& address);
    static inline std::function<void(const std::string&)> urlHandler;

    // $XDG_DATA_HOME/carrom, else ~/.local/share/carrom; created when missing.
    static std::string DefaultDataPath(const std::string& appName);
    static bool EnsureFolder(const std::string& path, std::string* error);
};

struct Handheld {
    static inline int vibrations = 0;
    static void Vibrate() { ++vibrations; }
};

// Files in the data folder: the few operations the game needs.
struct File {
    static bool Exists(const std::string& path);
    static bool Delete(const std::string& path);
};

}  // namespace engine
