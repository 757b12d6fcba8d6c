/*
 * Runs the star-rating dialog from the first tap to its single answer. SetButtonText comes first,
 * since it stores the handler and finds the labels; Star then records the rating and unlocks the
 * buttons, and Submit, Feedback or Background ends the dialog. Those three share closed_, so
 * whichever comes first wins and later ones do nothing.
 */
#include "plugin/ui/feedback/RateUs.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "plugin/OrvoPluginConfig.h"
#include "plugin/PluginManager.h"
#include "plugin/ui/UIManager.h"

namespace OrvoPlugin::UI::Feedback {

void RateUs::Star(int index) {
    if (stars.empty() || index < 0 || index >= static_cast<int>(stars.size())) return;
    EnableButtons();
    // The position is 0-based and the rating 1-based: tapping index 3 gives 4 stars and paints
    // images 0 to 3 as rated. A later tap on a lower star reduces the rating again.
    starsGiven = index + 1;
    for (int i = 0; i < static_cast<int>(stars.size()); ++i)
        if (engine::Image* star = stars[static_cast<size_t>(i)].Get())
            star->sprite = i <= index ? ratedStar : hollowStar;
}

void RateUs::EnableButtons() {
    // The work is done once; later star taps find the flag set and leave buttons and labels alone.
    if (alreadyEnabled) return;
    for (auto* button : {&feedback, &submit})
        if (engine::Button* b = button->Get()) b->interactable = true;
    for (auto* label : {&feedbackText, &submitText})
        if (engine::Text* t = label->Get()) t->color = enabledColor;
    alreadyEnabled = true;
}

void RateUs::Close() {
    closed_ = true;
    engine::Object::Destroy(gameObject());
}

void RateUs::Submit() {
    if (closed_) return;  // one answer per dialog, even for two taps in one frame
    engine::Debug::Log("submit called starsGiven = " + std::to_string(starsGiven));
    // Index 3 is the lowest star that reaches the store. A rating of 0, with no star tapped, would
    // count as a low one.
    if (starsGiven < 4) {
        if (handler) handler(false);
    } else {
        Rate();
    }
    Close();
}

// Does not close the dialog or test closed_; Submit does both around this call.
void RateUs::Rate() {
    engine::Application::OpenURL(OrvoPluginConfig::APP_STORE_URL());
    if (handler) handler(true);
}

void RateUs::Feedback() {
    if (closed_) return;
    engine::Debug::Log("feedback called");
    // The form may stay shut, for instance when the device is offline; the handler is still told
    // false and this dialog still closes.
    if (PluginManager* hub = PluginManager::Instance(); hub && hub->ui()) hub->ui()->ShowFeedbackDialog();
    if (handler) handler(false);
    Close();
}

void RateUs::Background() {
    if (closed_) return;
    engine::Debug::Log("background called");
    Close();
}

void RateUs::SetButtonText(const std::string& titleText, const std::string& tapTextText,
                           const std::string& feedbackLabel, const std::string& submitLabel,
                           std::function<void(bool)> handlerIn) {
    handler = std::move(handlerIn);
    if (engine::Button* b = feedback.Get()) {
        // The label is kept because EnableButtons recolours it later. Finding it only after the
        // first star tap would be too late, as that work is not repeated.
        feedbackText = b->GetComponentInChildren<engine::Text>(true);
        if (engine::Text* t = feedbackText.Get()) t->text = feedbackLabel;
    }
    if (engine::Button* b = submit.Get()) {
        submitText = b->GetComponentInChildren<engine::Text>(true);
        if (engine::Text* t = submitText.Get()) t->text = submitLabel;
    }
    if (engine::Text* t = title.Get()) t->text = titleText;
    if (engine::Text* t = tapText.Get()) t->text = tapTextText;
}

}  // namespace OrvoPlugin::UI::Feedback
