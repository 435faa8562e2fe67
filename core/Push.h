// The striker's component on "CueDisk": the class-wide match record and turn fields, the striker's home points
// and the centre grid; striker placement along the baseline, strike mode, aiming and firing; the turn routine
// that judges each shot and hands the turn over.
#pragma once
#include "core/Common.h"
#include "core/DumpHelpers.h"
#include "core/SharedState.h"
#include "core/records/Persistant.h"
#include "core/records/PlayerObject.h"
#include "core/records/Version_info.h"
#include "engine/audio/Audio.h"
#include "engine/core/StateRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace carrom {

class Push : public Component {
public:
    // Class-wide match state: field, first value, scene references (core/SharedState.h). The dump adds the turn
    // state of the striker's component in the scene (DumpSceneValues).
    static SharedState& Shared() {
        static SharedState s("Push", &Push::DumpSceneValues);
        return s;
    }
    static inline auto& stored_data = Shared().Value<std::shared_ptr<Persistant>>("stored_data", Fresh, dump::Record);
    static inline auto& nextplayer = Shared().Value<std::shared_ptr<PlayerObject>>("nextplayer", Fresh, dump::Player);
    static inline auto& cuemoving = Shared().Value<int>("cuemoving");
    static inline auto& PlayersTurn = Shared().Value<std::string>("PlayersTurn");
    static inline auto& touching_geeti = Shared().Value<int>("touching_geeti");
    static inline auto& moving_horizontal = Shared().Value<bool>("moving_horizontal");
    static inline auto& originaldiscposition = Shared().Value<Vector3>("originaldiscposition");
    static inline auto& flipped_position = Shared().Value<Vector3>("flipped_position");
    static inline auto& board_flipped = Shared().Value<bool>("board_flipped");
    static inline auto& flipturncolour = Shared().Value<std::string>("flipturncolour", "white");
    // "AI" or "player2": who plays player 1; then the colours chosen at the game's start.
    static inline auto& otherplayer = Shared().Value<std::string>("otherplayer");
    static inline auto& player1colour = Shared().Value<std::string>("player1colour");
    static inline auto& player2colour = Shared().Value<std::string>("player2colour");
    static inline auto& centregrid = Shared().Value<std::vector<Vector3>>("centregrid");
    static inline auto& validplacements = Shared().Value<std::vector<Vector3>>("validplacements");

    // Texts.
    static constexpr const char* kPlacementHint =
        "Drag striker to move. Tap striker to set it to strike mode (green) \n Pinch to zoom, drag board to rotate";
    static constexpr const char* kOnPieceHint = "striker can't be placed on a piece";
    static constexpr const char* kStrikeModeHint =
        "Drag striker to aim and fire. tap away from the striker to cancel strike mode";
    static constexpr const char* kAimingHint =
        "Pull back for more power and let go to fire. Move finger back to Striker until line is red to cancel";

    // Turn state of this component.
    bool routinehasfinished = true;
    bool mouse_dragged = false;
    bool goti_material_active = false;  // the pieces have been shown for this board

    // Placement.
    Rigidbody* rb = nullptr;
    Collider* cuecollider = nullptr;
    GameObject* queeny = nullptr;
    float gapscale = 0;
    float speed = 0;  // keyboard-axis movement speed (the scene sets it: scene/SceneConstants.h)
    bool isMouseDragging = false;
    GameObject* getTarget = nullptr;
    float clickTime = 0;
    Vector3 screenPoint, mousdownposition, offset, cursorPoint, cursorPosition, normalisedcursor;
    float horizontal_movement = 0, vertical_movement = 0;

    // Strike mode and firing.
    int aimmode = 0;
    float clickdelay = 0.3f;
    float strength = 0;  // impulse per unit of aim distance (the scene sets it: scene/SceneConstants.h)
    Vector3 heading;
    float distance = 0;
    LineRenderer* line = nullptr;
    Vector3 startingpoint;
    Material aim_disc_material, aim_disc_cover_material, strike_disc_material, strike_disc_cover_material;
    std::vector<AudioSource*> audio;

    // Scene references.
    Text* controlText = nullptr;
    Text* function_race = nullptr;
    GameObject* ios_button = nullptr;
    GameObject* arrow = nullptr;
    GameObject* cover_board = nullptr;
    GameObject* ingamemenu = nullptr;
    InputField* player1Input_text = nullptr;
    InputField* player2Input_text = nullptr;

    // The turn state of the striker's component in the running scene, for the state dump.
    static void DumpSceneValues(Json& out);

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& c) override;

    void DefineCentreGrid();
    // pivot + R(angles) (point - pivot); R turns angles.z about z, then angles.x about x, then angles.y about y.
    static Vector3 RotatePointAroundPivot(const Vector3& point, const Vector3& pivot, const Vector3& angles);
    void reset_disc_photon();
    // The striker back on the mover's baseline, saved and ready to be placed (after a turn, or a new online turn).
    void ReturnToBaseline();

    void AimAndFire(const Vector3& normalisedcursor);
    void SetupLine(const Vector3& startingPoint, const Vector3& endPoint);
    void ResetLine(const Vector3& startingPoint, const Vector3& endPoint);

    // The turn routine, started after every shot (the human's here, the computer's from its firing routine).
    Routine TurnRoutine();
    void StartShotTurn();

    // The level of the striker's own sounds: its speed / 100 x the settings volume.
    float StrikerSoundVolume() const;

    // The striker's normal look and the strike-mode (green) look.
    void ApplyAimLook();
    void ApplyStrikeLook();
    // Shows a control hint when the settings ask for hints.
    void ShowHint(const char* text);

    // The saved match (core/SavedMatch.cpp).
    static bool Save(const std::string& path, const std::shared_ptr<Persistant>& persistant_Score);
    static std::shared_ptr<Persistant> Load(const std::string& path);
    static bool SaveVersionCode(const std::string& path, const std::shared_ptr<Version_info>& version);
    static void Update_Persistant_Data(const std::shared_ptr<PlayerObject>& nextplayer);

    // ---- Resuming a saved match (core/Resume.cpp) ------------------------------------------------------------
    // Starts the resume routine on this component with "Main Camera" and 2 seconds: the start-up check and the
    // resume menu's accept action call it.
    void Load_Persistant_Data();
    // Puts the saved match back on the board (or lays out the next board of a running game); the caller starts it.
    static Routine MoveCameraBack_reloadversion(GameObject* GO, float time);
    // Texts and icons the resume sets for the freestyle score display; found by name when left unset.
    Text* board_score_title = nullptr;
    Text* freestyle_whiteplayername_display = nullptr;
    Text* freestyle_blackplayername_display = nullptr;
    GameObject* black_piece_icon = nullptr;
    GameObject* white_piece_icon = nullptr;
    // ---- end of resuming a saved match -----------------------------------------------------------------------

private:
    void PressHandler();
    void DragHandler();
    void ReleaseHandler();
    bool CurrentPlayerIsHuman() const;
    bool CoverBoardActive() const { return cover_board && cover_board->activeInHierarchy(); }
};

// The striker's cover (tag "cylinder") and own renderers, shown or hidden together.
void SetStrikerRenderers(bool enabled);

}  // namespace carrom
