// The pockets' component: class-wide board scores, owed pieces and the turn's pocketing record; per pocket the
// downward sweep that catches fallen bodies, and the pocket's images beyond the rails for rebound shots.
#pragma once
#include "core/Common.h"
#include "core/GameTracker.h"

namespace carrom {

class Pocket : public Component {
public:
    static inline int whitescore = 0, blackscore = 0;
    static inline int whitegamescore = 0, blackgamescore = 0;
    static inline int owedwhitepieces = 0, owedblackpieces = 0;
    static inline std::shared_ptr<GameTracker> pocketed_in_turn;
    static inline std::vector<std::shared_ptr<GameTracker>> CurrentGameTracker;
    static inline bool audioplayed = false;

    // Detection.
    AudioSource* audio = nullptr;
    float starting_volume = 1.0f;
    GameObject* striker = nullptr;
    RaycastHit hit, playerdischit;
    bool hitSomething = false, playerdischitSomething = false;
    bool variablesassigned = false;
    bool phantomsremoved = false;

    // Images of this pocket beyond the rails, at the disc level.
    Vector3 topmirrorpoint, leftmirrorpoint, rightmirrorpoint, bottommirrorpoint;
    float top_magnitude = 0, left_magnitude = 0, right_magnitude = 0, bottom_magnitude = 0;
    Vector3 topboard_position, leftboard_position, rightboard_position, bottomboard_position;
    Vector3 topleft_cornerboard_position, topright_cornerboard_position, bottomright_cornerboard_position,
        bottomleft_cornerboard_position;
    Vector3 hypertop_position, hyperbottom_position, hyperleft_position, hyperright_position;
    std::vector<Vector3> phantompositions, cornerphantompositions, hyperphantompositions;

    static constexpr float kSweepRadius = 0.5f;
    static constexpr float kFastSpeed = 50.0f;  // above this a body may rattle past for a step

    static void InitialiseProcess();
    static void DumpState(Json& out);
    void Start() override;
    void FixedUpdate() override;
    // Computes the images (once per scene load).
    void place_pocket_phantoms();

private:
    void TakePiece(GameObject* piece);
};

}  // namespace carrom
