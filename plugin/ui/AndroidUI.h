#pragma once
// The dialog manager's bridge to the native plug-in: each operation is one call, without result,
// on the plug-in instance (NativePluginManager::PluginInstance). Calls that take a handler pass a
// new DialogCallback made with it; the native side holds it as long as it needs it.
//
// Nothing is caught: a JavaException raised by the native side ends the operation and reaches the
// caller. Main thread only.
#include <string>
#include <vector>

#include "plugin/ui/DialogCallback.h"

namespace OrvoPlugin::UI {

class AndroidUI {
  public:
    /// "showDialog"(String[] strings, AlertViewCallback): title, message, then the button titles.
    void showDialog(const std::vector<std::string>& strings, AlertHandler handler);
    /// "showParentalDialog"(String[] strings, AlertViewCallback).
    void showParentalDialog(const std::vector<std::string>& strings, AlertHandler handler);
    /// "showConsentDialog"(String serviceUrl, String privacyUrl, AlertViewCallback).
    void showConsentDialog(const std::string& serviceUrl, const std::string& privacyUrl,
                           AlertHandler handler);
    /// "showConsentUpdateDialog"(String url, String status, AlertViewCallback).
    void showConsentUpdateDialog(const std::string& url, const std::string& status, AlertHandler handler);
    /// "sendEmail"(String body, String subject, String sendTo); logs "sendEmail android ui" first.
    void sendEmail(const std::string& body, const std::string& subject, const std::string& sendTo);
};

}  // namespace OrvoPlugin::UI
