// The opponent component on "AIController": at each scene load it builds the class-wide board tables (pieces,
// striker, pockets moved to a fixed distance from the rails, mirror lines), lays out the rack and the centre grid.
// The computer's turn builds on these tables.
#pragma once
#include "core/Common.h"
#include "core/records/Version_info.h"

namespace carrom {

struct ShotOptions;  // a candidate shot of the computer

class AIControl : public Component {
public:
    // Board tables.
    static inline GameObject* playerdisc = nullptr;
    static inline Vector3 originalposition;
    static inline std::vector<GameObject*> WhiteGeeties, BlackGeeties;
    static inline GameObject* queengeetie = nullptr;
    static inline std::vector<GameObject*> allgeeties;
    static inline float disclevelYaxis = 0;
    static inline Vector3 pocket1, pocket2, pocket3, pocket4;
    static inline Vector3 reboundpocket2, reboundpocket3, reboundpocket4;
    static inline Vector3 pocketarray[4];
    static inline Vector3 LeftMirror, RightMirror, TopMirror, BottomMirror;
    static inline std::vector<GameObject*> AIpiecearray;
    static inline std::vector<Vector3> allphantomgeeties;
    static inline std::vector<Vector3> Phantomarray;
    static inline std::vector<std::shared_ptr<ShotOptions>> CurrentShotOptions;

    // Class-wide flags.
    static inline bool breakshot = false;
    static inline int ai_difficulty = 0;
    static inline bool turntaken = false;
    static inline bool rotating = false;
    static inline bool colorselected = false;
    static inline bool mainmenuactive = false;
    static inline bool menuactive = false;
    static inline bool selectcolormenuactive = false;
    static inline bool shot_selection_in_progress = false;

    // Set at start-up.
    Rigidbody* playerdiscrb = nullptr;
    Collider* cuecollider = nullptr;
    float cuecollider_radius = 0;
    float goti_collider_radius = 0;
    Collider* goticapsulecollider = nullptr;
    Vector3 AIStartVector, AIEndVector, reddotpositiona, reddotpositionb;
    float straightweighting = 0, reboundweighting = 0, canonreboundweighting = 0, bankcanonweighting = 0,
          doublereboundweighting = 0, cornerreboundweighting = 0;
    std::shared_ptr<Version_info> versioninfo = std::make_shared<Version_info>();

    static void InitialiseProcess();
    static void DumpState(Json& out);

    void Start() override;
    void fix_pockets();
    // Saved-match start-up (core/SavedMatch.cpp).
    void Create_VersionInfoFile();
};

}  // namespace carrom
