// The fast shot search: see ShotSearch.h. Every test below mirrors one step of the plain operations in
// AIControl; where the order of two side-effect-free tests of a conjunction is swapped, the cheap one runs first.
#include "opponent/ShotSearch.h"

#include <cmath>
#include <cstring>

#include "core/striker_collision.h"
#include "menus/VoumeUpdater.h"
#include "opponent/ShotScoring.h"
#include "rules/Pocket.h"

namespace carrom {

namespace {
// Only the first three kinds go on to look for combinations through a second piece. The corner and
// hyper kinds leave a ghost point and nothing more.
enum Kind { kDirect, kBank, kRebound, kCornerKind, kHyperKind };

// Compares the three floats without tolerance, so a point is found only when it holds the same
// values as the stored one. A point worked out again with different rounding would be missed.
bool Exact(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Contains(const std::vector<Vector3>& list, const Vector3& v) {
    for (const Vector3& e : list)
        if (Exact(e, v)) return true;
    return false;
}
// Vector3::Angle(from, to) > threshold, with the same arithmetic; the arc cosine is taken only when the cosine
// does not already put the angle clearly below the threshold.
bool AngleAbove(const Vector3& from, const Vector3& to, float threshold, float cosBound, float& angle) {
    // Rounding can push the dot product of two unit vectors slightly outside -1 to 1, where the
    // arc cosine gives NaN. The clamp prevents that.
    const float d = Mathf::Clamp(Vector3::Dot(from.normalized(), to.normalized()), -1.0f, 1.0f);
    // The cosine falls as the angle grows, so a value above the bound means too small an angle:
    // perpendicular vectors give 0, above -0.4848, and are rejected at once. On this path the
    // angle argument is left as it was, so callers may read it only after a true result.
    if (d > cosBound) return false;
    angle = std::acos(d) * Mathf::Rad2Deg;
    return angle > threshold;
}
// Each bound belongs to a threshold one degree higher: 120, 140 and 170. It must stay above the
// cosine of its threshold (cos 120 is -0.5, the bound -0.4848), or valid angles would be dropped
// before the exact test.
constexpr float kCos119 = -0.4848f;  // cos 119 degrees is -0.48481
constexpr float kCos139 = -0.7547f;  // cos 139 degrees is -0.75471
constexpr float kCos169 = -0.9816f;  // cos 169 degrees is -0.98163

bool Standard() { return VoumeUpdater::SoundVol && VoumeUpdater::SoundVol->game_mode == "standard"; }

// The place of a name in the table is cast straight to a Region, so the order of the names has to
// follow the values of the enumerators: "left_board" at index 2 becomes the Region of value 2. A
// null or unknown name gives kNone.
ShotSearch::Region RegionFromName(const char* name) {
    static const char* const names[12] = {"top_board",         "bottom_board",      "left_board",
                                          "right_board",       "topright_board",    "topleft_board",
                                          "bottomright_board", "bottomleft_board",  "hypertop_board",
                                          "hyperbottom_board", "hyperleft_board",   "hyperright_board"};
    if (!name) return ShotSearch::kNone;
    for (int i = 0; i < 12; ++i)
        if (std::strcmp(name, names[i]) == 0) return static_cast<ShotSearch::Region>(i);
    return ShotSearch::kNone;
}
}  // namespace

// ---- Snapshot and obstacle points -------------------------------------------------------------------------------

void ShotSearch::Snapshot() {
    // Freezes the board for the searches that follow: positions and pocketed states are copied
    // here, and a piece that moves later is not noticed until the next snapshot. Every piece gets
    // an entry, pocketed or not, so pieces_ keeps the order and the indices of allgeeties.
    const auto& all = AIControl::allgeeties;
    pieces_.resize(all.size());
    for (auto& o : obstacles_) o.clear();
    for (size_t i = 0; i < all.size(); ++i) {
        Piece& pc = pieces_[i];
        pc.go = all[i];
        pc.sc = pc.go->GetComponent<striker_collision>();
        // A piece without the component counts as pocketed. The code after the check below can
        // therefore use the component without testing it again.
        pc.pocketed = !pc.sc || pc.sc->pocketed;
        pc.pos = pc.go->transform.position();
        if (pc.pocketed) continue;
        const striker_collision& s = *pc.sc;
        // List 0 holds real positions only. Lists 1 to 4 add the image across one rail, 5 to 8 the
        // single and hyper images of one side, and 9 to 12 a corner image with its two
        // neighbouring rail images. One piece thus adds 1, 2, 3 or 4 points to a list, depending
        // on its group.
        obstacles_[0].push_back(pc.pos);
        const Vector3 singles[4] = {s.topboard_position, s.bottomboard_position, s.leftboard_position,
                                    s.rightboard_position};
        const Vector3 hypers[4] = {s.hypertop_position, s.hyperbottom_position, s.hyperleft_position,
                                   s.hyperright_position};
        // The order top, bottom, left, right in both arrays fixes which list each side gets. The
        // side numbers in Obstacles count the same way, so the two must change together.
        for (int r = 0; r < 4; ++r) {
            obstacles_[1 + r].insert(obstacles_[1 + r].end(), {singles[r], pc.pos});
            obstacles_[5 + r].insert(obstacles_[5 + r].end(), {singles[r], hypers[r], pc.pos});
        }
        obstacles_[9].insert(obstacles_[9].end(),
                             {s.topright_cornerboard_position, s.topboard_position, s.rightboard_position, pc.pos});
        obstacles_[10].insert(obstacles_[10].end(),
                              {s.topleft_cornerboard_position, s.topboard_position, s.leftboard_position, pc.pos});
        obstacles_[11].insert(obstacles_[11].end(), {s.bottomright_cornerboard_position, s.bottomboard_position,
                                                     s.rightboard_position, pc.pos});
        obstacles_[12].insert(obstacles_[12].end(), {s.bottomleft_cornerboard_position, s.bottomboard_position,
                                                     s.leftboard_position, pc.pos});
    }
    // The searches count along pocketarray, while pockets_ is filled by the index that
    // PocketImagesOf takes. This table turns the first into the second, so the images for p are
    // read as pockets_[pocketIndex_[p]].
    for (int p = 0; p < 4; ++p) pocketIndex_[p] = AIControl::PocketIndexOf(AIControl::pocketarray[p]);
    for (int p = 0; p < 4; ++p) {
        const Pocket* m = AIControl::PocketImagesOf(p);
        PocketData& d = pockets_[p];
        d.real = AIControl::pocketarray[p];
        // Keeps at most four images of a kind, which is the room Index sets aside for them. The
        // region is looked up by name once here, so the search loops only compare enumerators.
        auto fill = [&](std::vector<Goal>& out, const std::vector<Vector3>& in) {
            out.clear();
            for (size_t i = 0; i < in.size() && i < 4; ++i)
                out.push_back(Goal{in[i], RegionFromName(ai_.CheckWhichBoard(in[i], "pocket"))});
        };
        // A pocket without an image record gets three empty lists, and rail shots at it then find
        // no goal.
        static const std::vector<Vector3> kNoImages;
        fill(d.singles, m ? m->phantompositions : kNoImages);
        fill(d.corners, m ? m->cornerphantompositions : kNoImages);
        fill(d.hypers, m ? m->hyperphantompositions : kNoImages);
    }
    ready_ = true;
}

// Selects the obstacle list for a line from the kind of shot and the region it is played over. A
// region that does not fit the scope, such as a corner region with kAll, gets list 0, the real
// positions alone.
const std::vector<Vector3>& ShotSearch::Obstacles(Scope scope, Region board) const {
    auto side = [](Region r) {  // 0 top, 1 bottom, 2 left, 3 right, -1 none
        switch (r) {
            case kTop: case kHyperTop: return 0;
            case kBottom: case kHyperBottom: return 1;
            case kLeft: case kHyperLeft: return 2;
            case kRight: case kHyperRight: return 3;
            default: return -1;
        }
    };
    if (scope == kAll || scope == kHyper) {
        int s = side(board);
        // For kHyperLeft the side is 2, so kAll gives list 3 and kHyper gives list 7.
        return s < 0 ? obstacles_[0] : obstacles_[(scope == kAll ? 1 : 5) + s];
    }
    if (scope == kCorner) {
        switch (board) {
            case kTopRight: return obstacles_[9];
            case kTopLeft: return obstacles_[10];
            case kBottomRight: return obstacles_[11];
            case kBottomLeft: return obstacles_[12];
            default: return obstacles_[0];
        }
    }
    return obstacles_[0];
}

// A line starting exactly at the striker's present place is tested with the striker's radius, any
// other line with a piece's radius. The origin alone decides this, so the moving disc has to be
// passed as the origin and not as the target.
bool ShotSearch::Clear(const Vector3& origin, const Vector3& target, const std::vector<Vector3>& points) const {
    const float c = origin == ai_.playerdisc->transform.position() ? ai_.cuecollider_radius : ai_.goti_collider_radius;
    const Vector3 u = (origin - target).normalized();
    const float uxz = std::sqrt(u.x * u.x + u.z * u.z);
    // In the board plane the distance from the line is at least |cross(w, u)| / |u_xz|: points far off the
    // line are passed over without the full test (the margin covers rounding).
    const float bound = (c + 1e-3f) * uxz;
    // Only points nearer to each end than the ends are to each other can obstruct; points clearly farther are
    // passed over on squared lengths (with a margin for rounding) before the exact test.
    const Vector3 ot = origin - target;
    const float reach = ot.sqrMagnitude() * (1 + 1e-4f) + 1e-4f;
    for (const Vector3& p : points) {
        // With the origin at (0,0,0) and the target at (10,0,0), u is (-1,0,0). A point at (5,0,3)
        // gives a cross product of 3, its distance from the line, and is passed over when the
        // radius is 1.
        const float wx = p.x - origin.x, wz = p.z - origin.z;
        // When the line has no extent in the board plane the bound says nothing about distance, so
        // the point goes on to the later tests.
        if (uxz > 0 && std::fabs(wx * u.z - wz * u.x) > bound) continue;
        if ((p - origin).sqrMagnitude() > reach || (p - target).sqrMagnitude() > reach) continue;
        float d;
        if (Obstructs(origin, target, p, c, d)) return false;
    }
    return true;
}

// A memo of 0 means not yet tested, 1 clear and 2 blocked. The slot does not record what was
// tested, so each slot must always be used with the same target, scope and board: 0 for the real
// piece, 1 to 4 for single images, 5 to 8 for corner images, 9 to 12 for hyper images.
bool ShotSearch::MemoClear(int8_t& memo, const Vector3& target, Scope scope, Region board) {
    if (memo == 0) memo = ClearFrom(striker_, target, scope, board) ? 1 : 2;
    return memo == 1;
}

// A piece that is not in the snapshot gives -1. Candidates keep that value and are then passed
// over by the loops.
int ShotSearch::PieceIndexOf(GameObject* piece) const {
    for (size_t i = 0; i < pieces_.size(); ++i)
        if (pieces_[i].go == piece) return static_cast<int>(i);
    return -1;
}

int ShotSearch::CandidateOf(GameObject* piece) const {
    for (size_t i = 0; i < cands_.size(); ++i)
        if (cands_[i].piece >= 0 && pieces_[cands_[i].piece].go == piece) return static_cast<int>(i);
    return -1;
}

ShotSearch::Region ShotSearch::PocketRegion(const Vector3& pocket) const {
    return RegionFromName(ai_.CheckWhichBoard(pocket, "pocket"));
}

// Pocketed pieces are compared too, so the spot where one of them is stored counts as real and not
// as an image.
bool ShotSearch::IsPhantom(const Vector3& point) const {
    for (const Piece& pc : pieces_)
        if (pc.pos == point) return false;
    return true;
}

// ---- Visibility, aim points and combinations -------------------------------------------------------------------

void ShotSearch::VisiblePockets() {
    // Starts a turn: rewinds the record pool, takes the snapshot, then rebuilds for each candidate
    // the visible pockets, ghost points and combinations, and indexes them. Search reads only
    // these results, so this has to run first and again after the board changes.
    poolNext_ = 0;
    Snapshot();
    striker_ = ai_.playerdisc->transform.position();
    const auto& cands = AIControl::AIpiecearray;
    const size_t n = cands.size();
    cands_.resize(n);
    for (size_t a = 0; a < n; ++a) cands_[a].piece = PieceIndexOf(cands[a]);

    const bool standard = Standard();
    GameObject* queen = AIControl::queengeetie;
    striker_collision* qs = queen ? queen->GetComponent<striker_collision>() : nullptr;
    // The queen counts as free while she is neither pocketed nor covered. A missing queen or
    // component gives false.
    const bool queenFree = qs && !qs->covered && !qs->pocketed;

    for (size_t a = 0; a < n; ++a) {
        Candidate& cand = cands_[a];
        if (cand.piece < 0) continue;
        Piece& pc = pieces_[cand.piece];
        striker_collision& sc = *pc.sc;
        sc.visisblepockets.clear();
        sc.ghostpoint.clear();
        sc.Canons.clear();
        cand.canonRegion.clear();
        cand.canonPhantom.clear();
        // Pieces beyond the tenth are not examined this turn; their lists stay empty.
        if (a >= 10) {
            // Indexing the emptied lists wipes the flags and combination indices of the previous
            // turn, which Search would otherwise still use.
            Index(cand);
            continue;
        }
        // Two cases hold a piece back: with two candidates left and the queen free, the one that
        // is not the queen; in standard mode with ten candidates, the queen. Such a piece gets no
        // visible pocket, and since every shot kind asks for one, Search then yields no shot for
        // it.
        const bool skipDirect = (n == 2 && pc.go != queen && queenFree) || (standard && n == 10 && pc.go == queen);
        const Vector3 T = pc.pos;
        // Here pv is the point the piece is taken to start from: its real place for direct and
        // bank shots, one of its images for the others. Goal and pv must be images over the same
        // region for the line between them to stand for the path off the rail.
        auto gc = [&](const Vector3& goal, Region goalRegion, int kind, const Vector3& pv) {
            // Ghosts_and_Canons for this candidate.
            const Vector3 G = ai_.GetGhostPoint(goal, pv, "striker");
            sc.ghostpoint.push_back(Ghostpoint{goal, G, G, Vector3(), pv});
            if (kind != kDirect && kind != kBank && kind != kRebound) return;
            for (size_t x = 0; x < pieces_.size(); ++x) {
                if (static_cast<int>(x) == cand.piece) continue;
                const Piece& X = pieces_[x];
                if (X.pocketed) continue;
                if (kind != kRebound) {
                    float theta = 0;
                    // The angle is measured at pv between the goal and the other piece, so a large
                    // one means that piece stands roughly behind. With the goal at (0,0,10), pv at
                    // the origin and the piece at (0,0,-5) it is 180 and passes; at (5,0,0) it is
                    // 90 and fails.
                    if (AngleAbove(pv - goal, pv - X.pos, 120, kCos119, theta) && Clear(X.pos, G, obstacles_[0])) {
                        // Two contacts are chained: G is where the other piece must arrive to send
                        // this one to the goal, and the second ghost point is where the striker
                        // must arrive to send the other piece to G.
                        sc.Canons.push_back(carrom::Canons{goal, pc.go, ai_.GetGhostPoint(G, X.pos, "striker"),
                                                           Vector3(), X.go, G, theta, pv, X.pos, "bank or direct"});
                        // These two lists run parallel to sc.Canons and are read with the same
                        // index. Each combination added must add one entry to both, or later ones
                        // are judged by the wrong region.
                        cand.canonRegion.push_back(kNone);
                        cand.canonPhantom.push_back(IsPhantom(X.pos));
                    }
                    continue;
                }
                for (int ii = 0; ii < 4; ++ii) {
                    const Region rI = kSingleRegion[ii];
                    // Only the other piece's image over the goal's own rail is considered, so that
                    // goal, piece and image are all mirrored the same way.
                    if (rI != goalRegion) continue;
                    const Vector3 I = X.sc->phantompositions[ii];
                    float theta = 0;
                    if (AngleAbove(pv - goal, pv - I, 120, kCos119, theta) && ClearFrom(I, pv, kAll, rI)) {
                        sc.Canons.push_back(carrom::Canons{goal, pc.go, ai_.GetGhostPoint(G, I, "striker"), Vector3(),
                                                           X.go, G, theta, pv, I, "rebound"});
                        cand.canonRegion.push_back(rI);
                        cand.canonPhantom.push_back(IsPhantom(I));
                    }
                }
            }
        };

        if (!skipDirect) {
            for (int p = 0; p < 4; ++p) {
                const Vector3 P = AIControl::pocketarray[p];
                if (ClearFrom(T, P, kPlain, kNone)) {
                    sc.visisblepockets.push_back(P);
                    gc(P, kNone, kDirect, T);
                }
                const PocketData& pk = pockets_[pocketIndex_[p]];
                for (const Goal& Q : pk.singles) {
                    // The pocket image is listed only when the line is clear, but the ghost point
                    // below is stored either way. The visible flag checked in RailShots is what
                    // later keeps out the blocked ones.
                    if (ClearFrom(T, Q.at, kAll, Q.region)) sc.visisblepockets.push_back(Q.at);
                    gc(Q.at, Q.region, kBank, T);
                }
            }
        }
        // Rebounds start from the images of the piece. They are recorded after the bank entries
        // for the same goals, which is why Index keeps the last real and the last image entry
        // apart.
        for (int i = 0; i < 4; ++i) {
            const Vector3 H = sc.phantompositions[i];
            for (int p = 0; p < 4; ++p) {
                const PocketData& pk = pockets_[pocketIndex_[p]];
                for (const Goal& Q : pk.singles) {
                    if (Q.region != kSingleRegion[i]) continue;
                    if (ClearFrom(H, Q.at, kAll, Q.region)) gc(Q.at, Q.region, kRebound, H);
                }
            }
        }
        // Stage 0 handles the corner images and stage 1 the hyper images. Neither adds to the
        // visible pockets, so the corner and double shots ask for the visibility of the real
        // pocket instead.
        for (int stage = 0; stage < 2; ++stage) {
            if (!(standard && ai_.AdvancedStage())) break;  // evaluated afresh for each stage
            for (int j = 0; j < 4; ++j) {
                const Vector3 K = stage == 0 ? sc.cornerphantompositions[j] : sc.hyperphantompositions[j];
                const Region rK = stage == 0 ? kCornerRegion[j] : kHyperRegion[j];
                for (int p = 0; p < 4; ++p) {
                    const PocketData& pk = pockets_[pocketIndex_[p]];
                    for (const Goal& Q : stage == 0 ? pk.corners : pk.hypers) {
                        if (Q.region != rK) continue;
                        if (ClearFrom(K, Q.at, stage == 0 ? kCorner : kHyper, Q.region))
                            gc(Q.at, Q.region, stage == 0 ? kCornerKind : kHyperKind, K);
                    }
                }
            }
        }
        Index(cand);
    }
}

// Turns the candidate's lists into lookups by pocket and goal slot, so that Search need not
// compare vectors for each striker position. Slot 0 is the pocket itself, 1 to 4 its single
// images, 5 to 8 its corner images and 9 to 12 its hyper images.
void ShotSearch::Index(Candidate& cand) {
    const striker_collision& sc = *pieces_[cand.piece].sc;
    for (int j = 0; j < 4; ++j) {
        cand.cornerBoard[j] = RegionFromName(ai_.CheckWhichBoard(sc.cornerphantompositions[j], "piece"));
        cand.hyperBoard[j] = RegionFromName(ai_.CheckWhichBoard(sc.hyperphantompositions[j], "piece"));
    }
    // Everything is reset before the early return below, so a candidate with empty lists ends with
    // no visible goal and -1 in every slot.
    for (int p = 0; p < 4; ++p) {
        cand.visible[p].fill(false);
        cand.lastAny[p].fill(-1);
        cand.lastReal[p].fill(-1);
        cand.lastPhantom[p].fill(-1);
        cand.canonsAtPocket[p].clear();
        for (auto& slot : cand.canonsAtImage[p])
            for (auto& v : slot) v.clear();
    }
    if (sc.ghostpoint.empty() && sc.visisblepockets.empty()) return;
    Vector3 goals[kMaxGoals];
    for (int p = 0; p < 4; ++p) {
        const PocketData& pk = pockets_[pocketIndex_[p]];
        int count = 0;
        goals[count++] = AIControl::pocketarray[p];
        // Missing images are filled with a zero vector only to keep the slot numbers fixed. The
        // used table stops these fillers from matching a real point at the origin.
        for (int s = 0; s < 4; ++s) goals[1 + s] = s < static_cast<int>(pk.singles.size()) ? pk.singles[s].at : Vector3();
        for (int s = 0; s < 4; ++s) goals[5 + s] = s < static_cast<int>(pk.corners.size()) ? pk.corners[s].at : Vector3();
        for (int s = 0; s < 4; ++s) goals[9 + s] = s < static_cast<int>(pk.hypers.size()) ? pk.hypers[s].at : Vector3();
        const int used[13] = {1,
                              pk.singles.size() > 0, pk.singles.size() > 1, pk.singles.size() > 2, pk.singles.size() > 3,
                              pk.corners.size() > 0, pk.corners.size() > 1, pk.corners.size() > 2, pk.corners.size() > 3,
                              pk.hypers.size() > 0, pk.hypers.size() > 1, pk.hypers.size() > 2, pk.hypers.size() > 3};
        for (int g = 0; g < 13; ++g)
            if (used[g]) cand.visible[p][g] = Contains(sc.visisblepockets, goals[g]);
        // Later entries overwrite earlier ones, so the last match wins. If a goal has a bank entry
        // at 3 and a rebound entry at 7, lastReal becomes 3 while lastPhantom and lastAny become
        // 7.
        for (size_t e = 0; e < sc.ghostpoint.size(); ++e) {
            const Ghostpoint& gp = sc.ghostpoint[e];
            int phantom = -1;  // evaluated when first needed
            for (int g = 0; g < 13; ++g) {
                if (!used[g] || !(gp.pocket == goals[g])) continue;
                if (phantom < 0) phantom = IsPhantom(gp.piecevector) ? 1 : 0;
                cand.lastAny[p][g] = static_cast<int16_t>(e);
                (phantom ? cand.lastPhantom : cand.lastReal)[p][g] = static_cast<int16_t>(e);
            }
        }
        for (size_t c = 0; c < sc.Canons.size(); ++c) {
            const carrom::Canons& C = sc.Canons[c];
            if (C.pocket == goals[0]) cand.canonsAtPocket[p].push_back(static_cast<int>(c));
            for (int s = 0; s < static_cast<int>(pk.singles.size()) && s < 4; ++s) {
                if (!(C.pocket == goals[1 + s])) continue;
                // Files a combination under the image its target piece was taken from, which lets
                // the rebound loop fetch just those belonging to one rail.
                for (int i = 0; i < 4; ++i)
                    if (C.targetpiecevector == sc.phantompositions[i])
                        cand.canonsAtImage[p][s][i].push_back(static_cast<int>(c));
            }
        }
    }
}

// Adds to the piece's lists without clearing them, so calling it twice with the same arguments
// stores the entries twice.
void ShotSearch::GhostsAndCanons(const Vector3& pocket, GameObject* piece, const std::string& shot_type,
                                 const Vector3& piecevector) {
    // A single call outside the turn's pass: take the board as it stands, then run the pass's step for it.
    Snapshot();
    int k = PieceIndexOf(piece);
    if (k < 0) return;
    striker_collision& sc = *pieces_[k].sc;
    const Region goalRegion = PocketRegion(pocket);
    const Vector3 G = ai_.GetGhostPoint(pocket, piecevector, "striker");
    sc.ghostpoint.push_back(Ghostpoint{pocket, G, G, Vector3(), piecevector});
    const bool real = shot_type == "direct" || shot_type == "bank";
    if (!real && shot_type != "rebound") return;
    for (size_t x = 0; x < pieces_.size(); ++x) {
        const Piece& X = pieces_[x];
        if (static_cast<int>(x) == k || X.pocketed) continue;
        // The conditions match those in VisiblePockets. A change to one belongs in the other as
        // well, or a single call and the turn's pass would find different combinations.
        if (real) {
            const float theta = Vector3::Angle(piecevector - pocket, piecevector - X.pos);
            if (theta > 120 && Clear(X.pos, G, obstacles_[0]))
                sc.Canons.push_back(carrom::Canons{pocket, piece, ai_.GetGhostPoint(G, X.pos, "striker"), Vector3(),
                                                   X.go, G, theta, piecevector, X.pos, "bank or direct"});
            continue;
        }
        for (int ii = 0; ii < 4; ++ii) {
            if (kSingleRegion[ii] != goalRegion) continue;
            const Vector3 I = X.sc->phantompositions[ii];
            const float theta = Vector3::Angle(piecevector - pocket, piecevector - I);
            if (theta > 120 && ClearFrom(I, piecevector, kAll, kSingleRegion[ii]))
                sc.Canons.push_back(carrom::Canons{pocket, piece, ai_.GetGhostPoint(G, I, "striker"), Vector3(), X.go,
                                                   G, theta, piecevector, I, "rebound"});
        }
    }
    // Keep the turn's indices in step with the lists this call changed.
    int a = CandidateOf(piece);
    if (a >= 0) {
        Candidate& cand = cands_[a];
        cand.canonRegion.clear();
        cand.canonPhantom.clear();
        // Both parallel lists are rebuilt over all combinations, not just the new ones, because
        // Index and RailShots rely on one entry for each.
        for (const carrom::Canons& C : sc.Canons) {
            cand.canonRegion.push_back(RegionFromName(ai_.CheckWhichBoard(C.canonvector, "piece")));
            cand.canonPhantom.push_back(IsPhantom(C.canonvector));
        }
        Index(cand);
    }
}

// ---- Shot selection ---------------------------------------------------------------------------------------------

void ShotSearch::Add(const char* type, const Vector3& target, GameObject* piece, const Vector3& pocket, float angle,
                     float difficulty, const carrom::Canons* canon) {
    // Records of earlier turns that nothing holds any more are reused, so a turn allocates almost nothing.
    std::shared_ptr<ShotOptions> o;
    if (poolNext_ < pool_.size() && pool_[poolNext_].use_count() == 1) {
        // A use count of 1 means that only the pool still holds the record. The reset that follows
        // is needed because the combination fields are written only for combinations and would
        // otherwise keep old values.
        o = pool_[poolNext_];
        *o = ShotOptions{};
    } else {
        // The record in this slot is still held elsewhere, so the pool gives up its share and
        // takes a new one. The holder keeps its data unchanged.
        o = std::make_shared<ShotOptions>();
        if (poolNext_ < pool_.size()) pool_[poolNext_] = o;
        else pool_.push_back(o);
    }
    ++poolNext_;
    o->target_vector = target;
    o->shot_type = type;
    o->cueposition = striker_;
    o->targetpiece = piece;
    o->targetpocket = pocket;
    o->shotangle = angle;
    o->shot_difficulty = difficulty;
    if (canon) {
        // The combination's path, for the force: where the canon piece stands and where it meets the target.
        o->canon_vector = canon->canonvector;
        o->originalghostvector = canon->targetghost;
    }
    AIControl::CurrentShotOptions.push_back(std::move(o));
}

void ShotSearch::StartPosition() {
    // The memos describe lines from one striker position only. They must be cleared whenever the
    // striker moves, or a line judged from the old place would decide shots from the new one.
    striker_ = ai_.playerdisc->transform.position();
    memo_.resize(cands_.size());
    for (auto& m : memo_) m.fill(0);
}

void ShotSearch::Search() {
    // Shots are appended pocket by pocket and, within a pocket, candidate by candidate. Where
    // equal scores are settled in favour of the earliest, this order decides which shot is played,
    // so swapping the loops can change the choice.
    if (!ready_) return;
    StartPosition();
    const bool standard = Standard();
    const bool advanced = ai_.AdvancedStage();
    for (int p = 0; p < 4; ++p) {
        for (Candidate& cand : cands_) {
            if (cand.piece < 0) continue;
            Straight(cand, p);
            RailShots(cand, p, true, true, standard && advanced, advanced);
        }
    }
}

void ShotSearch::Straight(Candidate& cand, int p) {
    // The gate covers the combinations too: they are tried only when the piece itself has a clear
    // line to the pocket.
    if (!cand.visible[p][0]) return;
    const int e = cand.lastAny[p][0];
    if (e < 0) return;
    const Piece& pc = pieces_[cand.piece];
    const striker_collision& sc = *pc.sc;
    const Haarp& h = *AIControl::Haaarp_matrix;
    const Vector3 S = striker_, P = AIControl::pocketarray[p];
    const Vector3 G0 = sc.ghostpoint[e].ghostpoint;
    // The row is found from the candidate's address, so cand must be an element of cands_ and
    // never a copy.
    auto& memo = memo_[&cand - cands_.data()];
    float alpha = 0;
    // The test above 120 also protects the table lookup, which subtracts 120 from the whole
    // degrees: 150.7 reads entry 30, while anything below 120 would give a negative index.
    if (AngleAbove(G0 - P, G0 - S, 120, kCos119, alpha) && MemoClear(memo[0], pc.pos, kPlain, kNone))
        Add("straight", G0, pc.go, P, alpha, scoring::AngleTerm(h, alpha) * ai_.straightweighting);
    for (int c : cand.canonsAtPocket[p]) {
        const carrom::Canons& C = sc.Canons[c];
        float beta = 0;
        if (AngleAbove(C.ghostpoint - C.targetghost, C.ghostpoint - S, 120, kCos119, beta) &&
            ClearFrom(S, C.ghostpoint, kPlain, kNone)) {
            // With a stored angle of 140.9, beta 151.3 and a run of 3.7, the mean term reads entry
            // 145 - 120 = 25, the beta term entry 31 and the distance term 10 x 3 - 5 = 25. The
            // three values are averaged before weighting.
            float score = scoring::Mean(scoring::MeanAngleTerm(h, C.shotangle, beta), scoring::AngleTerm(h, beta),
                                        scoring::CanonDistanceValue(h, (C.ghostpoint - C.targetghost).magnitude()));
            Add("canon", C.ghostpoint, pc.go, P, beta, score * ai_.canonwweighting, &C);
        }
    }
}

// The flags select the shot kinds, so a full search and the single calls share one body. Rebound
// and bank ask whether the pocket's image is visible from the piece, corner and double whether the
// pocket itself is.
void ShotSearch::RailShots(Candidate& cand, int p, bool rebound, bool bank, bool corner, bool dbl) {
    const Piece& pc = pieces_[cand.piece];
    const striker_collision& sc = *pc.sc;
    const Haarp& h = *AIControl::Haaarp_matrix;
    const Vector3 S = striker_;
    const PocketData& pk = pockets_[pocketIndex_[p]];
    auto& memo = memo_[&cand - cands_.data()];
    const int nSingles = std::min<int>(4, static_cast<int>(pk.singles.size()));

    if (rebound) {
        for (int s = 0; s < nSingles; ++s) {
            const Vector3 A = pk.singles[s].at;
            if (!cand.visible[p][1 + s]) continue;
            const int e = cand.lastPhantom[p][1 + s];
            if (e < 0) continue;
            const Vector3 G = sc.ghostpoint[e].ghostpoint;
            // The full angle is needed here even when it is small, because the combinations below
            // store it in their records whatever its size. AngleAbove would leave it unset after
            // an early rejection.
            const float alpha = Vector3::Angle(G - A, G - S);
            for (int i = 0; i < 4; ++i) {
                if (alpha > 120 && MemoClear(memo[1 + i], sc.phantompositions[i], kAll, kSingleRegion[i]))
                    Add("rebound", G, pc.go, A, alpha, scoring::AngleTerm(h, alpha) * ai_.reboundweighting);
                for (int c : cand.canonsAtImage[p][s][i]) {
                    const carrom::Canons& C = sc.Canons[c];
                    float beta = 0;
                    const bool phantom = cand.canonPhantom[c];
                    // An image of the second piece needs more than 120 degrees, a real one more
                    // than 170. Threshold and cosine bound are chosen by the same flag and must
                    // stay paired.
                    if (!AngleAbove(C.ghostpoint - C.targetghost, C.ghostpoint - S, phantom ? 120 : 170,
                                    phantom ? kCos119 : kCos169, beta))
                        continue;
                    const float run = (C.ghostpoint - C.targetghost).magnitude();
                    if (phantom) {
                        if (ClearFrom(S, C.ghostpoint, kAll, cand.canonRegion[c])) {
                            float score = scoring::Mean(scoring::AngleTerm(h, C.shotangle), scoring::AngleTerm(h, beta),
                                                        scoring::CanonDistanceValue(h, run));
                            Add("canon_rebound", C.ghostpoint, pc.go, A, alpha, score * ai_.canonreboundweighting, &C);
                        }
                    } else if (ClearFrom(S, C.ghostpoint, kPlain, kNone)) {
                        // Four terms are averaged here instead of three, the extra one being the
                        // distance from the target's ghost point to the goal.
                        float score = scoring::Mean(scoring::AngleTerm(h, C.shotangle), scoring::AngleTerm(h, beta),
                                                    scoring::CanonDistanceValue(h, run),
                                                    scoring::CanonDistanceValue(h, (C.targetghost - C.pocket).magnitude()));
                        Add("bank_canon", C.ghostpoint, pc.go, A, alpha, score * ai_.bankcanonweighting, &C);
                        // Takes the record Add has just appended, so nothing may be added in
                        // between. Both lists share that record, and the pool will not reuse it
                        // while either still holds it.
                        ai_.Canonbankshots.push_back(AIControl::CurrentShotOptions.back());
                    }
                }
            }
        }
    }
    if (bank) {
        for (int s = 0; s < nSingles; ++s) {
            const Vector3 A = pk.singles[s].at;
            if (!cand.visible[p][1 + s]) continue;
            const int e = cand.lastReal[p][1 + s];
            if (e < 0) continue;
            const Vector3 G = sc.ghostpoint[e].ghostpoint;
            float alpha = 0;
            // Slot 0 is shared with Straight, since both need the same line from the striker to
            // the real piece. It is tested at most once for each striker position.
            if (AngleAbove(G - S, G - A, 120, kCos119, alpha) && MemoClear(memo[0], pc.pos, kPlain, kNone))
                Add("bank", G, pc.go, A, alpha, scoring::AngleTerm(h, alpha) * ai_.bankweighting);
        }
    }
    if (corner && cand.visible[p][0]) {
        for (int s = 0; s < std::min<int>(4, static_cast<int>(pk.corners.size())); ++s) {
            const Vector3 A = pk.corners[s].at;
            const int e = cand.lastAny[p][5 + s];
            if (e < 0) continue;
            Vector3 G = sc.ghostpoint[e].ghostpoint;
            // Moves the aim 2 units beyond the ghost point along the striker's line: from (0,0,0),
            // a ghost point at (0,0,10) becomes (0,0,12). The angle below is measured at the moved
            // point, so this has to come first.
            G = G + (G - S).normalized() * 2.0f;
            if (AIControl::Pocketinway(S, A)) continue;
            float alpha = 0;
            if (!AngleAbove(G - A, G - S, 140, kCos139, alpha)) continue;
            for (int j = 0; j < 4; ++j) {
                const Vector3 K = sc.cornerphantompositions[j];
                if (MemoClear(memo[5 + j], K, kAll, cand.cornerBoard[j])) {
                    // The length runs from the piece's corner image to the goal: 6.8 reads entry
                    // 10 x 6 - 43 = 17, and 4 gives -3, which is bounded to entry 0.
                    float score = scoring::Mean(scoring::AngleTerm(h, alpha),
                                                scoring::RailDistanceValue(h, (K - A).magnitude()));
                    Add("corner_rebound", G, pc.go, A, alpha, score * ai_.cornerreboundweighting);
                }
            }
        }
    }
    if (dbl && cand.visible[p][0]) {
        for (int s = 0; s < std::min<int>(4, static_cast<int>(pk.hypers.size())); ++s) {
            const Vector3 A = pk.hypers[s].at;
            const int e = cand.lastAny[p][9 + s];
            if (e < 0) continue;
            const Vector3 G = sc.ghostpoint[e].ghostpoint;
            float alpha = 0;
            if (!AngleAbove(G - A, G - S, 120, kCos119, alpha)) continue;
            for (int j = 0; j < 4; ++j) {
                if (MemoClear(memo[9 + j], sc.hyperphantompositions[j], kHyper, cand.hyperBoard[j])) {
                    // Unlike the corner shots, the length is taken from the ghost point to the
                    // goal, so it is the same for all four images.
                    float score = scoring::Mean(scoring::AngleTerm(h, alpha),
                                                scoring::RailDistanceValue(h, (G - A).magnitude()));
                    Add("double_rebound", G, pc.go, A, alpha, score * ai_.doublereboundweighting);
                }
            }
        }
    }
}

// ---- Single generator calls -------------------------------------------------------------------------------------

void ShotSearch::Rebound(GameObject* piece, int p) {
    // Works from the lists of the last VisiblePockets pass but with the striker's present
    // position. A piece that is not a candidate, or a call before any snapshot, adds nothing.
    int a = CandidateOf(piece);
    if (a < 0 || !ready_) return;
    striker_ = ai_.playerdisc->transform.position();
    memo_.resize(cands_.size());
    // Only this candidate's row is cleared. The other rows may still describe an earlier striker
    // position, so they must be cleared before they are used.
    memo_[a].fill(0);
    RailShots(cands_[a], p, true, false, false, false);
}
void ShotSearch::Bank(GameObject* piece, int p) {
    int a = CandidateOf(piece);
    if (a < 0 || !ready_) return;
    striker_ = ai_.playerdisc->transform.position();
    memo_.resize(cands_.size());
    // Straight may have filled slot 0 from another striker position, and the bank test reads that
    // same slot.
    memo_[a].fill(0);
    RailShots(cands_[a], p, false, true, false, false);
}
void ShotSearch::Corner(GameObject* piece, int p) {
    // Game mode and stage are not checked here as they are in Search. A goal for which the pass
    // stored no ghost point is simply passed over.
    int a = CandidateOf(piece);
    if (a < 0 || !ready_) return;
    striker_ = ai_.playerdisc->transform.position();
    memo_.resize(cands_.size());
    memo_[a].fill(0);
    RailShots(cands_[a], p, false, false, true, false);
}
void ShotSearch::Double(GameObject* piece, int p) {
    // The real pocket must have been visible in the last pass, as the double shots have no
    // visibility entry of their own.
    int a = CandidateOf(piece);
    if (a < 0 || !ready_) return;
    striker_ = ai_.playerdisc->transform.position();
    memo_.resize(cands_.size());
    memo_[a].fill(0);
    RailShots(cands_[a], p, false, false, false, true);
}

}  // namespace carrom
