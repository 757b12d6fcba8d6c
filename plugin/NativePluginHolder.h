#pragma once
// What the holders of the publisher's native plug-in have in common: the handle of the Java class
// "com.orvo.bridge.OrvoPlugin" and of its instance. The dialog side (OrvoPlugin::UI) and the
// in-app browser (OrvoPlugin::WebView) each have a NativePluginManager that derives from
// NativePluginHolder<itself, ...>, so each keeps a pair of its own: the two never share handles.
//
// Both handles are made on first use and kept for the run; Reset, which every app start runs (each
// holder registers it with engine::StaticResets), forgets them, so each run sets "mainActivity"
// once and asks for the instance once. Errors from
// the Java side (JavaException) reach the caller; a failed first use keeps nothing, so the next
// call tries again. `Mutex` guards the handles: NoLock for a holder used on the main thread only,
// a recursive mutex (PluginInstance sets up PluginClass under it) for one called from any thread.
#include <mutex>
#include <optional>
#include <string>

#include "engine/StaticResets.h"
#include "sdk/android/AndroidPlayer.h"
#include "sdk/android/JavaClass.h"
#include "sdk/android/JavaObject.h"

namespace OrvoPlugin {

/// The lock of a holder used on one thread only.
struct NoLock {
    void lock() {}
    void unlock() {}
};

template <class Holder, class Mutex = NoLock>
class NativePluginHolder {
  public:
    static inline const std::string packageName = "com.orvo.bridge";
    static inline const std::string pluginName = "com.orvo.bridge.OrvoPlugin";

    /// The class "com.orvo.bridge.OrvoPlugin"; on first use its static "mainActivity" is set to
    /// the engine's current activity.
    static const sdk::android::JavaClass& PluginClass() {
        (void)resetAtEveryAppStart_;  // the use that makes this holder register its reset
        std::lock_guard lock(mutex_);
        if (!_pluginClass) {
            sdk::android::JavaClass cls(pluginName);
            cls.SetStatic("mainActivity", sdk::android::AndroidPlayer::currentActivity());
            // Kept only once the activity is in place, so a failure is retried rather than remembered.
            _pluginClass = std::move(cls);
        }
        return *_pluginClass;
    }

    /// The plug-in instance, from the class's static "getInstance" on first use.
    static const sdk::android::JavaObject& PluginInstance() {
        std::lock_guard lock(mutex_);
        if (_pluginInstance.isNull())
            _pluginInstance = PluginClass().CallStatic<sdk::android::JavaObject>("getInstance");
        return _pluginInstance;
    }

    /// Forgets both handles (run at every app start).
    static void Reset() {
        std::lock_guard lock(mutex_);
        _pluginClass.reset();
        _pluginInstance = sdk::android::JavaObject();
    }

  private:
    static inline std::optional<sdk::android::JavaClass> _pluginClass;
    static inline sdk::android::JavaObject _pluginInstance;
    static inline Mutex mutex_;
    static inline const bool resetAtEveryAppStart_ = (engine::StaticResets::Register([] { Reset(); }), true);
};

}  // namespace OrvoPlugin
