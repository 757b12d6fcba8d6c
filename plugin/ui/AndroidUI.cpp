/*
 * Forwards the plug-in's native dialog and e-mail requests to Java. The dialog methods wrap their
 * handler in a fresh DialogCallback, which carries the tapped button back later, so these calls
 * return no answer themselves. Arguments go through unchecked, and the object keeps no state
 * between calls.
 */
#include "plugin/ui/AndroidUI.h"

#include <memory>

#include "engine/Debug.h"
#include "plugin/ui/NativePluginManager.h"

namespace OrvoPlugin::UI {

void AndroidUI::showDialog(const std::vector<std::string>& strings, AlertHandler handler) {
    // The Java method is chosen by this string at run time, so a rename on one side only still
    // compiles here and fails when called.
    NativePluginManager::PluginInstance().Call<void>("showDialog", strings,
                                                     std::make_shared<DialogCallback>(std::move(handler)));
}

void AndroidUI::showParentalDialog(const std::vector<std::string>& strings, AlertHandler handler) {
    NativePluginManager::PluginInstance().Call<void>("showParentalDialog", strings,
                                                     std::make_shared<DialogCallback>(std::move(handler)));
}

void AndroidUI::showConsentDialog(const std::string& serviceUrl, const std::string& privacyUrl,
                                  AlertHandler handler) {
    NativePluginManager::PluginInstance().Call<void>("showConsentDialog", serviceUrl, privacyUrl,
                                                     std::make_shared<DialogCallback>(std::move(handler)));
}

void AndroidUI::showConsentUpdateDialog(const std::string& url, const std::string& status,
                                        AlertHandler handler) {
    NativePluginManager::PluginInstance().Call<void>("showConsentUpdateDialog", url, status,
                                                     std::make_shared<DialogCallback>(std::move(handler)));
}

void AndroidUI::sendEmail(const std::string& body, const std::string& subject, const std::string& sendTo) {
    engine::Debug::Log("sendEmail android ui");
    // All three arguments are strings: a swapped order would compile and send the wrong text to
    // the wrong field.
    NativePluginManager::PluginInstance().Call<void>("sendEmail", body, subject, sendTo);
}

}  // namespace OrvoPlugin::UI
