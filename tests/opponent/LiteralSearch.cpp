// The reference shot search: every step as the game's rules for the computer state it.
#include "tests/opponent/LiteralSearch.h"

#include "menus/VoumeUpdater.h"
#include "opponent/ShotScoring.h"
#include "opponent/striker_collision.h"
#include "rules/Pocket.h"

namespace carrom::testing {

namespace {
striker_collision* Sc(GameObject* g) { return g->GetComponent<striker_collision>(); }
// Callers pass entries of pocketarray, the real pockets. The images are then read from the pocket
// found here, never looked up by an image position.
const Pocket& PocketOf(const Vector3& p) { return *AIControl::PocketImagesOf(AIControl::PocketIndexOf(p)); }
// Compares all three components exactly, with no tolerance. A look-up succeeds when the list holds
// a copy of the very same stored position.
bool Contains(const std::vector<Vector3>& l, const Vector3& v) {
    for (const Vector3& e : l)
        if (e.x == v.x && e.y == v.y && e.z == v.z) return true;
    return false;
}
bool Standard() { return VoumeUpdater::SoundVol->game_mode == "standard"; }
Vector3 Striker() { return AIControl::playerdisc->transform.position(); }
}  // namespace

// Rebuilds, for each piece the computer may play, the reachable pockets, ghost points and canons.
// Shotselection only reads these lists, so this must run first and again after anything on the
// board moves. Pocket images are prepared before the loop because every pass but the direct one
// aims at them.
void LiteralSearch::visiblepockets() {
    ai_.PreparePocketImages();
    auto& arr = AIControl::AIpiecearray;
    striker_collision* q = Sc(AIControl::queengeetie);
    // Standard rules with a score of 5 or more, unless the computer has covered the queen and its
    // score is at most 8. With the queen covered by "AI", a score of 6 gives false and 9 gives
    // true; without that cover, 6 gives true.
    auto advanced = [&] { return Standard() && ai_.AIScore >= 5 && !(q->covered && q->pocketer == "AI" && ai_.AIScore <= 8); };
    for (size_t a = 0; a < arr.size(); ++a) {
        GameObject* piece = arr[a];
        striker_collision* sc = Sc(piece);
        // The lists are emptied before the limit of ten is tested, so pieces past the tenth end
        // with empty lists rather than those of an earlier search.
        sc->visisblepockets.clear();
        sc->ghostpoint.clear();
        sc->Canons.clear();
        if (a >= 10) continue;
        // Two cases hold a piece back: the other piece of a last pair while the queen is neither
        // covered nor pocketed, and the queen while ten pieces remain under standard rules. Only
        // the direct and bank passes are skipped, but they alone fill visisblepockets, which every
        // shot kind checks, so a skipped piece yields no shot.
        bool skip = (arr.size() == 2 && piece != AIControl::queengeetie && !q->covered && !q->pocketed) ||
                    (Standard() && arr.size() == 10 && piece == AIControl::queengeetie);
        Vector3 T = piece->transform.position();
        if (!skip) {
            for (const Vector3& P : AIControl::pocketarray) {
                // A direct ghost point is recorded only when the way to the pocket is clear.
                if (ai_.CheckIfClear(T, P, "", "main_board").empty()) {
                    sc->visisblepockets.push_back(P);
                    Ghosts_and_Canons(P, piece, "direct", T);
                }
                for (const Vector3& Q : PocketOf(P).phantompositions) {
                    const char* region = ai_.CheckWhichBoard(Q, "pocket");
                    // Unlike the direct case, ghost points and canons are recorded even when this
                    // path is blocked. The missing entry in visisblepockets is what later rules
                    // the image out.
                    if (ai_.CheckIfClear(T, Q, "all", region).empty()) sc->visisblepockets.push_back(Q);
                    Ghosts_and_Canons(Q, piece, "bank", T);
                }
            }
        }
        // Here the piece is mirrored as well as the pocket. A clear path adds ghost points but no
        // entry in visisblepockets, so a rebound also depends on the bank pass having found the
        // same pocket image clear.
        for (const Vector3& H : sc->phantompositions)
            for (const Vector3& P : AIControl::pocketarray)
                for (const Vector3& Q : PocketOf(P).phantompositions)
                    if (ai_.CheckPiece_Pocket_SameBoard(H, Q, "phantom")) {
                        const char* region = ai_.CheckWhichBoard(Q, "pocket");
                        if (ai_.CheckIfClear(H, Q, "all", region).empty()) Ghosts_and_Canons(Q, piece, "rebound", H);
                    }
        if (advanced()) {
            // Corner images of the piece are paired only with corner images of the pockets, and a
            // ghost point is kept only for a clear path. The hyper pass below follows the same
            // pattern with its own images and clearance mode.
            for (const Vector3& K : sc->cornerphantompositions)
                for (const Vector3& P : AIControl::pocketarray)
                    for (const Vector3& Q : PocketOf(P).cornerphantompositions)
                        if (ai_.CheckPiece_Pocket_SameBoard(K, Q, "corner")) {
                            const char* region = ai_.CheckWhichBoard(Q, "pocket");
                            if (ai_.CheckIfClear(K, Q, "corner", region).empty())
                                Ghosts_and_Canons(Q, piece, "corner", K);
                        }
        }
        if (advanced()) {
            for (const Vector3& K : sc->hyperphantompositions)
                for (const Vector3& P : AIControl::pocketarray)
                    for (const Vector3& Q : PocketOf(P).hyperphantompositions)
                        if (ai_.CheckPiece_Pocket_SameBoard(K, Q, "hyper")) {
                            const char* region = ai_.CheckWhichBoard(Q, "pocket");
                            if (ai_.CheckIfClear(K, Q, "hyper", region).empty())
                                Ghosts_and_Canons(Q, piece, "hyper", K);
                        }
        }
    }
}

// Records where the striker must arrive to send the piece at piecevector towards pocket, then
// looks for other pieces that could be driven to that point instead. Both positions may be images.
// The types "corner" and "hyper" match neither branch of the loop, so they leave a ghost point and
// no canons.
void LiteralSearch::Ghosts_and_Canons(const Vector3& pocket, GameObject* piece, const std::string& shot_type,
                                      const Vector3& piecevector) {
    Vector3 G = ai_.GetGhostPoint(pocket, piecevector, "striker");
    ai_.allothergeeties = AIControl::allgeeties;
    // The piece must be in allgeeties: if find returned end(), the erase would be undefined.
    ai_.allothergeeties.erase(std::find(ai_.allothergeeties.begin(), ai_.allothergeeties.end(), piece));
    striker_collision* sc = Sc(piece);
    sc->ghostpoint.push_back(Ghostpoint{pocket, G, G, Vector3(), piecevector});
    for (GameObject* X : ai_.allothergeeties) {
        if (Sc(X)->pocketed) continue;
        Vector3 Xp = X->transform.position();
        if (shot_type == "direct" || shot_type == "bank") {
            if (!ai_.CheckIfClear(Xp, G, "", "main_board").empty()) continue;
            // Measured at the piece, between the directions from the pocket and from X. With the
            // pocket at x = 0, the piece at 2 and X at 5, the vectors are +2 and -3, giving 180: X
            // is straight behind. Above 120 the piece turns by less than 60 degrees.
            float theta = Vector3::Angle(piecevector - pocket, piecevector - Xp);
            // The ghost point G becomes the target for X, so the striker's own aim is a second
            // ghost point, worked out from G and X.
            if (theta > 120)
                sc->Canons.push_back(Canons{pocket, piece, ai_.GetGhostPoint(G, Xp, "striker"), Vector3(), X, G, theta,
                                            piecevector, Xp, "bank or direct"});
        } else if (shot_type == "rebound") {
            // One piece can give several rebound canons, one per image lying on the same board as
            // the pocket image. Clearance is tested up to the piece's image, not up to G as in the
            // direct and bank case.
            for (const Vector3& I : Sc(X)->phantompositions) {
                if (!ai_.CheckPiece_Pocket_SameBoard(I, pocket, "phantom")) continue;
                const char* region = ai_.CheckWhichBoard(I, "piece");
                if (!ai_.CheckIfClear(I, piecevector, "all", region).empty()) continue;
                float theta = Vector3::Angle(piecevector - pocket, piecevector - I);
                if (theta > 120)
                    sc->Canons.push_back(Canons{pocket, piece, ai_.GetGhostPoint(G, I, "striker"), Vector3(), X, G,
                                                theta, piecevector, I, "rebound"});
            }
        }
    }
    ai_.allothergeeties.clear();
}

// Appends one candidate to the shared list, with the striker's position at the time of the call.
// The new shot is the last element on return, which the bank canon code relies on.
void LiteralSearch::Add(const char* type, const Vector3& target, GameObject* piece, const Vector3& pocket,
                        float angle, float difficulty) {
    auto o = std::make_shared<ShotOptions>();
    o->target_vector = target;
    o->shot_type = type;
    o->cueposition = Striker();
    o->targetpiece = piece;
    o->targetpocket = pocket;
    o->shotangle = angle;
    o->shot_difficulty = difficulty;
    AIControl::CurrentShotOptions.push_back(o);
}

// Turns the lists from visiblepockets into scored candidates, pocket by pocket and piece by piece.
// Within a pair the order is straight, canon, rebound, bank, corner and double, and that fixes the
// order of CurrentShotOptions. The list is not emptied here, so the caller must start with it
// empty, as ApplyState leaves it.
void LiteralSearch::Shotselection() {
    const Haarp& h = *AIControl::Haaarp_matrix;
    striker_collision* q = Sc(AIControl::queengeetie);
    for (const Vector3& P : AIControl::pocketarray) {
        for (GameObject* piece : AIControl::AIpiecearray) {
            striker_collision* sc = Sc(piece);
            ai_.cleararrays();
            if (Contains(sc->visisblepockets, P)) {
                const Ghostpoint* last = nullptr;
                // The scan does not stop at the first match: the last ghost point recorded for the
                // pocket wins.
                for (const Ghostpoint& g : sc->ghostpoint)
                    if (g.pocket == P) last = &g;
                if (last) {
                    Vector3 G0 = last->ghostpoint, S = Striker(), T = piece->transform.position();
                    if (ai_.CheckIfClear(S, T, "", "main_board").empty()) {
                        // The angle at the ghost point is 180 when striker, ghost point and pocket
                        // are in line. With the pocket at z = 9, the ghost at 0 and the striker at
                        // -7, the vectors are -9 and +7. Beyond a 60-degree cut no straight shot
                        // is added.
                        float a = Vector3::Angle(G0 - P, G0 - S);
                        if (a > 120) Add("straight", G0, piece, P, a, scoring::AngleTerm(h, a) * ai_.straightweighting);
                    }
                    for (const Canons& C : sc->Canons) {
                        if (!(C.pocket == P) || !ai_.FindPieceFromVector(C.canonvector)) continue;
                        if (!ai_.CheckIfClear(Striker(), C.ghostpoint, "", "main_board").empty()) continue;
                        float b = Vector3::Angle(C.ghostpoint - C.targetghost, C.ghostpoint - Striker());
                        if (b > 120) {
                            // The striker's angle b counts in two of the three averaged terms; the
                            // canon's own angle enters only through the first.
                            float s = scoring::Mean(scoring::MeanAngleTerm(h, C.shotangle, b), scoring::AngleTerm(h, b),
                                                    scoring::CanonDistanceValue(h, (C.ghostpoint - C.targetghost).magnitude()));
                            Add("canon", C.ghostpoint, piece, P, b, s * ai_.canonwweighting);
                        }
                    }
                }
            }
            // This test leaves out the rule set, unlike the one in visiblepockets. The corner call
            // adds it, while the double rebound call relies on hyper ghost points, which are
            // recorded under standard rules only.
            bool advanced = ai_.AIScore >= 5 && !(q->covered && q->pocketer == "AI" && ai_.AIScore <= 8);
            ai_.cleararrays();
            GetReboundShotOptions(piece, P);
            ai_.cleararrays();
            GetBankShotOptions(piece, P);
            ai_.cleararrays();
            if (Standard() && advanced) CornerRebound(piece, P);
            ai_.cleararrays();
            if (advanced) DoubleReboundShotOptions(piece, P);
            ai_.cleararrays();
        }
    }
}

// Works through each pocket image with each of the piece's four images. The ghost point is chosen
// by pocket image alone; H decides which path must be clear and which canons match.
void LiteralSearch::GetReboundShotOptions(GameObject* piece, const Vector3& pocket) {
    const Haarp& h = *AIControl::Haaarp_matrix;
    striker_collision* sc = Sc(piece);
    for (const Vector3& A : PocketOf(pocket).phantompositions) {
        for (int i = 0; i < 4; ++i) {
            Vector3 H = sc->phantompositions[i];
            if (!Contains(sc->visisblepockets, A)) continue;
            const Ghostpoint* last = nullptr;
            // Bank and rebound ghost points share the same pocket image. The test on piecevector
            // keeps those worked out from a mirrored piece; GetBankShotOptions uses the opposite
            // test.
            for (const Ghostpoint& g : sc->ghostpoint)
                if (g.pocket == A && ai_.VectorIsPhantom(g.piecevector)) last = &g;
            if (!last) continue;
            Vector3 G = last->ghostpoint, S = Striker();
            ai_.pieces_in_way = ai_.CheckIfClear(S, H, "all", ai_.CheckWhichBoard(H, "piece"));
            float a = Vector3::Angle(G - A, G - S);
            if (a > 120 && ai_.pieces_in_way.empty())
                Add("rebound", G, piece, A, a, scoring::AngleTerm(h, a) * ai_.reboundweighting);
            // Canons are tried even when the plain rebound above is blocked or too sharp, since
            // the striker then travels to another piece.
            for (const Canons& C : sc->Canons) {
                if (!(C.pocket == A) || !(C.targetpiecevector == H)) continue;
                float run = (C.ghostpoint - C.targetghost).magnitude();
                // b decides whether the canon is possible and enters its score, while the stored
                // shot angle is a, that of the plain rebound.
                float b = Vector3::Angle(C.ghostpoint - C.targetghost, C.ghostpoint - S);
                if (ai_.VectorIsPhantom(C.canonvector)) {
                    bool clear = ai_.CheckIfClear(S, C.ghostpoint, "all", ai_.CheckWhichBoard(C.canonvector, "piece")).empty();
                    if (clear && b > 120)
                        Add("canon_rebound", C.ghostpoint, piece, A, a,
                            scoring::Mean(scoring::AngleTerm(h, C.shotangle), scoring::AngleTerm(h, b),
                                          scoring::CanonDistanceValue(h, run)) * ai_.canonreboundweighting);
                } else {
                    bool clear = ai_.CheckIfClear(S, C.ghostpoint, "", "main_board").empty();
                    // A bank canon is accepted only within 10 degrees of a straight hit, against
                    // 60 for a canon rebound. Its score also averages in the second leg, from the
                    // target ghost to the pocket image.
                    if (clear && b > 170) {
                        Add("bank_canon", C.ghostpoint, piece, A, a,
                            scoring::Mean(scoring::AngleTerm(h, C.shotangle), scoring::AngleTerm(h, b),
                                          scoring::CanonDistanceValue(h, run),
                                          scoring::CanonDistanceValue(h, (C.targetghost - C.pocket).magnitude())) *
                                ai_.bankcanonweighting);
                        // Must directly follow Add, because back() has to be the shot just
                        // appended.
                        ai_.Canonbankshots.push_back(AIControl::CurrentShotOptions.back());
                    }
                }
            }
        }
    }
}

// The striker goes straight to the real piece, so its path is tested on the main board, and only
// the pocket is mirrored.
void LiteralSearch::GetBankShotOptions(GameObject* piece, const Vector3& pocket) {
    const Haarp& h = *AIControl::Haaarp_matrix;
    striker_collision* sc = Sc(piece);
    for (const Vector3& A : PocketOf(pocket).phantompositions) {
        if (!Contains(sc->visisblepockets, A)) continue;
        const Ghostpoint* last = nullptr;
        for (const Ghostpoint& g : sc->ghostpoint)
            if (g.pocket == A && !ai_.VectorIsPhantom(g.piecevector)) last = &g;
        if (!last) continue;
        Vector3 G = last->ghostpoint, S = Striker(), T = piece->transform.position();
        ai_.pieces_in_way = ai_.CheckIfClear(S, T, "", "main_board");
        float a = Vector3::Angle(G - S, G - A);
        if (a > 120 && ai_.pieces_in_way.empty())
            Add("bank", G, piece, A, a, scoring::AngleTerm(h, a) * ai_.bankweighting);
    }
}

void LiteralSearch::CornerRebound(GameObject* piece, const Vector3& pocket) {
    const Haarp& h = *AIControl::Haaarp_matrix;
    striker_collision* sc = Sc(piece);
    for (const Vector3& A : PocketOf(pocket).cornerphantompositions) {
        for (int j = 0; j < 4; ++j) {
            Vector3 K = sc->cornerphantompositions[j], S = Striker();
            // The gate is the real pocket, not its corner image: visiblepockets does not list
            // corner images. The double rebound search does the same.
            if (!Contains(sc->visisblepockets, pocket)) continue;
            const Ghostpoint* last = nullptr;
            for (const Ghostpoint& g : sc->ghostpoint)
                if (g.pocket == A) last = &g;
            if (!last) continue;
            Vector3 G = last->ghostpoint;
            // Moves the aim 2 units further along the striker's line. From a striker at z = -7, a
            // ghost at 13 becomes 15. The angle below is measured from the moved point, so this
            // must come first.
            G = G + (G - S).normalized() * 2.0f;
            ai_.pieces_in_way = ai_.CheckIfClear(S, K, "all", ai_.CheckWhichBoard(K, "piece"));
            float a = Vector3::Angle(G - A, G - S);
            if (AIControl::Pocketinway(S, A)) continue;
            // The limit is 140 here, stricter than the 120 of the other rebounds, so the turn must
            // stay below 40 degrees.
            if (a > 140 && ai_.pieces_in_way.empty())
                Add("corner_rebound", G, piece, A, a,
                    scoring::Mean(scoring::AngleTerm(h, a), scoring::RailDistanceValue(h, (K - A).magnitude())) *
                        ai_.cornerreboundweighting);
        }
    }
}

// Like CornerRebound but with the hyper images, an unshifted ghost point and no check for a pocket
// in the way. The rail distance runs from the ghost point, not from the piece's image.
void LiteralSearch::DoubleReboundShotOptions(GameObject* piece, const Vector3& pocket) {
    const Haarp& h = *AIControl::Haaarp_matrix;
    striker_collision* sc = Sc(piece);
    for (const Vector3& A : PocketOf(pocket).hyperphantompositions) {
        for (int j = 0; j < 4; ++j) {
            Vector3 K = sc->hyperphantompositions[j], S = Striker();
            if (!Contains(sc->visisblepockets, pocket)) continue;
            const Ghostpoint* last = nullptr;
            for (const Ghostpoint& g : sc->ghostpoint)
                if (g.pocket == A) last = &g;
            if (!last) continue;
            Vector3 G = last->ghostpoint;
            ai_.pieces_in_way = ai_.CheckIfClear(S, K, "hyper", ai_.CheckWhichBoard(K, "piece"));
            float a = Vector3::Angle(G - A, G - S);
            if (a > 120 && ai_.pieces_in_way.empty())
                Add("double_rebound", G, piece, A, a,
                    scoring::Mean(scoring::AngleTerm(h, a), scoring::RailDistanceValue(h, (G - A).magnitude())) *
                        ai_.doublereboundweighting);
        }
    }
}

}  // namespace carrom::testing
