// Starting the advertising service and showing the banner once it is ready (retried every half second).
#include "adverts/BannerAds.h"

#include "adverts/AdService.h"

namespace carrom {

void BannerAds::Start() {
    adverts::AdService::Current().Load(gameID, testMode);
    StartCoroutine(ShowBannerWhenReady());
}

Routine BannerAds::ShowBannerWhenReady() {
    // Readiness is asked of the main placement; the placement shown is this component's own.
    while (!adverts::AdService::Current().Ready(kReadinessPlacement)) co_await WaitForSeconds(kRetrySeconds);
    adverts::AdService::Current().Show(bannerPlacement);
}

void AdServiceStarter::Start() { adverts::AdService::Current().Load(gameId, testMode); }

}  // namespace carrom
