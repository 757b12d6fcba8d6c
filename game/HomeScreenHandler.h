#pragma once
// The home screen's first-run privacy pop-up and the personalised-ads pop-up.
//
// Keys: "FirstOpen" is absent until the player agrees to the privacy terms, 1 during the run in
// which they agreed, 2 in every later run (or once the first run has shown an interstitial).
// "PA" is 1 when personalised ads are allowed, 0 when not, absent when never chosen (which the
// ads facade treats as allowed). A pop-up is shown by moving its canvas to the sorting layer
// "PopUp" and hidden with "Hidden".
#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class Toggle;
}  // namespace engine

class HomeScreenHandler : public engine::Behaviour {
  public:
    engine::WeakRef<engine::GameObject> privacyPopUp;
    engine::WeakRef<engine::GameObject> personalizedAdsPopUp;
    /// True once the player agreed to the privacy terms during this run.
    static bool FirstTime;

    /// Opens the privacy-policy page in the system browser.
    void PrivacyPolicyClicked();
    void IAgreeClicked();
    /// Shows the pop-up with `toggle` set from "PA" (on when absent).
    void ShowPersonalizedAdsPopUp(engine::Toggle* toggle);
    void HidePersonalizedAdsPopUp();
    /// Stores the choice and rebuilds the ads facade.
    void TogglePersonalizedAdsSettings(bool status);

    void Start() override;
};
