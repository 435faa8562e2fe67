// A match against the computer that is saved over and over through the game's own save (the writer thread), one
// more judged turn each time, for the kill test: after each save known to be on disk it prints the number of
// judged turns in it. Usage: save_storm DATA_FOLDER (runs until it is killed)
#include <cstdio>
#include <filesystem>

#include "core/Push.h"
#include "core/records/RecordWriter.h"
#include "engine/core/Engine.h"
#include "engine/services/Application.h"
#include "scene/StandardScene.h"
#include "tools/sim/MatchSetup.h"

using namespace carrom;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: save_storm DATA_FOLDER\n", stderr);
        return 2;
    }
    Application::persistentDataPath = argv[1];
    Engine engine(scene::BuildStandardScene);
    engine.Frame(0.0f);
    sim::StartMatchVsComputer(engine.scene(), sim::MatchChoice{});
    auto& history = Push::stored_data->CurrentGameTracker;
    if (!history) history = std::make_shared<std::vector<std::shared_ptr<Persistant_GameTracker>>>();
    for (int turn = 1;; ++turn) {
        auto judged = std::make_shared<Persistant_GameTracker>();
        judged->shot_taker = turn % 2 ? "player1" : "AI";
        history->push_back(judged);
        Push::Update_Persistant_Data(Push::stored_data->currentplayer);
        engine.Frame(1.0f / 60.0f);
        if (turn % 4 == 0) {
            RecordWriter::WaitAll();  // every earlier save is on disk now
            std::printf("%d\n", turn);
            std::fflush(stdout);
        }
    }
}
