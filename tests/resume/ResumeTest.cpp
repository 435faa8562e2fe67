// Resuming a saved match in a new run of the game: every piece where it lay, the scores, the queen, the players and
// the player to move; the next board of a game; damaged piece lists; and the match reset.
#include <filesystem>

#include "core/Restart2.h"
#include "core/striker_collision.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UI.h"
#include "menus/VoumeUpdater.h"
#include "rules/Pocket.h"
#include "rules/Rules.h"
#include "scene/SceneConstants.h"
#include "tests/resume/ResumeFixture.h"

namespace carrom::testing {
namespace {

namespace fs = std::filesystem;

// Values copied out of a piece and keyed by its name, so a board noted in one run can be compared
// with the pieces that Find() returns after the next Run().
struct PieceState {
    std::string name;
    Vector3 position;
    bool pocketed = false;
    std::string pocketer;
};

striker_collision* Flags(GameObject* piece) { return piece->GetComponent<striker_collision>(); }

class ResumeTest : public RunsTest {
protected:
    // As a new-game action leaves the match: players in the rules and the record, the game under way.
    void StartGame(bool twoPlayers) {
        // The rules and the record are given the same shared player objects, not equal copies, so
        // a change made through one is seen through the other. Player 1 is white and to move; a
        // test that wants player 2 next passes that player to PlayHalfABoard().
        auto p1 = PlayerObject::Make("player1", "player", "white");
        auto p2 = twoPlayers ? PlayerObject::Make("player2", "player", "black") : PlayerObject::Make("AI", "AI", "black");
        Rules::player1 = Push::stored_data->player1 = p1;
        Rules::player2 = Push::stored_data->player2 = p2;
        Rules::currentplayer = Push::stored_data->currentplayer = p1;
        Rules::opponentplayer = p2;
        Push::stored_data->two_player = twoPlayers;
        VoumeUpdater::SoundVol->game_mode = "standard";
        // A chosen colour marks the game as under way. ResumeAndWait() watches the same flag in
        // the next run to tell when the match is back.
        AIControl::colorselected = true;
    }

    // A board in the middle of a game: pieces spread over the board, two pocketed, the queen covered by white,
    // scores and owed pieces set, one judged turn recorded; saved with `next` to move as the turn routine does.
    std::vector<PieceState> PlayHalfABoard(const std::shared_ptr<PlayerObject>& next, bool farSide) {
        // Entries in the saved lists follow the order of this list, which is why a test can
        // compare entry i of the file with element i of the returned board.
        const auto& pieces = AIControl::allgeeties;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            // Rows clear of the rack's starting place, so that an entry left out cannot make two pieces overlap.
            const float x = -5.0f + 1.25f * static_cast<float>(i % 9);
            // With i % 9 setting x, a row runs from -5 to 5 in steps of 1.25. Piece 10 lands at x
            // = -3.75, z = 3.5, and piece 18, the first index past the two full rows, at x = -5, z
            // = 5.
            const float z = i < 9 ? -4.5f : (i < 18 ? 3.5f : 5.0f);
            pieces[i]->transform.SetPosition(Vector3(x, scene::kPieceY, z));
        }
        // This comes after the spread because it overwrites the places given there. The flags, the
        // physics state and the position are set together, as ExpectBoard() checks all three for a
        // pocketed piece. The pocketers are fixed strings, "player1" for Black4 and "AI" for
        // White7, whatever kind of game was started; they only have to come back unchanged.
        for (const char* name : {"Black4", "White7"}) {
            GameObject* piece = Find(name);
            auto* sc = Flags(piece);
            sc->pocketed = true;
            sc->pocketer = name[0] == 'B' ? "player1" : "AI";
            piece->GetComponent<Rigidbody>()->isKinematic = true;
            piece->GetComponent<Rigidbody>()->useGravity = false;
            piece->GetComponent<Collider>()->isTrigger = true;
            piece->transform.SetPosition(sc->original_location - Vector3(0, 3, 0));
        }
        // The cover is held twice, in the queen's own flags and in the record. Both are set so
        // that the scene and the saved match agree.
        auto* queen = Flags(Find("Queen"));
        queen->covered = true;
        queen->who_covered = "white";
        Push::stored_data->who_covered = "white";
        // The board's scores and owed pieces go into the live Pocket counters, while the game
        // totals go straight into the record. All the numbers but one pair differ, so most mix-ups
        // between fields show: 3 and 1 for the board, 1 and 2 owed, 7 and 5 for the game.
        Pocket::whitescore = 3;
        Pocket::blackscore = 1;
        Pocket::owedwhitepieces = 1;
        Pocket::owedblackpieces = 2;
        Push::stored_data->white_gamescore = 7;
        Push::stored_data->black_gamescore = 5;
        Push::stored_data->flipboard = farSide;
        // A recorded turn names its pieces by string, since object pointers mean nothing in
        // another run. The round trip checks that "White7" becomes the new run's White7 object.
        auto turn = std::make_shared<Persistant_GameTracker>();
        turn->pocketed_gotis->push_back("White7");
        turn->discpotted = true;
        Push::stored_data->CurrentGameTracker->push_back(turn);
        Push::stored_data->pocketed_in_turn = turn;
        // Saving must stay the last change: callers read the match file right after this helper
        // returns, and state set later would be missing from it.
        Push::Update_Persistant_Data(next);

        std::vector<PieceState> out;
        // For the two pocketed pieces the position noted is the one under the board, so a resume
        // that put them back on the surface would fail the comparison.
        for (GameObject* p : pieces) out.push_back({p->name, p->transform.position(), Flags(p)->pocketed, Flags(p)->pocketer});
        return out;
    }

    // Frames until the resume routine has put the match back (before the computer, if it is to move, plays).
    void ResumeAndWait() {
        StrikerPush()->Load_Persistant_Data();
        // Both conditions are needed: the camera may have stopped before the match is in place, or
        // the colour may be set while it still moves. The limit of 600 frames keeps a resume that
        // never finishes from hanging the run; the assertions below then report which flag was
        // wrong.
        for (int i = 0; i < 600 && (AIControl::rotating || !AIControl::colorselected); ++i) Frames(1);
        ASSERT_TRUE(AIControl::colorselected);
        // Tests that expect no resume cannot use this helper, since it fails unless a game is
        // under way at the end.
        ASSERT_FALSE(AIControl::rotating);
    }

    // Only the listed pieces are checked, so a test can leave out entries it has damaged.
    // SCOPED_TRACE adds the piece's name to each failure inside the loop.
    void ExpectBoard(const std::vector<PieceState>& expected) {
        for (const PieceState& e : expected) {
            SCOPED_TRACE(e.name);
            GameObject* piece = Find(e.name);
            // A fatal check, because the lines below dereference the piece.
            ASSERT_NE(piece, nullptr);
            const Vector3 at = piece->transform.position();
            EXPECT_NEAR(at.x, e.position.x, 1e-3f);
            EXPECT_NEAR(at.y, e.position.y, 1e-3f);
            EXPECT_NEAR(at.z, e.position.z, 1e-3f);
            EXPECT_EQ(Flags(piece)->pocketed, e.pocketed);
            EXPECT_EQ(Flags(piece)->pocketer, e.pocketer);
            // A pocketed piece must also get its physics state back. With gravity on or the body
            // not kinematic, it would not be held at its place under the board. For pieces still
            // in play only the place and flags are compared.
            if (e.pocketed) {
                EXPECT_TRUE(piece->GetComponent<Rigidbody>()->isKinematic);
                EXPECT_FALSE(piece->GetComponent<Rigidbody>()->useGravity);
                EXPECT_TRUE(piece->GetComponent<Collider>()->isTrigger);
            }
        }
    }
};

// One row of the round trip. The first field becomes part of the test's name, the others choose
// the kind of game and the state at the moment of saving.
struct RoundTrip {
    const char* name;
    bool twoPlayers;
    bool player2Next;  // the saved match has player 2 to move
    bool farSide;      // the view was turned to the far side when saved
};

// The parameter interface is added in a class of its own so that the plain TEST_F cases can go on
// using ResumeTest without a parameter.
class ResumeRoundTrip : public ResumeTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(ResumeRoundTrip, ANewRunPutsTheMatchBackExactly) {
    const RoundTrip& c = GetParam();
    Run();  // a fresh data folder: no saved match
    ASSERT_TRUE(fs::exists(VersionFile())) << "this version's marker is written at once";
    StartGame(c.twoPlayers);
    const auto next = c.player2Next ? Push::stored_data->player2 : Push::stored_data->player1;
    const std::vector<PieceState> board = PlayHalfABoard(next, c.farSide);
    // The bytes are kept to show that starting the game and making the offer do not rewrite the
    // match. Comparing loaded values would miss a file saved again with equal content in another
    // form.
    const std::string savedBytes = Bytes(MatchFile());

    // The window is closed; the game starts again.
    Run();
    EXPECT_TRUE(Active("reloadgamemenu"));
    EXPECT_FALSE(Active("mainmenu"));
    EXPECT_EQ(Bytes(MatchFile()), savedBytes) << "offering the match leaves its file as it is";
    Find("reloadgamemenu")->SetActive(false);  // as the offer's accept button does
    ResumeAndWait();
    // ResumeAndWait() returns once the match is in place, which does not cover the turn of the
    // view, so the far-side case needs this time before its rotation is checked.
    if (c.farSide) Seconds(1.6);  // the view turns to the far side

    ExpectBoard(board);
    auto* queen = Flags(Find("Queen"));
    EXPECT_TRUE(queen->covered);
    EXPECT_EQ(queen->who_covered, "white");
    // The indicator follows the colour that covered the queen, so exactly one of the two must
    // show.
    EXPECT_TRUE(Active("WhiteOwnsPink"));
    EXPECT_FALSE(Active("BlackOwnsPink"));
    EXPECT_EQ(Pocket::whitescore, 3);
    EXPECT_EQ(Pocket::blackscore, 1);
    EXPECT_EQ(Pocket::owedwhitepieces, 1);
    EXPECT_EQ(Pocket::owedblackpieces, 2);
    // These totals were never set in Pocket by the first run; 7 and 5 were written to the record
    // only, so finding them here shows they were copied from the saved match.
    EXPECT_EQ(Pocket::whitegamescore, 7);
    EXPECT_EQ(Pocket::blackgamescore, 5);

    // The expected mover comes from two flags: with player 2 next the name is "player2" between
    // humans but "AI" against the computer, and the colour is black in both. Otherwise it is
    // player1 with white.
    const std::string nextName = c.player2Next ? (c.twoPlayers ? "player2" : "AI") : "player1";
    const std::string nextColour = c.player2Next ? "black" : "white";
    // Checked fatally and together, as each of the four is dereferenced below.
    ASSERT_TRUE(Rules::currentplayer && Rules::opponentplayer && Rules::player1 && Rules::player2);
    EXPECT_EQ(Rules::currentplayer->playername, nextName);
    EXPECT_EQ(Rules::currentplayer->playerColour, nextColour);
    EXPECT_NE(Rules::opponentplayer->playerColour, nextColour);
    EXPECT_EQ(Rules::player1->playername, "player1");
    EXPECT_EQ(Rules::player2->playertype, c.twoPlayers ? "player" : "AI");
    EXPECT_EQ(Push::flipturncolour, nextColour);
    EXPECT_TRUE(AIControl::colorselected);
    EXPECT_FALSE(AIControl::rotating);
    // The saved board was already in play, so the shot after a resume must not count as a break.
    EXPECT_FALSE(AIControl::breakshot);
    EXPECT_TRUE(Active("ingamemenu"));
    EXPECT_TRUE(Active("ios_button"));

    // The board's turn history, as objects.
    ASSERT_EQ(Pocket::CurrentGameTracker.size(), 1u);
    EXPECT_TRUE(Pocket::CurrentGameTracker[0]->discpotted);
    ASSERT_EQ(Pocket::CurrentGameTracker[0]->pocketed_gotis.size(), 1u);
    // Compared by pointer: the saved name has to lead to the piece in this run's scene.
    EXPECT_EQ(Pocket::CurrentGameTracker[0]->pocketed_gotis[0], Find("White7"));

    if (!c.twoPlayers) {
        // The computer plays at its own colour and the queen.
        ASSERT_EQ(AIControl::AIpiecearray.size(), 10u);
        // In a standard game the list holds the nine black pieces at 0 to 8 and the queen last,
        // which makes the ten asserted above.
        for (int i = 0; i < 9; ++i) EXPECT_EQ(AIControl::AIpiecearray[i]->tag, "black");
        EXPECT_EQ(AIControl::AIpiecearray.back(), Find("Queen"));
    }
    // Two humans with the view turned when saved: it is turned again, and player 2 places on the far baseline.
    EXPECT_EQ(Push::board_flipped, c.farSide);
    if (c.farSide) {
        // Turning forward, (0, 0, 1), half way round the vertical axis gives z = -1. An unturned
        // view would give z = 1.
        const Vector3 facing = Find("Sphere")->transform.rotation() * Vector3::forward();
        EXPECT_NEAR(facing.z, -1.0f, 1e-3f) << "the view looks from the far side";
        EXPECT_NEAR(AIControl::playerdisc->transform.position().z, Push::flipped_position.z, 1e-3f);
        EXPECT_TRUE(Push::moving_horizontal);
    }
    // Resuming does not use the file up, so the same match can be offered again if the game is
    // closed before the next save.
    EXPECT_TRUE(fs::exists(MatchFile()));
}

// The rows cover both movers against the computer and the turned view between two humans. The
// lambda builds each test's name from the row, so names must be unique and use only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Matches, ResumeRoundTrip,
                         ::testing::Values(RoundTrip{"AgainstTheComputerPlayerToMove", false, false, false},
                                           RoundTrip{"AgainstTheComputerComputerToMove", false, true, false},
                                           RoundTrip{"TwoPlayersFarSide", true, true, true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ResumeTest, TheComputerPlaysNextAfterTheResumeWhenItWasToMove) {
    Run();
    StartGame(false);
    PlayHalfABoard(Push::stored_data->player2, false);
    Run();
    // Set by hand to the opposite of what is expected, so that the false found after the resume
    // can only come from the resume itself.
    AIControl::turntaken = true;
    ResumeAndWait();
    EXPECT_EQ(Rules::currentplayer->playername, "AI");
    EXPECT_FALSE(AIControl::turntaken) << "the computer's trigger is armed";
    // One frame separates the two states: the trigger is armed when the resume ends, and the
    // computer acts on the next frame.
    Frames(1);
    EXPECT_TRUE(AIControl::turntaken) << "and the computer takes its turn";
}

TEST_F(ResumeTest, AFreestyleMatchShowsBoardScoresAndNames) {
    struct Case {
        const char* name;
        bool twoPlayers;
        const char* white;
        const char* black;
    };
    // The same display names are saved in both cases, but against the computer the board shows
    // "Player" and "AI" instead of "Ann" and "Bo".
    for (const Case& c : {Case{"againstTheComputer", false, "Player", "AI"}, Case{"twoPlayers", true, "Ann", "Bo"}}) {
        SCOPED_TRACE(c.name);
        Run();
        StartGame(c.twoPlayers);
        VoumeUpdater::SoundVol->game_mode = "freestyle";
        VoumeUpdater::SoundVol->player1_displayname = "Ann";
        VoumeUpdater::SoundVol->player2_displayname = "Bo";
        // The mode and display names are settings, saved apart from the match. Without this call
        // the next Run() would not find them.
        VoumeUpdater::SaveSettings();
        PlayHalfABoard(Push::stored_data->player1, false);
        Run();
        ResumeAndWait();
        EXPECT_EQ(Find("board_score_title")->GetComponent<Text>()->text, "Board Score");
        EXPECT_FALSE(Active("black_piece_icon"));
        EXPECT_FALSE(Active("white_piece_icon"));
        EXPECT_EQ(Find("whiteplayername_display")->GetComponent<Text>()->text, c.white);
        EXPECT_EQ(Find("blackplayername_display")->GetComponent<Text>()->text, c.black);
        if (!c.twoPlayers) {
            // Any piece is the computer's: all black and white pieces, then the queen.
            ASSERT_EQ(AIControl::AIpiecearray.size(), 19u);
            EXPECT_EQ(AIControl::AIpiecearray.front()->tag, "black");
            // Nine black pieces fill 0 to 8, so index 9 is the first white one; nine white and the
            // queen bring the list to 19.
            EXPECT_EQ(AIControl::AIpiecearray[9]->tag, "white");
            EXPECT_EQ(AIControl::AIpiecearray.back(), Find("Queen"));
        }
    }
}

// A freestyle cover is saved with the covering player's colour: the resumed board shows that player's indicator
// and the queen names that player again.
TEST_F(ResumeTest, AFreestyleQueenCoverComesBackWithItsPlayer) {
    struct Case {
        bool player1Covers;
        const char* shown;
        const char* hidden;
        const char* coverer;
    };
    // Player 1 stands for white and the computer for black, so each row pairs a coverer's name
    // with the indicator of that colour.
    for (const Case& c : {Case{true, "WhiteOwnsPink", "BlackOwnsPink", "player1"},
                          Case{false, "BlackOwnsPink", "WhiteOwnsPink", "AI"}}) {
        SCOPED_TRACE(c.coverer);
        Run();
        StartGame(false);
        VoumeUpdater::SoundVol->game_mode = "freestyle";
        VoumeUpdater::SaveSettings();
        PlayHalfABoard(Push::stored_data->player1, false);
        auto* queen = Flags(Find("Queen"));
        // PlayHalfABoard() leaves the queen already covered by white. That is undone in the flags
        // and in the record, and the queen is marked pocketed, so that the cover tested is the one
        // Freestyle_CoverQueen() makes for the current player.
        queen->covered = false;
        queen->who_covered.clear();
        Push::stored_data->who_covered.reset();
        queen->pocketed = true;
        Rules::currentplayer = c.player1Covers ? Rules::player1 : Rules::player2;
        Find("AIController")->GetComponent<Rules>()->Freestyle_CoverQueen();
        EXPECT_EQ(queen->who_covered, c.coverer);
        // Saves a second time, since the file written by PlayHalfABoard() still holds the cover
        // cleared above.
        Push::Update_Persistant_Data(Rules::currentplayer);

        Run();
        ResumeAndWait();
        // Fetched again because the earlier pointer belongs to the run before.
        queen = Flags(Find("Queen"));
        EXPECT_TRUE(queen->covered);
        EXPECT_EQ(queen->who_covered, c.coverer);
        EXPECT_TRUE(Active(c.shown));
        EXPECT_FALSE(Active(c.hidden));
    }
}

TEST_F(ResumeTest, ANameListedTwiceTakesItsFirstEntryBothTimes) {
    Run();
    StartGame(false);
    PlayHalfABoard(Push::stored_data->player1, false);
    // Entry 5 names the first piece again, with a different place and flags.
    auto r = Push::Load(MatchFile());
    ASSERT_TRUE(r);
    // The names and the place are copied before the record is edited, because entry 5 is about to
    // lose the name it held.
    const std::string first = *(*r->pieces)[0];
    const std::string displaced = *(*r->pieces)[5];
    const Vector3 firstAt((*r->piece_locations)[0]->x, (*r->piece_locations)[0]->y, (*r->piece_locations)[0]->z);
    (*r->pieces)[5] = first;
    (*r->piece_locations)[5] = std::make_shared<SPosition>(SPosition{2.5f, scene::kPieceY, 4.0f});
    (*r->pocketed)[5] = true;
    ASSERT_TRUE(Push::Save(MatchFile(), r));

    Run();
    // Read between the start and the resume, while the pieces still lie in the fresh layout;
    // afterwards there would be nothing to compare with.
    const Vector3 freshAt = Find(displaced)->transform.position();
    ResumeAndWait();
    const Vector3 at = Find(first)->transform.position();
    // Had entry 5 been applied as well, the piece would lie at x = 2.5, z = 4 and be flagged as
    // pocketed.
    EXPECT_NEAR(at.x, firstAt.x, 1e-3f);
    EXPECT_NEAR(at.z, firstAt.z, 1e-3f);
    EXPECT_FALSE(Flags(Find(first))->pocketed);
    const Vector3 still = Find(displaced)->transform.position();
    EXPECT_NEAR(still.x, freshAt.x, 1e-3f) << "the piece no entry names keeps the fresh layout's place";
    EXPECT_NEAR(still.z, freshAt.z, 1e-3f);
}

TEST_F(ResumeTest, ShortOrUnknownPieceEntriesAreSkippedAndTheRestIsRestored) {
    Run();
    StartGame(false);
    const auto board = PlayHalfABoard(Push::stored_data->player1, false);
    auto r = Push::Load(MatchFile());
    ASSERT_TRUE(r);
    (*r->pieces)[2] = "NoSuchPiece";
    // The lists run side by side, one element per piece. With 17 flags for 19 pieces, entries 17
    // and 18 are incomplete.
    r->pocketed->resize(17);  // the last two entries have no pocketed flag
    (*r->CurrentGameTracker)[0]->pocketed_gotis->push_back("NoSuchPiece");
    ASSERT_TRUE(Push::Save(MatchFile(), r));

    Run();
    ResumeAndWait();
    // Entry 2 has an unknown name and entries 17 and 18 lack a flag, so 16 of the 19 pieces are
    // expected back as saved.
    std::vector<PieceState> restored;
    for (std::size_t i = 0; i < 17; ++i)
        if (i != 2) restored.push_back(board[i]);
    ExpectBoard(restored);
    ASSERT_EQ(Pocket::CurrentGameTracker.size(), 1u);
    for (GameObject* piece : Pocket::CurrentGameTracker[0]->pocketed_gotis) EXPECT_NE(piece, nullptr);
    // The turn was saved with two names, "White7" and the unknown one. The unknown name is dropped
    // and leaves no null in the list.
    EXPECT_EQ(Pocket::CurrentGameTracker[0]->pocketed_gotis.size(), 1u);
    EXPECT_EQ(Rules::currentplayer->playername, "player1");
}

TEST_F(ResumeTest, TheNextBoardStartsFreshWithTheGameTotals) {
    Run();
    StartGame(false);
    PlayHalfABoard(Push::stored_data->player2, false);
    // The board was won: the next one is due, the computer breaks.
    auto r = Push::Load(MatchFile());
    // The record still holds the half-played board from the helper, scores, cover and turns
    // included. The test can therefore tell what is carried to the next board from what is left
    // behind.
    r->loadnextgame = true;
    r->ai_break = true;
    r->white_gamescore = 12;
    r->black_gamescore = 9;
    ASSERT_TRUE(Push::Save(MatchFile(), r));

    Run();
    std::vector<Vector3> fresh;
    for (GameObject* p : AIControl::allgeeties) fresh.push_back(p->transform.position());
    EXPECT_FALSE(Active("reloadgamemenu")) << "no question is asked";
    // Load_Persistant_Data() is not called here: a due board starts by itself, so the test only
    // waits for it.
    for (int i = 0; i < 600 && (AIControl::rotating || !AIControl::colorselected); ++i) Frames(1);
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_NEAR(AIControl::allgeeties[i]->transform.position().x, fresh[i].x, 1e-3f);
        EXPECT_FALSE(Flags(AIControl::allgeeties[i])->pocketed);
    }
    // The file says the queen is covered and white has 3 on the board; both start over, while the
    // totals 12 and 9 are kept.
    EXPECT_FALSE(Flags(Find("Queen"))->covered);
    EXPECT_EQ(Pocket::whitegamescore, 12);
    EXPECT_EQ(Pocket::blackgamescore, 9);
    EXPECT_EQ(Pocket::whitescore, 0);
    EXPECT_TRUE(AIControl::breakshot);
    // The mark is cleared once acted on; left set, it would make the next start open yet another
    // board.
    EXPECT_FALSE(Push::stored_data->loadnextgame);
    EXPECT_TRUE(Pocket::CurrentGameTracker.empty());
    ASSERT_TRUE(Push::stored_data->CurrentGameTracker);
    EXPECT_TRUE(Push::stored_data->CurrentGameTracker->empty()) << "the last board's turns are not this board's";
    EXPECT_FALSE(Active("geeties/arrow")) << "the computer breaks: no rack rotation";
    EXPECT_EQ(Rules::currentplayer->playername, "AI");
}

TEST_F(ResumeTest, AMatchGoneBeforeTheAcceptLeavesTheFreshBoard) {
    Run();
    StartGame(false);
    PlayHalfABoard(Push::stored_data->player1, false);
    Run();
    // The file is removed after the start has already seen it, so the accept finds nothing to
    // load.
    fs::remove(MatchFile());
    StrikerPush()->Load_Persistant_Data();
    // A plain wait replaces ResumeAndWait(), because here the colour must remain unchosen.
    Seconds(2.5);
    EXPECT_FALSE(AIControl::rotating);
    EXPECT_FALSE(AIControl::colorselected);
    EXPECT_TRUE(Push::stored_data) << "the current record stays";
}

// The match reset.
TEST_F(ResumeTest, TheResetClearsTheMatchAndDeletesTheSavedFile) {
    Run();
    StartGame(false);
    PlayHalfABoard(Push::stored_data->player1, false);
    // Values are made non-zero or true first, so that the checks after the reset cannot pass on
    // state that was clean already.
    Pocket::whitegamescore = 20;
    Pocket::blackgamescore = 10;
    Rules::in_turn_whitescore = Rules::in_turn_blackscore = 2;
    Rules::fouled = Rules::board_winner = true;
    Pocket::CurrentGameTracker.push_back(std::make_shared<GameTracker>());
    Pocket::pocketed_in_turn->pocketed_gotis.push_back(Find("Black1"));
    Push::stored_data->nextboardmenu = true;
    // The reset makes another record current. These shared pointers keep the old record and player
    // within reach, to show that they are emptied too and not merely replaced.
    auto ending = Push::stored_data;
    auto player1 = Rules::player1;

    Restart2::reset_details();

    EXPECT_EQ(Pocket::whitegamescore + Pocket::blackgamescore + Pocket::whitescore + Pocket::blackscore, 0);
    EXPECT_EQ(Rules::in_turn_whitescore + Rules::in_turn_blackscore, 0);
    EXPECT_FALSE(Rules::fouled);
    EXPECT_FALSE(Rules::board_winner);
    EXPECT_EQ(Push::nextplayer, Restart2::nullplayer);
    EXPECT_TRUE(Push::PlayersTurn.empty()) << "no human shot starts a turn until the next load";
    EXPECT_EQ(player1->playername, "") << "the players are emptied in place";
    EXPECT_EQ(Rules::currentplayer->playerColour, "");
    EXPECT_TRUE(ending->extra_reset);
    EXPECT_FALSE(ending->nextboardmenu || ending->two_player || ending->gamewon);
    EXPECT_EQ(ending->white_gamescore + ending->black_gamescore, 0);
    EXPECT_TRUE(ending->CurrentGameTracker->empty());
    // The current record is now the reset's own object, so whatever is written next goes there and
    // not into the finished match.
    EXPECT_EQ(Push::stored_data, Restart2::reset_data);
    EXPECT_NE(Push::stored_data, ending);
    EXPECT_TRUE(Pocket::CurrentGameTracker.empty());
    EXPECT_TRUE(Pocket::pocketed_in_turn->pocketed_gotis.empty());
    EXPECT_FALSE(fs::exists(MatchFile()));
}

TEST_F(ResumeTest, ASecondResetStartsTheNextMatchWithoutTheLastOnesLeftovers) {
    Run();
    Restart2::reset_details();
    // A game played in the reset's record up to a won board, then left for a new game.
    Push::stored_data->loadnextgame = true;
    Push::stored_data->ai_break = true;
    Push::stored_data->flipboard = true;
    Restart2::reset_details();
    EXPECT_FALSE(Push::stored_data->loadnextgame);
    EXPECT_FALSE(Push::stored_data->ai_break);
    EXPECT_FALSE(Push::stored_data->flipboard);
    EXPECT_FALSE(Push::stored_data->extra_reset);
}

TEST_F(ResumeTest, AMatchStartedAfterAFinishedGameIsStillOffered) {
    Run();
    // Game over: the reset, then the finished match is marked on the record the reset left current.
    Restart2::reset_details();
    // This puts the finished-match mark on the record that the next game will use. The match saved
    // below must still be offered, so the mark must not outlast the start of a new game.
    Push::stored_data->extra_reset = true;
    engine().LoadScene(0);  // the game-over menu's continue
    Frames(1);
    StartGame(false);
    PlayHalfABoard(Push::stored_data->player1, false);
    Run();
    EXPECT_TRUE(Active("reloadgamemenu"));
    EXPECT_TRUE(fs::exists(MatchFile()));
}

TEST_F(ResumeTest, RestartResetsAndLoadsTheFirstScene) {
    Run();
    StartGame(false);
    PlayHalfABoard(Push::stored_data->player1, false);
    // Counted just before the restart and compared as a difference, so scenes loaded by Run() do
    // not matter.
    const int loads = engine().loadedScenes();
    Restart2 restart2;
    restart2.RestartGame();
    EXPECT_FALSE(fs::exists(MatchFile()));
    EXPECT_EQ(engine().loadedScenes(), loads + 1);
    EXPECT_TRUE(Push::stored_data->player1 == nullptr);
}

}  // namespace
}  // namespace carrom::testing
