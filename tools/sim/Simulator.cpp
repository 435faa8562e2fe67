// The simulation loop: one fresh engine per game, boards started as the next-board menu starts them, every shot
// watched from its fire to its judgement, and the board checked after each judgement.
#include "tools/sim/Simulator.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "core/AIControl.h"
#include "core/Push.h"
#include "core/SavedMatch.h"
#include "core/striker_collision.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/services/Application.h"
#include "engine/services/Random.h"
#include "menus/VoumeUpdater.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"
#include "scene/SceneConstants.h"
#include "scene/StandardScene.h"
#include "tools/sim/ComputerHand.h"
#include "tools/sim/MatchSetup.h"
#include "tools/sim/PhysicsHand.h"
#include "tools/sim/PhysicsProbe.h"
#include "tools/sim/ScriptedHuman.h"

namespace carrom::sim {

namespace {
// One fixed step for each counted frame, so the time limits below run in simulated seconds and not
// on the wall clock: Frames(30) is half a second, Frames(120) is 2 s and kNextBoardFrames is 10 s.
constexpr float kFrame = 1.0f / 60.0f;
constexpr double kJudgeWithin = 30.0;  // simulated seconds from a fire to its judgement
constexpr double kShootWithin = 30.0;  // simulated seconds from a hand-over to the next fire
constexpr int kNextBoardFrames = 600;      // frames for the next board to be laid out and handed to its breaker
using Clock = std::chrono::steady_clock;

// An absent string reads as an empty one, so names and colours can be compared and printed without
// a check at each use.
std::string Str(const NullableString& s) { return s.value_or(""); }
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsPieceTag(const std::string& t) { return t == "white" || t == "black" || t == "queen"; }

// Plays a single game: Play() is meant to run once per object, since the turn counts, clocks and
// recorded breaks start from their member initialisers. It keeps references to the options and
// results, which must outlive it, and the scripted human's callback holds `this`, so the object
// must stay where it was built.
class GameRun {
public:
    // The frame callback only stores `this` here; Step() first runs from Play(), once the engine
    // exists. The game index goes into each seed, so games differ yet repeat: with seed 1, game 2
    // gives the human 7919 + 2 + 17 = 7938. An opponent other than "computer" or "physics" leaves
    // both hands null and the scripted human plays.
    GameRun(const SimOptions& o, SimResults& r, int gameIndex)
        : opt_(o), res_(r), game_(gameIndex), human_([this] { Step(); }, kFrame, o.seed * 7919u + static_cast<unsigned>(gameIndex) + 17u) {
        human_.power = o.humanPower;
        human_.aimSpreadDegrees = o.handAimDegrees;
        human_.pullSpread = o.handPull;
        if (o.opponent == "computer") hand_ = std::make_unique<ComputerHand>(o.opponentDifficulty);
        if (o.opponent == "physics")
            physics_ = std::make_unique<PhysicsHand>(o.handAimDegrees, o.handPull, o.seed * 31u + static_cast<unsigned>(gameIndex));
    }

    // Plays one game; a broken invariant abandons it (the next game still runs). False once the board limit is
    // reached.
    bool Play() {
        firstShotOfBoard_ = true;
        SavedMatch::Delete(SavedMatch::PlayerInfoPath());  // a new game, not a resumed one (after queued saves)
        // Seeded before the engine is built and before the toss below draws, so the same seed and
        // game index start from the same random sequence.
        Random::InitState(static_cast<int>(opt_.seed * 7919u + static_cast<unsigned>(game_)));
        engine_ = std::make_unique<Engine>(scene::BuildStandardScene);
        // Copies the turn's catches after each physics step while their record exists, so
        // Observe() can still count them in the frame of the judgement. While the record is null,
        // the last copy stays.
        engine_->afterPhysicsStep = [this] {
            if (Pocket::pocketed_in_turn) {
                seenPocketed_ = Pocket::pocketed_in_turn->pocketed_gotis;
                seenStriker_ = Pocket::pocketed_in_turn->discpotted;
            }
        };
        // Goes straight to the engine and not through Step(): no clock moves, and the shot
        // bookkeeping does not look for players before the match has been set up.
        engine_->Frame(0.0f);
        MatchChoice choice;
        choice.freestyle = opt_.freestyle;
        choice.difficulty = opt_.difficulty;
        choice.humanWhite = game_ % 2 == 0;  // standard: the colours alternate; white breaks
        choice.humanStartsToss = Random::Range(1, 3) == 1;
        StartMatchVsComputer(engine_->scene(), choice);
        // Kept for the whole game, because the players are cleared when a game is won and
        // HumanIsWhite() could no longer answer at the time the win is credited.
        humanWhite_ = HumanIsWhite();
        gamesPlayedAtStart_ = VoumeUpdater::SoundVol ? VoumeUpdater::SoundVol->games_played : 0;
        // The match totals at the start of the board; what a board was worth is found later as the
        // difference from these.
        boardStartWhite_ = Push::stored_data->white_gamescore;
        boardStartBlack_ = Push::stored_data->black_gamescore;
        lastFire_ = sim_;

        bool keepGoing = true;
        bool stalled = false;
        // Each pass either lets player 1 take a shot or advances one frame, in which the computer
        // plays by itself. Break() only records, so a rule broken deep inside a shot ends the game
        // here, at the top of the next pass.
        while (true) {
            if (!breaks_.empty()) break;
            // A board that runs too long is listed apart from the broken invariants. It is not
            // added to the finished boards, hence the + 1 in its label, but its game counts as
            // abandoned.
            if (boardTurns_ >= opt_.maxTurnsPerBoard) {
                std::ostringstream o;
                o << "board " << res_.boards + 1 << " still going after " << boardTurns_ << " turns (seed " << opt_.seed
                  << ", game " << game_ << ")";
                res_.stalledBoards.push_back(o.str());
                res_.longestBoardTurns = std::max(res_.longestBoardTurns, boardTurns_);
                stalled = true;
                break;
            }
            if (HumanToPlay() && physics_) {
                // Player 1 chooses through the physics: each shot tried on a copy of the game.
                Frames(30);
                // The frames just run may have changed whose turn it is, so the state is asked
                // again before anything is decided.
                if (!HumanToPlay()) continue;
                HideRackControls(engine_->scene());
                // boardTurns_ rises only when Observe() sees a fire, so zero means that no shot
                // has been fired on this board yet and this one is the break.
                physics_->Decide(boardTurns_ == 0);
                physics_->Strike();
                continue;
            }
            if (HumanToPlay() && hand_) {
                // Player 1 as a second computer: it decides at once and strikes 2 seconds later, as the
                // computer does.
                Frames(1);
                if (!HumanToPlay()) continue;
                HideRackControls(engine_->scene());
                hand_->Decide(boardTurns_ == 0);
                Frames(120);
                // The decision was made for the position 2 s ago (120 frames of 1/60 s); if the
                // turn has gone meanwhile, striking would act out of turn, so the game is given
                // up.
                if (!HumanToPlay()) {
                    Break("game " + std::to_string(game_) + ": player 1's turn ended before its strike");
                    break;
                }
                hand_->Strike();
                continue;
            }
            if (HumanToPlay()) {
                Frames(30);  // a person looks at the board before moving
                if (!HumanToPlay()) continue;
                // TakeShot() advances the game through the callback, so Step() and Observe() run
                // many times inside this call. It returns once the striker is off; the judgement
                // is awaited by later passes of the loop.
                if (!human_.TakeShot()) {
                    Break("game " + std::to_string(game_) + ": the scripted human could not fire (" + human_.failure + ")");
                    break;
                }
                continue;
            }
            Step();
            // Set by CountBoard() and held until it is consumed here, so a board end noticed
            // during a nested run of frames is still handled by the next pass that gets this far.
            if (boardEnded_) {
                boardEnded_ = false;
                // Nonzero only after EndGame(). The side is found by comparing two truths: if
                // black won (-1) and the human is black, both are false, so they are equal and the
                // human gets the game.
                if (gameWinner_ != 0) {
                    ++res_.games;
                    ((gameWinner_ > 0) == humanWhite_ ? res_.gamesWon.human : res_.gamesWon.computer)++;
                    break;
                }
                // A limit of zero means no limit, for boards as for measured positions; otherwise
                // reaching either one ends the whole simulation, not just this game.
                const bool measured = opt_.qualityPositions > 0 && res_.qualityPositions >= opt_.qualityPositions;
                if ((opt_.boards > 0 && res_.boards >= opt_.boards) || measured) {
                    keepGoing = false;
                    break;
                }
                if (!NextBoardPending()) {
                    Break("game " + std::to_string(game_) + ": a board ended with neither menu");
                    break;
                }
                LoadNextBoard(engine_->scene());
                // The reloaded scene resumes the match itself; the breaker may play once it has.
                for (int f = 0; f < kNextBoardFrames && !AIControl::colorselected; ++f) Step();
                if (!AIControl::colorselected) {
                    Break("game " + std::to_string(game_) + ": the next board did not start");
                    break;
                }
                // The totals carry over from board to board, so the baseline has to move with
                // them. If white had 7 after the first board and 12 after the second, the second
                // was worth 5, not 12.
                boardStartWhite_ = Push::stored_data->white_gamescore;
                boardStartBlack_ = Push::stored_data->black_gamescore;
                boardTurns_ = 0;
                // Laying out the board may take up to 10 s, which must not count against the
                // breaker's time to shoot.
                lastFire_ = sim_;
            }
            // Catches a turn that hangs. lastFire_ is set at the fire and again at the judgement,
            // so with no shot in flight this measures the time since the hand-over.
            if (!inFlight_ && sim_ - lastFire_ > kShootWithin && !Rules::board_winner) {
                Break("game " + std::to_string(game_) + ": no shot within " + std::to_string(int(kShootWithin)) +
                      " s of the hand-over (current player " + Str(Rules::currentplayer->playername) + ")");
                break;
            }
        }
        // Asked again after the loop because a won game, a stall or a broken invariant leaves it
        // without passing the limit test inside. The last board of a game may be the very one that
        // reaches the limit.
        if (opt_.boards > 0 && res_.boards >= opt_.boards) keepGoing = false;
        if (opt_.qualityPositions > 0 && res_.qualityPositions >= opt_.qualityPositions) keepGoing = false;
        engine_.reset();
        // The pointer is set through static calls and does not belong to the engine, so it is
        // reset separately; a button still held by an abandoned shot would otherwise reach the
        // next game.
        Input::Reset();
        for (auto& b : breaks_) res_.invariantBreaks.push_back(b);
        // This is independent of the win count: a game that ends with a winner but fails a check
        // on the way is in both figures.
        if (!breaks_.empty() || stalled) ++res_.abandonedGames;
        return keepGoing;
    }

private:
    Push* Striker() { return AIControl::playerdisc->GetComponent<Push>(); }
    Rules* RulesComponent() { return GameObject::Find("AIController")->GetComponent<Rules>(); }
    bool HumanIsWhite() { return Rules::player1 && Rules::player1->playerColour == "white"; }
    // Player 1's turn, whichever hand plays it. inFlight_ is only updated after a frame, so
    // routinehasfinished is needed as well: it tells of a strike that Observe() has not yet seen.
    bool HumanToPlay() {
        return !inFlight_ && !Rules::board_winner && Rules::currentplayer &&
               Rules::currentplayer->playertype == "player" && Striker()->routinehasfinished && !AIControl::rotating;
    }
    bool GameOver() {
        Rules* r = RulesComponent();
        return r->gameovermenu && r->gameovermenu->activeInHierarchy();
    }
    // Records the text with the seed, game and simulated time needed to replay it, then returns.
    // The caller carries on, so one judgement can leave several entries.
    void Break(const std::string& what) {
        std::ostringstream o;
        o << what << " (seed " << opt_.seed << ", game " << game_ << ", t=" << std::fixed;
        o.precision(2);
        o << gameTime_ << " s)";
        breaks_.push_back(o.str());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Step();
    }

    // One frame, timed when it is the computer's decision frame, then the shot bookkeeping.
    void Step() {
        // Read before the frame, because the frame itself sets turntaken. Due before and taken
        // after means that the decision was made in exactly this frame, which is then the one to
        // time.
        const bool due = !AIControl::turntaken && AIControl::colorselected && Rules::currentplayer &&
                         Rules::currentplayer->playername == "AI";
        // Saved before the frame too, so that a break, which may have no candidates, is not
        // counted below as a failure to find one.
        if (due) firstShotOfBoard_ = AIControl::breakshot;
        // Runs outside the timed span and before the real decision. With a limit of zero the
        // comparison is false and nothing is measured.
        if (due && !AIControl::breakshot && res_.qualityPositions < opt_.qualityPositions) MeasureQuality();
        auto t0 = Clock::now();
        engine_->Frame(kFrame);
        auto t1 = Clock::now();
        sim_ += kFrame;
        gameTime_ += kFrame;
        res_.simSeconds += kFrame;
        if (due && AIControl::turntaken) {
            res_.decisionMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            if (AIControl::CurrentShotOptions.empty() && !firstShotOfBoard_) {
                ++res_.computerNoCandidate;
                res_.longestNoCandidateRun = std::max(res_.longestNoCandidateRun, ++noCandidateRun_);
            } else {
                noCandidateRun_ = 0;
            }
            if (opt_.trace) TraceDecision();
        }
        Observe();
    }

    // The computer is about to decide: its shot, as the game will choose and strike it (over a few draws of the
    // difficulty's blur), and the physics search's best, each tried on a copy of the game.
    void MeasureQuality() {
        AIControl* ai = GameObject::Find("AIController")->GetComponent<AIControl>();
        const bool standard = !opt_.freestyle;
        const std::string colour = Str(Rules::player2->playerColour);
        // Difficulty 2 is tried once; the others are averaged over four draws, since a single
        // blurred shot says little about the choice.
        const int draws = opt_.difficulty == 2 ? 1 : 4;
        double chosen = 0, chosenFouls = 0, chosenNet = 0;
        int ran = 0;
        for (int k = 0; k < draws; ++k) {
            // Seven seeds are set aside per position and at most four used, so neighbours do not
            // share one: position 0 adds 0 to 3, position 1 adds 7 to 10.
            const unsigned seed = opt_.seed * 104729u + static_cast<unsigned>(res_.qualityPositions * 7 + k);
            // The try advances the engine directly, so its frames add nothing to the clocks or the
            // shot counts. The physics hook still runs, but Observe() clears what it copied at the
            // next fire. The loop waits at most 600 frames for the decision.
            ProbeOutcome o = Probe([&] {
                Random::InitState(static_cast<int>(seed));
                for (int f = 0; f < 600 && !(AIControl::turntaken && ai->fired == 0); ++f) engine_->Frame(kFrame);
                RunFor(2.45);
            });
            // A failed try is left out of the sum and the divisor alike: if three of four run and
            // pocket 1, 0 and 2 pieces, the position scores 3 / 3 = 1.
            if (!o.ok) continue;
            ++ran;
            chosen += OwnPocketed(o, standard, colour);
            chosenFouls += o.striker;
            chosenNet += NetPocketed(o, standard, colour);
        }
        std::vector<GameObject*> targets;
        for (GameObject* g : AIControl::allgeeties) {
            auto* sc = g->GetComponent<striker_collision>();
            if (!sc->pocketed && (!standard || g->tag == colour || g->tag == "queen")) targets.push_back(g);
        }
        ProbeStrike best;
        ProbeOutcome bestOutcome;
        float worth = 0;
        int tried = 0;
        const bool found = BestStrike(ai->AIStartVector.z, -1.0f, targets, standard, colour, best, worth, tried, &bestOutcome);
        // With no try of the computer's own shot there is nothing to compare, so the position is
        // dropped before any total moves. Chosen and best thus stay averages over the same
        // positions.
        if (ran == 0) return;
        ++res_.qualityPositions;
        res_.qualityChosen += chosen / ran;
        res_.qualityChosenFouls += chosenFouls / ran;
        // The search's best is at least as good as its own plain miss: a position with no shot found counts 0.
        res_.qualityBest += found ? OwnPocketed(bestOutcome, standard, colour) : 0;
        res_.qualityBestFouls += found && bestOutcome.striker;
        res_.qualityChosenNet += chosenNet / ran;
        res_.qualityBestNet += found ? NetPocketed(bestOutcome, standard, colour) : 0;
    }

    // Two states, advanced once after each frame by Step(): waiting for a fire, then waiting for
    // its judgement. A fire is seen as routinehasfinished turning false.
    void Observe() {
        Push* push = Striker();
        if (!inFlight_) {
            if (push->routinehasfinished) return;
            inFlight_ = true;
            fireAt_ = sim_;
            lastFire_ = sim_;
            ++turns_;
            ++boardTurns_;
            // Shooter and colour are taken at the fire because the current player may already be
            // the next one, or cleared, when the shot is judged.
            shooterIsHuman_ = Rules::currentplayer && Rules::currentplayer->playertype == "player";
            shooterColour_ = Rules::currentplayer ? Str(Rules::currentplayer->playerColour) : "";
            // Drops what earlier turns or tries left behind. A catch in this very frame is not
            // lost, since the hook copies the whole list again after each later physics step.
            seenPocketed_.clear();
            seenStriker_ = false;
            OffBoard(offAtFire_);
            return;
        }
        // One of the three signs is enough, as a shot that ends the board or the game may show it
        // by the winner or the menu instead.
        const bool judged = push->routinehasfinished || Rules::board_winner || GameOver();
        if (!judged) {
            // A shot that times out enters none of the counts; the recorded break ends the game at
            // the next pass of the loop.
            if (sim_ - fireAt_ > kJudgeWithin) {
                Break("a shot was not judged within " + std::to_string(int(kJudgeWithin)) + " s");
                inFlight_ = false;
            }
            return;
        }
        inFlight_ = false;
        lastFire_ = sim_;
        // What the shot changed on the board once judged (returned and penalty pieces included): the shooter's
        // own pieces off the board, less the opponent's.
        int kept = 0;
        // For a white shooter, white going from 3 to 5 off the board and black from 2 to 3 gives 2
        // - 1 = 1. Pieces put back can make it negative. A colour with none off has no entry, and
        // the map then supplies 0. Freestyle leaves it at 0.
        if (!opt_.freestyle) {
            std::map<std::string, int> off;
            OffBoard(off);
            const std::string other = shooterColour_ == "white" ? "black" : "white";
            kept = (off[shooterColour_] - offAtFire_[shooterColour_]) - (off[other] - offAtFire_[other]);
        }
        // These count what fell during the shot, before returns and penalties, unlike `kept`. In
        // freestyle any piece, the queen too, is the shooter's own; in the standard game the queen
        // belongs to neither count.
        int own = 0, theirs = 0;
        for (GameObject* g : seenPocketed_) {
            if (opt_.freestyle ? IsPieceTag(g->tag) : g->tag == shooterColour_) ++own;
            else if (!opt_.freestyle && (g->tag == "white" || g->tag == "black")) ++theirs;
        }
        // Held per board and moved to the results only when the board ends, while the totals below
        // also take in shots of boards that are later abandoned.
        if (shooterIsHuman_) {
            ++board_.shots.human;
            board_.humanScoring += own > 0;
        } else {
            ++board_.shots.computer;
            board_.computerOwn += own;
            board_.computerScoring += own > 0;
        }
        if (shooterIsHuman_) {
            ++res_.shots.human;
            res_.humanOwnPocketed += own;
            res_.humanScoringShots += own > 0;
            res_.humanFouls += Rules::fouled;
            res_.humanOpponentPocketed += theirs;
            res_.humanKept += kept;
        } else {
            ++res_.shots.computer;
            res_.computerOwnPocketed += own;
            res_.computerScoringShots += own > 0;
            res_.computerFouls += Rules::fouled;
            res_.computerOpponentPocketed += theirs;
            res_.computerKept += kept;
        }
        if (opt_.trace) Trace(own);
        // A won game shows its menu and resets the match at once (players, scores and the winner flag cleared),
        // so the game's end is read from the menu and the texts it left.
        if (GameOver()) {
            // Returns before the board check, since the match has been reset by now and its state
            // no longer describes the board just played.
            EndGame();
            return;
        }
        CheckBoard();
        if (Rules::board_winner) EndBoard();
    }

    // The pieces of each colour off the board.
    static void OffBoard(std::map<std::string, int>& off) {
        // The map is reused from shot to shot, so old counts must go first. Colours with nothing
        // off the board get no entry.
        off.clear();
        for (GameObject* g : AIControl::allgeeties)
            if (auto* sc = g->GetComponent<striker_collision>(); sc && sc->pocketed) ++off[g->tag];
    }

    // Game over: the winner's text, the totals shown, the reset match and the statistics saved.
    void EndGame() {
        Rules* r = RulesComponent();
        const std::string text = r->gamewinnertext ? r->gamewinnertext->text : "";
        // std::stoi throws on an empty or non-numeric text, leaving -1 in what was not yet read,
        // so an unreadable total cannot pass for a real score.
        int white = -1, black = -1;
        try {
            white = std::stoi(r->white_gamescore ? r->white_gamescore->text : "");
            black = std::stoi(r->black_gamescore ? r->black_gamescore->text : "");
        } catch (const std::exception&) {
            Break("game over without both game totals shown");
        }
        // The winner must show at least this many points in the game's mode; the loser's total is
        // not tested.
        const int target = opt_.freestyle ? 400 : 29;
        int winner = 0;
        // Freestyle against the computer: the person is white.
        if (text == (opt_.freestyle ? "Player Wins Game" : "WHITE WINS GAME")) winner = 1;
        else if (text == (opt_.freestyle ? "AI Wins Game" : "BLACK WINS GAME")) winner = -1;
        // An unknown text is recorded, but a winner is still chosen by the higher total (white on
        // a tie), because Play() takes a zero gameWinner_ to mean that the match goes on.
        if (winner == 0) {
            Break("game over with the winner's text \"" + text + "\"");
            winner = white >= black ? 1 : -1;
        } else if ((winner > 0 ? white : black) < target) {
            Break("game over with \"" + text + "\" at " + std::to_string(white) + " to " + std::to_string(black));
        }
        // The last board does not pass through EndBoard(), so its gain is checked here, from the
        // totals on the menu: a start of 24 and a final 31 make 7.
        if (!opt_.freestyle && (winner > 0 ? white - boardStartWhite_ : black - boardStartBlack_) < 1)
            Break("the last board of a game added nothing to the winner's total");
        if (Push::stored_data->white_gamescore != 0 || Push::stored_data->black_gamescore != 0 || Rules::board_winner)
            Break("the match was not reset at game over");
        if (VoumeUpdater::SoundVol && VoumeUpdater::SoundVol->games_played != gamesPlayedAtStart_ + 1)
            Break("games played went from " + std::to_string(gamesPlayedAtStart_) + " to " +
                  std::to_string(VoumeUpdater::SoundVol->games_played) + " in one game");
        // Set before CountBoard() raises boardEnded_, as Play() reads the two together. The winner
        // of the game is credited with its last board as well.
        gameWinner_ = winner;
        CountBoard(winner);
    }

    void Trace(int own) {
        int onBoard = 0;
        std::string left;
        for (GameObject* g : AIControl::allgeeties)
            if (auto* sc = g->GetComponent<striker_collision>(); sc && !sc->pocketed) {
                ++onBoard;
                // Every piece left is counted, but only the first four are written out, to keep
                // the line short.
                if (onBoard <= 4) { Vector3 q = g->transform.position(); left += " " + g->name + "(" + std::to_string(q.x) + "," + std::to_string(q.y) + "," + std::to_string(q.z) + ")"; }
            }
        Vector3 s = AIControl::playerdisc->transform.position();
        std::cerr << "game " << game_ << " turn " << turns_ << " t=" << gameTime_ << " " << (shooterIsHuman_ ? "human" : "computer")
                  << " " << shooterColour_ << " own=" << own << " caught=" << seenPocketed_.size()
                  << " striker_in=" << seenStriker_ << " foul=" << Rules::fouled << " on_board=" << onBoard
                  << left << " next=" << Str(Rules::currentplayer ? Rules::currentplayer->playername : NullableString())
                  << " striker=(" << s.x << "," << s.z << ")";
        if (shooterIsHuman_) {
            // Only TakeShot() fills this plan. When one of the other hands plays for player 1 it
            // keeps its defaults, and the trace prints "none plain" with zeros.
            const ShotPlan& p = human_.last;
            std::cerr << " plan=" << (p.target ? p.target->name : "none") << (p.cut ? " cut" : " plain") << " from_x="
                      << p.strikerX << " aim=(" << p.aimPoint.x << "," << p.aimPoint.z << ") dist=" << p.aimDistance;
        }
        std::cerr << "\n";
    }

    // The computer's candidates and the shot it plays: the memory's choice (which passes over a shot already
    // tried on this board), with its aim after the blur and its force; also the best candidate when that differs.
    void TraceDecision() {
        const auto& options = AIControl::CurrentShotOptions;
        const AIControl* ai = GameObject::Find("AIController")->GetComponent<AIControl>();
        std::cerr << "game " << game_ << " decision: " << options.size() << " candidates";
        if (const ShotOptions* o = ai->played.get()) {
            std::cerr << ", plays " << o->shot_type << " at " << (o->targetpiece ? o->targetpiece->name : "?")
                      << " score " << o->shot_difficulty << " aim (" << o->target_vector.x << "," << o->target_vector.z
                      << ") from (" << o->cueposition.x << "," << o->cueposition.z << ") force " << ai->shotforce;
            // A negative index means that there is no best candidate. The entries are compared by
            // pointer, so this asks whether the very same candidate was played, not one with an
            // equal score.
            const int best = AIControl::BestCandidate(options);
            if (best >= 0 && options[best].get() != o)
                std::cerr << "; best " << options[best]->shot_type << " score " << options[best]->shot_difficulty
                          << " passed over as tried";
        } else if (!options.empty()) {
            std::cerr << ", every candidate tried: a shot without a candidate";
        }
        std::cerr << "\n";
    }

    void EndBoard() {
        int winner = 0;  // +1 white, -1 black, 0 none
        if (opt_.freestyle) {
            // Equal scores leave the winner at 0: the board is counted as finished but credited to
            // nobody.
            if (Pocket::whitescore != Pocket::blackscore) winner = Pocket::whitescore > Pocket::blackscore ? 1 : -1;
        } else {
            // From 10 to 4 at the start and 15 to 4 now, white gains 5 and black 0, which passes.
            // Totals that fall, that both rise or that stay as they were are reported.
            int gw = Push::stored_data->white_gamescore - boardStartWhite_;
            int gb = Push::stored_data->black_gamescore - boardStartBlack_;
            if (gw > 0) winner = 1;
            else if (gb > 0) winner = -1;
            int gain = gw + gb;
            if (gw < 0 || gb < 0 || (gw > 0 && gb > 0) || gain < 1 || gain > 14)
                Break("board totals moved by " + std::to_string(gw) + " (white) and " + std::to_string(gb) +
                      " (black); one side gains 1 to 14");
        }
        CountBoard(winner);
    }

    // The shared end of EndBoard() and EndGame(). It moves the board's own counts into the
    // results, clears them for the next board and raises boardEnded_, on which Play() acts after
    // the frame.
    void CountBoard(int winner) {
        res_.longestBoardTurns = std::max(res_.longestBoardTurns, boardTurns_);
        noCandidateRun_ = 0;
        if (opt_.trace)
            std::cerr << "game " << game_ << " board " << res_.boards + 1 << " ends: "
                      << (winner == 0 ? "no winner" : winner > 0 ? "white wins" : "black wins") << "\n";
        ++res_.boards;
        res_.endedShots.computer += board_.shots.computer;
        res_.endedShots.human += board_.shots.human;
        res_.endedComputerOwnPocketed += board_.computerOwn;
        res_.endedComputerScoringShots += board_.computerScoring;
        res_.endedHumanScoringShots += board_.humanScoring;
        board_ = BoardCounts{};
        boardEnded_ = true;
        if (winner != 0) (((winner > 0) == humanWhite_) ? res_.boardsWon.human : res_.boardsWon.computer)++;
    }

    // Every piece once, each either pocketed or on the board, every position a number, scores in range.
    void CheckBoard() {
        // Counted from the scene's objects and not from the board table, whose size is checked
        // separately, so a piece missing from either one shows. A missing tag reads as 0.
        std::map<std::string, int> byTag, byName;
        for (const auto& o : engine_->scene().objects()) {
            if (IsPieceTag(o->tag)) {
                ++byTag[o->tag];
                ++byName[o->name];
            }
        }
        if (byTag["white"] != 9 || byTag["black"] != 9 || byTag["queen"] != 1)
            Break("piece count " + std::to_string(byTag["white"]) + " white, " + std::to_string(byTag["black"]) +
                  " black, " + std::to_string(byTag["queen"]) + " queen");
        for (const auto& [name, n] : byName)
            if (n != 1) Break("piece " + name + " exists " + std::to_string(n) + " times");
        if (AIControl::allgeeties.size() != 19) Break("the board tables list " + std::to_string(AIControl::allgeeties.size()) + " pieces");
        if (!Finite(AIControl::playerdisc->transform.position())) Break("the striker's position is not a number");
        int pocketedWhite = 0, pocketedBlack = 0;
        for (GameObject* g : AIControl::allgeeties) {
            Vector3 p = g->transform.position();
            auto* sc = g->GetComponent<striker_collision>();
            // Has to come before the range tests: comparisons with a NaN are false, so such a
            // piece would not be found beyond any edge.
            if (!Finite(p)) {
                Break("piece " + g->name + " position is not a number");
                continue;
            }
            if (!sc) continue;
            if (sc->pocketed) {
                (g->tag == "white" ? pocketedWhite : g->tag == "black" ? pocketedBlack : pocketedWhite) += g->tag != "queen";
                continue;
            }
            // A small slack past the playing surface, so a piece resting against a rail is not
            // reported as lost.
            const float edge = scene::kSurfaceHalf + 0.05f;
            // A piece still dropping through a hole when the turn is judged is caught by the pocket after it.
            const float hx = std::fabs(p.x) - scene::kHoleCentre, hz = std::fabs(p.z) - scene::kHoleCentre;
            // Taking the absolute values first folds the four corners into one, so a single hole
            // centre serves for all of them. The height limit ends the allowance for a piece that
            // has fallen well below the net's top.
            const bool inHole = hx * hx + hz * hz < scene::kHoleRadius * scene::kHoleRadius && p.y > scene::kNetTopY - 1;
            if (!inHole && (std::fabs(p.x) > edge || std::fabs(p.z) > edge || p.y < -0.3f || p.y > 1.5f)) {
                std::ostringstream o;
                o << "piece " << g->name << " is lost: not pocketed but at (" << p.x << ", " << p.y << ", " << p.z << ")";
                Break(o.str());
            }
            if (g->tag == "queen" && sc->covered) Break("the queen is covered but on the board");
        }
        if (opt_.freestyle) {
            // The bound is the worth of the full set: 180 + 90 + 50 = 320 points for both sides
            // together.
            if (Pocket::whitescore + Pocket::blackscore > 9 * 20 + 9 * 10 + 50)
                Break("board scores " + std::to_string(Pocket::whitescore) + " + " + std::to_string(Pocket::blackscore) +
                      " exceed every piece's worth");
        } else if (pocketedWhite > 9 || pocketedBlack > 9) {
            Break("more than nine of a colour pocketed");
        }
    }

    const SimOptions& opt_;
    SimResults& res_;
    int game_;
    ScriptedHuman human_;
    std::unique_ptr<ComputerHand> hand_;  // player 1 as a second computer (self-play)
    std::unique_ptr<PhysicsHand> physics_;  // player 1 choosing through the physics
    std::unique_ptr<Engine> engine_;
    std::vector<std::string> breaks_;
    double sim_ = 0, gameTime_ = 0, fireAt_ = 0, lastFire_ = 0;
    int turns_ = 0, boardTurns_ = 0;
    // Kept apart from the running totals, so that the results' "ended" figures cover finished
    // boards only.
    struct BoardCounts {
        SideCount shots;
        long computerOwn = 0, computerScoring = 0, humanScoring = 0;
    } board_;
    bool inFlight_ = false, boardEnded_ = false;
    bool shooterIsHuman_ = false;
    std::string shooterColour_;
    std::vector<GameObject*> seenPocketed_;
    std::map<std::string, int> offAtFire_;  // pieces of each colour off the board when the shot was fired
    bool seenStriker_ = false;
    int boardStartWhite_ = 0, boardStartBlack_ = 0;
    bool humanWhite_ = false;
    int gameWinner_ = 0;  // +1 white, -1 black once the game is over
    int gamesPlayedAtStart_ = 0;
    int noCandidateRun_ = 0;        // the computer's decisions in a row with no candidate, this board
    bool firstShotOfBoard_ = true;  // the decision due is the computer's break
};
}  // namespace

// Plays the games one after another, each with a GameRun of its own, all adding to the same
// results. The data path is set first because each game begins by deleting a saved match.
SimResults RunSimulation(const SimOptions& options) {
    SimResults res;
    Application::persistentDataPath = options.dataDir;
    auto t0 = Clock::now();
    for (int g = 0; g < options.games; ++g) {
        GameRun run(options, res, g);
        if (!run.Play()) break;
        // The allowance grows with the finished boards: with none, the fifth abandoned game stops
        // the run; with 20, the twenty-fifth does.
        if (res.abandonedGames >= 5 + res.boards) break;  // nearly every game breaks: stop, do not spin
    }
    res.wallSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    return res;
}

}  // namespace carrom::sim
