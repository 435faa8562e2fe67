// The built-in house banner and the choice of service.
#include "adverts/AdService.h"

#include "adverts/AdSettings.h"
#include "core/Common.h"
#include "core/SharedState.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace carrom::adverts {

namespace {
// The service in use and the house banner of this run: class-wide (core/SharedState.h), so a new run forgets both;
// left out of the state dump.
SharedState& Shared() {
    static SharedState s("AdService");
    return s;
}
auto& chosen = Shared().Value<AdService*>("chosen", nullptr, NotDumped);
auto& house = Shared().Value<HouseBannerService>("house", Blank, NotDumped);
}  // namespace

AdService& AdService::Current() { return chosen ? *chosen : HouseBannerService::Instance(); }
void AdService::Use(AdService* service) { chosen = service; }

HouseBannerService& HouseBannerService::Instance() { return house; }
void HouseBannerService::ResetProcess() { Shared().Reset(); }

void HouseBannerService::Load(const std::string& gameId, bool testMode) {
    if (loaded_) return;  // already loading or loaded: the first start's clock stands
    loaded_ = true;
    loadedAt_ = Time::time;
    gameId_ = gameId;
    testMode_ = testMode;
}

bool HouseBannerService::Ready(const std::string& placement) const {
    return loaded_ && placement == kBannerPlacement && Time::time - loadedAt_ >= kHouseBannerDelay;
}

void HouseBannerService::Show(const std::string& placement) {
    GameObject* banner = Engine::current ? Engine::current->scene().FindAny(kBannerObjectName) : nullptr;
    if (!banner) {
        Debug::Log("house banner: the scene has no " + std::string(kBannerObjectName));
        return;
    }
    banner->SetActive(true);
}

void HouseBannerService::Hide() {
    if (GameObject* banner = Engine::current ? Engine::current->scene().FindAny(kBannerObjectName) : nullptr)
        banner->SetActive(false);
}

}  // namespace carrom::adverts
