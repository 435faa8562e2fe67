// The opponent's shot search as AIControl's operations: the turn's visibility pass and the search at one striker
// position, both run by opponent/ShotSearch; the single generators run the same steps for one piece and pocket.
#include "core/AIControl.h"
#include "core/striker_collision.h"
#include "engine/core/Engine.h"
#include "opponent/ShotSearch.h"

namespace carrom {

namespace {
// Accepts real pocket positions only. An image of a pocket is logged and gives -1, unlike in
// PocketIndexOf, and the four single generators below then do nothing.
int RealPocketIndex(const Vector3& pocket) {
    for (int p = 0; p < 4; ++p)
        if (AIControl::pocketarray[p] == pocket) return p;
    Debug::Log("AIControl: " + std::to_string(pocket.x) + "," + std::to_string(pocket.z) + " is not a pocket");
    return -1;
}
}  // namespace

AIControl::AIControl() : search_(std::make_unique<ShotSearch>(*this)) {}
// Defined here because deleting through the unique_ptr needs the complete ShotSearch type, which
// this file includes.
AIControl::~AIControl() = default;

// True from a score of 5, except while the computer holds the covered queen with a score of 8 or
// less. A score of 6 gives true without the queen and false with it; 9 gives true either way, and
// 4 gives false.
bool AIControl::AdvancedStage() const {
    striker_collision* q = queengeetie ? queengeetie->GetComponent<striker_collision>() : nullptr;
    bool queenHeld = q && q->covered && q->pocketer == "AI" && AIScore <= 8;
    return AIScore >= 5 && !queenHeld;
}

// The order matters: the pocket images must be in place before the visibility pass runs.
void AIControl::visiblepockets() {
    PreparePocketImages();
    search_->VisiblePockets();
}

void AIControl::Ghosts_and_Canons(const Vector3& pocket, GameObject* piece, const std::string& shot_type,
                                  const Vector3& piecevector) {
    search_->GhostsAndCanons(pocket, piece, shot_type, piecevector);
}

// Works for wherever the striker stands now, so SearchCandidatePositions moves it before each
// call.
void AIControl::Shotselection() {
    search_->Search();
    cleararrays();
}

void AIControl::GetReboundShotOptions(GameObject* piece, const Vector3& pocket) {
    if (int p = RealPocketIndex(pocket); p >= 0) search_->Rebound(piece, p);
}
void AIControl::GetBankShotOptions(GameObject* piece, const Vector3& pocket) {
    if (int p = RealPocketIndex(pocket); p >= 0) search_->Bank(piece, p);
}
void AIControl::CornerRebound(GameObject* piece, const Vector3& pocket) {
    if (int p = RealPocketIndex(pocket); p >= 0) search_->Corner(piece, p);
}
void AIControl::DoubleReboundShotOptions(GameObject* piece, const Vector3& pocket) {
    if (int p = RealPocketIndex(pocket); p >= 0) search_->Double(piece, p);
}

}  // namespace carrom
