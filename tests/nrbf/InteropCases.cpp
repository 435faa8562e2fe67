// Builders of the interop case graphs, mirroring interop/NrbfInterop.cs line by line.
#include "tests/nrbf/InteropCases.h"

#include "core/records/Records.h"
#include "tests/nrbf/RecordCompare.h"

namespace nrbftest {

using namespace carrom;

namespace {

// Builds the records of the interop cases in memory and wraps each builder in an encode and a
// check function. Both call the builder anew, so a case never compares a record with itself. A
// change to a builder alters what is written as well as what is expected when reading. For a
// Persistant, check also tests which pointers are shared, choosing the tests by case name.
template <class T>
SharedList<T> NewList() {
    return std::make_shared<std::vector<T>>();
}

std::shared_ptr<Version_info> Version() {
    auto v = std::make_shared<Version_info>();
    v->version_code = 2;
    return v;
}

std::shared_ptr<VolumeMemory> FullSettings() {
    auto s = std::make_shared<VolumeMemory>();
    s->zenmode = true;
    s->board_style = 1;
    // Characters of one, two and three UTF-8 bytes: 9 characters take 16 bytes, so a length
    // counted in characters would show up.
    s->player1_displayname = "J\xC3\xB6rg \xE6\x97\xA5\xE6\x9C\xAC \xE2\x9C\x93";
    s->player2_displayname = s->player1_displayname;
    // 130 letters and one four-byte character make 134 bytes, past the 127 that fit a one-byte
    // length prefix; it is written as 86 01.
    s->game_mode = std::string(130, 'a') + "\xF0\x9F\x98\x80";
    s->volume = 0.1f;
    s->ai_difficulty = 2;
    s->controls_reminder = 1;
    s->ad_finished = true;
    s->games_played = 300;
    s->games_won = -1;
    s->asked_to_rate_game = true;
    // Four different bytes, so a wrong byte order cannot go unnoticed.
    s->expert_games_won = 0x01020304;
    s->medium_games_won = 5;
    s->beginner_games_won = 6;
    s->update_reset = true;
    return s;
}

std::shared_ptr<Persistant> Match(int pieceCount, int turns, bool longForm) {
    auto m = std::make_shared<Persistant>();
    m->owedwhitepieces = 1;
    m->blackscore = 3;
    m->whitescore = 4;
    m->black_gamescore = 7;
    m->white_gamescore = 12;
    m->queencover = true;
    m->ai_break = true;
    m->flipboard = true;
    m->player1 = PlayerObject::Make("player1", "player", "white");
    m->player2 = PlayerObject::Make("AI", "AI", "black");
    // The same object as player1, not an equal copy; CheckMatchSharing tests the pointers after
    // loading.
    m->currentplayer = m->player1;
    m->who_covered = "white";
    m->piece_locations = NewList<std::shared_ptr<SPosition>>();
    m->pieces = NewList<NullableString>();
    m->pocketed = NewList<bool>();
    m->pocketer = NewList<NullableString>();
    for (int i = 0; i < pieceCount; ++i) {
        auto p = std::make_shared<SPosition>();
        // Steps of a half from -4.5 (i = 0) to 4.5 (i = 18), then again from the start; these
        // floats are exact, unlike the 0.1f in y.
        p->x = -4.5f + 0.5f * static_cast<float>(i % 19);
        // Negative zero equals zero under ==, yet its sign bit makes the stored bytes differ.
        p->y = i % 5 == 0 ? -0.0f : 0.1f;
        p->z = 3.25f - 0.25f * static_cast<float>(i % 13);
        m->piece_locations->push_back(p);
        // In the long form, piece 7 is a 20000-byte string, whose length prefix takes three bytes:
        // A0 9C 01. The others are White0, Black1, White2 and so on.
        m->pieces->push_back(longForm && i == 7 ? std::string(20000, 'b')
                                                : (i % 2 == 0 ? "White" : "Black") + std::to_string(i));
        m->pocketed->push_back(i % 4 == 1);
        // The long form holds nulls alone, 300 in the case below, more than a null run with a
        // one-byte count can cover. The short form uses empty strings instead of nulls, with
        // "player1" at 1, 9, 17 and "AI" at 5, 13.
        if (longForm) m->pocketer->push_back(std::nullopt);
        else m->pocketer->push_back(i % 4 == 1 ? (i % 8 == 1 ? "player1" : "AI") : "");
    }
    m->CurrentGameTracker = NewList<std::shared_ptr<Persistant_GameTracker>>();
    for (int t = 0; t < turns; ++t) {
        auto g = std::make_shared<Persistant_GameTracker>();
        // Turn 0 gets White0 and, from the next line, Queen; turn 21 gets Black2 and Queen. Turns
        // divisible by neither 3 nor 7 keep an empty list.
        if (t % 3 == 0) g->pocketed_gotis->push_back((t % 2 == 0 ? "White" : "Black") + std::to_string(t % 19));
        if (t % 7 == 0) g->pocketed_gotis->push_back("Queen");
        // Must come after the pushes, which go through this pointer; turn 3 thus covers a null
        // list beside the empty ones.
        if (t == 3) g->pocketed_gotis = nullptr;
        g->shot_taker = t % 5 == 0 ? NullableString("white") : t % 5 == 1 ? NullableString("black") : std::nullopt;
        g->discpotted = t % 11 == 5;
        m->CurrentGameTracker->push_back(g);
    }
    // Shares the last turn's object. back() needs at least one turn, so turns must not be 0.
    m->pocketed_in_turn = m->CurrentGameTracker->back();
    return m;
}

// The content .NET ends up with; capacities and removals are not part of a record.
std::shared_ptr<Persistant> CapacityMatch() {
    auto m = std::make_shared<Persistant>();
    m->pieces =
        std::make_shared<std::vector<NullableString>>(std::vector<NullableString>{"Queen", std::nullopt, "Black1"});
    m->pocketed = std::make_shared<std::vector<bool>>(std::vector<bool>{true, false, true});
    m->pocketer = NewList<NullableString>();
    auto p = std::make_shared<SPosition>();
    p->x = 1.5f;
    p->y = -2;
    p->z = 0.25f;
    // Both entries point to the one position p, so the file must hold one record referred to
    // twice.
    m->piece_locations = std::make_shared<std::vector<std::shared_ptr<SPosition>>>(std::vector{p, p});
    m->CurrentGameTracker = NewList<std::shared_ptr<Persistant_GameTracker>>();
    for (int t = 0; t < 3; ++t) m->CurrentGameTracker->push_back(std::make_shared<Persistant_GameTracker>());
    (*m->CurrentGameTracker)[1]->pocketed_gotis->push_back("Queen");
    // The middle turn rather than the last, so a reader that merely picks the last turn fails.
    m->pocketed_in_turn = (*m->CurrentGameTracker)[1];
    m->player1 = PlayerObject::Make("player1", "player", "black");
    m->player2 = PlayerObject::Make("player2", "player", "white");
    m->currentplayer = m->player2;
    m->two_player = true;
    return m;
}

// Compares pointers, not contents: two equal records in place of one shared record are an error
// here. Returns an empty string when the sharing is right, and also for names without a rule, such
// as match_fresh.
std::string CheckMatchSharing(const std::string& name, const Persistant& m) {
    if (name == "match_full" || name == "match_long") {
        if (m.currentplayer != m.player1) return "currentplayer is not player1";
        if (m.player1 == m.player2) return "player1 is player2";
        if (m.pocketed_in_turn != m.CurrentGameTracker->back()) return "pocketed_in_turn is not the last turn";
        if ((*m.CurrentGameTracker)[0] == (*m.CurrentGameTracker)[1]) return "turns 0 and 1 are one record";
    }
    if (name == "match_capacity") {
        if (m.currentplayer != m.player2) return "currentplayer is not player2";
        if (m.pocketed_in_turn != (*m.CurrentGameTracker)[1]) return "pocketed_in_turn is not turn 1";
        if ((*m.piece_locations)[0] != (*m.piece_locations)[1]) return "the two positions are not one record";
    }
    return "";
}

// The lambdas hold copies of build and name, so they stay valid after this function returns.
// Contents are compared before sharing, so the sharing checks can index turns and positions that
// are known to match the case.
template <class R>
InteropCase Case(std::string name, bool reproducible, std::function<std::shared_ptr<R>()> build) {
    InteropCase c;
    c.name = name;
    c.writerReproducesMono = reproducible;
    c.encode = [build](const std::string& library) { return EncodeRecord(build(), library); };
    c.check = [build, name](std::span<const std::uint8_t> bytes) -> std::string {
        auto loaded = DecodeRecord<R>(bytes);
        if (!loaded) return "cannot load: " + loaded.Err().ToString();
        std::string diff = FirstRecordDifference(build(), loaded.Value());
        if (!diff.empty()) return "differs at " + diff;
        // Must be if constexpr: for the other record types the call would not compile.
        if constexpr (std::is_same_v<R, Persistant>) return CheckMatchSharing(name, *loaded.Value());
        return "";
    };
    return c;
}

}  // namespace

const std::vector<InteropCase>& InteropCases() {
    // The names do several jobs: they select the sharing checks, are passed to the Mono program
    // and become gtest names, which allow letters, digits and underscores.
    static const std::vector<InteropCase> cases = {
        Case<Version_info>("version", true, Version),
        Case<VolumeMemory>("settings_empty", true, [] { return std::make_shared<VolumeMemory>(); }),
        Case<VolumeMemory>("settings_full", true, FullSettings),
        Case<Persistant>("match_fresh", true, [] { return std::make_shared<Persistant>(); }),
        Case<Persistant>("match_full", true, [] { return Match(19, 40, false); }),
        Case<Persistant>("match_long", true, [] { return Match(300, 300, true); }),
        Case<Persistant>("match_capacity", false, CapacityMatch),
    };
    return cases;
}

}  // namespace nrbftest
