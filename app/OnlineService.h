// The game's room service address: --server HOST:PORT, else the "server" entry of online.json in the data folder,
// else this machine and our port, where the game hosts the server itself if none answers.
#pragma once
#include <string>

namespace carrom::app {

// Reads online.json in `dataDir` (if there is one) and sets the service address the game uses. A bad file is
// reported in `warning` and the default is used; the file is left as it was.
void ConfigureOnlineService(const std::string& serverOption, const std::string& dataDir, std::string& warning);

}  // namespace carrom::app
