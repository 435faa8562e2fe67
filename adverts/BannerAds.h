// The banner advert components: BannerAds starts the advertising service and shows the banner once its placement is
// ready; AdServiceStarter only starts the service.
#pragma once
#include "adverts/AdSettings.h"
#include "core/Common.h"

namespace carrom {

class BannerAds : public Component {
public:
    std::string bannerPlacement = adverts::kBannerPlacement;
    bool testMode = false;
    std::string gameID = adverts::kGameId;
    // Seconds between readiness checks, and the placement whose readiness is asked (whatever is shown).
    static constexpr double kRetrySeconds = 0.5;
    static constexpr const char* kReadinessPlacement = "main_banner";

    void Start() override;
    bool WantsUpdates() const override { return false; }

private:
    Routine ShowBannerWhenReady();
};

class AdServiceStarter : public Component {
public:
    std::string gameId = adverts::kGameId;
    bool testMode = true;

    void Start() override;
    bool WantsUpdates() const override { return false; }
};

}  // namespace carrom
