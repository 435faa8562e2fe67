// The pockets' component: class-wide board scores, owed pieces and the turn's pocketing record; per pocket the
// downward sweep that catches fallen bodies, and the pocket's images beyond the rails for rebound shots.
#pragma once
#include "core/Common.h"
#include "core/DumpHelpers.h"
#include "core/GameTracker.h"
#include "core/SharedState.h"
#include "engine/audio/Audio.h"
#include "engine/core/StateRegistry.h"
#include "engine/physics/Physics.h"

namespace carrom {

class Pocket : public Component {
public:
    // Class-wide state: field, first value, scene references (core/SharedState.h). The dump adds each pocket's
    // images (DumpSceneValues).
    static SharedState& Shared() {
        static SharedState s("Pocket", &Pocket::DumpSceneValues);
        return s;
    }
    static inline auto& whitescore = Shared().Value<int>("whitescore");
    static inline auto& blackscore = Shared().Value<int>("blackscore");
    static inline auto& whitegamescore = Shared().Value<int>("whitegamescore");
    static inline auto& blackgamescore = Shared().Value<int>("blackgamescore");
    static inline auto& owedwhitepieces = Shared().Value<int>("owedwhitepieces");
    static inline auto& owedblackpieces = Shared().Value<int>("owedblackpieces");
    // The turn's and the board's pocketings hold the pieces themselves: the pieces are dropped at a scene unload,
    // the records stay.
    static inline auto& pocketed_in_turn =
        Shared().SceneRef<std::shared_ptr<GameTracker>>("pocketed_in_turn", Fresh, dump::Turn);
    static inline auto& CurrentGameTracker =
        Shared().SceneRef<std::vector<std::shared_ptr<GameTracker>>>("CurrentGameTracker", Blank, dump::Turns);
    static inline auto& audioplayed = Shared().Value<bool>("audioplayed");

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

    // Each pocket's images in the running scene, for the state dump.
    static void DumpSceneValues(Json& out);
    void Start() override;
    void FixedUpdate() override;
    // Computes the images (once per scene load).
    void place_pocket_phantoms();

private:
    void TakePiece(GameObject* piece);
};

}  // namespace carrom
