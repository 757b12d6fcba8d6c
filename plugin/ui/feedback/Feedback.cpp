/*
 * Collects the typed text and device facts into a form, posts it and reflects the outcome in the
 * dialog. Send starts the work and Request finishes it after the reply; they share sending_, which
 * is true exactly from the start of a post until its reply has been handled. The linked widgets
 * are looked up at each use and skipped when gone.
 */
#include "plugin/ui/feedback/Feedback.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/SystemInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "plugin/OrvoPluginConfig.h"
#include "plugin/ui/DialogTexts.h"

namespace OrvoPlugin::UI::Feedback {

using engine::SystemInfo;

std::string Feedback::MessageBody(const std::string& typed) {
    // The user's words come first, set off from the facts by two blank lines. Both memory sizes
    // are printed as the engine reports them, with no conversion before the "MB" label.
    return typed + "\n\n\nApp Name - " + engine::Application::productName() + "\nDevice Model - " +
           SystemInfo::deviceModel() + "\nDevice Type - " + SystemInfo::deviceType() +
           "\nOperating System - " + SystemInfo::operatingSystem() + "\nSystem Memory Size - " +
           std::to_string(SystemInfo::systemMemorySize()) + " MB\nProcessor Type - " +
           SystemInfo::processorType() + "\nGraphics Device Name - " + SystemInfo::graphicsDeviceName() +
           "\nGraphics Memory Size - " + std::to_string(SystemInfo::graphicsMemorySize()) + " MB";
}

engine::WebForm Feedback::Form(const std::string& typed) {
    engine::WebForm form;
    form.AddField("message", MessageBody(typed));
    form.AddField("mail", OrvoPluginConfig::FEEDBACK_MAIL());
    return form;
}

void Feedback::Send() {
    engine::InputField* field = feedback.Get();
    const std::string typed = field ? field->text() : "";
    // The flag refuses a second post even if Send is reached some way other than the disabled
    // button.
    if (typed.empty() || sending_) return;
    sending_ = true;
    if (engine::Button* b = send.Get()) b->interactable = false;
    if (engine::Text* t = status.Get()) t->text = DialogTexts::Get(DialogTexts::kFeedbackSending);
    // The body is built here from the text read above, so edits made while the post runs are not
    // sent.
    auto www = std::make_shared<engine::WebRequest>(
        engine::WebRequest::Post(OrvoPluginConfig::FEEDBACK_URL(), Form(typed)));
    StartRoutine(Request(std::move(www)));
}

// The shared pointer is taken by value so that the routine's own frame keeps the request alive
// across the wait.
engine::Routine Feedback::Request(std::shared_ptr<engine::WebRequest> www) {
    co_await www->SendWebRequest();
    // Cleared for both outcomes; left set after a failure, it would make Send refuse the retry.
    sending_ = false;
    if (!www->error()) {
        engine::Object::Destroy(gameObject());
        // Leaves before the lines below, which update widgets of the form just destroyed.
        co_return;
    }
    engine::Debug::LogWarning("Feedback: sending failed: " + *www->error());
    if (engine::Text* t = status.Get()) t->text = DialogTexts::Get(DialogTexts::kFeedbackFailed);
    if (engine::Button* b = send.Get()) b->interactable = true;
}

void Feedback::Close() {
    engine::Object::Destroy(gameObject());
}

}  // namespace OrvoPlugin::UI::Feedback
