// The starting rack, built from facings so that every spacing comes from the directions, not from a table.
#include "core/SupportFunctions.h"

#include "core/AIControl.h"
#include "opponent/striker_collision.h"

namespace carrom {

namespace {
void Turn(GameObject* go, float degrees) {
    go->transform.SetRotation(Quaternion::AngleAxis(degrees, Vector3::up()) * go->transform.rotation());
}
void MakeKinematic(GameObject* go, bool kinematic) {
    if (auto* rb = go->GetComponent<Rigidbody>()) rb->isKinematic = kinematic;
}
}  // namespace

void SupportFunctions::Arrangement(GameObject* centre, float interval_distance,
                                   const std::vector<GameObject*>& piecearray, float rotation, bool lastround,
                                   const std::string& sequence) {
    centre->transform.SetRotation(Quaternion::identity());
    if (piecearray.size() <= 3 && !lastround) {
        if (sequence == "a") Turn(centre, rotation);
        else if (sequence == "b") Turn(centre, -rotation);
        else if (sequence == "c") Turn(centre, 3 * rotation);
    }
    for (GameObject* piece : piecearray) {
        MakeKinematic(centre, true);
        MakeKinematic(piece, true);
        Vector3 d = centre->transform.forward();
        Vector3 c = centre->transform.position();
        Vector3 p = lastround ? c - d * interval_distance : c + d * interval_distance;
        piece->transform.SetPosition(p);
        if (auto* sc = piece->GetComponent<striker_collision>()) sc->original_location = p;
        Turn(centre, -rotation);
    }
}

void SupportFunctions::ArrangeGeeties() {
    GameObject* q = AIControl::queengeetie;
    const auto& B = AIControl::BlackGeeties;
    const auto& W = AIControl::WhiteGeeties;
    q->transform.SetPosition(Vector3(0, q->transform.position().y, 0));
    Arrangement(q, 0.88f, {B[0], W[0], B[1], W[1], B[2], W[2]}, 60, false, "initial");
    Arrangement(B[0], 0.88f, {B[3], W[3], B[4]}, 60, false, "a");
    Arrangement(B[1], 0.88f, {B[5], W[4], B[6]}, 60, false, "b");
    Arrangement(B[2], 0.88f, {B[7], W[5], B[8]}, 60, false, "c");
    Arrangement(q, 1.76f, {W[6], W[7], W[8]}, 120, true, "finalround");
    for (GameObject* piece : AIControl::allgeeties) MakeKinematic(piece, false);
}

}  // namespace carrom
