// Shows the online objects in the real window, one group at a time over a game in progress, and writes a
// screenshot of each: the way to look at them as a player sees them, at any window size.
// usage: online_look OUT-FOLDER [WIDTH HEIGHT]     (needs a display; run under Xvfb)
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/window/Window.h"
#include "core/Common.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/Render.h"
#include "engine/services/Application.h"
#include "engine/services/Random.h"
#include "engine/ui/UI.h"
#include "online/PhotonControl.h"
#include "scene/OnlineScene.h"
#include "scene/StandardScene.h"

using namespace carrom;
using namespace engine;

namespace {

// Plays through the menus into a game and photographs each group of online objects over the board.
// Groups gives the list of pictures, each a file name and a function that switches on its objects;
// HideAll clears the previous group first. In main, two frame hooks share the stage, due and next
// variables: beforeFrame presses menu buttons and shows a group, afterFrame saves it and moves on
// to the next. gPhoton must be set before a group is shown, as HideAll and Waiting write through
// it.
void Say(GameObject* go, const std::string& text) {
    go->GetComponent<Text>()->text = text;
    go->SetActive(true);
}

// The name becomes the picture's file name, so "your-turn" is saved as your-turn.png in the output
// folder; names must differ or a later picture would overwrite an earlier one.
struct Group {
    std::string name;
    std::function<void(scene::OnlineObjects&)> show;
};

// The wait for the opponent's turn, as the online controller runs it: its count's dial follows the flag.
PhotonControl* gPhoton = nullptr;
// Unlike Say, this does not activate the count: the controller does that on a frame after the flag
// goes up.
void Waiting(GameObject* count, const std::string& seconds) {
    gPhoton->shadowcounter_triggered = true;
    count->GetComponent<Text>()->text = seconds;
}

std::vector<Group> Groups() {
    using O = scene::OnlineObjects;
    return {
        {"practice",
         [](O& o) {
             Say(o.general_text, "Practice Mode - waiting for an opponent to join");
             o.local_player_indicator_white->SetActive(true);
         }},
        {"your-turn",
         [](O& o) {
             o.local_player_indicator_white->SetActive(true);
             o.counterGO->SetActive(true);
             // The count sits under counterGO, so the dial has to be on as well for it to be seen.
             Say(o.timerGO, "64");
             o.speech_bubble_button->SetActive(true);
         }},
        {"phrase-panel",
         [](O& o) {
             o.local_player_indicator_white->SetActive(true);
             o.counterGO->SetActive(true);
             Say(o.timerGO, "58");
             o.speech_bubble_button->SetActive(true);
             // The bubble carries the close picture while the panel is open; HideAll puts the open
             // one back for the groups that follow.
             o.speech_bubble_button->GetComponent<Image>()->sprite = o.close_speech;
             o.speech_assets->SetActive(true);
         }},
        {"opponents-turn",
         [](O& o) {
             o.local_player_indicator_black->SetActive(true);
             Waiting(o.shadowtimer_value, "75");
             Say(o.general_text, "message sent");
         }},
        {"received-phrase",
         [](O& o) {
             o.local_player_indicator_black->SetActive(true);
             Waiting(o.shadowtimer_value, "71");
             o.speech_msg_reciever_image->GetComponent<Image>()->sprite = "greatshot_emoji_android";
             Say(o.speech_msg_text, "great shot!");
             o.speech_msg_receiverGO->SetActive(true);
         }},
        {"disconnected",
         [](O& o) {
             Say(o.photon_manager_status_text, "Opponent has quit or lost connection");
             o.OpponentDisconnectedMenu->SetActive(true);
         }},
        {"replay-offer",
         [](O& o) {
             // HideAll does not reset the wording of these two texts, so each replay group writes
             // both of them again.
             Say(o.PhotonGameWinnerText, "WHITE WINS GAME");
             Say(o.replay_Request_text, "Request to play again?");
             o.replayrequestobjects->SetActive(true);
             o.PhotonReplayMenu->SetActive(true);
         }},
        {"replay-waiting",
         [](O& o) {
             Say(o.PhotonGameWinnerText, "BLACK WINS GAME");
             // The request group stays off here, which leaves the question's yes and no buttons
             // out of the picture.
             Say(o.replay_Request_text, "waiting to see if opponent wants to replay...");
             o.PhotonReplayMenu->SetActive(true);
         }},
        {"replay-opponent-left",
         [](O& o) {
             Say(o.PhotonGameWinnerText, "WHITE WINS GAME. opponent chose not to replay");
             Say(o.replay_Request_text, "waiting to see if opponent wants to replay...");
             o.opponent_left_objects->SetActive(true);
             o.PhotonReplayMenu->SetActive(true);
         }},
    };
}

void HideAll(scene::OnlineObjects& o) {
    for (GameObject* go : {o.general_text, o.local_player_indicator_white, o.local_player_indicator_black, o.counterGO,
                           o.timerGO, o.shadowtimer_value, o.OpponentDisconnectedMenu, o.PhotonReplayMenu,
                           o.replayrequestobjects, o.opponent_left_objects, o.speech_bubble_button, o.speech_assets,
                           o.speech_msg_receiverGO}) {
        go->SetActive(false);
    }
    o.timerGO->SetActive(true);  // shown and hidden with its dial
    // Hiding the count is not enough: with the flag still up, the controller would show it again
    // on the next frame.
    gPhoton->shadowcounter_triggered = false;
    o.speech_bubble_button->GetComponent<Image>()->sprite = o.speech_bubble_image;
}

}  // namespace

int main(int argc, char** argv) {
    // Takes the folder alone or the folder with both sizes; a width without a height gets the
    // usage line and exit code 2.
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: online_look OUT-FOLDER [WIDTH HEIGHT]\n");
        return 2;
    }
    const std::string out = argv[1];
    app::Options options;
    if (argc == 4) {
        options.width = std::atoi(argv[2]);
        options.height = std::atoi(argv[3]);
    }
    std::string error;
    const std::string data = out + "/data";
    if (!Application::EnsureFolder(data, &error)) {
        std::fprintf(stderr, "online_look: %s\n", error.c_str());
        return 2;
    }
    // The data path, seed and screen size are set before the engine is built, so the scene builder
    // already runs with them.
    Application::persistentDataPath = data;
    Random::InitState(7);
    Screen::width = options.width;
    Screen::height = options.height;

    scene::OnlineObjects objects;
    // The builder runs inside the engine's constructor, so objects is filled by the time the next
    // statement looks into the scene.
    Engine engine([&objects](Scene& s) {
        scene::BuildStandardScene(s);
        objects = scene::BuildOnlineObjects(s, &s.FindAny("Canvas")->transform);
    });

    gPhoton = engine.scene().FindAny("PhotonController")->GetComponent<PhotonControl>();
    // Into a game as a player: against the computer, taking white; then each group over the board in turn.
    const std::vector<Group> groups = Groups();
    size_t next = 0;
    double due = 1.0;  // game seconds
    // With due starting at 1.0, the menu button is pressed at about 1.0 s, the colour at 1.5 s,
    // and the first group appears at 4.5 s.
    int stage = 0;     // 0 main menu, 1 colour choice, 2 camera coming down, 3 a group showing
    bool failed = false;
    window::FrameHooks hooks;
    auto press = [&engine](const char* name) {
        GameObject* go = engine.scene().FindAny(name);
        // A name that is not in the scene gives false, which the caller turns into failed, and
        // that ends the run.
        return go && go->GetComponent<Button>()->Press();
    };
    hooks.beforeFrame = [&] {
        if (Time::time < due) return;
        if (stage == 0) {
            failed |= !press("vscomputer_button");
            stage = 1, due = Time::time + 0.5;
        } else if (stage == 1) {
            failed |= !press("white_button");
            stage = 2, due = Time::time + 3.0;
        } else if (stage == 2 || stage == 3) {
            // After the last picture there is no group left to show, and groups[next] would read
            // past the end.
            if (next >= groups.size()) return;
            HideAll(objects);
            groups[next].show(objects);
            stage = 3, due = Time::time + 0.6;
        }
    };
    hooks.afterFrame = [&] {
        // The picture is taken about 0.55 s after the group appears: shown at 4.5, due is 5.1 and
        // the shot may come from 5.05. Were beforeFrame to reach due first, it would show the same
        // group again and push due on.
        if (stage != 3 || Time::time < due - 0.05) return;
        const std::string file = out + "/" + groups[next].name + ".png";
        if (!window::TakeScreenshot(file, error)) {
            std::fprintf(stderr, "online_look: %s\n", error.c_str());
            failed = true;
        }
        ++next;
        // Makes due the present moment, so the next beforeFrame can show the following group
        // without a further wait.
        due = Time::time;
    };
    hooks.finished = [&] { return failed || next >= groups.size(); };
    const int status = window::RunWindow(engine, options, hooks, error);
    // A window error keeps its own exit code; the check below it gives 1 when the loop itself
    // ended normally but a button press or a screenshot did not succeed.
    if (status != 0) {
        std::fprintf(stderr, "online_look: %s\n", error.c_str());
        return status;
    }
    if (failed) {
        std::fprintf(stderr, "online_look: a menu button was not there or a screenshot failed\n");
        return 1;
    }
    std::printf("online_look: %zu screenshots in %s\n", groups.size(), out.c_str());
    return 0;
}
