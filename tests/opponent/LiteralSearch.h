// The shot search written step by step from the plain operations (clearance lists, look-ups by position, the
// pockets found by position), with no snapshot and no shortcut: the reference the fast search is held to.
#pragma once
#include "core/AIControl.h"

namespace carrom::testing {

class LiteralSearch {
public:
    explicit LiteralSearch(AIControl& ai) : ai_(ai) {}
    void visiblepockets();
    void Ghosts_and_Canons(const Vector3& pocket, GameObject* piece, const std::string& shot_type,
                           const Vector3& piecevector);
    void Shotselection();
    void GetReboundShotOptions(GameObject* piece, const Vector3& pocket);
    void GetBankShotOptions(GameObject* piece, const Vector3& pocket);
    void CornerRebound(GameObject* piece, const Vector3& pocket);
    void DoubleReboundShotOptions(GameObject* piece, const Vector3& pocket);

private:
    void Add(const char* type, const Vector3& target, GameObject* piece, const Vector3& pocket, float angle,
             float difficulty);
    AIControl& ai_;
};

}  // namespace carrom::testing
