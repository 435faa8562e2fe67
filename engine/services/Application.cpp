// Application services on Linux.
#include "engine/services/Application.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine {

// Keeps process-wide application state in static members and wraps a few filesystem calls.
// DefaultDataPath only builds a path string; the folder itself comes into being through
// EnsureFolder.
std::string Application::persistentDataPath = ".";
bool Application::isMobilePlatform = false;
bool Application::quitRequested = false;
std::vector<std::string> Application::openedAddresses;

void Application::OpenURL(const std::string& address) {
    openedAddresses.push_back(address);
    if (urlHandler) urlHandler(address);
}

std::string Application::DefaultDataPath(const std::string& appName) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An empty variable counts as unset. With HOME=/home/u and the name "x" the result is
    // /home/u/.local/share/x; with neither variable set it is relative to the working directory.
    if (xdg && *xdg) return std::string(xdg) + "/" + appName;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/" + appName;
}

bool Application::EnsureFolder(const std::string& path, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // create_directories also returns false for a folder that already exists, so success is judged
    // by the error code and the path itself.
    if (ec || !std::filesystem::is_directory(path)) {
        if (error) *error = ec ? ec.message() : "not a folder";
        return false;
    }
    return true;
}

bool File::Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool File::Delete(const std::string& path) {
    std::error_code ec;
    // False both when nothing was there and when the removal failed.
    return std::filesystem::remove(path, ec);
}

}  // namespace engine
