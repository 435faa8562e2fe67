// The banner advert: the house banner becomes ready after its delay and is shown once; the readiness asked and the
// placement shown; one request per scene load; a service that never becomes ready.
#include <vector>

#include "adverts/AdService.h"
#include "adverts/AdSettings.h"
#include "adverts/BannerAds.h"
#include "engine/services/Application.h"
#include "engine/ui/UI.h"
#include "tests/resume/ResumeFixture.h"

namespace carrom::testing {
namespace {

// A service that records what the game asks of it.
struct RecordingService : adverts::AdService {
    // The test flips this to decide when the service starts to report itself ready.
    bool readyNow = false;
    // Game id and test mode of each load, in the order of the calls.
    std::vector<std::pair<std::string, bool>> loads;
    std::vector<std::string> asked, shown;
    int hides = 0;
    void Load(const std::string& gameId, bool testMode) override { loads.emplace_back(gameId, testMode); }
    bool Ready(const std::string& placement) const override {
        // The interface makes this method const, yet the question has to be recorded. The cast is
        // allowed because the tests declare their services as non-const objects.
        const_cast<RecordingService*>(this)->asked.push_back(placement);
        return readyNow;
    }
    void Show(const std::string& placement) override { shown.push_back(placement); }
    void Hide() override { ++hides; }
};

class BannerTest : public RunsTest {
protected:
    // The chosen service is a static setting, while a recording service is a local of the test
    // body and already destroyed by now. Clearing it keeps the pointer from reaching the next
    // test.
    ~BannerTest() override { adverts::AdService::Use(nullptr); }
    void RunWith(RecordingService& service, const std::string& placement = adverts::kBannerPlacement) {
        // The hook runs between building the scene and its first frame, so the start-ups already
        // find the service and the placement.
        Run([&] {
            adverts::AdService::Use(&service);
            Find("Adverts")->GetComponent<BannerAds>()->bannerPlacement = placement;
        });
    }
};

TEST_F(BannerTest, TheHouseBannerIsShownOnceItsDelayHasPassed) {
    Run();
    GameObject* banner = Find(adverts::kBannerObjectName);
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->activeSelf());
    Seconds(adverts::kHouseBannerDelay * 0.5);
    EXPECT_FALSE(banner->activeSelf()) << "not ready yet";
    // The second half completes the delay; one retry interval is added because the last question
    // may have come just before the banner was ready, and 0.1 seconds is margin.
    Seconds(adverts::kHouseBannerDelay * 0.5 + BannerAds::kRetrySeconds + 0.1);
    EXPECT_TRUE(banner->activeSelf());
    EXPECT_TRUE(adverts::HouseBannerService::Instance().loaded());
    EXPECT_EQ(adverts::HouseBannerService::Instance().gameId(), adverts::kGameId);
    // A click opens the store listing, nothing else.
    Application::openedAddresses.clear();
    ASSERT_TRUE(banner->GetComponent<Button>()->Press());
    ASSERT_EQ(Application::openedAddresses.size(), 1u);
    EXPECT_EQ(Application::openedAddresses[0], adverts::kStoreListingAddress);
    adverts::HouseBannerService::Instance().Hide();
    EXPECT_FALSE(banner->activeSelf());
}

TEST_F(BannerTest, TheHouseBannerIsReadyOnlyForItsPlacementAndOnlyAfterLoading) {
    auto& house = adverts::HouseBannerService::Instance();
    Run();
    // The start-ups in Run have already loaded the service, so that is forgotten first; otherwise
    // the next check would not be about a service that was never loaded.
    adverts::HouseBannerService::ResetProcess();
    Seconds(5);
    EXPECT_FALSE(house.Ready(adverts::kBannerPlacement)) << "never loaded";
    house.Load("id", true);
    Seconds(adverts::kHouseBannerDelay + 0.1);
    EXPECT_TRUE(house.Ready(adverts::kBannerPlacement));
    // Asked while the banner's own placement is ready, so only the name can make the answer false.
    EXPECT_FALSE(house.Ready("interstitial"));
}

TEST_F(BannerTest, ReadinessIsAskedOfTheMainPlacementAndTheChosenOneIsShownOnce) {
    // The second name differs from the one asked about, which shows that the question and the
    // showing use separate placements.
    for (const char* placement : {"main_banner", "footer_banner"}) {
        SCOPED_TRACE(placement);
        RecordingService service;
        RunWith(service, placement);
        // Both components start the service: the banner's with test mode off, the starter's with it on.
        ASSERT_EQ(service.loads.size(), 2u);
        EXPECT_EQ(service.loads[0], std::make_pair(std::string(adverts::kGameId), false));
        EXPECT_EQ(service.loads[1], std::make_pair(std::string(adverts::kGameId), true));
        Seconds(2);
        EXPECT_TRUE(service.shown.empty());
        // Questions at about 0, 0.5, 1 and 1.5 seconds make four; one falling right at 2 seconds
        // is not relied on.
        EXPECT_GE(service.asked.size(), 4u) << "asked again every half second";
        for (const std::string& a : service.asked) EXPECT_EQ(a, "main_banner");
        service.readyNow = true;
        // Three seconds cover several retry intervals, so a routine that went on after showing
        // would show the banner twice.
        Seconds(3);
        ASSERT_EQ(service.shown.size(), 1u);
        EXPECT_EQ(service.shown[0], placement);
        const std::size_t askedWhenShown = service.asked.size();
        Seconds(3);
        EXPECT_EQ(service.shown.size(), 1u);
        EXPECT_EQ(service.asked.size(), askedWhenShown) << "the routine has ended";
        // The service dies at the end of this pass while the engine lives on until the next Run,
        // so it is withdrawn first.
        adverts::AdService::Use(nullptr);
    }
}

TEST_F(BannerTest, EachSceneLoadRequestsTheBannerAgain) {
    RecordingService service;
    service.readyNow = true;
    RunWith(service);
    Frames(2);
    EXPECT_EQ(service.shown.size(), 1u);
    // The service lives outside the scene, so its count carries on over the reload: 1 before, 2
    // after.
    engine().LoadScene(0);
    Frames(2);
    EXPECT_EQ(service.shown.size(), 2u);
}

}  // namespace
}  // namespace carrom::testing
