/*
 * Animates the dialog open and turns either button into one closing step. Start launches a routine
 * that feeds a progress value through the easing curve into the panel's scale, one step per frame.
 * Later and RateNow both end in Close, where closed_ lets just the first choice through to the
 * handler and the log.
 */
#include "plugin/ui/rateus/RateUsDialog.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Text.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/PluginManager.h"

namespace OrvoPlugin::UI::RateUs {

void RateUsDialog::Start() {
    StartRoutine(EntryAnimation());
}

float RateUsDialog::EaseOutElastic(float start, float end, float value) {
    if (value == 0) return start;
    const float d = end - start;
    // At 1 the formula would still be about 0.00024 off for a run from 0.5 to 1, so the end is
    // returned directly.
    if (value == 1) return start + d;
    const float p = 0.3f, s = 0.075f, twoPi = 6.2831855f;
    // From 0.5 to 1, value 0.15 makes the sine 1 and gives 1 + 0.5 * 2^-1.5, about 1.177.
    return d * std::pow(2.f, -10.f * value) * std::sin((value - s) * twoPi / p) + d + start;
}

engine::Routine RateUsDialog::EntryAnimation() {
    const float start = 0.5f, end = 1.f;
    float progress = 0;
    for (;;) {
        const float scale = EaseOutElastic(start, end, progress);
        if (engine::Transform* panel = rateUsDialog.Get()) panel->SetLocalScale({scale, scale, 1});
        if (progress == 1) co_return;
        // The clamp lands progress on exactly 1 despite rounding in the 0.02 steps; the equality
        // test that ends the loop relies on it.
        progress = std::min(std::max(progress + 0.02f, 0.f), 1.f);
        co_await engine::NextFrame();
    }
}

void RateUsDialog::SetButtonText(const std::string& ok, const std::string& later) {
    int i = 0;
    for (engine::Text* label : gameObject()->GetComponentsInChildren<engine::Text>(false)) {
        // A disabled label takes no position, so the next enabled one gets its text.
        if (!label->enabled()) continue;
        if (i == 0) label->text = ok;
        if (i == 1) label->text = later;
        if (++i == 2) break;
    }
}

void RateUsDialog::Close(bool rated, const char* feedback) {
    if (closed_) return;  // a second tap in the same frame
    closed_ = true;
    engine::Object::Destroy(gameObject());
    if (handler) handler(rated);
    if (PluginManager* hub = PluginManager::Instance(); hub && hub->analytics())
        hub->analytics()->LogEvent("Rate_Us", std::vector<std::string>{"feedback", feedback});
}

void RateUsDialog::Later() {
    Close(false, "Later");
}

void RateUsDialog::RateNow() {
    Close(true, "Rate Now");
}

}  // namespace OrvoPlugin::UI::RateUs
