/*
 * Ticks the package every frame and supplies the default view.
 */
#include "sdk/ads/AdsRuntime.h"

#include "engine/Time.h"
#include "sdk/ads/AdsPackage.h"
#include "sdk/ads/NeonAdView.h"

namespace sdk::ads {

AdsRuntime::AdsRuntime() = default;
AdsRuntime::~AdsRuntime() = default;

void AdsRuntime::Awake() {
    // A view set before Awake is kept.
    if (!view_) view_ = std::make_unique<NeonAdView>(gameObject(), [] { AdsPackage::CloseAd(); });
}

void AdsRuntime::Update() {
    AdsPackage::Tick();
}

}  // namespace sdk::ads
