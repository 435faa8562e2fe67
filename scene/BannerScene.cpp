// Builds the banner advert: "Adverts" with BannerAds and AdServiceStarter, and the hidden house banner in a thin
// strip at the bottom of the screen, below every panel, the hint and the board; a click on it opens the store
// listing.
#include "scene/SceneConstants.h"
#include "scene/BannerScene.h"

#include "adverts/AdSettings.h"
#include "adverts/BannerAds.h"
#include "core/Common.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/physics/Physics.h"
#include "engine/services/Application.h"
#include "engine/ui/UI.h"

namespace carrom::scene {

void BuildBanner(Scene& s) {
    GameObject* adverts = s.CreateObject("Adverts");
    adverts->AddComponent<BannerAds>();
    adverts->AddComponent<AdServiceStarter>();

    // Its own canvas, drawn after the game's, so that no menu panel covers the banner.
    GameObject* canvas = s.CreateObject("BannerCanvas");
    canvas->layer = Layers::UI;
    auto* bannerCanvas = canvas->AddComponent<Canvas>();
    bannerCanvas->sortingOrder = 10;
    bannerCanvas->referenceResolution.x = kInterfaceWidth;

    GameObject* banner = s.CreateObject(adverts::kBannerObjectName, &canvas->transform);
    banner->layer = Layers::UI;
    auto* rect = banner->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = Vector2(0.5f, 0.0f);
    rect->anchoredPosition = Vector2(0, 19);
    rect->sizeDelta = Vector2(560, 32);
    banner->AddComponent<Image>()->color = Color(0.18f, 0.12f, 0.07f, 0.9f);
    auto* button = banner->AddComponent<Button>();
    button->onClick.AddListener("BannerAds.OpenStoreListing",
                                [] { Application::OpenURL(adverts::kStoreListingAddress); });

    GameObject* label = s.CreateObject("HouseBannerText", &banner->transform);
    label->layer = Layers::UI;
    auto* labelRect = label->AddComponent<RectTransform>();
    labelRect->anchorMin = Vector2(0, 0);
    labelRect->anchorMax = Vector2(1, 1);
    labelRect->sizeDelta = Vector2(0, 0);
    auto* text = label->AddComponent<Text>();
    text->text = adverts::kHouseBannerText;
    text->fontSize = 16;
    text->color = Color(0.96f, 0.88f, 0.7f);

    banner->SetActive(false);  // shown when the service reports it ready
}

}  // namespace carrom::scene
