// The pockets' images beyond the rails, as the opponent reads them: the twelve named images of each pocket and
// its three image lists, pruned of the images that are of no use for a pocket in its own corner.
#pragma once
#include <array>

#include "opponent/MirrorImages.h"

namespace carrom {

struct PocketImages : MirrorImages {
    std::vector<Vector3> phantompositions;        // top, left, right, bottom (two left after pruning)
    std::vector<Vector3> cornerphantompositions;  // topleft, topright, bottomright, bottomleft (one left)
    std::vector<Vector3> hyperphantompositions;   // hyperbottom, hypertop, hyperleft, hyperright (two left)
    bool variablesassigned = false;

    // Images of the pocket object at `pocketObject` (its own scene position, taken at the disc level).
    void Assign(const Vector3& pocketObject);
};

// Removes from each pocket's lists the images useless for its corner; index 0 is "pocket1" ... 3 is "pocket4".
// Running it again removes nothing more.
void Remove_Local_Phatom(std::array<PocketImages, 4>& pockets);

}  // namespace carrom
