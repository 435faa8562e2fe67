// Per-piece component: the piece's pocket flags, its home point, its twelve images beyond the rails (kept up to
// date every frame) and the computer's per-turn aim points, combination shots and reachable pockets.
#pragma once
#include <array>

#include "core/Common.h"
#include "core/OpponentRecords.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"

namespace carrom {

class striker_collision : public Component {
public:
    std::vector<Ghostpoint> ghostpoint;
    std::vector<carrom::Canons> Canons;
    std::vector<Vector3> visisblepockets;
    bool pocketed = false;
    Vector3 original_location;    // home point on the board
    bool covered = false;         // queen only
    Vector3 rightboard_position, leftboard_position, topboard_position, bottomboard_position;
    Vector3 topright_cornerboard_position, bottomleft_cornerboard_position, topleft_cornerboard_position,
        bottomright_cornerboard_position;
    Vector3 hyperright_position, hyperleft_position, hypertop_position, hyperbottom_position;
    std::array<Vector3, 4> hyperphantompositions{};   // hyperbottom, hypertop, hyperleft, hyperright
    float right_magnitude = 0, top_magnitude = 0, left_magnitude = 0, bottom_magnitude = 0;
    Vector3 rightmirrorpoint, leftmirrorpoint, topmirrorpoint, bottommirrorpoint;
    std::array<Vector3, 4> phantompositions{};        // top, left, right, bottom
    std::array<Vector3, 4> cornerphantompositions{};  // topleft, topright, bottomright, bottomleft
    AudioSource* audio = nullptr;
    std::string pocketer;         // playername of the player whose turn pocketed it, or empty
    std::string who_covered;      // queen only

    void Start() override;
    void Update() override { place_phantom_positions(); }
    void OnCollisionEnter(const Collision& collision) override;

    void place_phantom_positions();
};

}  // namespace carrom
