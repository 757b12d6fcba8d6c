#pragma once
// The star-rating dialog: the user taps one of the template's stars and submits. Four stars or
// more open the app's page on the web store and tell the handler true; fewer tell it false and
// open nothing. The feedback button opens the feedback form instead (handler: false); the area
// behind the dialog closes it and tells nothing. The two buttons stay as the template made them
// (not interactable) until the first star tap enables them and paints their labels enabledColor.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/render/Sprite.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace OrvoPlugin::UI::Feedback {

class RateUs : public engine::Behaviour {
  public:
    /// The star images, left to right (template).
    std::vector<engine::WeakRef<engine::Image>> stars;
    engine::SpritePtr hollowStar, ratedStar;
    engine::WeakRef<engine::Button> feedback, submit;
    engine::WeakRef<engine::Text> title, tapText;
    /// Label colour of the two buttons once enabled: 29, 132, 83.
    engine::Color enabledColor{0.1137255f, 0.5176471f, 0.3254902f, 1};
    bool alreadyEnabled = false;
    /// Stars chosen; 0 until a star is tapped.
    int starsGiven = 0;
    engine::WeakRef<engine::Text> feedbackText, submitText;
    std::function<void(bool)> handler;

    /// Bound to each star with its 0-based position; a position beyond the stars is ignored.
    void Star(int index);
    void Submit();
    void Feedback();
    /// Bound to the area behind the dialog.
    void Background();
    /// Opens the store page and tells the handler true.
    void Rate();
    void EnableButtons();
    void SetButtonText(const std::string& titleText, const std::string& tapTextText,
                       const std::string& feedbackLabel, const std::string& submitLabel,
                       std::function<void(bool)> handlerIn);

  private:
    void Close();
    bool closed_ = false;
};

}  // namespace OrvoPlugin::UI::Feedback
