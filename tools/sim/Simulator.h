// Headless games between the computer (player 2) and the scripted human (player 1), with the statistics and the
// invariant checks carrom-sim reports.
#pragma once
#include <string>
#include <vector>

#include "core/Common.h"

namespace carrom::sim {

struct SimOptions {
    int games = 1;
    int boards = 0;          // 0: no limit; else stop once this many boards have ended
    unsigned seed = 1;
    int difficulty = 1;
    bool freestyle = false;
    std::string dataDir;     // an existing folder for the settings and saved-match files
    int maxTurnsPerBoard = 400;  // a board still going after this many turns is stuck
    float humanPower = 1.0f;
    bool trace = false;      // one line per judged shot on stderr
    // Player 1: "scripted" (the scripted human, through the pointer), "computer" (the game's own search as a
    // second computer at opponentDifficulty) or "physics" (shots chosen by trying them on copies of the board).
    std::string opponent = "scripted";
    int opponentDifficulty = 1;
    float handAimDegrees = 1.0f;  // the scripted and physics players' unsteady hand: aim spread (degrees)
    float handPull = 0.08f;       // and pull spread (fraction)
    // Shot quality: at this many of the computer's decisions (breaks aside), its chosen shot and the physics
    // search's best are each tried on copies of the game.
    int qualityPositions = 0;
};

struct SideCount {
    long computer = 0, human = 0;
};

struct SimResults {
    int games = 0;            // finished games
    int boards = 0;           // ended boards
    int abandonedGames = 0;   // games given up at a broken invariant or a stalled board
    std::vector<std::string> stalledBoards;  // boards still going at the turn cap: neither side could finish them
    SideCount shots, boardsWon, gamesWon;
    long computerOwnPocketed = 0, computerScoringShots = 0, computerFouls = 0;
    long humanOwnPocketed = 0, humanScoringShots = 0, humanFouls = 0;
    // Standard rules: the opponent's pieces each side's shots sent in (freestyle has no opponent's pieces).
    long computerOpponentPocketed = 0, humanOpponentPocketed = 0;
    // Standard rules: what the shots changed once judged, returned and penalty pieces included: the shooter's own
    // pieces off the board less the opponent's.
    long computerKept = 0, humanKept = 0;
    // The same counts over the boards that ended (a stuck, capped board repeats one failing shot for hundreds of
    // turns and would swamp the rates).
    SideCount endedShots;
    long endedComputerOwnPocketed = 0, endedComputerScoringShots = 0, endedHumanScoringShots = 0;
    std::vector<double> decisionMs;
    // The computer's decisions that found no candidate, the longest run of them in one board, and the most turns
    // a board took (stalled boards included).
    long computerNoCandidate = 0;
    int longestNoCandidateRun = 0, longestBoardTurns = 0;
    double simSeconds = 0, wallSeconds = 0;
    std::vector<std::string> invariantBreaks;
    // Shot quality: positions measured, the own pieces the computer's chosen shot pockets (its mean over the
    // difficulty's blur) and those of the physics search's best shot, summed; the fouls (striker in) of each; and
    // the net result of each (own pieces less one for a foul and one for each of the opponent's pieces), which the
    // quality figure compares: a shot that pockets its piece and the striker with it gains nothing.
    int qualityPositions = 0;
    double qualityChosen = 0, qualityBest = 0, qualityChosenFouls = 0, qualityBestFouls = 0;
    double qualityChosenNet = 0, qualityBestNet = 0;
};

SimResults RunSimulation(const SimOptions& options);

}  // namespace carrom::sim
