// Starting a match with the menu controls, laying a board near its end through the turn routine, and the deciding
// shot through the pointer.
#include "tests/boards/NearEnd.h"

#include <cmath>

#include "core/AIControl.h"
#include "core/Push.h"
#include "core/striker_collision.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"
#include "scene/SceneConstants.h"
#include "tests/rules/PocketedPiece.h"

namespace carrom::testing {

using namespace engine;

namespace {

std::vector<std::string> Names(const std::string& colour, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back(colour + std::to_string(i));
    return out;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

template <class T>
T* Usable(Scene& scene, const std::string& name, const char* kind, std::string& why) {
    for (const auto& go : scene.objects()) {
        if (go->destroyed) continue;
        for (T* c : go->template GetComponents<T>()) {
            bool named = go->name == name;
            if constexpr (std::is_same_v<T, Button>) named = named || c->Label() == name;
            if (named && c->Usable()) return c;
        }
    }
    why = std::string("no usable ") + kind + " '" + name + "'";
    return nullptr;
}

bool PlayerOneToMove(std::string& why) {
    if (Rules::currentplayer && Rules::currentplayer->playername == "player1") return true;
    why = "player 1 is not to move (" +
          (Rules::currentplayer ? Rules::currentplayer->playername.value_or("") : std::string("nobody")) + " is)";
    return false;
}

}  // namespace

NearEnd StandardNearEnd(int whiteTotal, int blackTotal) {
    return {{Join(Names("White", 1, 7), Names("Black", 1, 2)), {"Queen", "White8"}}, "White9", whiteTotal, blackTotal};
}

NearEnd FreestyleNearEnd(int whiteTotal, int blackTotal) {
    return {{Join(Names("White", 1, 7), Names("Black", 1, 9)), {"Queen", "White8"}}, "White9", whiteTotal, blackTotal};
}

Vector3 ShotStrikerSpot() { return {4.0f, scene::kStrikerY, scene::kStrikerHomeZ}; }
Vector3 ShotPocket() { return {scene::kHoleCentre, scene::kPieceY, scene::kHoleCentre}; }
Vector3 ShotPieceSpot() {
    // Two units short of the hole, on the line from the striker: clear of the rack in the middle of the board.
    Vector3 from(ShotStrikerSpot().x, scene::kPieceY, ShotStrikerSpot().z);
    return ShotPocket() - (ShotPocket() - from).normalized() * 2.0f;
}

void Player::Frames(int n) {
    for (int i = 0; i < n; ++i) engine_.Frame(kFrame);
}
void Player::Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }
GameObject* Player::Find(const std::string& name) { return engine_.scene().FindAny(name); }
bool Player::Shown(const std::string& name) {
    GameObject* go = Find(name);
    return go && go->activeInHierarchy();
}

bool Player::Click(const std::string& nameOrLabel, std::string& why) {
    Button* b = Usable<Button>(engine_.scene(), nameOrLabel, "button", why);
    return b && b->Press();
}
bool Player::Select(const std::string& dropdown, int index, std::string& why) {
    Dropdown* d = Usable<Dropdown>(engine_.scene(), dropdown, "dropdown", why);
    if (d && d->value() == index) return true;
    return d && d->SetValue(index);
}
bool Player::Type(const std::string& field, const std::string& text, std::string& why) {
    InputField* f = Usable<InputField>(engine_.scene(), field, "input field", why);
    return f && f->SetText(text);
}

bool StartMatch(Player& p, const MatchStart& start, std::string& why) {
    const bool freestyle = start.mode == "freestyle";
    if (!p.Select("game_mode_dropdown", freestyle ? 1 : 0, why)) return false;
    if (start.vsComputer) {
        if (!p.Select("dropdowndifficulty", start.difficulty, why) || !p.Click("Play vs Computer", why)) return false;
        if (!freestyle && !p.Click("White", why)) return false;
    } else {
        if (!p.Click("Two Players", why)) return false;
        if (freestyle && !(p.Type("player1Input_text", start.player1Name, why) &&
                           p.Type("player2Input_text", start.player2Name, why) && p.Click("Start Game", why)))
            return false;
    }
    p.Seconds(2.5);  // the view moves to the board
    return PlayerOneToMove(why);
}

void EndRackPhase(Player& p) {
    if (!p.Shown("arrow")) return;
    const Vector3 beside(scene::kSurfaceHalf + 4.0f, 0, 0);
    for (int tap = 0; tap < 2; ++tap) {
        p.pointer().PressAt(beside);
        p.pointer().Release();
    }
}

bool LayNearEnd(Player& p, const NearEnd& board, std::string& why) {
    GameObject* last = p.Find(board.lastPiece);
    if (!last) {
        why = "no piece " + board.lastPiece;
        return false;
    }
    Vector3 spot = ShotPieceSpot();
    spot.y = last->GetComponent<striker_collision>()->original_location.y;
    last->transform.SetPosition(spot);
    last->GetComponent<Rigidbody>()->SetVelocity(Vector3::zero());
    // The totals of a game under way: the standard rules keep them in the saved match, the freestyle rules on the
    // pockets (the saved match copies them at each board's end).
    Push::stored_data->white_gamescore = Pocket::whitegamescore = board.whiteTotal;
    Push::stored_data->black_gamescore = Pocket::blackgamescore = board.blackTotal;

    Push* push = AIControl::playerdisc->GetComponent<Push>();
    for (const auto& turn : board.turns) {
        if (!PlayerOneToMove(why)) return false;
        for (const std::string& name : turn) {
            GameObject* piece = p.Find(name);
            if (!piece) {
                why = "no piece " + name;
                return false;
            }
            Pocket::pocketed_in_turn->pocketed_gotis.push_back(piece);
            PutInPocket(piece, "player1");
        }
        push->StartShotTurn();  // as a release does: judged, saved and handed over 2.5 seconds later
        p.Seconds(2.6);
    }
    return PlayerOneToMove(why);
}

namespace {

// The point the finger is dragged to for a pull along the board: at the striker's depth before the camera, so that
// the striker's control reads back exactly this point.
Vector3 PullPoint(const Vector3& striker, float pull) {
    const Vector3 dir = (ShotPieceSpot() - Vector3(striker.x, ShotPieceSpot().y, striker.z)).normalized();
    const Vector3 f = Camera::main()->transform().forward();
    const float up = pull * (dir.x * f.x + dir.z * f.z) / f.y;
    return striker + Vector3(-pull * dir.x, up, -pull * dir.z);
}

}  // namespace

void PlayDecidingShot(Player& p, float pull) {
    PlayerPointer& hand = p.pointer();
    auto at = [] { return AIControl::playerdisc->transform.position(); };
    // Along the baseline to the spot (a pure sideways drag stays at the striker's depth).
    hand.PressAt(at());
    p.Frames(20);
    hand.DragTo(Vector3(ShotStrikerSpot().x, at().y, at().z));
    p.Frames(3);
    hand.Release();
    // A tap: strike mode.
    hand.PressAt(at());
    hand.Release();
    // Pull back, hold a moment, let go.
    hand.PressAt(at());
    p.Frames(20);
    hand.DragTo(PullPoint(at(), pull));
    p.Frames(3);
    hand.Release();
}

Vector3 ScriptPullOffset(float pull) {
    const Vector3 striker = AIControl::playerdisc->transform.position();
    const Vector3 u = PullPoint(striker, pull);
    const Vector3 c = Camera::main()->transform().position();
    // Where the camera's ray through that point meets the striker's height.
    const float t = (striker.y - c.y) / (u.y - c.y);
    const Vector3 w = c + (u - c) * t;
    return {w.x - striker.x, 0, w.z - striker.z};
}

}  // namespace carrom::testing
