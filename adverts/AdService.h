// The advertising interface the game talks to (load, ready, show, hide), and the built-in house banner behind it: a
// banner promoting the game itself, ready a short while after loading. It downloads nothing and runs nothing.
#pragma once
#include <string>

namespace carrom::adverts {

class AdService {
public:
    virtual ~AdService() = default;
    // Starts the service; loading the banners begins. A second call is up to the service.
    virtual void Load(const std::string& gameId, bool testMode) = 0;
    // Whether the placement's banner can be shown now.
    virtual bool Ready(const std::string& placement) const = 0;
    virtual void Show(const std::string& placement) = 0;
    virtual void Hide() = 0;

    // The service the game uses: the house banner unless another was put in (tests); Use(nullptr) restores it.
    static AdService& Current();
    static void Use(AdService* service);
};

// The house banner: ready kHouseBannerDelay seconds of game time after the first Load of the run, for the placement
// kBannerPlacement only; showing it activates the scene's kBannerObjectName object.
class HouseBannerService : public AdService {
public:
    void Load(const std::string& gameId, bool testMode) override;
    bool Ready(const std::string& placement) const override;
    void Show(const std::string& placement) override;
    void Hide() override;

    bool loaded() const { return loaded_; }
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }

    // The house banner of this run; forgotten when a new run begins.
    static HouseBannerService& Instance();
    // The service in use and the house banner back to their first values, as at a new run.
    static void ResetProcess();

private:
    bool loaded_ = false;
    double loadedAt_ = 0;
    std::string gameId_;
    bool testMode_ = false;
};

}  // namespace carrom::adverts
