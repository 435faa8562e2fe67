// The second, plain shot search: every step as the computer's rules state it, on records of its own.
#include "tests/opponent/ReferenceSearch.h"

#include <cmath>

#include "core/striker_collision.h"
#include "menus/VoumeUpdater.h"

namespace carrom::testing {

namespace {
// ---- Plain geometry ------------------------------------------------------------------------------------------

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Len(const Vector3& v) { return std::sqrt(Dot(v, v)); }
// Anything no longer than 1e-5 becomes the zero vector instead of being divided by almost nothing.
// Callers rely on it: projecting on a zero direction returns the line's own point, and an angle
// with a zero vector comes out as 90 degrees, which fails each angle limit in the search.
Vector3 Unit(const Vector3& v) {
    const float m = Len(v);
    return m > 1e-5f ? Vector3(v.x / m, v.y / m, v.z / m) : Vector3(0, 0, 0);
}
// Two positions are the same place when the squared length of their difference is below 1e-10.
bool Same(const Vector3& a, const Vector3& b) { return Dot(a - b, a - b) < 1e-10f; }
// List membership compares the three coordinates exactly.
bool Holds(const std::vector<Vector3>& list, const Vector3& v) {
    // Exact comparison is enough because the points looked up are copies of the ones that were
    // stored, never recomputed.
    for (const Vector3& e : list)
        if (e.x == v.x && e.y == v.y && e.z == v.z) return true;
    return false;
}
float AngleDeg(const Vector3& u, const Vector3& v) {
    float c = Dot(Unit(u), Unit(v));
    // Rounding can push the cosine of two parallel vectors slightly past 1, where acos has no
    // value, so it is held in range first.
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    return std::acos(c) * (180.0f / 3.14159265358979f);
}
// The line has no ends here: the result may lie before or beyond the stretch a caller has in mind.
// The sign of the direction makes no difference, so callers may pass from - to.
Vector3 NearestOnLine(const Vector3& through, const Vector3& direction, const Vector3& point) {
    const Vector3 u = Unit(direction);
    return through + u * Dot(point - through, u);
}
void RemoveFirst(std::vector<Vector3>& list, const Vector3& v) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->x == v.x && it->y == v.y && it->z == v.z) {
            // Erasing ends the validity of the iterator, so the function has to leave at once. If
            // there is no match, the list stays as it was.
            list.erase(it);
            return;
        }
}

// ---- Scores ---------------------------------------------------------------------------------------------------

constexpr float kStraight = 8, kRebound = 3.5f, kCanonRebound = 1, kBankCanon = 1, kBank = 2.5f, kCanon = 3,
                kDouble = 1, kCorner = 1;
// The angle must be at least 120 and below 181, or the index leaves the table. Callers guarantee
// the lower bound by scoring only angles above 120; 120.5 reads entry 0 and 180 the last entry,
// 60.
float AngleTerm(float angle) { return ReferenceSearch::CanonAngle()[static_cast<int>(angle) - 120]; }
// The combination shots' length value: entry 10 x (whole length) - 5, kept inside the table.
float RunValue(float length) {
    // The length is cut to whole units before multiplying, so the index moves in steps of ten: 4.9
    // gives 35 and 5.0 gives 45. From 23 upwards the last entry is used.
    int k = 10 * static_cast<int>(length) - 5;
    k = k < 0 ? 0 : (k > 225 ? 225 : k);
    return ReferenceSearch::CanonDistance()[k];
}
// The corner and double rebounds' length value: entry 10 x (whole length) - 43, kept inside the table.
float RailValue(float length) {
    // Lengths below 5 give a negative index and share entry 0, which is the best value; 22.9 gives
    // 177, and from 27 upwards the last entry is used.
    int k = 10 * static_cast<int>(length) - 43;
    k = k < 0 ? 0 : (k > 225 ? 225 : k);
    return ReferenceSearch::CanonDistance()[k];
}

// The names run in the same order as the array from InLookupOrder, and one index reads both.
// Changing the order of one without the other would give points the wrong region.
const char* const kRegionNames[12] = {"top_board",         "bottom_board",     "right_board",    "left_board",
                                      "topright_board",    "topleft_board",    "bottomright_board",
                                      "bottomleft_board",  "hypertop_board",   "hyperbottom_board",
                                      "hyperleft_board",   "hyperright_board"};
// An image set in the order the region look-up compares it.
std::array<Vector3, 12> InLookupOrder(const ReferenceSearch::Images& m) {
    return {m.top,         m.bottom,     m.right,    m.left,        m.topright,   m.topleft,
            m.bottomright, m.bottomleft, m.hypertop, m.hyperbottom, m.hyperleft, m.hyperright};
}
}  // namespace

const std::array<float, 61>& ReferenceSearch::CanonAngle() {
    // The table is written out here rather than read from the computer's own, so a wrong value
    // there shows up as a difference in the scores.
    static const std::array<float, 61> table = {
        0.0005f, 0.0007f, 0.0010f, 0.0015f, 0.0021f, 0.0030f, 0.0041f, 0.0057f, 0.0078f, 0.0105f, 0.0139f,
        0.0183f, 0.0239f, 0.0308f, 0.0392f, 0.0495f, 0.0618f, 0.0764f, 0.0934f, 0.1132f, 0.1357f, 0.1611f,
        0.1895f, 0.2207f, 0.2547f, 0.2912f, 0.3300f, 0.3707f, 0.4129f, 0.4562f, 0.5000f, 0.5438f, 0.5871f,
        0.6293f, 0.6700f, 0.7088f, 0.7453f, 0.7793f, 0.8105f, 0.8389f, 0.8643f, 0.8868f, 0.9066f, 0.9236f,
        0.9382f, 0.9505f, 0.9608f, 0.9692f, 0.9761f, 0.9817f, 0.9861f, 0.9895f, 0.9922f, 0.9943f, 0.9959f,
        0.9970f, 0.9979f, 0.9985f, 0.9990f, 0.9993f, 1.0000f};
    return table;
}

const std::array<float, 226>& ReferenceSearch::CanonDistance() {
    static const std::array<float, 226> table = [] {
        std::array<float, 226> t{};
        for (int i = 0; i < 226; ++i) {
            // The value is the upper tail of a normal curve with its centre at 112.5 and a spread
            // of 65.385, rounded to four decimals. Entry 0 lies about 1.72 spreads below the
            // centre, so the part below it is 0.0427 and the stored value 0.9573; long runs
            // therefore score lower.
            const double below = 0.5 * std::erfc(-((i - 112.5) / 65.385) / std::sqrt(2.0));
            t[i] = static_cast<float>(std::round((1 - below) * 10000.0) / 10000.0);
        }
        return t;
    }();
    return table;
}

// ---- The board as the search sees it ---------------------------------------------------------------------------

ReferenceSearch::ReferenceSearch(const AIControl& ai) {
    // The level and the four rail lines must be set before any call to ImagesOf, which reflects in
    // them.
    level_ = AIControl::disclevelYaxis;
    auto atLevel = [&](const Vector3& v) { return Vector3(v.x, level_, v.z); };
    // One corner point serves two lines, because the top and left rails are both taken through
    // reboundpocket3; the directions set below tell them apart.
    lineTop_ = lineLeft_ = atLevel(AIControl::reboundpocket3);
    lineRight_ = atLevel(AIControl::reboundpocket4);
    lineBottom_ = atLevel(AIControl::reboundpocket2);
    dirTop_ = AIControl::TopMirror;
    dirLeft_ = AIControl::LeftMirror;
    dirRight_ = AIControl::RightMirror;
    dirBottom_ = AIControl::BottomMirror;
    cueRadius_ = ai.cuecollider_radius;
    pieceRadius_ = ai.goti_collider_radius;
    score_ = ai.AIScore;
    // Without a settings object the game counts as not standard, which switches off the corner
    // stage and the special treatment of the queen.
    standard_ = VoumeUpdater::SoundVol && VoumeUpdater::SoundVol->game_mode == "standard";
    // Clear compares its origin with this position to choose the clearance, so it must be set
    // before the visibility pass below. SearchAt replaces it later for each position it is given.
    striker_ = AIControl::playerdisc->transform.position();
    queen_ = AIControl::queengeetie;
    const auto* q = queen_->GetComponent<striker_collision>();
    queenCovered_ = q->covered;
    queenPocketed_ = q->pocketed;
    queenPocketer_ = q->pocketer;

    // Pocketed pieces are kept in the list with their flag, because the indices have to match
    // those in candidates_; Clear and GhostsAndCanons skip them.
    for (GameObject* g : AIControl::allgeeties) {
        const Vector3 at = g->transform.position();
        pieces_.push_back(Piece{g, g->GetComponent<striker_collision>()->pocketed, at, ImagesOf(at)});
    }
    // A candidate is stored as an index into pieces_, in the order of AIpiecearray. That order
    // decides which pieces fall among the first ten and which lists_ entry belongs to which piece.
    for (GameObject* g : AIControl::AIpiecearray)
        for (size_t i = 0; i < pieces_.size(); ++i)
            if (pieces_[i].go == g) candidates_.push_back(static_cast<int>(i));

    // The pockets' images from the pocket objects' own places, then the pruning of those no use in a corner.
    for (int i = 0; i < 4; ++i) {
        GameObject* pocket = GameObject::FindWithTag("pocket" + std::to_string(i + 1));
        PocketInfo& p = pockets_[i];
        // The full set of images stays in im for the look-ups, while the three lists copied from
        // it are pruned below. Pruning im itself would make PocketOf and PocketRegion miss points.
        p.im = ImagesOf(pocket->transform.position());
        const auto s = p.im.Singles(), c = p.im.Corners(), h = p.im.Hypers();
        p.singles.assign(s.begin(), s.end());
        p.corners.assign(c.begin(), c.end());
        p.hypers.assign(h.begin(), h.end());
    }
    auto& P1 = pockets_[0];
    auto& P2 = pockets_[1];
    auto& P3 = pockets_[2];
    auto& P4 = pockets_[3];
    // Each pocket loses the two single images that lie across the rails away from its corner. The
    // first pocket, for example, loses right and bottom and keeps left and top.
    for (auto [p, v] : {std::pair{&P4, P4.im.right}, {&P3, P3.im.left}, {&P2, P2.im.left}, {&P1, P1.im.right},
                        {&P4, P4.im.top}, {&P3, P3.im.top}, {&P2, P2.im.bottom}, {&P1, P1.im.bottom}})
        RemoveFirst(p->singles, v);
    // Each pocket appears three times, so one corner image is left to it: top-left, top-right,
    // bottom-right and bottom-left in pocket order.
    for (auto [p, v] : {std::pair{&P4, P4.im.topright}, {&P3, P3.im.topleft}, {&P2, P2.im.bottomleft},
                        {&P1, P1.im.bottomright}, {&P4, P4.im.topleft}, {&P3, P3.im.topright},
                        {&P2, P2.im.bottomright}, {&P1, P1.im.bottomleft}, {&P4, P4.im.bottomright},
                        {&P3, P3.im.bottomleft}, {&P2, P2.im.topleft}, {&P1, P1.im.topright}})
        RemoveFirst(p->corners, v);
    // The double images kept are the ones past the opposite rails; the first pocket loses hypertop
    // and hyperleft and keeps hyperbottom and hyperright.
    for (auto [p, v] : {std::pair{&P4, P4.im.hyperbottom}, {&P3, P3.im.hyperbottom}, {&P1, P1.im.hypertop},
                        {&P2, P2.im.hypertop}, {&P4, P4.im.hyperleft}, {&P3, P3.im.hyperright},
                        {&P1, P1.im.hyperleft}, {&P2, P2.im.hyperright}})
        RemoveFirst(p->hypers, v);

    // The turn's visibility pass.
    lists_.assign(candidates_.size(), Lists{});
    const size_t n = candidates_.size();
    // Candidates after the tenth keep the empty lists assigned above, so SearchAt finds no shot
    // for them.
    for (size_t a = 0; a < n && a < 10; ++a) {
        const Piece& pc = pieces_[candidates_[a]];
        Lists& out = lists_[a];
        // Two cases skip the direct stage: the other of the last two pieces while the queen is
        // neither covered nor pocketed, and the queen herself with ten left in a standard game.
        // The visible list then stays empty, and since SearchAt asks for a visible pocket or
        // pocket image in each branch, the piece gets no shot of any kind, even if later stages
        // record aim points for it.
        const bool skipDirect = (n == 2 && pc.go != queen_ && !queenCovered_ && !queenPocketed_) ||
                                (standard_ && n == 10 && pc.go == queen_);
        const Vector3 T = pc.pos;
        if (!skipDirect) {
            for (const Vector3& P : AIControl::pocketarray) {
                // For a real pocket the aim point is recorded only when the way is clear.
                if (Clear(T, P, "", "main_board")) {
                    out.visible.push_back(P);
                    GhostsAndCanons(P, static_cast<int>(a), "direct", T);
                }
                for (const Vector3& Q : pockets_[PocketOf(P)].singles) {
                    // The condition guards only the visible list. The aim point toward a pocket
                    // image is recorded on the next line even when the way is blocked, so SearchAt
                    // has to check visibility itself.
                    if (Clear(T, Q, "all", PocketRegion(Q))) out.visible.push_back(Q);
                    GhostsAndCanons(Q, static_cast<int>(a), "bank", T);
                }
            }
        }
        // This stage works from the piece's four images, paired with pocket images across the same
        // rail. It adds aim points but nothing to the visible list.
        for (const Vector3& H : pc.im.Singles())
            for (const Vector3& P : AIControl::pocketarray)
                for (const Vector3& Q : pockets_[PocketOf(P)].singles)
                    if (SameBoard(H, Q, "phantom") && Clear(H, Q, "all", PocketRegion(Q)))
                        GhostsAndCanons(Q, static_cast<int>(a), "rebound", H);
        // Aims over two rails are prepared only in a standard game and only once Advanced allows
        // them, from the score and queen state read at construction.
        if (standard_ && Advanced()) {
            for (const Vector3& K : pc.im.Corners())
                for (const Vector3& P : AIControl::pocketarray)
                    for (const Vector3& Q : pockets_[PocketOf(P)].corners)
                        if (SameBoard(K, Q, "corner") && Clear(K, Q, "corner", PocketRegion(Q)))
                            GhostsAndCanons(Q, static_cast<int>(a), "corner", K);
            for (const Vector3& K : pc.im.Hypers())
                for (const Vector3& P : AIControl::pocketarray)
                    for (const Vector3& Q : pockets_[PocketOf(P)].hypers)
                        if (SameBoard(K, Q, "hyper") && Clear(K, Q, "hyper", PocketRegion(Q)))
                            GhostsAndCanons(Q, static_cast<int>(a), "hyper", K);
        }
    }
}

ReferenceSearch::Images ReferenceSearch::ImagesOf(const Vector3& point) const {
    // The point is brought to the board's level first, so a raised piece gets the same images as
    // one lying flat.
    const Vector3 P(point.x, level_, point.z);
    const Vector3 right(1, 0, 0), forward(0, 0, 1);
    const Vector3 mt = NearestOnLine(lineTop_, dirTop_, P), ml = NearestOnLine(lineLeft_, dirLeft_, P);
    const Vector3 mr = NearestOnLine(lineRight_, dirRight_, P), mb = NearestOnLine(lineBottom_, dirBottom_, P);
    const float t = Len(mt - P), l = Len(ml - P), r = Len(mr - P), b = Len(mb - P);
    Images m;
    // Each image lies as far beyond the rail as the point lies before it. With rails 10 from the
    // centre and a point at z = 2, t is 8 and b is 12, so the top image is at z = 18.
    m.top = mt + forward * t;
    m.left = ml - right * l;
    m.right = mr + right * r;
    m.bottom = mb - forward * b;
    m.topleft = m.top - right * (2 * l);
    m.topright = m.top + right * (2 * r);
    m.bottomright = m.bottom + right * (2 * r);
    m.bottomleft = m.bottom - right * (2 * l);
    m.hyperbottom = m.bottom - forward * (2 * t);
    // The second reflection adds twice the distance to the facing rail, so the bottom distance
    // appears in the top image. In the example above, with b = 12, hypertop lies at 18 + 24 = 42.
    m.hypertop = m.top + forward * (2 * b);
    m.hyperleft = m.left - right * (2 * r);
    m.hyperright = m.right + right * (2 * l);
    return m;
}

int ReferenceSearch::PocketOf(const Vector3& point) const {
    if (Same(point, AIControl::pocket1)) return 0;
    if (Same(point, AIControl::pocket2)) return 1;
    if (Same(point, AIControl::pocket3)) return 2;
    // Images are searched through the full sets, so pruned ones still lead to their pocket, and
    // the first match wins.
    for (int i = 0; i < 4; ++i)
        for (const Vector3& v : InLookupOrder(pockets_[i].im))
            if (Same(v, point)) return i;
    // The fourth pocket is never compared directly, so this value stands both for it and for a
    // point that matches nothing. The result is therefore always a valid index.
    return 3;
}

int ReferenceSearch::PieceOf(const Vector3& point) const {
    // The order of the comparisons decides the answer where places coincide: the first piece with
    // a match wins, whichever kind of place it was. Pocketed pieces are searched too. Callers must
    // handle -1 before indexing.
    for (size_t i = 0; i < pieces_.size(); ++i) {
        const Piece& p = pieces_[i];
        for (const Vector3& v : p.im.Singles())
            if (Same(v, point)) return static_cast<int>(i);
        for (const Vector3& v : p.im.Corners())
            if (Same(v, point)) return static_cast<int>(i);
        if (Same(p.pos, point)) return static_cast<int>(i);
        for (const Vector3& v : p.im.Hypers())
            if (Same(v, point)) return static_cast<int>(i);
    }
    return -1;
}

// A null result has two meanings, a point that belongs to no piece and a piece's real position, as
// only the twelve images are named. Clear treats null as an empty region, which brings in no
// images.
const char* ReferenceSearch::PieceRegion(const Vector3& point) const {
    const int i = PieceOf(point);
    if (i < 0) return nullptr;
    const auto order = InLookupOrder(pieces_[i].im);
    for (int r = 0; r < 12; ++r)
        if (Same(order[r], point)) return kRegionNames[r];
    return nullptr;
}

const char* ReferenceSearch::PocketRegion(const Vector3& point) const {
    const auto order = InLookupOrder(pockets_[PocketOf(point)].im);
    for (int r = 0; r < 12; ++r)
        if (Same(order[r], point)) return kRegionNames[r];
    return nullptr;
}

bool ReferenceSearch::SameBoard(const Vector3& piecePoint, const Vector3& pocketPoint,
                                const std::string& family) const {
    // The piece and the pocket are found from the points alone, and then their images of the same
    // name are compared. It is not enough that both points are images: a left image of the piece
    // with a top image of the pocket fails.
    const int i = PieceOf(piecePoint);
    if (i < 0) return false;
    const Images& a = pieces_[i].im;
    const Images& b = pockets_[PocketOf(pocketPoint)].im;
    std::vector<std::pair<Vector3, Vector3>> pairs;
    if (family == "corner")
        pairs = {{a.topleft, b.topleft}, {a.topright, b.topright}, {a.bottomleft, b.bottomleft},
                 {a.bottomright, b.bottomright}};
    else if (family == "hyper")
        pairs = {{a.hypertop, b.hypertop}, {a.hyperright, b.hyperright}, {a.hyperbottom, b.hyperbottom},
                 {a.hyperleft, b.hyperleft}};
    else
        pairs = {{a.top, b.top}, {a.bottom, b.bottom}, {a.left, b.left}, {a.right, b.right}};
    for (const auto& [x, y] : pairs)
        if (Same(x, piecePoint) && Same(y, pocketPoint)) return true;
    return false;
}

bool ReferenceSearch::IsImage(const Vector3& point) const {
    // A point is an image here as soon as it is no piece's real position, so a point that matches
    // nothing also counts as one.
    for (const Piece& p : pieces_)
        if (Same(p.pos, point)) return false;
    return true;
}

bool ReferenceSearch::Clear(const Vector3& from, const Vector3& to, const std::string& scope,
                            const char* region) const {
    // The striker is recognised by position alone. A line from any other place, even one at the
    // same x and z but another height, gets the smaller clearance of a piece.
    const float c = Same(from, striker_) ? cueRadius_ : pieceRadius_;
    const std::string board = region ? region : "";
    std::vector<Vector3> obstacles;
    for (const Piece& p : pieces_) {
        if (p.pocketed) continue;
        const Images& m = p.im;
        // The scope chooses the family of images and the region chooses the side. With "all", a
        // double-rail region adds just the single image across that rail, and a corner region adds
        // no image at all.
        if (scope == "all" || scope == "hyper") {
            const bool hyper = scope == "hyper";
            if (board == "top_board" || board == "hypertop_board") {
                obstacles.push_back(m.top);
                if (hyper) obstacles.push_back(m.hypertop);
            } else if (board == "bottom_board" || board == "hyperbottom_board") {
                obstacles.push_back(m.bottom);
                if (hyper) obstacles.push_back(m.hyperbottom);
            } else if (board == "left_board" || board == "hyperleft_board") {
                obstacles.push_back(m.left);
                if (hyper) obstacles.push_back(m.hyperleft);
            } else if (board == "right_board" || board == "hyperright_board") {
                obstacles.push_back(m.right);
                if (hyper) obstacles.push_back(m.hyperright);
            }
        } else if (scope == "corner") {
            // A path into a corner region can cross the boards beside it, so the images across
            // both adjoining rails count along with the corner image.
            if (board == "topright_board") obstacles.insert(obstacles.end(), {m.topright, m.top, m.right});
            else if (board == "topleft_board") obstacles.insert(obstacles.end(), {m.topleft, m.top, m.left});
            else if (board == "bottomright_board") obstacles.insert(obstacles.end(), {m.bottomright, m.bottom, m.right});
            else if (board == "bottomleft_board") obstacles.insert(obstacles.end(), {m.bottomleft, m.bottom, m.left});
        }
        // Whatever the scope, the real position counts as an obstacle.
        obstacles.push_back(p.pos);
    }
    const float span = Len(from - to);
    for (const Vector3& p : obstacles) {
        const Vector3 n = NearestOnLine(from, from - to, p);
        // The gap is measured flat, without height, so the striker and the pieces may lie at
        // different levels.
        const float dx = p.x - n.x, dz = p.z - n.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        // An obstacle blocks when it lies within the clearance, the exact distance included, and
        // is nearer to both ends than they are to each other. The line has no ends in
        // NearestOnLine, so these length checks are what rule out pieces before or beyond it.
        // Pieces standing on either end are left out, or the shooter and its target would block
        // themselves.
        if (!Same(p, from) && !Same(p, to) && d <= c && span > Len(from - p) && span > Len(to - p)) return false;
    }
    return true;
}

bool ReferenceSearch::PocketNearLine(const Vector3& a, const Vector3& b, const std::array<Vector3, 4>& pockets) {
    for (const Vector3& pocket : pockets)
        if (Len(NearestOnLine(a, a - b, pocket) - pocket) < 3.0f) return true;
    return false;
}

Vector3 ReferenceSearch::GhostPoint(const Vector3& goal, const Vector3& at) const {
    // Lengthened by the striker's size and then made unit: the ghost point lies 1.0 behind the piece.
    const Vector3 v = goal - at;
    // The length is used as a divisor, so the goal and the piece must not be in the same place.
    const float m = Len(v);
    return at - Unit(v * ((m + cueRadius_) / m));
}

bool ReferenceSearch::Advanced() const {
    // The state is the one saved at construction. With a score of 5 and no covered queen the
    // answer is yes; with a queen covered and pocketed by "AI" it is no up to 8 and yes from 9.
    return score_ >= 5 && !(queenCovered_ && queenPocketer_ == "AI" && score_ <= 8);
}

void ReferenceSearch::GhostsAndCanons(const Vector3& goal, int candidate, const std::string& kind,
                                      const Vector3& piecevector) {
    Lists& out = lists_[candidate];
    const int self = candidates_[candidate];
    const Vector3 G = GhostPoint(goal, piecevector);
    // The aim point is stored on each call, before any combination is tried, so it remains even
    // when no other piece can help. For kinds other than direct, bank and rebound nothing more is
    // added.
    out.ghosts.push_back(Ghost{goal, G, piecevector});
    for (size_t x = 0; x < pieces_.size(); ++x) {
        const Piece& X = pieces_[x];
        if (static_cast<int>(x) == self || X.pocketed) continue;
        if (kind == "direct" || kind == "bank") {
            if (!Clear(X.pos, G, "", "main_board")) continue;
            // The angle is taken at the piece between the goal and the other piece, so 180 means
            // that all three are in line. The limit of 120 also keeps the stored angle inside the
            // range that AngleTerm can read.
            const float theta = AngleDeg(piecevector - goal, piecevector - X.pos);
            if (theta > 120)
                out.canons.push_back(
                    Canon{goal, GhostPoint(G, X.pos), X.go, G, theta, piecevector, X.pos, "bank or direct"});
        } else if (kind == "rebound") {
            for (const Vector3& I : X.im.Singles()) {
                if (!SameBoard(I, goal, "phantom")) continue;
                // In the rebound case the way is checked to the piece's own image, not to its aim
                // point G as in the direct case above.
                if (!Clear(I, piecevector, "all", PieceRegion(I))) continue;
                const float theta = AngleDeg(piecevector - goal, piecevector - I);
                if (theta > 120)
                    out.canons.push_back(Canon{goal, GhostPoint(G, I), X.go, G, theta, piecevector, I, "rebound"});
            }
        }
    }
}

// ---- The search at one striker position ------------------------------------------------------------------------

void ReferenceSearch::Add(const char* type, const Vector3& aim, GameObject* piece, const Vector3& pocket,
                          float angle, float score) {
    // The striker's place is taken from striker_, so SearchAt must have set it before adding a
    // shot.
    shots_.push_back(Shot{type, aim, striker_, piece, pocket, angle, score});
}

void ReferenceSearch::SearchAt(const Vector3& striker) {
    // This must come first, since Clear uses it to pick the striker's clearance and Add stores it
    // with the shot. New shots are appended to those of earlier positions; nothing is cleared
    // here.
    striker_ = striker;
    const Vector3 S = striker;
    const std::array<Vector3, 4> realPockets = {AIControl::pocketarray[0], AIControl::pocketarray[1],
                                                AIControl::pocketarray[2], AIControl::pocketarray[3]};
    // The last aim point toward `goal`, optionally only those standing on an image (1) or on the piece (0).
    auto lastGhost = [&](const Lists& l, const Vector3& goal, int onImage, Vector3& out) {
        bool found = false;
        for (const Ghost& g : l.ghosts) {
            if (!Same(g.pocket, goal)) continue;
            if (onImage >= 0 && IsImage(g.piecevector) != (onImage == 1)) continue;
            // There is no early exit: each later match overwrites the earlier one, so the aim
            // point recorded last is the one used.
            out = g.ghost;
            found = true;
        }
        return found;
    };
    for (const Vector3& P : realPockets) {
        const PocketInfo& pk = pockets_[PocketOf(P)];
        for (size_t a = 0; a < candidates_.size(); ++a) {
            const Piece& pc = pieces_[candidates_[a]];
            const Lists& l = lists_[a];
            const Vector3 T = pc.pos;
            Vector3 G0;
            // Straight and canon shots.
            if (Holds(l.visible, P) && lastGhost(l, P, -1, G0)) {
                // The way is checked to the piece itself, but the angle is measured at the aim
                // point. An angle of 150 scores 0.5 times 8, which is 4.
                if (Clear(S, T, "", "main_board")) {
                    const float alpha = AngleDeg(G0 - P, G0 - S);
                    if (alpha > 120) Add("straight", G0, pc.go, P, alpha, AngleTerm(alpha) * kStraight);
                }
                for (const Canon& C : l.canons) {
                    if (!Same(C.pocket, P) || PieceOf(C.canonvector) < 0) continue;
                    if (!Clear(S, C.ghost, "", "main_board")) continue;
                    const float beta = AngleDeg(C.ghost - C.targetghost, C.ghost - S);
                    if (beta <= 120) continue;
                    const float meanAngle =
                        CanonAngle()[(static_cast<int>(C.shotangle) + static_cast<int>(beta)) / 2 - 120];
                    const float score = (meanAngle + AngleTerm(beta) + RunValue(Len(C.ghost - C.targetghost))) / 3;
                    Add("canon", C.ghost, pc.go, P, beta, score * kCanon);
                }
            }
            // Off one rail: the striker (rebound and its combinations), then the piece (bank).
            for (const Vector3& A : pk.singles) {
                for (const Vector3& H : pc.im.Singles()) {
                    Vector3 G;
                    // Neither the aim point nor the angle depends on H; H decides only whether the
                    // striker's way is clear and which combinations match.
                    if (!Holds(l.visible, A) || !lastGhost(l, A, 1, G)) continue;
                    const bool clear = Clear(S, H, "all", PieceRegion(H));
                    const float alpha = AngleDeg(G - A, G - S);
                    if (alpha > 120 && clear) Add("rebound", G, pc.go, A, alpha, AngleTerm(alpha) * kRebound);
                    for (const Canon& C : l.canons) {
                        if (!Same(C.pocket, A) || !Same(C.targetpiecevector, H)) continue;
                        const float run = Len(C.ghost - C.targetghost);
                        const float beta = AngleDeg(C.ghost - C.targetghost, C.ghost - S);
                        if (IsImage(C.canonvector)) {
                            // The striker aims at the image of the other piece, so the region is
                            // taken from that image. The limit applies to beta, the cut on that
                            // piece, while the angle stored with the shot is alpha.
                            if (Clear(S, C.ghost, "all", PieceRegion(C.canonvector)) && beta > 120) {
                                const float score = (AngleTerm(C.shotangle) + AngleTerm(beta) + RunValue(run)) / 3;
                                Add("canon_rebound", C.ghost, pc.go, A, alpha, score * kCanonRebound);
                            }
                        } else if (Clear(S, C.ghost, "", "main_board") && beta > 170) {
                            const float score = (AngleTerm(C.shotangle) + AngleTerm(beta) + RunValue(run) +
                                                 RunValue(Len(C.targetghost - C.pocket))) /
                                                4;
                            Add("bank_canon", C.ghost, pc.go, A, alpha, score * kBankCanon);
                            ++bankCanons_;
                        }
                    }
                }
            }
            for (const Vector3& A : pk.singles) {
                Vector3 G;
                // Asking for an aim point on the real piece separates this shot from the rebound
                // above, which needs one on an image. The striker goes straight to the piece, so
                // its way is checked on the real board only.
                if (!Holds(l.visible, A) || !lastGhost(l, A, 0, G)) continue;
                const bool clear = Clear(S, T, "", "main_board");
                const float alpha = AngleDeg(G - S, G - A);
                if (alpha > 120 && clear) Add("bank", G, pc.go, A, alpha, AngleTerm(alpha) * kBank);
            }
            // The shots over two rails come last, so leaving here for a candidate costs it none of
            // the kinds above.
            if (!Advanced()) continue;
            // Off two rails: a corner, then two facing rails.
            if (standard_) {
                for (const Vector3& A : pk.corners) {
                    for (const Vector3& K : pc.im.Corners()) {
                        Vector3 G;
                        // Visibility is asked of the real pocket P, while the aim point belongs to
                        // its corner image A.
                        if (!Holds(l.visible, P) || !lastGhost(l, A, -1, G)) continue;
                        // The aim point is pushed two units further along the striker's own line.
                        // The direction of the strike stays the same, but the angle below is
                        // measured at the moved point.
                        G = G + Unit(G - S) * 2.0f;
                        const bool clear = Clear(S, K, "all", PieceRegion(K));
                        const float alpha = AngleDeg(G - A, G - S);
                        // A pocket within 3 units of the line toward the corner image drops the
                        // shot, whatever its angle.
                        if (PocketNearLine(S, A, realPockets)) continue;
                        if (alpha > 140 && clear)
                            Add("corner_rebound", G, pc.go, A, alpha,
                                (AngleTerm(alpha) + RailValue(Len(K - A))) / 2 * kCorner);
                    }
                }
            }
            for (const Vector3& A : pk.hypers) {
                for (const Vector3& K : pc.im.Hypers()) {
                    Vector3 G;
                    // Aim points toward these images are recorded only in a standard game, so in
                    // other modes this test ends the attempt, although the loop itself has no
                    // check of the mode.
                    if (!Holds(l.visible, P) || !lastGhost(l, A, -1, G)) continue;
                    const bool clear = Clear(S, K, "hyper", PieceRegion(K));
                    const float alpha = AngleDeg(G - A, G - S);
                    // The limit is 120 here, against 140 for the corner shot, and the length is
                    // measured from the aim point rather than from the piece's image.
                    if (alpha > 120 && clear)
                        Add("double_rebound", G, pc.go, A, alpha,
                            (AngleTerm(alpha) + RailValue(Len(G - A))) / 2 * kDouble);
                }
            }
        }
    }
}

}  // namespace carrom::testing
