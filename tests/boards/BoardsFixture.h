// Runs of the game on one data folder (a new run is a restart of the program), played through the menu controls
// and the pointer, with the board-end texts, the saved match and the settings file read back from disk.
#pragma once
#include <memory>

#include "core/records/RecordFile.h"
#include "core/records/VolumeMemory.h"
#include "engine/services/Random.h"
#include "engine/ui/UI.h"
#include "menus/VoumeUpdater.h"
#include "tests/boards/NearEnd.h"
#include "tests/resume/ResumeFixture.h"

namespace carrom::testing {

class BoardsTest : public RunsTest {
protected:
    // A new run of the program; seed picks the run's random numbers (the freestyle toss among them).
    Player& Start(unsigned seed = 11) {
        player_.reset();
        Run([seed] { Random::InitState(seed); });
        player_ = std::make_unique<Player>(engine());
        return *player_;
    }
    Player& player() { return *player_; }

    std::string TextOf(const std::string& name) {
        GameObject* go = Find(name);
        EXPECT_NE(go, nullptr) << name;
        auto* t = go ? go->GetComponent<Text>() : nullptr;
        return t ? t->text : "<no text " + name + ">";
    }
    void StartMatchOrFail(const MatchStart& start) {
        std::string why;
        ASSERT_TRUE(StartMatch(player(), start, why)) << why;
        EndRackPhase(player());
    }
    void LayOrFail(const NearEnd& board) {
        std::string why;
        ASSERT_TRUE(LayNearEnd(player(), board, why)) << why;
    }
    void ClickOrFail(const std::string& button) {
        std::string why;
        ASSERT_TRUE(player().Click(button, why)) << why;
    }
    // The deciding shot and its judgement.
    void Shoot() {
        PlayDecidingShot(player());
        Seconds(2.7);
    }

    // What is on disk, read the way the game reads it.
    std::shared_ptr<Persistant> SavedMatchOnDisk() {
        auto r = LoadRecordFile<Persistant>(MatchFile());
        return r ? r.Value() : nullptr;
    }
    std::shared_ptr<VolumeMemory> SettingsOnDisk() {
        auto r = LoadRecordFile<VolumeMemory>(VoumeUpdater::SettingsPath());
        EXPECT_TRUE(r) << r.Err().ToString();
        return r ? r.Value() : nullptr;
    }

private:
    std::unique_ptr<Player> player_;
};

}  // namespace carrom::testing
