/*
 * Checks the arguments of the native dialogs before passing them to ui, and builds the rate-us
 * dialogs by copying a template, finding its component and filling it. The two paths treat
 * problems differently: a rejected argument is logged, while a missing hub, template or component
 * ends the call silently. In both cases the handler is not called, so a caller must not depend on
 * getting an answer. The file-local helpers look up the hub on each call and tolerate its absence.
 */
#include "plugin/ui/UIManager.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/platform/SystemInfo.h"
#include "plugin/PluginManager.h"
#include "plugin/PluginResources.h"
#include "plugin/localization/LocalizationManager.h"
#include "plugin/ui/feedback/RateUs.h"
#include "plugin/ui/rateus/RateUsDialog.h"

namespace OrvoPlugin::UI {

void UIManager::showDialog(const std::string& title, const std::string& message,
                           const std::vector<std::string>& buttons, AlertHandler handler) {
    if (buttons.empty()) {
        engine::Debug::LogError("Alert requires at least 1 button");
        return;
    }
    // The native side gets one flat list: title at 0, message at 1, buttons from 2 on. Two buttons
    // therefore make four strings, which is why the reserve adds 2.
    std::vector<std::string> strings;
    strings.reserve(buttons.size() + 2);
    strings.push_back(title);
    strings.push_back(message);
    strings.insert(strings.end(), buttons.begin(), buttons.end());
    ui.showDialog(strings, std::move(handler));
}

void UIManager::showParentalDialog(int32_t /*num1*/, int32_t /*num2*/,
                                   const std::function<void(bool)>& handler) {
    if (!handler) {
        // A caller error; it is reported instead of being thrown at the frame.
        engine::Debug::LogError("showParentalDialog requires a handler");
        return;
    }
    handler(true);
}

void UIManager::showConsentDialog(const std::string& serviceUrl, const std::string& privacyUrl,
                                  AlertHandler handler) {
    // The addresses are tested in turn, so when both are empty only the service one is reported.
    if (serviceUrl.empty()) {
        engine::Debug::LogError("Consent alert requires a service url string!");
        return;
    }
    if (privacyUrl.empty()) {
        engine::Debug::LogError("Consent alert requires a privacy url string!");
        return;
    }
    ui.showConsentDialog(serviceUrl, privacyUrl, std::move(handler));
}

void UIManager::showConsentUpdateDialog(const std::string& url, const std::string& status,
                                        AlertHandler handler) {
    if (url.empty()) {
        engine::Debug::LogError("Consent alert requires a url string!");
        return;
    }
    if (status.empty()) {
        engine::Debug::LogError("Consent alert requires a status string!");
        return;
    }
    ui.showConsentUpdateDialog(url, status, std::move(handler));
}

void UIManager::SendEmail(const std::string& body, const std::string& subject, const std::string& sendTo) {
    ui.sendEmail(body, subject, sendTo);
}

namespace {
PluginResources* Resources() {
    PluginManager* hub = PluginManager::Instance();
    return hub ? hub->Resources() : nullptr;
}

// Falls back to defValue when the hub or its localization is absent, so the dialogs still get
// readable labels.
std::string Text(const std::string& id, const std::string& defValue) {
    PluginManager* hub = PluginManager::Instance();
    auto* localization = hub ? hub->localization() : nullptr;
    return localization ? localization->GetText(id, defValue) : defValue;
}
}  // namespace

void UIManager::ShowRateUsDialog(std::function<void(bool)> handler, bool /*requestNative*/) {
    PluginResources* resources = Resources();
    // A null at any step of this chain carries through to the single test of dialog below.
    engine::GameObject* copy = resources ? PluginResources::Copy(resources->RateUsDialog) : nullptr;
    auto* dialog = copy ? copy->GetComponent<RateUs::RateUsDialog>() : nullptr;
    if (!dialog) return;
    dialog->SetButtonText(Text("ok", "Ok"), Text("later", "Later"));
    // The handler is stored in the copy, which outlives this call; the answer comes when the user
    // taps.
    dialog->handler = std::move(handler);
}

void UIManager::ShowRateUsWithFeedback(std::function<void(bool)> handler) {
    PluginResources* resources = Resources();
    engine::GameObject* copy = resources ? PluginResources::Copy(resources->RateUsStar) : nullptr;
    auto* dialog = copy ? copy->GetComponent<Feedback::RateUs>() : nullptr;
    if (!dialog) return;
    const std::string submit = Text("ok", "OK");
    const std::string feedback = Text("feedback", "FEEDBACK");
    // The product name is joined on in code, so a translation of "enjoy" must read well before it:
    // a product called Foo gives "Enjoying Foo?".
    const std::string heading = Text("enjoy", "Enjoying") + " " + engine::Application::productName() + "?";
    const std::string tap = Text("tap_text", "Tap a star to rate it on the store.");
    dialog->SetButtonText(heading, tap, feedback, submit, std::move(handler));
}

void UIManager::ShowFeedbackDialog() {
    // Tested before copying, so an offline user gets no form at all. The form handles a connection
    // lost later, by reporting the failed post.
    if (engine::SystemInfo::internetReachability() == engine::NetworkReachability::NotReachable) return;
    if (PluginResources* resources = Resources()) PluginResources::Copy(resources->Feedback);
}

}  // namespace OrvoPlugin::UI
