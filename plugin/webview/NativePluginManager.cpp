/*
 * Creates the Java class and instance handles on first use and keeps them until Reset.
 * PluginInstance goes through PluginClass, so the activity is in place before getInstance runs.
 */
#include "plugin/webview/NativePluginManager.h"

#include "engine/StaticResets.h"
#include "sdk/android/AndroidPlayer.h"

namespace OrvoPlugin::WebView {

std::optional<sdk::android::JavaClass> NativePluginManager::_pluginClass;
sdk::android::JavaObject NativePluginManager::_pluginInstance;
// Recursive because PluginInstance calls PluginClass while already holding it; a plain mutex would
// deadlock there.
std::recursive_mutex NativePluginManager::mutex_;

KESTRUN_STATIC_RESET(WebViewNativePluginManager, [] { NativePluginManager::Reset(); });

const sdk::android::JavaClass& NativePluginManager::PluginClass() {
    std::lock_guard lock(mutex_);
    if (!_pluginClass) {
        sdk::android::JavaClass cls(pluginName);
        cls.SetStatic("mainActivity", sdk::android::AndroidPlayer::currentActivity());
        // Kept only once the activity is in place, so a failure is retried rather than remembered.
        _pluginClass = std::move(cls);
    }
    return *_pluginClass;
}

const sdk::android::JavaObject& NativePluginManager::PluginInstance() {
    std::lock_guard lock(mutex_);
    // A null answer from getInstance is not remembered: the next call finds the handle still null
    // and asks again.
    if (_pluginInstance.isNull())
        _pluginInstance = PluginClass().CallStatic<sdk::android::JavaObject>("getInstance");
    return _pluginInstance;
}

void NativePluginManager::Reset() {
    std::lock_guard lock(mutex_);
    _pluginClass.reset();
    _pluginInstance = sdk::android::JavaObject();
}

}  // namespace OrvoPlugin::WebView
