// The starting rack, built from facings so that every spacing comes from the directions, not from a table.
#include "core/SupportFunctions.h"

#include "core/AIControl.h"
#include "core/striker_collision.h"
#include "engine/physics/Rigidbody.h"
#include "rules/Pocket.h"

namespace carrom {

namespace {
// Pre-multiplies the yaw, so successive turns add up about the world's vertical axis whatever way
// the object already faces.
void Turn(GameObject* go, float degrees) {
    go->transform.SetRotation(Quaternion::AngleAxis(degrees, Vector3::up()) * go->transform.rotation());
}
void MakeKinematic(GameObject* go, bool kinematic) {
    if (auto* rb = go->GetComponent<Rigidbody>()) rb->isKinematic = kinematic;
}
}  // namespace

// Resets the centre's facing first, so the result doesn't depend on how it stood before. Each
// piece goes interval_distance along the current facing, then the centre turns by minus rotation
// for the next one. The centre stays turned afterwards, and its position must be final before the
// call.
void SupportFunctions::Arrangement(GameObject* centre, float interval_distance,
                                   const std::vector<GameObject*>& piecearray, float rotation, bool lastround,
                                   const std::string& sequence) {
    centre->transform.SetRotation(Quaternion::identity());
    // Fans of up to three start off-axis so that the middle piece points straight away from the
    // queen. For B[0], which the inner ring puts at yaw 0, "a" gives 60, 0, -60. B[1] sits at -120
    // and "b" gives -60, -120, -180; B[2] sits at 120 and "c" gives 180, 120, 60. Other sequence
    // names leave the start at 0.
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
        // The last round steps backwards from the facing. Yaws 0, -120 and -240 therefore place
        // pieces at 180, 60 and -60, directly behind the inner ring's W[1], W[2] and W[0], at
        // 1.76, twice the ring's 0.88.
        Vector3 p = lastround ? c - d * interval_distance : c + d * interval_distance;
        piece->transform.SetPosition(p);
        if (auto* sc = piece->GetComponent<striker_collision>()) sc->original_location = p;
        Turn(centre, -rotation);
    }
}

// Order matters: the first call positions B[0] to B[2], which the next three calls use as centres.
// The facings are pure yaw, so the pieces take the queen's height. Needs nine pieces of each
// colour.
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
    // Arrangement leaves centres and pieces kinematic, so physics gets them back here, once the
    // whole rack is in place.
    for (GameObject* piece : AIControl::allgeeties) MakeKinematic(piece, false);
}

}  // namespace carrom

namespace carrom {

// Example: 5 from striker to target and 10 on to the pocket give m = 15 and a base force of 119.5.
// The close-range factor of 0.902 raises it to 227.3, and an angle of 150 would raise that to
// 295.5.
float SupportFunctions::Shot_Force_Calculator(const Vector3& playerdisc, const Vector3& target,
                                              const Vector3& target_pocket, float shot_angle) {
    float a = (playerdisc - target).magnitude();
    float b = (target - target_pocket).magnitude();
    float m = a + b;
    if (m > 21) m = 20;
    else if (m < 2) m = 2;
    // The curve peaks near m = 42.8, far beyond the clamped range, so here a longer path means
    // more force.
    float f = 8.4139f * m - 0.0982f * m * m + 15.378f;
    if (a < 12) f = f + f * (0.0034f * m * m - 0.0827f * a + 0.5506f);
    if (shot_angle < 168) f = f * 1.3f;
    return std::min(f, 400.0f);
}

GameObject* SupportFunctions::GetRealPocket(const Vector3& pocket) {
    // The fallback: a position equal to none of the three also yields the pocket4 object.
    std::string tag = "pocket4";
    if (pocket == AIControl::pocket1) tag = "pocket1";
    else if (pocket == AIControl::pocket2) tag = "pocket2";
    else if (pocket == AIControl::pocket3) tag = "pocket3";
    return GameObject::FindWithTag(tag);
}

namespace {
// Removes the first entry exactly equal to the value; an absent value removes nothing.
void RemoveExact(std::vector<Vector3>& list, const Vector3& v) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->x == v.x && it->y == v.y && it->z == v.z) {
            // Erasing invalidates the iterator, so the search must end here; a later duplicate
            // stays in the list.
            list.erase(it);
            return;
        }
    }
}
}  // namespace

// All four pockets are looked up before a list is touched, so a missing one leaves every list
// unchanged. The array has five slots so that indices match the tag numbers.
void SupportFunctions::Remove_Local_Phatom() {
    Pocket* p[5] = {};
    for (int i = 1; i <= 4; ++i) {
        GameObject* go = GameObject::FindWithTag("pocket" + std::to_string(i));
        p[i] = go ? go->GetComponent<Pocket>() : nullptr;
        if (!p[i]) return;
    }
    // Each helper reads the image from the same pocket whose list it trims. Pocket 4, for
    // instance, loses its right and top single images, every corner image listed here but
    // bottomleft, and its bottom and left hyper images.
    auto single = [&](int i, Vector3 Pocket::*image) { RemoveExact(p[i]->phantompositions, p[i]->*image); };
    auto corner = [&](int i, Vector3 Pocket::*image) { RemoveExact(p[i]->cornerphantompositions, p[i]->*image); };
    auto hyper = [&](int i, Vector3 Pocket::*image) { RemoveExact(p[i]->hyperphantompositions, p[i]->*image); };
    single(4, &Pocket::rightboard_position);
    single(3, &Pocket::leftboard_position);
    single(2, &Pocket::leftboard_position);
    single(1, &Pocket::rightboard_position);
    single(4, &Pocket::topboard_position);
    single(3, &Pocket::topboard_position);
    single(2, &Pocket::bottomboard_position);
    single(1, &Pocket::bottomboard_position);
    corner(4, &Pocket::topright_cornerboard_position);
    corner(3, &Pocket::topleft_cornerboard_position);
    corner(2, &Pocket::bottomleft_cornerboard_position);
    corner(1, &Pocket::bottomright_cornerboard_position);
    corner(4, &Pocket::topleft_cornerboard_position);
    corner(3, &Pocket::topright_cornerboard_position);
    corner(2, &Pocket::bottomright_cornerboard_position);
    corner(1, &Pocket::bottomleft_cornerboard_position);
    corner(4, &Pocket::bottomright_cornerboard_position);
    corner(3, &Pocket::bottomleft_cornerboard_position);
    corner(2, &Pocket::topleft_cornerboard_position);
    corner(1, &Pocket::topright_cornerboard_position);
    hyper(4, &Pocket::hyperbottom_position);
    hyper(3, &Pocket::hyperbottom_position);
    hyper(1, &Pocket::hypertop_position);
    hyper(2, &Pocket::hypertop_position);
    hyper(4, &Pocket::hyperleft_position);
    hyper(3, &Pocket::hyperright_position);
    hyper(1, &Pocket::hyperleft_position);
    hyper(2, &Pocket::hyperright_position);
}

}  // namespace carrom
