#pragma once
// The plug-in's single front for dialogs. The service hub makes one at start-up and keeps it for
// the process. It covers the native dialogs (alert, consent, consent update, e-mail), passed
// through the Android bridge `ui`, the parental-gate request, which passes at once, and the
// in-engine rate-us dialogs and feedback form.
//
// Failures are not raised to the player: a missing argument is reported on the error log and
// nothing is shown (the handler is then never called). What the native side raises (JavaException)
// reaches the caller. Main thread only; handlers run on the main thread (see DialogCallback).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plugin/ui/AndroidUI.h"
#include "plugin/ui/DialogCallback.h"

namespace OrvoPlugin::UI {

class UIManager {
  public:
    UIManager() = default;

    /// A native alert: title, message and one button per element of buttons (in order); the tapped
    /// button is reported to handler. Without buttons: error log "Alert requires at least 1 button".
    void showDialog(const std::string& title, const std::string& message,
                    const std::vector<std::string>& buttons, AlertHandler handler);
    /// The parental gate: calls handler(true) before returning; num1 and num2 are not read.
    void showParentalDialog(int32_t num1, int32_t num2, const std::function<void(bool)>& handler);
    /// The native consent dialog with the terms-of-service and privacy-policy addresses.
    void showConsentDialog(const std::string& serviceUrl, const std::string& privacyUrl,
                           AlertHandler handler);
    /// The native dialog for changing an earlier consent, with an address and the current status.
    void showConsentUpdateDialog(const std::string& url, const std::string& status, AlertHandler handler);
    /// Hands an e-mail to the native side; no argument is tested here.
    void SendEmail(const std::string& body, const std::string& subject, const std::string& sendTo);

    // In-engine dialogs, copies of the hub's templates (PluginResources) with texts from the
    // localization. Nothing opens when the template is missing.
    /// The simple rate-us dialog; requestNative is not read.
    void ShowRateUsDialog(std::function<void(bool)> handler, bool requestNative = false);
    /// The star-rating dialog.
    void ShowRateUsWithFeedback(std::function<void(bool)> handler);
    /// The feedback form, when the device can reach the internet; otherwise nothing.
    void ShowFeedbackDialog();

    AndroidUI ui;
};

}  // namespace OrvoPlugin::UI
