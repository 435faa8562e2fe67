// The computer's shot search written a second time, step by step from its rules, with its own geometry (mirror
// images of pieces and pockets, the pockets' pruning, nearest points, ghost points, angles), its own clearance
// test, region look-ups and score tables. It reads only the scene and the board (positions, flags, mirror lines,
// sizes, the rule set) and writes only its own records, so a fault in the game's search cannot hide in it.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "core/AIControl.h"

namespace carrom::testing {

class ReferenceSearch {
public:
    // The twelve images of one point, in the board's named order.
    struct Images {
        Vector3 top, left, right, bottom;
        Vector3 topleft, topright, bottomright, bottomleft;
        Vector3 hyperbottom, hypertop, hyperleft, hyperright;
        std::array<Vector3, 4> Singles() const { return {top, left, right, bottom}; }
        std::array<Vector3, 4> Corners() const { return {topleft, topright, bottomright, bottomleft}; }
        std::array<Vector3, 4> Hypers() const { return {hyperbottom, hypertop, hyperleft, hyperright}; }
    };
    struct Ghost {
        Vector3 pocket, ghost, piecevector;
    };
    struct Canon {
        Vector3 pocket;
        Vector3 ghost;  // the striker's aim point on the canon piece
        GameObject* canonpiece = nullptr;
        Vector3 targetghost;
        float shotangle = 0;
        Vector3 targetpiecevector, canonvector;
        std::string canontype;
    };
    struct Lists {  // per entry of the computer's candidate pieces
        std::vector<Vector3> visible;
        std::vector<Ghost> ghosts;
        std::vector<Canon> canons;
    };
    struct Shot {
        std::string type;
        Vector3 aim, cue;
        GameObject* piece = nullptr;
        Vector3 pocket;
        float angle = 0, score = 0;
    };

    // Reads the board as it stands and runs the turn's visibility pass.
    explicit ReferenceSearch(const AIControl& ai);
    // The search with the striker standing at `striker`; appends to shots().
    void SearchAt(const Vector3& striker);

    const std::vector<Lists>& lists() const { return lists_; }
    const std::vector<Shot>& shots() const { return shots_; }
    int bankCanons() const { return bankCanons_; }

    // The score tables as their curves give them.
    static const std::array<float, 61>& CanonAngle();
    static const std::array<float, 226>& CanonDistance();

private:
    struct Piece {
        GameObject* go;
        bool pocketed;
        Vector3 pos;  // as it stands (its own height)
        Images im;
    };
    struct PocketInfo {
        Vector3 real;  // the position the search aims at
        Images im;     // every image, before the pruning
        std::vector<Vector3> singles, corners, hypers;  // the images kept
    };

    Images ImagesOf(const Vector3& point) const;
    int PocketOf(const Vector3& point) const;  // 0 .. 3: a real pocket or one of its images; else 3
    int PieceOf(const Vector3& point) const;   // index into pieces_, or -1
    const char* PieceRegion(const Vector3& point) const;
    const char* PocketRegion(const Vector3& point) const;
    bool SameBoard(const Vector3& piecePoint, const Vector3& pocketPoint, const std::string& family) const;
    bool IsImage(const Vector3& point) const;  // no piece stands exactly there
    bool Clear(const Vector3& from, const Vector3& to, const std::string& scope, const char* region) const;
    static bool PocketNearLine(const Vector3& a, const Vector3& b, const std::array<Vector3, 4>& pockets);
    Vector3 GhostPoint(const Vector3& goal, const Vector3& at) const;
    void GhostsAndCanons(const Vector3& goal, int candidate, const std::string& kind, const Vector3& piecevector);
    void Add(const char* type, const Vector3& aim, GameObject* piece, const Vector3& pocket, float angle, float score);
    bool Advanced() const;
    bool Standard() const { return standard_; }

    std::vector<Piece> pieces_;
    std::vector<int> candidates_;  // indices into pieces_, in the computer's candidate order
    std::array<PocketInfo, 4> pockets_;
    std::vector<Lists> lists_;
    std::vector<Shot> shots_;
    Vector3 striker_;
    float cueRadius_, pieceRadius_, level_;
    Vector3 lineTop_, lineLeft_, lineRight_, lineBottom_;  // points the mirror lines pass through
    Vector3 dirTop_, dirLeft_, dirRight_, dirBottom_;
    bool standard_;
    int score_;
    bool queenCovered_, queenPocketed_;
    std::string queenPocketer_;
    GameObject* queen_;
    int bankCanons_ = 0;
};

}  // namespace carrom::testing
