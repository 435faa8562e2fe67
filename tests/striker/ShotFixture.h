// A started standard scene with a game set up as the new-game actions leave it, and a player's pointer.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "core/AIControl.h"
#include "core/Push.h"
#include "menus/Quit.h"
#include "menus/VoumeUpdater.h"
#include "core/striker_collision.h"
#include "presentation/CameraPan.h"
#include "presentation/PinchZoom.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"
#include "scene/SceneConstants.h"
#include "scene/StandardScene.h"
#include "tests/striker/PlayerPointer.h"
#include "tests/common/TempDataFolder.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Random.h"

namespace carrom::testing {

// The aim distance counts the drag point's height above the striker: the pull sideways that gives a distance.
inline float PullFor(float aimDistance) {
    float dy = 1.3f * 0.5f - scene::kStrikerY;
    return std::sqrt(aimDistance * aimDistance - dy * dy);
}

class ShotTest : public ::testing::Test {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit ShotTest(bool twoPlayers = false) {
        Random::InitState(3);
        engine_ = std::make_unique<Engine>(scene::BuildStandardScene);
        engine_->Frame(0.0f);
        SetUpGame(twoPlayers);
    }
    ~ShotTest() override {
        Input::Reset();
        engine_.reset();
    }

    // As a new game against the computer (or of two players) leaves the board: the player moves first as white.
    void SetUpGame(bool twoPlayers) {
        auto p1 = PlayerObject::Make("player1", "player", "white");
        auto p2 = twoPlayers ? PlayerObject::Make("player2", "player", "black") : PlayerObject::Make("AI", "AI", "black");
        Rules::player1 = p1;
        Rules::player2 = p2;
        Rules::currentplayer = p1;
        Rules::opponentplayer = p2;
        Push::stored_data->player1 = p1;
        Push::stored_data->player2 = p2;
        Push::stored_data->currentplayer = p1;
        Push::stored_data->two_player = twoPlayers;
        VoumeUpdater::SoundVol->game_mode = "standard";
        VoumeUpdater::SoundVol->controls_reminder = 1;
        VoumeUpdater::SoundVol->volume = 1;
        AIControl::colorselected = true;
        AIControl::mainmenuactive = false;
        push()->ingamemenu->SetActive(true);
        push()->ios_button->SetActive(true);  // shown when a game starts
        // The rack phase is over.
        if (GameObject* a = engine_->scene().FindAny("geeties/arrow")) a->SetActive(false);
        for (GameObject* c : engine_->scene().FindAllWithTag("cover")) c->SetActive(false);
        Push::moving_horizontal = true;
        striker()->GetComponent<Rigidbody>()->isKinematic = true;
        striker()->GetComponent<Collider>()->isTrigger = true;
    }

    Engine& engine() { return *engine_; }
    GameObject* striker() { return AIControl::playerdisc; }
    Push* push() { return striker()->GetComponent<Push>(); }
    Vector3 StrikerAt() { return striker()->transform.position(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Frame(kFrame);
    }
    void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }

    // The pointer over a world point, one frame per step, as a person's mouse.
    void PointerOver(const Vector3& world) { pointer_.Over(world); }
    void PressAt(const Vector3& world) { pointer_.PressAt(world); }
    void DragTo(const Vector3& world) { pointer_.DragTo(world); }
    void Release() { pointer_.Release(); }
    // Press on the striker, drag to a point in the striker's screen plane, release.
    void DragStriker(const Vector3& to) {
        PressAt(StrikerAt());
        Frames(20);  // longer than a tap
        DragTo(to);
        Frames(3);  // a person holds a moment before letting go
        Release();
    }
    void Tap() {
        PressAt(StrikerAt());
        Release();
    }
    // In strike mode: pull sideways by dx (a pure screen-x move keeps the drag point at the striker's depth).
    void PullAndRelease(float dx) {
        Vector3 s = StrikerAt();
        PressAt(s);
        Frames(20);
        DragTo(s + Vector3(dx, 0, 0));
        Release();
    }

private:
    TempDataFolder data_{"carrom-shot"};
    std::unique_ptr<Engine> engine_;
    PlayerPointer pointer_{[this](int n) { Frames(n); }};
};

}  // namespace carrom::testing
