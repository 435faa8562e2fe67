// The version marker beside a saved match: one that is there but damaged is no older version's absence, so the
// match is kept and offered and the marker is made good; a marker that could not be written is written later.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "core/records/RecordFile.h"
#include "core/records/RecordWriter.h"
#include "core/records/VolumeMemory.h"
#include "tests/resume/ResumeFixture.h"

namespace carrom::testing {
namespace {

namespace fs = std::filesystem;

// A match against the computer well under way: 35 judged turns.
std::shared_ptr<Persistant> LongMatch() {
    auto r = std::make_shared<Persistant>();
    r->player1 = PlayerObject::Make("player1", "player", "white");
    r->player2 = PlayerObject::Make("AI", "AI", "black");
    r->currentplayer = r->player1;
    r->CurrentGameTracker = std::make_shared<std::vector<std::shared_ptr<Persistant_GameTracker>>>();
    for (int i = 0; i < 35; ++i) r->CurrentGameTracker->push_back(std::make_shared<Persistant_GameTracker>());
    r->pocketed_in_turn = std::make_shared<Persistant_GameTracker>();
    r->white_gamescore = 14;
    return r;
}

enum class Marker { Folder, Fifo, LinkToZero, LinkToUrandom, DanglingLink, Garbage, Empty, SettingsRecord };

struct MarkerCase {
    const char* name;
    Marker marker;
};

const MarkerCase kMarkers[] = {
    {"Folder", Marker::Folder},       {"Fifo", Marker::Fifo},         {"LinkToDevZero", Marker::LinkToZero},
    {"LinkToDevUrandom", Marker::LinkToUrandom}, {"DanglingLink", Marker::DanglingLink},
    {"Garbage", Marker::Garbage},     {"Empty", Marker::Empty},       {"SettingsRecord", Marker::SettingsRecord},
};

class DamagedMarker : public RunsTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(DamagedMarker, KeepsTheMatchAndWritesTheMarkerAgain) {
    const std::string marker = VersionFile();
    ASSERT_TRUE(Push::Save(MatchFile(), LongMatch()));
    const std::string matchBytes = Bytes(MatchFile());
    switch (GetParam().marker) {
    case Marker::Folder: fs::create_directories(marker + "/inside"); break;
    case Marker::Fifo: ASSERT_EQ(::mkfifo(marker.c_str(), 0600), 0); break;
    case Marker::LinkToZero: fs::create_symlink("/dev/zero", marker); break;
    case Marker::LinkToUrandom: fs::create_symlink("/dev/urandom", marker); break;
    case Marker::DanglingLink: fs::create_symlink(marker + ".nowhere", marker); break;
    case Marker::Garbage: std::ofstream(marker, std::ios::binary) << "not a marker"; break;
    case Marker::Empty: std::ofstream(marker, std::ios::binary).flush(); break;
    case Marker::SettingsRecord: {
        const auto bytes = EncodeRecord(std::make_shared<VolumeMemory>());
        std::ofstream(marker, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
        break;
    }
    }

    Run();
    Frames(1);
    EXPECT_EQ(engine().loadedScenes(), 1) << "not discarded as an older version's match";
    EXPECT_TRUE(Active("reloadgamemenu"));
    EXPECT_EQ(Bytes(MatchFile()), matchBytes) << "the match is kept as it was";
    EXPECT_TRUE(SetAsideCopies(MatchFile()).empty());
    auto version = LoadRecordFile<Version_info>(VersionFile());
    ASSERT_TRUE(version) << version.Err().ToString();
    EXPECT_EQ(version.Value()->version_code, 2);
    EXPECT_EQ(SetAsideCopies(VersionFile()).size(), 1u) << "the damaged marker is kept aside";
    if (GetParam().marker == Marker::LinkToZero) {
        EXPECT_TRUE(fs::exists("/dev/zero")) << "a link is moved, never what it points at";
    }
}

INSTANTIATE_TEST_SUITE_P(Markers, DamagedMarker, ::testing::ValuesIn(kMarkers),
                         [](const auto& test) { return std::string(test.param.name); });

// The disk was full at the first start, so the marker was not written; later the match was. The marker is written
// with the next save of the match, and the next start offers the match instead of discarding it.
TEST_F(RunsTest, AMarkerThatFailedAtTheFirstStartIsWrittenWithTheNextSave) {
    rlimit before {};
    ::getrlimit(RLIMIT_FSIZE, &before);
    auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
    Run([&] {
        rlimit small = {16, before.rlim_max};  // the soft limit only, so that it can be raised again
        ::setrlimit(RLIMIT_FSIZE, &small);
    });
    RecordWriter::WaitAll();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
    ::signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(InspectEntry(SavedMatch::VersionInfoPath()).kind, EntryKind::Missing);
    EXPECT_TRUE(SavedMatch::markerOwed);

    // A judged turn later in the run, with room on the disk again.
    Push::stored_data = LongMatch();
    Push::Update_Persistant_Data(Push::stored_data->currentplayer);
    EXPECT_TRUE(fs::exists(VersionFile()));
    EXPECT_FALSE(SavedMatch::markerOwed);

    Run();
    Frames(1);
    EXPECT_TRUE(Active("reloadgamemenu"));
    EXPECT_TRUE(fs::exists(MatchFile()));
}

// An older version's match (no marker at all) is still discarded once, as before, but moved aside, not deleted.
TEST_F(RunsTest, AnOlderVersionsMatchIsMovedAsideNotDeleted) {
    ASSERT_TRUE(Push::Save(MatchFile(), LongMatch()));
    const std::string matchBytes = Bytes(MatchFile());
    Run();
    Frames(1);
    EXPECT_EQ(engine().loadedScenes(), 2);
    EXPECT_FALSE(Active("reloadgamemenu"));
    EXPECT_FALSE(fs::exists(MatchFile()));
    const auto copies = SetAsideCopies(MatchFile());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(Bytes(copies[0].string()), matchBytes);
    EXPECT_TRUE(fs::exists(VersionFile()));
}

}  // namespace
}  // namespace carrom::testing
