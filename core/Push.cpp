// Striker component start-up, the centre grid and the pivot rotation.
#include "core/Push.h"

#include "core/AIControl.h"
#include "core/DumpHelpers.h"
#include "core/striker_collision.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/StateRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Render.h"

namespace carrom {

// Prepares the striker's component for play, builds the centre grid and writes the match state out
// as JSON. Start resets shared turn fields and caches the components and home point on the
// instance. DefineCentreGrid uses the queen and the current pieces to replace the shared grid. For
// the dump, Record covers the match record, while DumpSceneValues adds values that live on the
// component in the scene.
void Push::Start() {
    // stored_data must already hold a record here. Only its two turn trackers are replaced; the
    // scores and other fields stay as they were.
    stored_data->pocketed_in_turn = std::make_shared<Persistant_GameTracker>();
    stored_data->CurrentGameTracker = std::make_shared<std::vector<std::shared_ptr<Persistant_GameTracker>>>();
    board_flipped = false;
    PlayersTurn = "player1";
    touching_geeti = 0;
    flipturncolour = "white";
    originaldiscposition = transform().position();
    flipped_position = Vector3(originaldiscposition.x, originaldiscposition.y, 6.9f);
    queeny = GameObject::Find("Queen");
    if (player1Input_text) player1Input_text->characterLimit = 10;
    if (player2Input_text) player2Input_text->characterLimit = 10;
    Screen::sleepTimeout = Screen::NeverSleep;

    rb = gameObject->GetComponent<Rigidbody>();
    cuecollider = gameObject->GetComponent<Collider>();
    // Needs the collider fetched just above, with no fallback if there is none. A local x scale of
    // 2 gives a gap of 1.8.
    gapscale = 0.9f * cuecollider->gameObject->transform.localScale().x;
    line = gameObject->GetComponent<LineRenderer>();
    startingpoint = transform().position();
    audio = gameObject->GetComponents<AudioSource>();
    if (line) ResetLine(startingpoint, startingpoint);
}

// Works on the offset from the pivot, so the distance to the pivot is kept and a point equal to
// the pivot comes back unchanged.
Vector3 Push::RotatePointAroundPivot(const Vector3& point, const Vector3& pivot, const Vector3& angles) {
    return pivot + Quaternion::Euler(angles) * (point - pivot);
}

// Fills the grid in a fixed order: the centre, three points straight ahead, three sets of 19
// rotated points (61 so far), then the position of each piece in allgeeties.
void Push::DefineCentreGrid() {
    GameObject* queen = queeny ? queeny : GameObject::Find("Queen");
    float qy = queen->transform.position().y;
    Vector3 c0(0, qy, 0);
    float s = queen->transform.localScale().x;
    Vector3 f = Vector3::forward();
    std::vector<Vector3> g = {c0, c0 + f * s, c0 + f * s * 1.5f, c0 + f * s * 2.0f};
    for (float k : {s, 1.5f * s, 2.0f * s}) {
        // The turn about z leaves a forward offset as it is and the turn about x tips it out of
        // the board plane. Once the heights are levelled below, a point lies k times the cosine of
        // a from the centre, so j = 5 (90 degrees) lands on the centre itself.
        for (int j = 0; j <= 18; ++j) {
            float a = 18.0f * static_cast<float>(j);
            // The middle angle is the queen's height read as degrees, as the grid has always been built.
            g.push_back(RotatePointAroundPivot(c0 + f * k, c0, Vector3(a, qy, a)));
        }
    }
    float y0 = queen->GetComponent<striker_collision>()->original_location.y;
    // Runs before the pieces are appended, so the computed points share the queen's original
    // height while the pieces keep their own.
    for (Vector3& p : g) p.y = y0;
    for (GameObject* piece : AIControl::allgeeties) g.push_back(piece->transform.position());
    centregrid = std::move(g);
}

// The fields are listed by hand, so a new field of the record shows up in the dump only once it is
// added here.
Json dump::Record(const std::shared_ptr<Persistant>& p) {
    if (!p) return nullptr;
    Json o;
    o["photon_game"] = p->photon_game;
    o["game_mode"] = Str(p->game_mode);
    o["owedwhitepieces"] = p->owedwhitepieces;
    o["owedblackpieces"] = p->owedblackpieces;
    o["blackscore"] = p->blackscore;
    o["whitescore"] = p->whitescore;
    o["black_gamescore"] = p->black_gamescore;
    o["white_gamescore"] = p->white_gamescore;
    // A missing list is written as null and an empty one as []. A null entry is kept as null, so
    // later entries keep their index.
    o["piece_locations"] = List(p->piece_locations, [](const std::shared_ptr<SPosition>& s) {
        return s ? Json::array({Num(s->x), Num(s->y), Num(s->z)}) : Json(nullptr);
    });
    o["boardrotation"] = p->boardrotation;
    o["pieces"] = List(p->pieces, [](const NullableString& s) { return Str(s); });
    o["pocketed"] = List(p->pocketed, [](bool b) { return Json(b); });
    o["pocketer"] = List(p->pocketer, [](const NullableString& s) { return Str(s); });
    o["queencover"] = p->queencover;
    o["loadnextgame"] = p->loadnextgame;
    o["player1"] = Player(p->player1);
    o["player2"] = Player(p->player2);
    o["currentplayer"] = Player(p->currentplayer);
    o["who_covered"] = Str(p->who_covered);
    // Unlike StoredTurn, this writes a missing list of pocketed pieces as null, not as an empty
    // list.
    auto tracker = [](const std::shared_ptr<Persistant_GameTracker>& t) -> Json {
        if (!t) return nullptr;
        return Json{{"pocketed_gotis", List(t->pocketed_gotis, [](const NullableString& s) { return Str(s); })},
                    {"shot_taker", Str(t->shot_taker)},
                    {"discpotted", t->discpotted}};
    };
    o["CurrentGameTracker"] = List(p->CurrentGameTracker, tracker);
    o["pocketed_in_turn"] = tracker(p->pocketed_in_turn);
    o["gamewon"] = p->gamewon;
    o["nextboardmenu"] = p->nextboardmenu;
    o["replacementmode"] = p->replacementmode;
    o["ai_break"] = p->ai_break;
    o["two_player"] = p->two_player;
    o["flipboard"] = p->flipboard;
    o["extra_reset"] = p->extra_reset;
    o["rotatehack"] = p->rotatehack;
    return o;
}

// Without a running engine, a "CueDisk" or its Push component, these keys are left out altogether;
// null appears only for a missing controlText.
void Push::DumpSceneValues(Json& o) {
    if (Engine::current) {
        if (GameObject* disc = Engine::current->scene().FindAny("CueDisk")) {
            if (auto* push = disc->GetComponent<Push>()) {
                o["routinehasfinished"] = push->routinehasfinished;
                o["aimmode"] = push->aimmode;
                o["distance"] = dump::Num(push->distance);
                o["mouse_dragged"] = push->mouse_dragged;
                o["isMouseDragging"] = push->isMouseDragging;
                o["controlText"] = push->controlText ? Json(push->controlText->text) : Json(nullptr);
            }
        }
    }
}

}  // namespace carrom
