// The game's class-wide state, registered in one ordered list: first values once per process (an Engine), and the
// writers of the state dump. Order matters only for first values that read others (none do yet).
#include "adverts/AdService.h"
#include "core/AIControl.h"
#include "core/FileReports.h"
#include "core/Push.h"
#include "core/Restart2.h"
#include "core/SavedMatch.h"
#include "menus/MenuWatchman.h"
#include "menus/Notice.h"
#include "menus/Quit.h"
#include "menus/VoumeUpdater.h"
#include "online/PhotonControl.h"
#include "presentation/rotaterack.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"
#include "scene/StandardScene.h"

namespace carrom::scene {

// Hooks the game's static state into the process start and the state dump in one call. A single
// callback handed to ProcessState sets the first values, through a class's own reset method or by
// plain assignment, and StateRegistry gets a named writer for each class that is dumped. A
// function-local flag makes a repeated call return at once, so it registers nothing a second time.
void RegisterGameClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    ProcessState::Register([] {
        Push::InitialiseProcess();
        Rules::InitialiseProcess();
        Pocket::InitialiseProcess();
        AIControl::InitialiseProcess();
        Restart2::InitialiseProcess();
        VoumeUpdater::InitialiseProcess();
        Quit::menulock = Quit::speech_was_active = false;
        MenuWatchman::menu_active = false;
        MenuWatchman::menus.clear();
        PhotonControl::InitialiseProcess();
        rotaterack::mouseupcounter = 0;
        adverts::HouseBannerService::ResetProcess();
        Notice::ResetProcess();
        FileReports::ResetProcess();
        SavedMatch::ResetProcess();
    });
    // New static state needs a line in the callback above, and one here as well if it should show
    // in the dump: Restart2, FileReports, SavedMatch and the banner service are reset but get no
    // writer in this list.
    StateRegistry::Register("AIControl", AIControl::DumpState);
    StateRegistry::Register("Push", Push::DumpState);
    StateRegistry::Register("Rules", Rules::DumpState);
    StateRegistry::Register("Pocket", Pocket::DumpState);
    StateRegistry::Register("VoumeUpdater", VoumeUpdater::DumpState);
    StateRegistry::Register("Quit", [](Json& o) {
        o["menulock"] = Quit::menulock;
        o["speech_was_active"] = Quit::speech_was_active;
    });
    StateRegistry::Register("Notice", Notice::DumpState);
    StateRegistry::Register("MenuWatchman", [](Json& o) { o["menu_active"] = MenuWatchman::menu_active; });
    StateRegistry::Register("rotaterack", [](Json& o) { o["mouseupcounter"] = rotaterack::mouseupcounter; });
    StateRegistry::Register("PhotonControl", PhotonControl::DumpState);
}

}  // namespace carrom::scene
