// The striker's component on "CueDisk": the class-wide match record and turn fields, the striker's home points
// and the centre grid. Placement, aiming and the turn routine build on it.
#pragma once
#include "core/Common.h"
#include "core/records/Persistant.h"
#include "core/records/PlayerObject.h"
#include "core/records/Version_info.h"

namespace carrom {

class Push : public Component {
public:
    // Class-wide match state.
    static inline std::shared_ptr<Persistant> stored_data;
    static inline std::shared_ptr<PlayerObject> nextplayer;
    static inline int cuemoving = 0;
    static inline std::string PlayersTurn;
    static inline int touching_geeti = 0;
    static inline bool moving_horizontal = false;
    static inline Vector3 originaldiscposition;
    static inline Vector3 flipped_position;
    static inline bool board_flipped = false;
    static inline std::string flipturncolour = "white";
    static inline std::vector<Vector3> centregrid;
    static inline std::vector<Vector3> validplacements;
    static inline bool routinehasfinished = true;

    // Scene references.
    InputField* player1Input_text = nullptr;
    InputField* player2Input_text = nullptr;
    GameObject* queeny = nullptr;

    static void InitialiseProcess();
    static void DumpState(Json& out);

    // The saved match (core/SavedMatch.cpp).
    static bool Save(const std::string& path, const std::shared_ptr<Persistant>& persistant_Score);
    static std::shared_ptr<Persistant> Load(const std::string& path);
    static bool SaveVersionCode(const std::string& path, const std::shared_ptr<Version_info>& version);
    static void Update_Persistant_Data(const std::shared_ptr<PlayerObject>& nextplayer);

    void Start() override;
    void DefineCentreGrid();
    // pivot + R(angles) (point - pivot); R turns angles.z about z, then angles.x about x, then angles.y about y.
    static Vector3 RotatePointAroundPivot(const Vector3& point, const Vector3& pivot, const Vector3& angles);
};

}  // namespace carrom
