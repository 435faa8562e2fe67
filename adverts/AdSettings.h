// The advertising settings of the build, in one place: the game's identifier at the advertising service, the
// banner placement, the house banner's wording and delay, and the store listing the house banner links to.
#pragma once

namespace carrom::adverts {

// The game's identifier at the advertising service (a placeholder until the game is registered with one).
inline constexpr const char* kGameId = "0000000";
// The banner placement shown at the bottom of the screen.
inline constexpr const char* kBannerPlacement = "main_banner";
// The store listing page (the same page the rate prompt opens).
inline constexpr const char* kStoreListingAddress = "https://packages.debian.org/carrom";
// The built-in house banner: what it says, and how long after loading it is ready (seconds of game time).
inline constexpr const char* kHouseBannerText = "Enjoying carrom? Tell a friend about this game";
inline constexpr double kHouseBannerDelay = 1.5;
// The scene object the house banner shows and hides.
inline constexpr const char* kBannerObjectName = "HouseBanner";

}  // namespace carrom::adverts
