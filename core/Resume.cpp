// The saved-match check at start-up and the resume: offering a match that was interrupted, continuing straight into
// the next board of a game, showing the next-board menu again or discarding the file, and putting a saved match
// back on the board (pieces, scores, queen, players and the player to move).
#include <algorithm>

#include "core/AIControl.h"
#include "core/Push.h"
#include "core/SavedMatch.h"
#include "core/ViewState.h"
#include "core/striker_collision.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Render.h"
#include "menus/Quit.h"
#include "menus/VoumeUpdater.h"
#include "online/PhotonControl.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"

namespace carrom {

namespace {

constexpr float kResumeSeconds = 2.0f;
constexpr float kTurnViewSeconds = 1.5f;

void Show(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}
GameObject* FindAny(const std::string& name) {
    return Engine::current ? Engine::current->scene().FindAny(name) : nullptr;
}
AIControl* Controller() {
    GameObject* go = FindAny("AIController");
    return go ? go->GetComponent<AIControl>() : nullptr;
}
Push* Striker() { return AIControl::playerdisc ? AIControl::playerdisc->GetComponent<Push>() : nullptr; }
std::string Str(const NullableString& s) { return s ? *s : std::string(); }
std::string Colour(const std::shared_ptr<PlayerObject>& p) { return p ? Str(p->playerColour) : std::string(); }
std::string GameMode() { return VoumeUpdater::SoundVol ? Str(VoumeUpdater::SoundVol->game_mode) : std::string(); }
template <class T>
T* FindComponent(const char* name) {
    GameObject* go = FindAny(name);
    return go ? go->GetComponent<T>() : nullptr;
}
template <class L>
std::size_t Size(const L& list) {
    return list ? list->size() : 0;
}

}  // namespace

void AIControl::FindSavedMatchMenus() {
    auto fill = [](GameObject*& field, std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (!field) field = FindAny(n);
    };
    fill(reloadgamemenu, {"reloadgamemenu"});
    fill(nextgamemenu_, {"nextgamemenu_"});
    fill(mainmenu, {"mainmenu"});
    fill(selectcolormenu, {"selectcolormenu"});
    fill(namesetup_menu, {"namesetup_menu"});
    fill(ios_button, {"ios_button"});
    fill(menuImage, {"Image"});
}

namespace {
// The record in memory is a match under way whose next board was asked for in this run of the program (the
// striker's start-up has just emptied its turn history, as at every scene load).
bool InMemoryNextBoard() {
    const auto& d = Push::stored_data;
    return d && d->loadnextgame && !d->nextboardmenu && !d->extra_reset && !d->gamewon && !d->photon_game;
}
}  // namespace

namespace {
// Behind the resume offer, the saved board rather than a fresh rack: the pieces where the match left them (those
// pocketed out of sight, held still). Nothing else of the match is taken: Resume loads it whole, New Game reloads
// the scene.
void PreviewSavedBoard(const Persistant& d) {
    const std::size_t n = std::min({Size(d.pieces), Size(d.pocketed), Size(d.piece_locations)});
    for (std::size_t k = 0; k < n; ++k) {
        const NullableString& name = (*d.pieces)[k];
        // As the loader does: a name listed twice takes the values of its first entry.
        const auto i = static_cast<std::size_t>(std::find(d.pieces->begin(), d.pieces->end(), name) - d.pieces->begin());
        GameObject* piece = name ? FindAny(*name) : nullptr;
        const auto& at = (*d.piece_locations)[i];
        if (!piece || !at) continue;
        if ((*d.pocketed)[i]) {
            if (auto* rb = piece->GetComponent<Rigidbody>()) {
                rb->isKinematic = true;
                rb->useGravity = false;
            }
            if (auto* col = piece->GetComponent<Collider>()) col->isTrigger = true;
        }
        piece->transform.SetPosition(Vector3(at->x, at->y, at->z));
    }
}
}  // namespace

void AIControl::Restart_Checks() {
    const std::string matchPath = SavedMatch::PlayerInfoPath();
    // 1-2. A file that cannot be read is set aside (never deleted) and counts as no saved match.
    std::shared_ptr<Persistant> R = SavedMatch::LoadOrSetAside(matchPath);
    // The marker is only missing or there; one that is there but damaged is written again here.
    const bool markerMissing = SavedMatch::CheckMarker() == SavedMatch::Marker::Missing;
    auto nextBoard = [this] {  // the next board of a running game: straight on, no menu
        Show(mainmenu, false);
        mainmenuactive = false;
        Show(menuImage, false);
        if (Push* push = Striker()) push->Load_Persistant_Data();
        Show(ios_button, true);
    };
    // The next board of a match under way reloads the scene, and the match record lives on in memory across it. When
    // the file could not be written or read back, that record is the match: starting without it would lose it.
    if (!R && InMemoryNextBoard()) {
        Debug::Log("saved match " + matchPath +
                   " is missing or unreadable; the next board goes on from the match in memory");
        nextBoard();
        return;
    }
    if (!R) {
        // No saved match: nothing from an older version can be here any more, so this version's marker is written
        // now. Otherwise the first match interrupted after a fresh install would be discarded as an old one.
        if (markerMissing || SavedMatch::markerOwed) SavedMatch::WriteMarker();
        // The record a finished or reset match left current starts the next match: its reset mark must not make
        // the next match unresumable.
        if (Push::stored_data) Push::stored_data->extra_reset = false;
        return;
    }

    // 3. A match with judged turns that was neither finished nor reset.
    if (!R->extra_reset && Size(R->CurrentGameTracker) > 0) {
        if (R->nextboardmenu) {
            Show(nextgamemenu_, true);
            Push::stored_data = R;
            Show(mainmenu, false);
            mainmenuactive = false;
            return;
        }
        if (!R->gamewon && !R->photon_game) {
            if (R->loadnextgame) {
                nextBoard();
                return;
            }
            if (markerMissing) {
                Create_VersionInfoFile();  // a match saved by an older version is discarded once
                return;
            }
            PreviewSavedBoard(*R);
            Show(reloadgamemenu, true);
            Show(mainmenu, false);
            mainmenuactive = false;
            return;
        }
    }

    // 4. Finished, reset, never judged, or online: discarded, and the scene starts again without it.
    Push::stored_data->ai_break = false;
    SavedMatch::Delete(matchPath);
    SceneManager::LoadScene(0);
}

void Push::Load_Persistant_Data() {
    StartCoroutine(MoveCameraBack_reloadversion(GameObject::Find("Main Camera"), kResumeSeconds));
}

Routine Push::MoveCameraBack_reloadversion(GameObject* GO, float time) {
    Push* push = Striker();
    AIControl* ai = Controller();

    // 1-3. The in-game panel, and the camera down to its resting view.
    if (push) Show(push->ingamemenu, true);
    Camera* cam = Camera::main();
    const Quaternion target = Quaternion::Euler(shared::PinchZoom::kRestingPitch, 0, 0);
    AIControl::rotating = true;
    float elapsed = 0;
    if (GO) {
        const Quaternion start = GO->transform.rotation();
        const float startFov = cam ? cam->fieldOfView : shared::PinchZoom::originalzoom;
        while (elapsed < time) {
            elapsed += Time::deltaTime;
            const float t = std::clamp(time > 0 ? elapsed / time : 1.0f, 0.0f, 1.0f);
            if (cam) cam->fieldOfView = Mathf::Lerp(startFov, shared::PinchZoom::originalzoom, t);
            GO->transform.SetPosition(Vector3::Lerp(GO->transform.position(), shared::PinchZoom::original_position, t));
            GO->transform.SetRotation(Quaternion::Slerp(start, target, t));
            co_await EndOfFrame();
        }
    }

    // 4-5. Online the room join has laid out the board; only the view returns.
    AIControl::rotating = false;
    shared::CameraPan::rotationX = 0;
    shared::CameraPan::rotationY = 0;
    if (PhotonControl::PhotonGame) {
        if (push) push->StartCoroutine(AIControl::MoveCameraBack(GameObject::Find("Sphere"), 2.0f));
        co_return;
    }

    // 6-7. Menus away, pieces and the rack arrow shown.
    if (ai) {
        AIControl::selectcolormenuactive = false;
        Show(ai->selectcolormenu, false);
        AIControl::mainmenuactive = false;
        Show(ai->mainmenu, false);
        Show(ai->namesetup_menu, false);
    }
    if (push && !push->goti_material_active) {
        for (GameObject* piece : AIControl::allgeeties)
            if (auto* r = piece->GetComponent<MeshRenderer>()) r->enabled = true;
        push->goti_material_active = true;
        if (push->arrow)
            if (auto* r = push->arrow->GetComponent<MeshRenderer>()) r->enabled = true;
    }

    // 8. The saved match. It was readable at start-up; if it is gone or damaged now the fresh board stays, unless
    // this is the next board of the match in memory, which carries on as it is.
    std::shared_ptr<Persistant> loaded = Load(SavedMatch::PlayerInfoPath());
    if (!loaded && InMemoryNextBoard()) loaded = stored_data;
    if (!loaded) {
        Debug::Log("the saved match could not be read again; the board starts fresh");
        co_return;
    }
    stored_data = loaded;
    Persistant& d = *stored_data;

    // 9. Freestyle score display.
    if (push && GameMode() == "freestyle") {
        // Unset references are the menu controller's: the same score title, icons and name displays.
        const Quit* menus = nullptr;
        for (const auto& go : push->gameObject->scene->objects())
            if (const Quit* q = go->GetComponent<Quit>(); q && !menus && q->board_score_title) menus = q;
        if (menus) {
            if (!push->board_score_title) push->board_score_title = menus->board_score_title;
            if (!push->black_piece_icon) push->black_piece_icon = menus->black_piece_icon;
            if (!push->white_piece_icon) push->white_piece_icon = menus->white_piece_icon;
            if (!push->freestyle_whiteplayername_display)
                push->freestyle_whiteplayername_display = menus->freestyle_whiteplayername_display;
            if (!push->freestyle_blackplayername_display)
                push->freestyle_blackplayername_display = menus->freestyle_blackplayername_display;
        }
        if (push->board_score_title) push->board_score_title->text = "Board Score";
        Show(push->black_piece_icon, false);
        Show(push->white_piece_icon, false);
        const bool vsComputer = d.player2 && d.player2->playertype == "AI";
        const VolumeMemory& s = *VoumeUpdater::SoundVol;
        if (push->freestyle_whiteplayername_display)
            push->freestyle_whiteplayername_display->text = vsComputer ? "Player" : Str(s.player1_displayname);
        if (push->freestyle_blackplayername_display)
            push->freestyle_blackplayername_display->text = vsComputer ? "AI" : Str(s.player2_displayname);
    }

    // 10-11. Who breaks, and the board's turn history (appended to: after a fresh start it is empty).
    AIControl::breakshot = d.ai_break;
    if (d.CurrentGameTracker) {
        for (const auto& saved : *d.CurrentGameTracker) {
            if (!saved) continue;
            auto turn = std::make_shared<GameTracker>();
            turn->discpotted = saved->discpotted;
            turn->shot_taker = Str(saved->shot_taker);
            if (saved->pocketed_gotis)
                for (const NullableString& name : *saved->pocketed_gotis)
                    if (GameObject* piece = name ? FindAny(*name) : nullptr) turn->pocketed_gotis.push_back(piece);
            Pocket::CurrentGameTracker.push_back(turn);
        }
    }

    if (d.loadnextgame) {
        // 12. A new board of a running game: the pieces stay as the start-up laid them out.
        d.loadnextgame = false;
        if (d.currentplayer && d.currentplayer->playertype == "AI") {
            Show(FindAny("geeties/arrow"), false);
            Show(GameObject::FindWithTag("cover"), false);
        }
        Pocket::pocketed_in_turn = std::make_shared<GameTracker>();
        Pocket::CurrentGameTracker.clear();
        // The record's history starts again with the board too, as at every start-up: the last board's turns must
        // not count as this board's.
        d.pocketed_in_turn = std::make_shared<Persistant_GameTracker>();
        d.CurrentGameTracker = std::make_shared<std::vector<std::shared_ptr<Persistant_GameTracker>>>();
    } else {
        // 13. A board in progress.
        AIControl::breakshot = false;
        if (!d.two_player && d.currentplayer && d.currentplayer->playertype == "player" &&
            Colour(d.currentplayer) == "black" && (d.white_gamescore > 0 || d.black_gamescore > 0))
            d.rotatehack = true;
        const std::size_t n = Size(d.pieces);
        if (Size(d.pocketed) < n || Size(d.pocketer) < n || Size(d.piece_locations) < n)
            Debug::Log("saved match: the piece lists differ in length; pieces without a full entry stay in place");
        for (std::size_t k = 0; k < n; ++k) {
            const NullableString& name = (*d.pieces)[k];
            // A name listed twice takes the values of its first entry.
            const std::size_t i =
                static_cast<std::size_t>(std::find(d.pieces->begin(), d.pieces->end(), name) - d.pieces->begin());
            if (i >= Size(d.pocketed) || i >= Size(d.pocketer) || i >= Size(d.piece_locations)) continue;
            GameObject* piece = name ? FindAny(*name) : nullptr;
            const auto& at = (*d.piece_locations)[i];
            if (!piece || !at) continue;
            const bool pocketed = (*d.pocketed)[i];
            if (auto* sc = piece->GetComponent<striker_collision>()) {
                sc->pocketed = pocketed;
                sc->pocketer = Str((*d.pocketer)[i]);
            }
            if (pocketed) {
                if (auto* rb = piece->GetComponent<Rigidbody>()) {
                    rb->isKinematic = true;
                    rb->useGravity = false;
                }
                if (auto* col = piece->GetComponent<Collider>()) col->isTrigger = true;
            }
            piece->transform.SetPosition(Vector3(at->x, at->y, at->z));
        }
        if (d.queencover) {
            GameObject* queen = AIControl::queengeetie ? AIControl::queengeetie : FindAny("Queen");
            if (auto* sc = queen ? queen->GetComponent<striker_collision>() : nullptr) {
                sc->covered = true;
                // The record keeps the covering colour; under the freestyle rules the queen names the player.
                sc->who_covered = Str(d.who_covered);
                if (GameMode() == "freestyle")
                    for (const auto& p : {d.player1, d.player2})
                        if (p && Colour(p) == sc->who_covered) sc->who_covered = Str(p->playername);
            }
            if (Rules* rules = FindComponent<Rules>("AIController"))
                Show(Str(d.who_covered) == "white" ? rules->white_owns_pink : rules->black_owns_pink, true);
        }
        Pocket::whitescore = d.whitescore;
        Pocket::blackscore = d.blackscore;
        Pocket::owedwhitepieces = d.owedwhitepieces;
        Pocket::owedblackpieces = d.owedblackpieces;
        if (push) Show(push->ios_button, true);
        if (d.flipboard) {
            board_flipped = false;
            if (ai) ai->StartCoroutine(AIControl::MoveToPosition(kTurnViewSeconds));
        }
    }

    // 14. Game totals and the turn indicator.
    Pocket::whitegamescore = d.white_gamescore;
    Pocket::blackgamescore = d.black_gamescore;
    flipturncolour = Colour(d.currentplayer);

    // 15. The computer's candidate pieces, or the second human's striker on the near baseline.
    if (!d.two_player) {
        std::vector<GameObject*> pieces;
        if (GameMode() == "standard") {
            const auto& own = Colour(d.player2) == "white" ? AIControl::WhiteGeeties : AIControl::BlackGeeties;
            pieces.assign(own.begin(), own.end());
        } else {
            pieces.assign(AIControl::BlackGeeties.begin(), AIControl::BlackGeeties.end());
            pieces.insert(pieces.end(), AIControl::WhiteGeeties.begin(), AIControl::WhiteGeeties.end());
        }
        if (GameObject* queen = FindAny("Queen")) pieces.push_back(queen);
        AIControl::AIpiecearray = std::move(pieces);
    } else if (push && d.player2 && Colour(d.currentplayer) == Colour(d.player2)) {
        if (push->cuecollider) push->cuecollider->isTrigger = true;
        push->transform().SetPosition(originaldiscposition);
        SetStrikerRenderers(true);
        if (push->rb) push->rb->isKinematic = true;
        touching_geeti = 0;
        moving_horizontal = true;
        shared::CameraPan::cameralock = false;
    }

    // 16-17. The players, and the computer's trigger when it moves next.
    AIControl::colorselected = true;
    Rules::player1 = d.player1;
    Rules::player2 = d.player2;
    Rules::currentplayer = d.currentplayer;
    Rules::opponentplayer = Colour(d.currentplayer) == Colour(d.player1) ? d.player2 : d.player1;
    if (d.currentplayer && d.currentplayer->playername == "AI") AIControl::turntaken = false;

    // 18.
    co_await NextFrame();
}

}  // namespace carrom
