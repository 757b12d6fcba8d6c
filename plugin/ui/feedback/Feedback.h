#pragma once
// The feedback form: a text field and a send button. Send posts the typed text with a block of
// device facts to the publisher's form handler (FEEDBACK_URL, fields "message" and "mail").
//
// The send button is disabled while the post runs, so one tap posts once. A post that succeeded
// closes the form; one that failed keeps the form and its text, says that sending failed and
// enables the button again, so the player can try again. An empty text sends nothing.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/net/WebForm.h"

namespace engine {
class Button;
class InputField;
class Text;
class WebRequest;
}  // namespace engine

namespace OrvoPlugin::UI::Feedback {

class Feedback : public engine::Behaviour {
  public:
    /// The field the user writes in, and the send button (template).
    engine::WeakRef<engine::InputField> feedback;
    engine::WeakRef<engine::Button> send;
    /// A line that tells how sending goes (template; may be absent).
    engine::WeakRef<engine::Text> status;

    /// Bound to the send button.
    void Send();
    /// Bound to the close button.
    void Close();
    /// Waits for the post to finish, then closes the form or reports the failure.
    engine::Routine Request(std::shared_ptr<engine::WebRequest> www);

    /// The message body: the typed text, then the app's name and the device facts.
    static std::string MessageBody(const std::string& typed);
    /// The form sent for a typed text.
    static engine::WebForm Form(const std::string& typed);

    bool sending() const { return sending_; }

  private:
    bool sending_ = false;
};

}  // namespace OrvoPlugin::UI::Feedback
