// The game's records through the format layer: round trips, sharing, strictness and the file helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/records/Records.h"
#include "core/records/testing/SampleRecords.h"
#include "tests/nrbf/RecordCompare.h"

using namespace carrom;
using nrbftest::FirstRecordDifference;

namespace {

// Encodes records in memory or to files, loads them again and checks values, pointer identity and
// error texts. RoundTrip joins EncodeRecord and DecodeRecord; on a decode error it records a test
// failure and returns null, so ASSERT_TRUE(loaded) ends a test before that null is dereferenced.
// FirstRecordDifference covers the values, while comparing the shared_ptrs themselves covers the
// sharing. The RecordFiles tests work on disk, each in a folder that SetUp creates and TearDown
// deletes.
template <class R>
std::shared_ptr<R> RoundTrip(const std::shared_ptr<R>& record) {
    auto bytes = EncodeRecord(record);
    auto loaded = DecodeRecord<R>(bytes);
    EXPECT_TRUE(loaded.Ok()) << (loaded.Ok() ? "" : loaded.Err().ToString());
    return loaded.Ok() ? loaded.Value() : nullptr;
}

TEST(Records, MatchRoundTripKeepsEveryFieldAndTheSharing) {
    auto match = samples::MakeMatch();
    match->game_mode = std::nullopt;
    auto loaded = RoundTrip(match);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(FirstRecordDifference(match, loaded), "");
    // shared_ptr equality compares addresses: currentplayer must be the very object player1 holds.
    // FirstRecordDifference would accept an equal copy.
    EXPECT_EQ(loaded->currentplayer, loaded->player1);
    EXPECT_NE(loaded->player1, loaded->player2);
    EXPECT_EQ(loaded->pocketed_in_turn, loaded->CurrentGameTracker->back());
    EXPECT_FALSE(loaded->game_mode.has_value());
}

TEST(Records, FreshRecordsKeepAbsentListsAndRecords) {
    // A default Persistant holds null pointers here; decoding must give null back, not an empty
    // list or a default record.
    auto loaded = RoundTrip(std::make_shared<Persistant>());
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->pieces);
    EXPECT_FALSE(loaded->piece_locations);
    EXPECT_FALSE(loaded->player1);
    EXPECT_FALSE(loaded->CurrentGameTracker);

    auto tracker = std::make_shared<Persistant_GameTracker>();
    // A default tracker owns an empty pocketed_gotis, so null has to be set by hand. Null and
    // empty are two states and both must survive, the empty one in the last check of this test.
    tracker->pocketed_gotis = nullptr;
    auto loadedTracker = RoundTrip(tracker);
    ASSERT_TRUE(loadedTracker);
    EXPECT_FALSE(loadedTracker->pocketed_gotis);
    EXPECT_TRUE(RoundTrip(std::make_shared<Persistant_GameTracker>())->pocketed_gotis->empty());
}

TEST(Records, SharedListsStaySharedAndDistinctEqualListsStayDistinct) {
    auto match = std::make_shared<Persistant>();
    // Text, null and the empty string are three different entries; null and "" must not merge.
    match->pieces = std::make_shared<std::vector<NullableString>>(std::vector<NullableString>{"a", std::nullopt, ""});
    match->pocketer = match->pieces;
    auto loaded = RoundTrip(match);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->pieces, loaded->pocketer);
    EXPECT_EQ(*loaded->pieces, *match->pieces);

    // Same content at another address: decoding must go by object identity, since merging equal
    // lists would turn pieces and pocketer into one list.
    match->pocketer = std::make_shared<std::vector<NullableString>>(*match->pieces);
    loaded = RoundTrip(match);
    EXPECT_NE(loaded->pieces, loaded->pocketer);
    EXPECT_EQ(*loaded->pocketer, *match->pieces);
}

TEST(Records, SettingsAndVersionRoundTrip) {
    auto settings = samples::MakeSettings();
    settings->player1_displayname = "J\xC3\xB6rg \xE6\x97\xA5\xE6\x9C\xAC \xE2\x9C\x93";
    // 300 bytes exceed 127, so the length prefix takes two bytes (AC 02). The -0.0f below is told
    // from 0.0f only because floats are compared by bits.
    settings->player2_displayname = std::string(300, 'n');
    settings->volume = -0.0f;
    auto loaded = RoundTrip(settings);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(FirstRecordDifference(settings, loaded), "");
    auto version = std::make_shared<Version_info>();
    version->version_code = 2;
    EXPECT_EQ(RoundTrip(version)->version_code, 2);
}

TEST(Records, DecodeRejectsAFileOfAnotherRecord) {
    auto settings = EncodeRecord(samples::MakeSettings());
    auto asMatch = DecodeRecord<Persistant>(settings);
    ASSERT_FALSE(asMatch.Ok());
    EXPECT_NE(asMatch.Err().message.find("unknown class 'VolumeMemory'"), std::string::npos)
        << asMatch.Err().ToString();
    ASSERT_TRUE(asMatch.Err().offset.has_value());

    // A PlayerObject is a known class of the match file but not a match.
    auto player = EncodeRecord(std::make_shared<PlayerObject>());
    auto playerAsMatch = DecodeRecord<Persistant>(player);
    ASSERT_FALSE(playerAsMatch.Ok());
    EXPECT_NE(playerAsMatch.Err().message.find("not a Persistant"), std::string::npos);
}

TEST(Records, AnyLibraryNameIsAccepted) {
    auto version = std::make_shared<Version_info>();
    version->version_code = 9;
    for (const char* library :
         {"OtherLib, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null", "CarromGameLogic", ""}) {
        // The library name is written into the bytes, but decoding matches the class whatever that
        // name is, even an empty one.
        auto loaded = DecodeRecord<Version_info>(EncodeRecord(version, library));
        ASSERT_TRUE(loaded.Ok()) << library;
        EXPECT_EQ(loaded.Value()->version_code, 9);
    }
}

TEST(Records, EveryTruncationIsAnErrorWithAnOffset) {
    auto bytes = EncodeRecord(samples::MakeMatch(5));
    // Decodes each prefix afresh, from 0 bytes to one byte short of the whole, so the work grows
    // with the square of the encoded size.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        auto loaded = DecodeRecord<Persistant>(std::span(bytes.data(), length));
        ASSERT_FALSE(loaded.Ok()) << length;
        ASSERT_TRUE(loaded.Err().offset.has_value()) << length;
        // The offset may equal length: that is the position just past the last byte, where the
        // next read fails. For length 0 only offset 0 passes.
        EXPECT_LE(*loaded.Err().offset, length);
    }
}

class RecordFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time apart; remove_all clears
        // what an earlier process with the same id left behind.
        folder =
            std::filesystem::temp_directory_path() / ("carrom-records-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
        // Directory order is unspecified, so sort for a stable comparison. The order is by byte:
        // "Sound.dat" comes before "blocked.dat" because capitals sort first.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::filesystem::path folder;
};

TEST_F(RecordFiles, SaveReplacesTheFileAndLeavesNoTemporary) {
    const auto path = folder / "PlayerInfo.dat";
    auto match = samples::MakeMatch();
    ASSERT_TRUE(SaveRecordFile(path, match).Ok());
    match->whitescore = 99;
    ASSERT_TRUE(SaveRecordFile(path, match).Ok());
    EXPECT_EQ(Entries(), std::vector<std::string>{"PlayerInfo.dat"});
    auto loaded = LoadRecordFile<Persistant>(path);
    ASSERT_TRUE(loaded.Ok()) << loaded.Err().ToString();
    EXPECT_EQ(loaded.Value()->whitescore, 99);
    EXPECT_EQ(loaded.Value()->currentplayer, loaded.Value()->player1);
}

TEST_F(RecordFiles, FailedSaveKeepsTheOldFile) {
    const auto path = folder / "Sound.dat";
    ASSERT_TRUE(SaveRecordFile(path, samples::MakeSettings()).Ok());
    const auto before = ReadFileBytes(path).Value();
    // A folder in the way of the rename: the save must fail and clean up after itself.
    const auto blocked = folder / "blocked.dat";
    // The child makes blocked.dat a non-empty folder, which renaming a file onto it cannot
    // replace.
    std::filesystem::create_directories(blocked / "inside");
    auto result = SaveRecordFile(blocked, samples::MakeSettings());
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Sound.dat", "blocked.dat"}));
    EXPECT_EQ(ReadFileBytes(path).Value(), before);
    // A missing folder is an error, not a crash.
    EXPECT_FALSE(SaveRecordFile(folder / "missing" / "Sound.dat", samples::MakeSettings()).Ok());
    // nullptr gives nothing to deduce the record type from, so it is spelled out; a null record
    // must come back as an error.
    EXPECT_FALSE(SaveRecordFile<VolumeMemory>(path, nullptr).Ok());
}

TEST_F(RecordFiles, LoadErrorsNameTheProblem) {
    struct Case {
        std::string name;
        std::vector<std::uint8_t> content;  // empty with create = false: no file at all
        bool create;
        std::string expected;
    };
    auto good = EncodeRecord(samples::MakeSettings());
    auto truncated = std::vector<std::uint8_t>(good.begin(), good.begin() + 100);
    auto trailing = good;
    trailing.push_back(0);
    const std::vector<Case> cases = {
        {"missing.dat", {}, false, "cannot open"},
        {"empty.dat", {}, true, "unexpected end of data"},
        {"truncated.dat", truncated, true, "unexpected end of data"},
        {"trailing.dat", trailing, true, "follow the MessageEnd"},
        {"text.dat", {'h', 'e', 'l', 'l', 'o'}, true, "not an MS-NRBF stream"},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the load. Without create the path stays absent, which is how missing.dat differs from
        // empty.dat.
        if (c.create)
            std::ofstream(folder / c.name, std::ios::binary)
                .write(reinterpret_cast<const char*>(c.content.data()), static_cast<std::streamsize>(c.content.size()));
        auto loaded = LoadRecordFile<VolumeMemory>(folder / c.name);
        ASSERT_FALSE(loaded.Ok()) << c.name;
        EXPECT_NE(loaded.Err().ToString().find(c.expected), std::string::npos)
            << c.name << ": " << loaded.Err().ToString();
    }
    auto folderAsFile = LoadRecordFile<VolumeMemory>(folder);
    ASSERT_FALSE(folderAsFile.Ok());
    EXPECT_NE(folderAsFile.Err().message.find("not a regular file"), std::string::npos);
}

}  // namespace
