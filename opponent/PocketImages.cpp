// Pocket images and their pruning.
#include "opponent/PocketImages.h"

#include <algorithm>

namespace carrom {

// Works out one pocket's twelve rail images and keeps them twice: as named members and as three
// lists that can be shortened. Assign has to run first, because Remove_Local_Phatom finds the
// entries to drop by comparing the lists with the named members they were copied from. Pruning
// touches the lists alone, so the named images stay readable, and a new Assign brings back the
// full lists of four.
void PocketImages::Assign(const Vector3& pocketObject) {
    static_cast<MirrorImages&>(*this) = MirrorImages::Of(pocketObject);
    phantompositions = {topboard_position, leftboard_position, rightboard_position, bottomboard_position};
    cornerphantompositions = {topleft_cornerboard_position, topright_cornerboard_position,
                              bottomright_cornerboard_position, bottomleft_cornerboard_position};
    hyperphantompositions = {hyperbottom_position, hypertop_position, hyperleft_position, hyperright_position};
    variablesassigned = true;
}

namespace {
// Removes the first entry whose three components are exactly `v`; an absent value removes nothing.
void RemoveExact(std::vector<Vector3>& list, const Vector3& v) {
    // Exact float comparison is enough because the list entries are copies of the named members,
    // not values computed again. Erasing keeps the order of the entries that remain.
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const Vector3& e) { return e.x == v.x && e.y == v.y && e.z == v.z; });
    if (it != list.end()) list.erase(it);
}
}  // namespace

// The place in the array decides what a pocket loses. Pocket 4, for instance, keeps left and
// bottom of its single images, bottomleft of its corner images, and hypertop and hyperright of its
// hyper images.
void Remove_Local_Phatom(std::array<PocketImages, 4>& pk) {
    PocketImages &p1 = pk[0], &p2 = pk[1], &p3 = pk[2], &p4 = pk[3];
    RemoveExact(p4.phantompositions, p4.rightboard_position);
    RemoveExact(p3.phantompositions, p3.leftboard_position);
    RemoveExact(p2.phantompositions, p2.leftboard_position);
    RemoveExact(p1.phantompositions, p1.rightboard_position);
    RemoveExact(p4.phantompositions, p4.topboard_position);
    RemoveExact(p3.phantompositions, p3.topboard_position);
    RemoveExact(p2.phantompositions, p2.bottomboard_position);
    RemoveExact(p1.phantompositions, p1.bottomboard_position);

    RemoveExact(p4.cornerphantompositions, p4.topright_cornerboard_position);
    RemoveExact(p3.cornerphantompositions, p3.topleft_cornerboard_position);
    RemoveExact(p2.cornerphantompositions, p2.bottomleft_cornerboard_position);
    RemoveExact(p1.cornerphantompositions, p1.bottomright_cornerboard_position);
    RemoveExact(p4.cornerphantompositions, p4.topleft_cornerboard_position);
    RemoveExact(p3.cornerphantompositions, p3.topright_cornerboard_position);
    RemoveExact(p2.cornerphantompositions, p2.bottomright_cornerboard_position);
    RemoveExact(p1.cornerphantompositions, p1.bottomleft_cornerboard_position);
    RemoveExact(p4.cornerphantompositions, p4.bottomright_cornerboard_position);
    RemoveExact(p3.cornerphantompositions, p3.bottomleft_cornerboard_position);
    RemoveExact(p2.cornerphantompositions, p2.topleft_cornerboard_position);
    RemoveExact(p1.cornerphantompositions, p1.topright_cornerboard_position);

    // The sides are opposite to those of the single images: pocket 4 lost top and right above, and
    // loses hyperbottom and hyperleft here.
    RemoveExact(p4.hyperphantompositions, p4.hyperbottom_position);
    RemoveExact(p3.hyperphantompositions, p3.hyperbottom_position);
    RemoveExact(p1.hyperphantompositions, p1.hypertop_position);
    RemoveExact(p2.hyperphantompositions, p2.hypertop_position);
    RemoveExact(p4.hyperphantompositions, p4.hyperleft_position);
    RemoveExact(p3.hyperphantompositions, p3.hyperright_position);
    RemoveExact(p1.hyperphantompositions, p1.hyperleft_position);
    RemoveExact(p2.hyperphantompositions, p2.hyperright_position);
}

}  // namespace carrom
