// The opponent's geometry: nearest points, ghost points, piece and pocket look-ups by position, board regions,
// path clearance and the pocket-in-the-way test. These are the plain forms; the turn's search uses the same
// arithmetic through opponent/ShotSearch.
#include <cstring>

#include <array>

#include "core/AIControl.h"
#include "core/SupportFunctions.h"
#include "core/striker_collision.h"
#include "engine/core/Engine.h"
#include "opponent/ShotSearch.h"
#include "rules/Pocket.h"

namespace carrom {

namespace {
// Null-tolerant look-up: a null object and an object without the component both give nullptr, so
// callers need one check instead of two.
striker_collision* Sc(GameObject* g) { return g ? g->GetComponent<striker_collision>() : nullptr; }

// The pocket components of the running scene, found by tag once per scene load: the look-up runs many times a
// turn. A new engine starts with an empty cache, so no pointer outlives its scene.
struct PocketCache {
    // The cache key is the engine together with its scene-load count. The start value of -1 and
    // the null engine make the first look-up fill the cache.
    Engine* engine = nullptr;
    int loads = -1;
    std::array<Pocket*, 4> pockets{};
};
// A function-local static is built on first use, so the reset registered below can reach it during
// static initialisation, whatever order the files are initialised in.
PocketCache& Cache() {
    static PocketCache cache;
    return cache;
}
// The key alone could match by accident: a new engine may get the old one's address and reach the
// same load count. Clearing the cache on a process reset rules out stale Pocket pointers in that
// case.
const int kPocketCacheReset = ProcessState::Register([] { Cache() = PocketCache{}; });
}  // namespace

// Takes an index from 0 to 3 and gives nullptr for anything else or when no engine is running.
// Tags count from 1, so index 2 is the object tagged "pocket3". A pocket that was not found is
// cached as nullptr too and is not looked up again until the next scene load, so callers must
// check the result.
Pocket* AIControl::PocketImagesOf(int index) {
    Engine* e = Engine::current;
    if (!e || index < 0 || index > 3) return nullptr;
    PocketCache& c = Cache();
    if (c.engine != e || c.loads != e->loadedScenes()) {
        for (int i = 0; i < 4; ++i) {
            GameObject* go = GameObject::FindWithTag("pocket" + std::to_string(i + 1));
            c.pockets[i] = go ? go->GetComponent<Pocket>() : nullptr;
        }
        // The key is stored after all four slots are refilled, so a matching key means the slots
        // belong to this engine and this load.
        c.engine = e;
        c.loads = e->loadedScenes();
    }
    return c.pockets[index];
}

// Projects pnt onto the endless line through linePnt, so the result may lie behind linePnt or far
// beyond any segment. lineDir may have any non-zero length because it is normalised first. With
// linePnt (0,0,0), lineDir (2,0,0) and pnt (3,0,4), the dot product is 3 and the result is
// (3,0,0).
Vector3 AIControl::NearestPointOnLine(const Vector3& linePnt, const Vector3& lineDir, const Vector3& pnt) {
    Vector3 u = lineDir.normalized();
    return linePnt + u * Vector3::Dot(pnt - linePnt, u);
}

// Lengthens a vector by size and keeps its direction. (3,0,4) has length 5, so a size of 5 gives
// the factor 10/5 and the result (6,0,8). The vector must not be zero, as its length is the
// divisor.
Vector3 AIControl::AddVectorLength(const Vector3& vector, float size) {
    float m = vector.magnitude();
    return vector * ((m + size) / m);
}

Vector3 AIControl::GetGhostPoint(const Vector3& Target, const Vector3& striker, const std::string& strikertype) const {
    float size = cuecollider_radius;
    if (strikertype != "striker") {
        size = goticapsulecollider ? 0.64f * goticapsulecollider->gameObject->transform.localScale().x : 0.0f;
    }
    Vector3 v = Target - striker;
    return striker - AddVectorLength(v, size).normalized();
}

// Finds the piece that owns a point, whether the point is its real position or one of its mirror
// images. Pieces are tried in allgeeties order and the first match wins. Pocketed pieces are not
// skipped here. A point that belongs to no piece gives nullptr, which CheckWhichBoard and
// CheckPiece_Pocket_SameBoard pass through Sc and then test.
GameObject* AIControl::FindPieceFromVector(const Vector3& ghost) const {
    for (GameObject* g : allgeeties) {
        striker_collision* sc = Sc(g);
        if (!sc) continue;
        for (const Vector3& v : sc->phantompositions)
            if (v == ghost) return g;
        for (const Vector3& v : sc->cornerphantompositions)
            if (v == ghost) return g;
        if (g->transform.position() == ghost) return g;
        for (const Vector3& v : sc->hyperphantompositions)
            if (v == ghost) return g;
    }
    return nullptr;
}

// Tells only that no piece really stands at the point. It does not prove that the point is some
// piece's image: an arbitrary empty spot gives true as well. Entries of allgeeties must not be
// null here.
bool AIControl::VectorIsPhantom(const Vector3& point) const {
    int count = 0;
    for (GameObject* g : allgeeties)
        if (g->transform.position() == point) ++count;
    return count == 0;
}

// Maps a real pocket or one of its images to an index from 0 to 3. There is no failure value: the
// fourth pocket and a point that matches nothing both end at 3, so callers must pass a point known
// to come from a pocket.
int AIControl::PocketIndexOf(const Vector3& pocket) {
    if (pocket == pocket1) return 0;
    if (pocket == pocket2) return 1;
    if (pocket == pocket3) return 2;
    // An image resolves to the pocket that owns it.
    for (int i = 0; i < 4; ++i) {
        const Pocket* pk = PocketImagesOf(i);
        // Images of a pocket that has not placed them yet hold no usable positions, so that pocket
        // is passed over. PreparePocketImages places them before the turn's search.
        if (!pk || !pk->variablesassigned) continue;
        const Pocket& m = *pk;
        for (const Vector3* v : {&m.topboard_position, &m.bottomboard_position, &m.rightboard_position,
                                 &m.leftboard_position, &m.topright_cornerboard_position,
                                 &m.topleft_cornerboard_position, &m.bottomright_cornerboard_position,
                                 &m.bottomleft_cornerboard_position, &m.hypertop_position, &m.hyperbottom_position,
                                 &m.hyperleft_position, &m.hyperright_position})
            if (*v == pocket) return i;
    }
    return 3;
}

// Turns an image back into the pocket object that owns it. The index counts from 0 and the tag
// from 1, so an image of the second pocket gives index 1 and the tag "pocket2".
GameObject* AIControl::GetRealPocket(const Vector3& pocket) {
    return GameObject::FindWithTag("pocket" + std::to_string(PocketIndexOf(pocket) + 1));
}

namespace {
// The twelve named images in the order the region look-up compares them, with their region names.
template <class M>
const char* RegionOf(const M& m, const Vector3& p) {
    const std::pair<const Vector3*, const char*> named[12] = {
        {&m.topboard_position, "top_board"},
        {&m.bottomboard_position, "bottom_board"},
        {&m.rightboard_position, "right_board"},
        {&m.leftboard_position, "left_board"},
        {&m.topright_cornerboard_position, "topright_board"},
        {&m.topleft_cornerboard_position, "topleft_board"},
        {&m.bottomright_cornerboard_position, "bottomright_board"},
        {&m.bottomleft_cornerboard_position, "bottomleft_board"},
        {&m.hypertop_position, "hypertop_board"},
        {&m.hyperbottom_position, "hyperbottom_board"},
        {&m.hyperleft_position, "hyperleft_board"},
        {&m.hyperright_position, "hyperright_board"}};
    for (const auto& [v, name] : named)
        if (*v == p) return name;
    return nullptr;
}
}  // namespace

// Any object_type other than "piece" is treated as a pocket. The returned name is a string
// literal, so it stays valid, and it can be handed to CheckIfClear, which accepts nullptr as well.
const char* AIControl::CheckWhichBoard(const Vector3& piece_reference, const std::string& object_type) const {
    if (object_type == "piece") {
        striker_collision* sc = Sc(FindPieceFromVector(piece_reference));
        return sc ? RegionOf(*sc, piece_reference) : nullptr;
    }
    const Pocket* pk = PocketImagesOf(PocketIndexOf(piece_reference));
    return pk ? RegionOf(*pk, piece_reference) : nullptr;
}

// True when both points are images over the same side or corner, for instance the piece's top
// image with the pocket's top image. A top image paired with a left image gives false, even though
// each is a valid image. A boardtype other than "corner" or "hyper" compares the four plain sides.
bool AIControl::CheckPiece_Pocket_SameBoard(const Vector3& phantompiece, const Vector3& phantompocket,
                                            const std::string& boardtype) const {
    striker_collision* sc = Sc(FindPieceFromVector(phantompiece));
    const Pocket* pocket = PocketImagesOf(PocketIndexOf(phantompocket));
    if (!sc || !pocket) return false;
    const Pocket& pk = *pocket;
    auto same = [&](const Vector3& a, const Vector3& b) { return a == phantompiece && b == phantompocket; };
    if (boardtype == "corner") {
        return same(sc->topleft_cornerboard_position, pk.topleft_cornerboard_position) ||
               same(sc->topright_cornerboard_position, pk.topright_cornerboard_position) ||
               same(sc->bottomleft_cornerboard_position, pk.bottomleft_cornerboard_position) ||
               same(sc->bottomright_cornerboard_position, pk.bottomright_cornerboard_position);
    }
    if (boardtype == "hyper") {
        return same(sc->hypertop_position, pk.hypertop_position) ||
               same(sc->hyperright_position, pk.hyperright_position) ||
               same(sc->hyperbottom_position, pk.hyperbottom_position) ||
               same(sc->hyperleft_position, pk.hyperleft_position);
    }
    return same(sc->topboard_position, pk.topboard_position) ||
           same(sc->bottomboard_position, pk.bottomboard_position) ||
           same(sc->leftboard_position, pk.leftboard_position) ||
           same(sc->rightboard_position, pk.rightboard_position);
}

// Collects the points that could block the path, then keeps those that ShotSearch::Obstructs
// reports, each with the value it writes to d. An empty result means nothing was found in the way.
// The candidates are built in the member Phantomarray, so each call overwrites the previous call's
// list.
std::vector<path_debug> AIControl::CheckIfClear(const Vector3& origin, const Vector3& destination,
                                                const Vector3& actualtarget, GameObject* piece,
                                                const std::string& scope, const char* board) {
    // The moving disc is recognised by its position: the striker's radius applies only while the
    // striker stands at origin. For a path that starts elsewhere, the pieces' radius is used.
    float c = origin == playerdisc->transform.position() ? cuecollider_radius : goti_collider_radius;
    // A null board becomes an empty name that matches no branch below, so only the real piece
    // positions are tested.
    const std::string b = board ? board : "";
    Phantomarray.clear();
    for (GameObject* g : allgeeties) {
        striker_collision* sc = Sc(g);
        if (!sc || sc->pocketed) continue;
        // Scope and board must fit together. "all" adds one side image per piece, and "hyper" adds
        // the farther image on that side too. With "all" and "hypertop_board", for example, just
        // the top image is added. A corner name adds no image under these two scopes.
        if (scope == "all" || scope == "hyper") {
            bool hyper = scope == "hyper";
            if (b == "top_board" || b == "hypertop_board") {
                Phantomarray.push_back(sc->topboard_position);
                if (hyper) Phantomarray.push_back(sc->hypertop_position);
            } else if (b == "bottom_board" || b == "hyperbottom_board") {
                Phantomarray.push_back(sc->bottomboard_position);
                if (hyper) Phantomarray.push_back(sc->hyperbottom_position);
            } else if (b == "left_board" || b == "hyperleft_board") {
                Phantomarray.push_back(sc->leftboard_position);
                if (hyper) Phantomarray.push_back(sc->hyperleft_position);
            } else if (b == "right_board" || b == "hyperright_board") {
                Phantomarray.push_back(sc->rightboard_position);
                if (hyper) Phantomarray.push_back(sc->hyperright_position);
            }
        } else if (scope == "corner") {
            if (b == "topright_board") {
                Phantomarray.insert(Phantomarray.end(), {sc->topright_cornerboard_position, sc->topboard_position,
                                                         sc->rightboard_position});
            } else if (b == "topleft_board") {
                Phantomarray.insert(Phantomarray.end(), {sc->topleft_cornerboard_position, sc->topboard_position,
                                                         sc->leftboard_position});
            } else if (b == "bottomright_board") {
                Phantomarray.insert(Phantomarray.end(), {sc->bottomright_cornerboard_position,
                                                         sc->bottomboard_position, sc->rightboard_position});
            } else if (b == "bottomleft_board") {
                Phantomarray.insert(Phantomarray.end(), {sc->bottomleft_cornerboard_position,
                                                         sc->bottomboard_position, sc->leftboard_position});
            }
        }
        // Outside the branches: the real position of each unpocketed piece is a candidate in every
        // scope.
        Phantomarray.push_back(g->transform.position());
    }
    std::vector<path_debug> result;
    for (const Vector3& p : Phantomarray) {
        float d = 0;
        if (ShotSearch::Obstructs(origin, actualtarget, p, c, d)) result.push_back(path_debug{p, d});
    }
    return result;
}

bool AIControl::Pocketinway(const Vector3& cue_position, const Vector3& targetpocket) {
    Vector3 dir = cue_position - targetpocket;
    int count = 0;
    for (const Vector3& pocket : pocketarray) {
        Vector3 n = NearestPointOnLine(cue_position, dir, pocket);
        if ((n - pocket).magnitude() < 3.0f) ++count;
    }
    return count >= 1;
}

// Empties the working lists of one search. Shotselection calls it after each striker position, so
// nothing collected for one position carries over to the next.
void AIControl::cleararrays() {
    piecesinway.clear();
    piecesinwayofdisc.clear();
    piecesinwayofcanon.clear();
    pieces_in_way.clear();
}

// Brings all four pockets to the state the search needs: images placed first, then pruned once. It
// can be called every turn, since finished steps are skipped through the pockets' own flags. If a
// pocket is missing it returns before pruning, and a later call picks up from there.
void AIControl::PreparePocketImages() {
    bool pruned = true;
    for (int i = 0; i < 4; ++i) {
        Pocket* p = PocketImagesOf(i);
        if (!p) return;
        if (!p->variablesassigned) p->place_pocket_phantoms();
        // Stays true only if all four pockets are marked; a single unmarked one leads to the
        // pruning below.
        pruned = pruned && p->phantomsremoved;
    }
    if (pruned) return;
    SupportFunctions::Remove_Local_Phatom();  // removes nothing more when a pocket has run it already
    // The pointers need no check here, because the loop above has returned already if one of them
    // was null.
    for (int i = 0; i < 4; ++i) PocketImagesOf(i)->phantomsremoved = true;
}

}  // namespace carrom
