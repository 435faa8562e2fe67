// Play a friend's panel, in the menus' theme: one choice to make a room, the code field with its Join beside it, a
// status line that says what is happening or what went wrong, and Back.
#include "scene/FriendScene.h"

#include "engine/ui/UI.h"
#include "online/PhotonControl.h"
#include "scene/MenuTheme.h"

namespace carrom::scene {

void BuildFriendMenu(Scene& s, PhotonControl* photon) {
    GameObject* canvas = s.FindAny("MenuCanvas");
    if (!canvas || !photon || s.FindAny("friend_menu")) return;
    GameObject* m = Framed(s, "friend_menu", canvas, {680, 460}, "Play a Friend");
    MakeText(s, "friend_intro", m, {0, 120}, {600, 60},
             "Make a room and tell your friend its code,\nor type the code your friend was given.", 21);
    MakeButton(s, "friend_create_button", m, {0, 40}, {340, kButtonHeight}, "Make a Room", Style::Primary,
               "PhotonControl.PlayFriendCreate", [photon] { photon->PlayFriendCreate(); });

    GameObject* field = Ui(s, "friend_code_field", m, kCentre, {-70, -50}, {300, 58});
    auto* input = field->AddComponent<InputField>();
    input->placeholder = "Friend's code";
    input->characterLimit = 8;  // six, with room for a space or dash typed in between
    MakeButton(s, "friend_join_button", m, {160, -50}, {140, 58}, "Join", Style::Secondary,
               "PhotonControl.PlayFriendJoin", [photon] { photon->PlayFriendJoin(); });
    Text* status = MakeText(s, "friend_status", m, {0, -118}, {620, 56}, "", 19, kPrimary);
    (void)status;
    MakeButton(s, "friend_back_button", m, {0, -180}, {180, 52}, "Back", Style::Quiet, "PhotonControl.CloseFriendMenu",
               [photon] { photon->CloseFriendMenu(); });
    m->SetActive(false);

    photon->friend_menu = m;
    photon->friend_status = s.FindAny("friend_status");
    photon->friend_code_field = input;
    if (GameObject* open = s.FindAny("play_friend_button"))
        if (auto* b = open->GetComponent<Button>()) {
            b->interactable = true;
            b->onClick.AddListener("PhotonControl.OpenFriendMenu", [photon] { photon->OpenFriendMenu(); });
        }
}

}  // namespace carrom::scene
