// The computer's shot search built for speed: a snapshot of the board taken once per turn (positions, images,
// obstacle points per clearance scope and region, the pockets' images by region), clearance checks that stop
// at the first obstruction and allocate nothing, and per striker position memos of the striker's lines. It
// produces the same lists and candidates, in the same order, as the plain operations of AIControl.
#pragma once
#include <array>
#include <cstdint>

#include "core/AIControl.h"

namespace carrom {

class ShotSearch {
public:
    // Regions of the mirrored boards; the indices of the piece image arrays map onto them.
    enum Region : int8_t {
        kTop, kBottom, kLeft, kRight, kTopRight, kTopLeft, kBottomRight, kBottomLeft,
        kHyperTop, kHyperBottom, kHyperLeft, kHyperRight, kNone
    };
    static constexpr Region kSingleRegion[4] = {kTop, kLeft, kRight, kBottom};           // phantompositions
    static constexpr Region kCornerRegion[4] = {kTopLeft, kTopRight, kBottomRight, kBottomLeft};
    static constexpr Region kHyperRegion[4] = {kHyperBottom, kHyperTop, kHyperLeft, kHyperRight};
    enum Scope : int8_t { kPlain, kAll, kHyper, kCorner };

    // The point test of a clearance check: p obstructs the path from o to t at clearance c; d is its distance
    // from the line in the board plane.
    static bool Obstructs(const Vector3& o, const Vector3& t, const Vector3& p, float c, float& d) {
        Vector3 n = AIControl::NearestPointOnLine(o, o - t, p);
        float dx = p.x - n.x, dz = p.z - n.z;
        d = std::sqrt(dx * dx + dz * dz);
        return !(p == o) && !(p == t) && d <= c && (o - t).magnitude() > (o - p).magnitude() &&
               (t - o).magnitude() > (t - p).magnitude();
    }

    explicit ShotSearch(AIControl& ai) : ai_(ai) {}

    // visiblepockets: snapshot of the board, then the pieces' reachable pockets, aim points and combinations.
    void VisiblePockets();
    // Shotselection at the striker's current position.
    void Search();
    // The per-piece operations, for a piece of the turn's candidates (after VisiblePockets).
    void GhostsAndCanons(const Vector3& pocket, GameObject* piece, const std::string& shot_type,
                         const Vector3& piecevector);
    void Rebound(GameObject* piece, int pocketIndex);
    void Bank(GameObject* piece, int pocketIndex);
    void Corner(GameObject* piece, int pocketIndex);
    void Double(GameObject* piece, int pocketIndex);

private:
    struct Piece {  // one entry of allgeeties
        GameObject* go = nullptr;
        striker_collision* sc = nullptr;
        bool pocketed = false;
        Vector3 pos;
    };
    struct Goal {  // a pocket image in a pocket's (pruned) list
        Vector3 at;
        Region region = kNone;
    };
    struct PocketData {
        Vector3 real;
        std::vector<Goal> singles, corners, hypers;
    };
    static constexpr int kMaxGoals = 16;  // per pocket: the real pocket, then up to 4 + 4 + 4 images
    struct Candidate {  // one entry of AIpiecearray, with what the search reads from its lists
        int piece = -1;  // index into pieces_
        // Per pocket and goal slot (0 the real pocket, then singles, corners, hypers): visibility and the last
        // aim point with the pocket equal to the goal (any, on the real position, on an image); -1 when none.
        std::array<std::array<bool, kMaxGoals>, 4> visible{};
        std::array<std::array<int16_t, kMaxGoals>, 4> lastAny{}, lastReal{}, lastPhantom{};
        std::vector<int> canonsAtPocket[4];   // Canons entries whose pocket is the real pocket, in order
        std::vector<int> canonsAtImage[4][4][4];  // [pocket][single slot][piece image]: pocket and image match
        std::vector<Region> canonRegion;      // region of each Canons entry's canon position
        std::vector<bool> canonPhantom;       // VectorIsPhantom of each Canons entry's canon position
        // The region each corner and double image of the piece resolves to by position. It is not always the
        // image's own: for a piece whose centre lies beyond a mirror line (against a rail) a corner image can
        // coincide with a single image, which the look-up names first.
        std::array<Region, 4> cornerBoard{}, hyperBoard{};
    };

    // Obstacle points of every scope and region, gathered once per turn.
    const std::vector<Vector3>& Obstacles(Scope scope, Region board) const;
    bool Clear(const Vector3& origin, const Vector3& target, const std::vector<Vector3>& points) const;
    bool ClearFrom(const Vector3& origin, const Vector3& target, Scope scope, Region board) const {
        return Clear(origin, target, Obstacles(scope, board));
    }
    void Snapshot();
    void Index(Candidate& cand);
    int CandidateOf(GameObject* piece) const;
    int PieceIndexOf(GameObject* piece) const;
    Region PocketRegion(const Vector3& pocket) const;
    bool IsPhantom(const Vector3& point) const;
    // A candidate; `canon` is the combination it plays, if any (its path is kept in the record's canon fields).
    void Add(const char* type, const Vector3& target, GameObject* piece, const Vector3& pocket, float angle,
             float difficulty, const carrom::Canons* canon = nullptr);
    void StartPosition();
    bool MemoClear(int8_t& memo, const Vector3& target, Scope scope, Region board);

    // Shot kinds for one candidate and pocket.
    void Straight(Candidate& cand, int p);
    void RailShots(Candidate& cand, int p, bool rebound, bool bank, bool corner, bool dbl);

    AIControl& ai_;
    std::vector<Piece> pieces_;
    std::vector<Candidate> cands_;
    std::array<PocketData, 4> pockets_;
    std::vector<Vector3> obstacles_[13];  // plain, all x 4, hyper x 4, corner x 4
    std::vector<std::shared_ptr<ShotOptions>> pool_;  // candidate records, reused from turn to turn
    size_t poolNext_ = 0;
    std::array<int, 4> pocketIndex_{};  // the pocket each pocketarray entry resolves to
    Vector3 striker_;  // the striker's position for the current search
    bool ready_ = false;
    // Memos of the striker's lines at the current position, per candidate: 0 unknown, 1 clear, 2 blocked.
    std::vector<std::array<int8_t, 13>> memo_;  // [0] the piece, [1..4] singles, [5..8] corners, [9..12] hypers
};

}  // namespace carrom
