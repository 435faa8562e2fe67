// The settings controller: the class-wide settings record and its file "/Sound.dat" in the data folder.
#pragma once
#include "core/Common.h"
#include "core/records/VolumeMemory.h"

namespace carrom {

class VoumeUpdater : public Component {
public:
    static inline std::shared_ptr<VolumeMemory> SoundVol;

    static std::string SettingsPath() { return Application::persistentDataPath + "/Sound.dat"; }
    // Writes the whole settings record at once (atomically); reports a failure on the console.
    static bool SaveSettings();

    static void InitialiseProcess() { SoundVol = std::make_shared<VolumeMemory>(); }
    static void DumpState(Json& out);
};

}  // namespace carrom
