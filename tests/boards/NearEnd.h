// Boards brought to the edge of their end through the game's own paths, for the board-end tests and for the helper
// that prepares their scripts' data folders: a match started with the menu controls, the board's earlier turns
// pocketed and judged by the real turn routine (which saves the match, as after every turn), and the last piece
// waiting on a straight line from the near baseline to the top-right pocket.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/math/Vector3.h"
#include "tests/striker/PlayerPointer.h"

namespace carrom::testing {

// How a match is started from the main menu.
struct MatchStart {
    std::string mode = "standard";  // the game type dropdown: "standard" or "freestyle"
    bool vsComputer = true;         // "Play vs Computer" (and "White" under the standard rules), else "Two Players"
    int difficulty = 1;             // the difficulty dropdown, against the computer
    std::string player1Name = "Ann", player2Name = "Bo";  // typed into the freestyle name entry
};

// A board just before its deciding shot. Player 1 (white) is to move and has played every earlier turn.
struct NearEnd {
    std::vector<std::vector<std::string>> turns;  // the earlier turns, each the pieces pocketed in it, in order
    std::string lastPiece;                        // the piece the deciding shot pockets
    int whiteTotal = 0, blackTotal = 0;           // game totals going into this board
};

// Standard: seven white and two black pieces on the break, then the queen covered with White8. White9 waits, with
// seven black pieces still on the board: pocketing it wins the board for 9 - 2 + 5.
NearEnd StandardNearEnd(int whiteTotal, int blackTotal);
inline constexpr int kStandardBoardGain = 12;
// Freestyle: seven white and all nine black pieces (230), then the queen with White8 (+50 +20). White9 is the last
// piece on the board: pocketing it ends the board with player 1 on 320 and player 2 on 0.
NearEnd FreestyleNearEnd(int whiteTotal, int blackTotal);
inline constexpr int kFreestyleBoardPoints = 320;

// The deciding shot: the striker's place on the near baseline, where its piece waits, the pocket it drops into.
engine::Vector3 ShotStrikerSpot();
engine::Vector3 ShotPieceSpot();
engine::Vector3 ShotPocket();
// How far the finger pulls back from the striker for the deciding shot (in board units, along the board): the piece
// drops and the striker, which follows it at half its speed, stops short of the pocket.
inline constexpr float kShotPull = 2.5f;

// One run of the game driven the way a person drives it: frames, and the menu controls a person can use.
class Player {
public:
    static constexpr float kFrame = 1.0f / 60.0f;
    explicit Player(engine::Engine& engine) : engine_(engine) {}
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void Frames(int n);
    void Seconds(double s);
    engine::GameObject* Find(const std::string& name);
    bool Shown(const std::string& name);
    // A usable button by its object name or label; false with the reason in why when there is none.
    bool Click(const std::string& nameOrLabel, std::string& why);
    bool Select(const std::string& dropdown, int index, std::string& why);
    bool Type(const std::string& field, const std::string& text, std::string& why);
    PlayerPointer& pointer() { return pointer_; }

private:
    engine::Engine& engine_;
    PlayerPointer pointer_{[this](int n) { Frames(n); }};
};

// Starts a match with the menu controls and waits for the view to settle. Fails when a control cannot be used or
// when player 1 is not the one to move (the freestyle toss decides who breaks: pick a seed that gives player 1).
bool StartMatch(Player& p, const MatchStart& start, std::string& why);
// Ends the rack phase as a player does before the break, with two taps beside the board (if it is not over yet).
void EndRackPhase(Player& p);
// Lays the board: the last piece to its spot, the game totals, then each earlier turn's pieces into a pocket and
// the turn routine's judgement 2.5 seconds later. Fails when a turn does not leave player 1 to move.
bool LayNearEnd(Player& p, const NearEnd& board, std::string& why);
// The deciding shot through the pointer: press on the striker and drag it to its spot, tap it into strike mode,
// press again, pull back away from the piece by `pull` and let go.
void PlayDecidingShot(Player& p, float pull = kShotPull);
// The pointer offset from the striker (along the board, at the striker's height) that a script's
// `pointer move at CueDisk DX DZ` needs for the deciding shot's pull, with the camera as it is now.
engine::Vector3 ScriptPullOffset(float pull = kShotPull);

}  // namespace carrom::testing
