// The board tables and the opponent component's start-up.
#include "core/AIControl.h"

#include <cmath>

#include "core/DumpHelpers.h"
#include "core/Push.h"
#include "core/SupportFunctions.h"
#include "engine/core/Engine.h"
#include "engine/core/StateRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "menus/VoumeUpdater.h"

namespace carrom {

void AIControl::Start() {
    // 1-2. Version, flags and weightings.
    versioninfo->version_code = 2;
    rotating = false;
    straightweighting = 8;
    reboundweighting = 3.5f;
    canonreboundweighting = 1;
    bankcanonweighting = 1;
    doublereboundweighting = 1;
    cornerreboundweighting = 1;
    shot_selection_in_progress = false;
    menuactive = mainmenuactive = selectcolormenuactive = colorselected = false;

    // 3-5. Striker and pieces.
    playerdisc = GameObject::Find("CueDisk");
    originalposition = playerdisc->transform.position();
    WhiteGeeties = GameObject::FindGameObjectsWithTag("white");
    BlackGeeties = GameObject::FindGameObjectsWithTag("black");
    queengeetie = GameObject::FindWithTag("queen");
    disclevelYaxis = queengeetie->transform.position().y;
    allgeeties.clear();
    allgeeties.insert(allgeeties.end(), BlackGeeties.begin(), BlackGeeties.end());
    allgeeties.insert(allgeeties.end(), WhiteGeeties.begin(), WhiteGeeties.end());
    allgeeties.push_back(queengeetie);

    // 6. Rack and centre grid (the striker's component has started already).
    SupportFunctions::ArrangeGeeties();
    playerdisc->GetComponent<Push>()->DefineCentreGrid();

    // 7-8. Pockets at the striker's height, moved to a fixed distance from the rails.
    float strikerY = playerdisc->transform.position().y;
    Vector3* pockets[4] = {&pocket1, &pocket2, &pocket3, &pocket4};
    for (int n = 0; n < 4; ++n) {
        GameObject* p = GameObject::FindWithTag("pocket" + std::to_string(n + 1));
        Vector3 pos = p->transform.position();
        *pockets[n] = Vector3(pos.x, strikerY, pos.z);
    }
    fix_pockets();
    pocketarray[0] = pocket1;
    pocketarray[1] = pocket2;
    pocketarray[2] = pocket3;
    pocketarray[3] = pocket4;

    // 9. The computer's baseline points.
    AIStartVector = Vector3(-6.1f, strikerY, 7.1f);
    AIEndVector = Vector3(5.0f, strikerY, 7.1f);
    reddotpositiona = Vector3(5.91f, strikerY, 7.1f);
    reddotpositionb = Vector3(-5.91f, strikerY, 7.1f);

    // 10. Striker body and sizes.
    playerdiscrb = playerdisc->GetComponent<Rigidbody>();
    cuecollider = playerdisc->GetComponent<Collider>();
    cuecollider_radius = cuecollider->gameObject->transform.localScale().x;
    goticapsulecollider = queengeetie->GetComponent<Collider>();
    goti_collider_radius = goticapsulecollider->gameObject->transform.localScale().x;

    // 11. Mirror directions at the disc level.
    auto level = [](Vector3 v) { return Vector3(v.x, disclevelYaxis, v.z); };
    LeftMirror = level(pocket3) - level(pocket2);
    RightMirror = level(pocket1) - level(pocket4);
    TopMirror = level(pocket3) - level(pocket4);
    BottomMirror = level(pocket2) - level(pocket1);

    // 12. The rate prompt takes the place of the saved-match check for this start-up.
    FindSavedMatchMenus();
    if (VoumeUpdater::RatePromptDue()) {
        VoumeUpdater* settings = nullptr;
        for (const auto& go : gameObject->scene->objects())
            if (!settings) settings = go->GetComponent<VoumeUpdater>();
        if (settings) settings->Check_Playstore();
    } else {
        Restart_Checks();
    }
}

void AIControl::fix_pockets() {
    float s = cuecollider_radius;
    if (s == 0) {
        if (auto* disc = GameObject::Find("CueDisk")) s = disc->transform.localScale().x;
    }
    auto distance = [](const Vector3& from, const Vector3& dir, float fallback) {
        RaycastHit hit;
        return Physics::Raycast(from, dir, hit) ? hit.distance : fallback;
    };
    float dF = distance(pocket3, Vector3::forward(), 0);
    float dL = distance(pocket3, Vector3::left(), 0);
    float a = dL - 0.625f, b = dF - 0.625f;
    float y = pocket3.y;
    pocket3 = Vector3(pocket3.x - a, y, pocket3.z + b);
    pocket2 = Vector3(pocket2.x - a, y, pocket2.z - b);
    pocket1 = Vector3(pocket1.x + a, y, pocket1.z - b);
    pocket4 = Vector3(pocket4.x + a, y, pocket4.z + b);
    float dF2 = distance(pocket3, Vector3::forward(), dF);
    float dL2 = distance(pocket3, Vector3::left(), dL);
    // The mirror lines run where the striker's centre turns at a rail: half a striker inside the rail faces.
    // (Lines beyond the faces put every image a whole striker too far out, and rebounds missed by 2.2 units.)
    float a2 = dL2 - s / 2, b2 = dF2 - s / 2;
    reboundpocket3 = Vector3(pocket3.x - a2, pocket3.y, pocket3.z + b2);
    reboundpocket2 = Vector3(pocket2.x - a2, pocket3.y, pocket2.z - b2);
    reboundpocket4 = Vector3(pocket4.x + a2, pocket3.y, pocket4.z + b2);
}

void AIControl::DumpSceneValues(Json& o) {
    // The instance's start-up values, from the component in the scene.
    if (Engine::current) {
        if (GameObject* go = Engine::current->scene().Find("AIController")) {
            if (auto* ai = go->GetComponent<AIControl>()) {
                o["cuecollider_radius"] = dump::Num(ai->cuecollider_radius);
                o["goti_collider_radius"] = dump::Num(ai->goti_collider_radius);
                o["AIStartVector"] = dump::Vec(ai->AIStartVector);
                o["AIEndVector"] = dump::Vec(ai->AIEndVector);
                o["reddotpositiona"] = dump::Vec(ai->reddotpositiona);
                o["reddotpositionb"] = dump::Vec(ai->reddotpositionb);
                o["straightweighting"] = ai->straightweighting;
                o["reboundweighting"] = ai->reboundweighting;
                o["version_code"] = ai->versioninfo->version_code;
            }
        }
    }
}

}  // namespace carrom
