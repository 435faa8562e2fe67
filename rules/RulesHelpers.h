// Small look-ups shared by the rule files: a piece's flags, a player's colour and name as plain text.
#pragma once
#include <algorithm>

#include "core/Common.h"
#include "core/records/PlayerObject.h"
#include "core/striker_collision.h"
#include "engine/ui/UI.h"

namespace carrom::rules {

// A null piece gives null flags, so callers test one pointer only.
inline striker_collision* Flags(GameObject* piece) { return piece ? piece->GetComponent<striker_collision>() : nullptr; }
// A null piece, or one without flags, counts as not pocketed.
inline bool IsPocketed(GameObject* piece) {
    auto* f = Flags(piece);
    return f && f->pocketed;
}
// A missing string and an empty one become the same "".
inline std::string Text(const NullableString& s) { return s.value_or(""); }
inline std::string ColourOf(const std::shared_ptr<PlayerObject>& p) { return p ? Text(p->playerColour) : ""; }
inline std::string NameOf(const std::shared_ptr<PlayerObject>& p) { return p ? Text(p->playername) : ""; }
// Anything but "white" gives "white", the empty colour of a missing player included.
inline std::string OtherColour(const std::string& c) { return c == "white" ? "black" : "white"; }
// Null is never contained, even in a list holding null.
inline bool Contains(const std::vector<GameObject*>& list, const GameObject* go) {
    return go && std::find(list.begin(), list.end(), go) != list.end();
}
inline void Show(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace carrom::rules
