#pragma once
// Holder of the native plug-in's Java class and instance for the in-app browser. (The dialog
// side keeps its own pair in OrvoPlugin::UI; the two never share handles.)
//
// Both handles are made at the first native call of the browser side and kept for the run; every
// app start forgets them, so each run sets "mainActivity" once and asks for the instance once.
// Safe from any thread: a redirect function, which runs on the browser's thread, may ask for the
// view to be closed. The handles are set up under a lock and never change until the next app
// start. Errors from the Java side (JavaException) reach the caller; a failed first use keeps
// nothing, so the next call tries again.
#include <mutex>
#include <optional>
#include <string>

#include "sdk/android/JavaClass.h"
#include "sdk/android/JavaObject.h"

namespace OrvoPlugin::WebView {

class NativePluginManager {
  public:
    static inline const std::string packageName = "com.orvo.bridge";
    static inline const std::string pluginName = "com.orvo.bridge.OrvoPlugin";

    /// The class "com.orvo.bridge.OrvoPlugin"; on first use its static "mainActivity" is set to
    /// the engine's current activity.
    static const sdk::android::JavaClass& PluginClass();
    /// The plug-in instance, from the class's static "getInstance" on first use.
    static const sdk::android::JavaObject& PluginInstance();

    /// Forgets both handles (run at every app start).
    static void Reset();

  private:
    static std::optional<sdk::android::JavaClass> _pluginClass;
    static sdk::android::JavaObject _pluginInstance;
    static std::recursive_mutex mutex_;  // PluginInstance sets up PluginClass under it
};

}  // namespace OrvoPlugin::WebView
