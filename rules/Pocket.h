// The pockets' component: class-wide board scores, owed pieces and the turn's pocketing record.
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

    AudioSource* audio = nullptr;
    float starting_volume = 1.0f;
    GameObject* striker = nullptr;

    static void InitialiseProcess();
    static void DumpState(Json& out);
    void Start() override;
};

}  // namespace carrom
