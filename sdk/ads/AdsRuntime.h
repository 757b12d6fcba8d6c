#pragma once
// The package's component. AdsPackage::AttachTo puts it on an object that survives scene loads
// (the app gives its service hub's), so ads keep loading, counting down and closing whatever
// scene is on. Every frame it moves the package on (AdsPackage::Tick); it owns the view the ads
// are drawn with.
#include <memory>

#include "engine/Component.h"
#include "sdk/ads/AdView.h"

namespace sdk::ads {

class AdsRuntime : public engine::Behaviour {
  public:
    AdsRuntime();
    ~AdsRuntime() override;

    /// The view ads are drawn with: a NeonAdView on this object unless one was put in.
    AdView* view() const { return view_.get(); }
    void SetView(std::unique_ptr<AdView> view) { view_ = std::move(view); }

    void Awake() override;
    void Update() override;

  private:
    std::unique_ptr<AdView> view_;
};

}  // namespace sdk::ads
