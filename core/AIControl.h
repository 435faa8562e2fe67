// The opponent component on "AIController": at each scene load it builds the class-wide board tables (pieces,
// striker, pockets moved to a fixed distance from the rails, mirror lines), lays out the rack and the centre grid.
// The computer's turn builds on these tables.
#pragma once
#include <array>

#include "core/Common.h"
#include "core/OpponentRecords.h"
#include "core/SharedState.h"
#include "core/records/Version_info.h"
#include "engine/core/StateRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UI.h"
#include "opponent/ShotForce.h"
#include "opponent/ShotMemory.h"

namespace carrom {

class Pocket;
class ShotSearch;
class striker_collision;

class AIControl : public Component {
public:
    // Class-wide state: field, first value, scene references (core/SharedState.h). The dump adds the start-up
    // values of the component in the scene (DumpSceneValues).
    static SharedState& Shared() {
        static SharedState s("AIControl", &AIControl::DumpSceneValues);
        return s;
    }
    // Board tables.
    static inline auto& playerdisc = Shared().SceneRef<GameObject*>("playerdisc");
    static inline auto& originalposition = Shared().Value<Vector3>("originalposition");
    static inline auto& WhiteGeeties = Shared().SceneRef<std::vector<GameObject*>>("WhiteGeeties");
    static inline auto& BlackGeeties = Shared().SceneRef<std::vector<GameObject*>>("BlackGeeties");
    static inline auto& queengeetie = Shared().SceneRef<GameObject*>("queengeetie");
    static inline auto& allgeeties = Shared().SceneRef<std::vector<GameObject*>>("allgeeties");
    static inline auto& disclevelYaxis = Shared().Value<float>("disclevelYaxis");
    static inline auto& pocket1 = Shared().Value<Vector3>("pocket1");
    static inline auto& pocket2 = Shared().Value<Vector3>("pocket2");
    static inline auto& pocket3 = Shared().Value<Vector3>("pocket3");
    static inline auto& pocket4 = Shared().Value<Vector3>("pocket4");
    static inline auto& reboundpocket2 = Shared().Value<Vector3>("reboundpocket2");
    static inline auto& reboundpocket3 = Shared().Value<Vector3>("reboundpocket3");
    static inline auto& reboundpocket4 = Shared().Value<Vector3>("reboundpocket4");
    static inline auto& pocketarray = Shared().Value<std::array<Vector3, 4>>("pocketarray");
    static inline auto& LeftMirror = Shared().Value<Vector3>("LeftMirror");
    static inline auto& RightMirror = Shared().Value<Vector3>("RightMirror");
    static inline auto& TopMirror = Shared().Value<Vector3>("TopMirror");
    static inline auto& BottomMirror = Shared().Value<Vector3>("BottomMirror");
    static inline auto& AIpiecearray = Shared().SceneRef<std::vector<GameObject*>>("AIpiecearray");
    static inline auto& allphantomgeeties = Shared().Value<std::vector<Vector3>>("allphantomgeeties");
    static inline auto& Phantomarray = Shared().Value<std::vector<Vector3>>("Phantomarray");
    static inline auto& CurrentShotOptions =
        Shared().Value<std::vector<std::shared_ptr<ShotOptions>>>("CurrentShotOptions", Blank, dump::Count);

    // Class-wide flags.
    static inline auto& breakshot = Shared().Value<bool>("breakshot");
    static inline auto& ai_difficulty = Shared().Value<int>("ai_difficulty");
    static inline auto& turntaken = Shared().Value<bool>("turntaken");
    static inline auto& rotating = Shared().Value<bool>("rotating");
    static inline auto& colorselected = Shared().Value<bool>("colorselected");
    static inline auto& mainmenuactive = Shared().Value<bool>("mainmenuactive");
    static inline auto& menuactive = Shared().Value<bool>("menuactive");
    static inline auto& selectcolormenuactive = Shared().Value<bool>("selectcolormenuactive");
    static inline auto& shot_selection_in_progress = Shared().Value<bool>("shot_selection_in_progress");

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
    // The board's physics quantities the force of a shot is kept within (set by the scene).
    BoardFeel feel;

    // The start-up values of the component in the running scene, for the state dump.
    static void DumpSceneValues(Json& out);

    void Start() override;
    void fix_pockets();
    // Saved-match start-up (core/SavedMatch.cpp).
    void Create_VersionInfoFile();

    // ---- The saved-match check at start-up (core/Resume.cpp) -------------------------------------------------
    // Offers the saved match, continues into the next board, shows the next-board menu again, or discards it.
    void Restart_Checks();
    // Fills the menu references below that the scene left unset, by their scene names (inactive ones included).
    void FindSavedMatchMenus();
    GameObject* reloadgamemenu = nullptr;  // the offer to resume a saved match
    GameObject* nextgamemenu_ = nullptr;   // the next-board menu
    GameObject* ios_button = nullptr;      // the in-game menu button
    GameObject* menuImage = nullptr;       // the full-screen menu picture "Image"
    // ---- end of the saved-match check ------------------------------------------------------------------------

    // Camera and striker transitions (core/Transitions.cpp); each returns the routine, which the caller starts.
    static Routine MoveCameraBack(GameObject* GO, float time);
    static Routine MoveToPosition(float time);
    // Menu objects (scene references).
    GameObject* selectcolormenu = nullptr;
    GameObject* mainmenu = nullptr;
    GameObject* namesetup_menu = nullptr;

    // ---- The computer opponent (opponent/) ------------------------------------------------------------------
    static inline auto& Haaarp_matrix =
        Shared().Value<std::shared_ptr<Haarp>>("Haaarp_matrix", Fresh, NotDumped);
    // The pocket component tagged "pocket1" ... "pocket4" (index 0 .. 3), whose images beyond the rails the
    // opponent reads; null when the scene has no such pocket.
    static Pocket* PocketImagesOf(int index);

    int AIScore = 0;
    float bankweighting = 2.5f, canonwweighting = 3.0f;
    std::vector<std::shared_ptr<ShotOptions>> Stragihtshots, Bankshots, Canonshots, Reboundshots,
        CanonReboundshots, Cutshots, DeferredShots, TripleCanonShots, DoubleReboundShots, Canonbankshots,
        CornerReboundShots;
    std::vector<float> haarp_choice_canon, haarp_choice_rebound, haarp_choice_straight;
    std::shared_ptr<ShotOptions> best_canon, best_rebound;
    std::vector<Vector3> list;  // the turn's candidate striker positions
    int invalid_count = 0;
    bool moved = false;
    int fired = 0;
    float shotforce = 0, force = 0;
    // The shot struck this turn as chosen and blurred (null for a break or a shot without a candidate).
    std::shared_ptr<ShotOptions> played;
    std::vector<GameObject*> allothergeeties;
    std::vector<path_debug> piecesinway, piecesinwayofdisc, piecesinwayofcanon, pieces_in_way;
    // Scene references, found by name when the component wakes (each may be absent).
    GameObject* pausemenu = nullptr;
    GameObject* quitgamemenu = nullptr;
    Text* Debugtext = nullptr;

    AIControl();
    ~AIControl() override;
    void Awake() override;
    void Update() override;  // the computer's turn trigger

    static void UpdateGeetiCount();
    void TakeTurn();
    void TriggerShot(const std::shared_ptr<ShotOptions>& shotselected);
    Routine FireShot(float impulse, Vector3 direction);  // the firing routine
    void displayShotSelection(const Vector3& targetpocket, GameObject* targetpiece, const Vector3& ghostposition,
                              const std::string& shot_type);

    // Steps of the turn, public so that the decision can be run without a strike.
    void FindCandidatePositions();    // fills `list` by the baseline scan
    void SearchCandidatePositions();  // Shotselection at each position of `list`
    // Index of the first candidate with the highest score, or -1 when there is none.
    static int BestCandidate(const std::vector<std::shared_ptr<ShotOptions>>& options);
    // The candidate to play: the first of the highest score, unless that same shot (same target, striker point
    // and aim, the target where it lay) has already been struck on this board without moving its target. Plain
    // "first highest" would then strike it again on the unchanged board, and again, for ever: the board would
    // never end. So the best candidate not yet tried is played instead, or -1 when every candidate has been tried
    // (the shot without a candidate then varies, ShotMemory::Fallback).
    int ChooseCandidate(const std::vector<std::shared_ptr<ShotOptions>>& options) { return memory_.Choose(options); }
    // The shot played when no candidate is left (ShotMemory::Fallback): places the striker; gives the aim point
    // and the force.
    void FallbackShot(Vector3& aim, float& impulse);
    // The force for the chosen shot `planned` struck at `aim` (its aim point after the difficulty blur): the
    // force calculation for straight and canon shots, 350 for the others, either kept within what the planned
    // path needs on this board (ShotForce.h).
    float ChosenShotForce(const ShotOptions& planned, const Vector3& aim) const;
    // From the fifth own piece on, except while the queen stands covered after the computer's own pocketing
    // and fewer than nine pieces are in: the corner and double rebounds are searched.
    bool AdvancedStage() const;
    // Every pocket's images computed and pruned; the pockets do both on their first physics step, this covers a
    // turn that comes before it.
    void PreparePocketImages();

    // Geometry and board regions.
    static Vector3 NearestPointOnLine(const Vector3& linePnt, const Vector3& lineDir, const Vector3& pnt);
    static Vector3 AddVectorLength(const Vector3& vector, float size);
    Vector3 GetGhostPoint(const Vector3& Target, const Vector3& striker, const std::string& strikertype) const;
    GameObject* FindPieceFromVector(const Vector3& ghost) const;
    bool VectorIsPhantom(const Vector3& point) const;
    // The pocket object for a real pocket position or for one of that pocket's images; any other point gives
    // the pocket tagged "pocket4".
    static GameObject* GetRealPocket(const Vector3& pocket);
    static int PocketIndexOf(const Vector3& pocket);  // 0 .. 3, the index GetRealPocket resolves to
    // Region name of a piece image ("piece") or pocket image (other); nullptr for a real position.
    const char* CheckWhichBoard(const Vector3& piece_reference, const std::string& object_type) const;
    bool CheckPiece_Pocket_SameBoard(const Vector3& phantompiece, const Vector3& phantompocket,
                                     const std::string& boardtype) const;

    // Path clearance.
    std::vector<path_debug> CheckIfClear(const Vector3& origin, const Vector3& destination, const Vector3& actualtarget,
                                         GameObject* piece, const std::string& scope, const char* board);
    std::vector<path_debug> CheckIfClear(const Vector3& from, const Vector3& to, const std::string& scope,
                                         const char* board) {
        return CheckIfClear(from, to, to, nullptr, scope, board);
    }
    static bool Pocketinway(const Vector3& cue_position, const Vector3& targetpocket);
    void cleararrays();

    // The shot search.
    void visiblepockets();
    void Ghosts_and_Canons(const Vector3& pocket, GameObject* piece, const std::string& shot_type,
                           const Vector3& piecevector);
    void Shotselection();
    void GetReboundShotOptions(GameObject* piece, const Vector3& pocket);
    void GetBankShotOptions(GameObject* piece, const Vector3& pocket);
    void CornerRebound(GameObject* piece, const Vector3& pocket);
    void DoubleReboundShotOptions(GameObject* piece, const Vector3& pocket);

private:
    ShotMemory memory_;  // tried shots and fallbacks of this board
    std::unique_ptr<ShotSearch> search_;
    RoutineHandle firing_ = 0;
    // ---- end of the computer opponent ---------------------------------------------------------------------
};

}  // namespace carrom
