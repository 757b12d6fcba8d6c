#pragma once
// The simple rate-us dialog: a panel that springs open (EntryAnimation) with a rate-now and a
// later button. The caller decides what rating means: the handler hears true for rate now and
// false for later; each choice closes the dialog and logs "Rate_Us" with "feedback" = "Rate Now"
// or "Later". A dialog opened without a handler closes and logs all the same.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class Transform;
}

namespace OrvoPlugin::UI::RateUs {

class RateUsDialog : public engine::Behaviour {
  public:
    /// Set by the dialog manager once the copy is made.
    std::function<void(bool)> handler;
    /// The panel whose uniform scale the entry animation sets (template).
    engine::WeakRef<engine::Transform> rateUsDialog;

    /// Bound to the later button.
    void Later();
    /// Bound to the rate-now button.
    void RateNow();
    /// The first active text label of the dialog, in hierarchy order, shows ok; the second later.
    void SetButtonText(const std::string& ok, const std::string& later);
    /// 52 frames from half size past full size (about 1.185) back to exactly 1.
    engine::Routine EntryAnimation();
    static float EaseOutElastic(float start, float end, float value);

    void Start() override;

  private:
    void Close(bool rated, const char* feedback);
    bool closed_ = false;
};

}  // namespace OrvoPlugin::UI::RateUs
