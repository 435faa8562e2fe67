// Putting pieces back on the board: free points of the centre grid, the pocketed counts, the standard foul penalty
// and pieces that have left the board's surface.
#include <cmath>

#include "core/AIControl.h"
#include "core/Push.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Random.h"
#include "online/PhotonControl.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"
#include "rules/RulesHelpers.h"

namespace carrom {

using namespace rules;

// Returning a piece takes two steps: the grid points clear of other unpocketed pieces are appended
// to Push::validplacements, then one is drawn at random. The list is not emptied here, so
// Returnpiece clears it before each search. The foul penalty and the off-board check both go
// through Returnpiece, and the penalty depends on counts rebuilt from the pieces' pocketed flags.
void Rules::Check_piece_overlap(GameObject* piece) {
    GameObject* controller = gameObject->scene->FindAny("AIController");
    AIControl* ai = controller ? controller->GetComponent<AIControl>() : nullptr;
    float limit = 1.05f * (ai ? ai->goti_collider_radius : 0.0f);
    for (const Vector3& p : Push::centregrid) {
        int count = 0;
        for (GameObject* other : AIControl::allgeeties) {
            // The piece being placed must not block a point with its own old position.
            if (other == piece || IsPocketed(other)) continue;
            if (Vector3::Distance(other->transform.position(), p) < limit) ++count;
        }
        if (count == 0) Push::validplacements.push_back(p);
    }
}

void Rules::Returnpiece(GameObject* piece) {
    if (!piece) return;
    Push::validplacements.clear();
    Check_piece_overlap(piece);
    int count = static_cast<int>(Push::validplacements.size());
    if (count == 0) return;  // no free point: the piece stays where it is
    // Upper bound count - 1 (exclusive): the last free point is taken only when it is the only one.
    int index = Random::Range(0, count - 1);
    const Vector3& p = Push::validplacements[index];
    striker_collision* flags = Flags(piece);
    // The piece's own resting height: the board's surface height in this scene.
    float restY = flags ? flags->original_location.y : p.y;
    piece->transform.SetPosition(Vector3(p.x, restY, p.z));
    // Undoes the frozen state set by Pocket::TakePiece and stops the body, so a piece returned
    // while still rolling does not drift off its new point.
    if (auto* rb = piece->GetComponent<Rigidbody>()) {
        rb->isKinematic = false;
        rb->useGravity = true;
        rb->SetVelocity(Vector3::zero());
        rb->SetAngularVelocity(Vector3::zero());
    }
    for (Collider* c : piece->GetComponents<Collider>()) c->isTrigger = false;
    if (PhotonControl::PhotonGame) {
        if (photon) photon->SendPhoton_ReturnPiece(piece->name);
    } else if (flags) {
        // Check_Underboard counts by this flag, so a piece left marked would still count as
        // pocketed.
        flags->pocketed = false;
        flags->pocketer.clear();
    }
}

void Rules::Check_Underboard() {
    white_underboardcount = black_underboardcount = 0;
    currentplayer_whitepieces = currentplayer_blackpieces = 0;
    std::string current = NameOf(currentplayer);
    for (GameObject* piece : AIControl::allgeeties) {
        striker_collision* f = Flags(piece);
        if (!f || !f->pocketed) continue;
        // The pocketer is stored as a player's name, not a colour, so ownership is matched by
        // name.
        bool mine = f->pocketer == current;
        if (piece->CompareTag("white")) {
            ++white_underboardcount;
            if (mine) ++currentplayer_whitepieces;
        } else if (piece->CompareTag("black")) {
            ++black_underboardcount;
            if (mine) ++currentplayer_blackpieces;
        }
    }
}

// Expects current underboard counts on entry, since they decide whether the opponent's colour was
// finished.
void Rules::ReturnSystem_new() {
    const std::string mine = ColourOf(currentplayer);
    const std::vector<GameObject*> turn = Pocket::pocketed_in_turn->pocketed_gotis;
    // A fouling shot cannot finish the opponent's colour: one of its pieces from this turn comes back.
    std::string finished;
    if (white_underboardcount == 9 && mine == "black") finished = "white";
    else if (black_underboardcount == 9 && mine == "white") finished = "black";
    if (!finished.empty()) {
        for (GameObject* piece : turn) {
            if (piece->CompareTag(finished)) {
                Returnpiece(piece);
                sentBackByFoul_.push_back(piece);
                break;
            }
        }
    }
    for (GameObject* piece : turn) {
        if (!mine.empty() && piece->CompareTag(mine)) {
            Returnpiece(piece);
            sentBackByFoul_.push_back(piece);
        }
    }
    // The returns above make the counts stale, and the extra penalty piece depends on what is
    // still down. For example, white fouls with three white pieces down, one from this turn: that
    // one returns, the recount gives two, and another returns.
    Check_Underboard();
    int ownPocketed = mine == "white" ? white_underboardcount : mine == "black" ? black_underboardcount : 0;
    if (ownPocketed > 0) {
        for (GameObject* piece : AIControl::allgeeties) {
            if (piece->CompareTag(mine) && IsPocketed(piece)) {
                Returnpiece(piece);
                break;
            }
        }
    } else if (Pocket::CurrentGameTracker.size() >= 2) {
        // With no own piece left to give back, the penalty is recorded as a debt, but only once
        // the board's record holds at least two turns.
        if (mine == "white") ++Pocket::owedwhitepieces;
        else if (mine == "black") ++Pocket::owedblackpieces;
    }
}

void Rules::CheckOffBoardPieces() {
    for (GameObject* piece : AIControl::allgeeties) {
        striker_collision* f = Flags(piece);
        // Pocketed pieces are parked below the board on purpose and must not be brought back here.
        if (!f || f->pocketed) continue;
        float y = piece->transform.position().y;
        float y0 = f->original_location.y;
        // The tolerance is relative to the resting height: at a height of 2, a piece returns when
        // it is more than 1.2 above or below it.
        if (std::fabs(y - y0) / std::fabs(y0) * 100.0f > 60.0f) Returnpiece(piece);
    }
}

}  // namespace carrom
