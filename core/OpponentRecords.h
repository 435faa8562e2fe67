// The computer opponent's records: candidate shots, aim points, combination shots, obstructions and the
// probability tables that turn angles and lengths into scores. They sit beside the board tables because every piece
// (striker_collision) and the board tables' owner (AIControl) hold them; the computer's search fills them.
#pragma once
#include <array>

#include "core/Common.h"

namespace carrom {

// One candidate shot of the computer.
struct ShotOptions {
    Vector3 target_vector;
    std::string shot_type;
    Vector3 cueposition;
    GameObject* targetpiece = nullptr;
    Vector3 targetpocket;
    float canondistance = 0;
    Vector3 canon_vector;
    Vector3 originalghostvector;
    float shotangle = 0;
    float shot_difficulty = 0;
    GameObject* debug_nearest_piece = nullptr;
    float debug_nearest_piece_distance = 0;
};

// The aim point that sends a piece (or one of its images) to a pocket (or a pocket image).
struct Ghostpoint {
    Vector3 pocket;
    Vector3 ghostpoint;
    Vector3 canonghost;
    Vector3 phantomsghost;
    Vector3 piecevector;
};

// A combination shot: the canon piece is struck first and drives the target piece to the pocket.
struct Canons {
    Vector3 pocket;
    GameObject* targetpiece = nullptr;
    Vector3 ghostpoint;
    Vector3 phantomsghost;
    GameObject* canonpiece = nullptr;
    Vector3 targetghost;
    float shotangle = 0;
    Vector3 targetpiecevector;
    Vector3 canonvector;
    std::string canontype;
};

// One obstruction of a straight path.
struct path_debug {
    Vector3 piece_in_way;
    float piece_in_way_distance = 0;
};

// The probability tables (values to 4 decimals).
struct Haarp {
    std::array<float, 61> pocket_angle{};
    std::array<float, 61> canon_angle{};
    std::array<float, 189> cue_to_pocket_distance{};
    std::array<float, 226> canon_distance{};
    std::array<float, 226> pocket_to_goti_distance{};

    Haarp();
};

}  // namespace carrom
