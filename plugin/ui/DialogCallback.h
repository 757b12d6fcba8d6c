#pragma once
// The answer path of a native dialog: a proxy implementing "com.orvo.bridge.AlertViewCallback"
// that the native plug-in calls back through "onButtonTapped".
//
// The native side may call it on a thread of its own. The tap is logged there ("Button tapped: "
// + btn); the handler then runs on the engine's main thread, early in a later frame
// (engine::MainThread::Post), because handlers touch scene objects. The handler is held in two
// ways that keep a late answer harmless:
//  - by value: a copy travels to the main thread, so nothing points into the caller's frame;
//  - tied to the app start it was made in: a report that arrives after a new start is dropped.
// A handler that captures a component should be wrapped with Guarded(component, ...), so an
// answer that comes after the component was destroyed does nothing.
//
// The callback keeps no state beyond its handler, which is fixed at construction: no locking.
#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "sdk/android/JavaProxy.h"

namespace OrvoPlugin::UI {

/// Receives the string that identifies the tapped button (its title, with the desktop plug-in).
using AlertHandler = std::function<void(const std::string&)>;

class DialogCallback : public sdk::android::JavaProxy {
  public:
    static constexpr const char* javaInterface = "com.orvo.bridge.AlertViewCallback";

    /// alertHandlerIn may be empty: the tap is then only logged.
    explicit DialogCallback(AlertHandler alertHandlerIn);

    sdk::android::JavaValue Invoke(const std::string& methodName,
                                   const std::vector<sdk::android::JavaValue>& args) override;

    /// What "onButtonTapped" does; callable from any thread.
    void onButtonTapped(const std::string& btn);

    /// Runs handler only while owner still exists (checked on the main thread, when the answer
    /// is delivered).
    static AlertHandler Guarded(engine::Object* owner, AlertHandler handler);

    const AlertHandler alertHandler;

  private:
    int run_;  // the app start this callback was made in
};

}  // namespace OrvoPlugin::UI
