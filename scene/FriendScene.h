// Play a friend's panel over the main menu: make a room (its code is shown while the player waits in it), or type
// a friend's code and join that room.
#pragma once

#include "engine/core/Scene.h"

namespace carrom {
class PhotonControl;
}

namespace carrom::scene {

// Builds the hidden panel "friend_menu" over the main menu and binds it and the main menu's "play_friend_button"
// to the online controller.
void BuildFriendMenu(engine::Scene& s, PhotonControl* photon);

}  // namespace carrom::scene
