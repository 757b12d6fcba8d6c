#include "plugin/ui/UIManager.h"

#include "engine/Debug.h"

namespace OrvoPlugin::UI {

void UIManager::showDialog(const std::string& title, const std::string& message,
                           const std::vector<std::string>& buttons, AlertHandler handler) {
    if (buttons.empty()) {
        engine::Debug::LogError("Alert requires at least 1 button");
        return;
    }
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

}  // namespace OrvoPlugin::UI
