/*
 * Turns a call from Java into a handler call on the engine's main thread. Invoke picks out the
 * tap, and onButtonTapped posts a closure holding the handler, the button string and the run
 * number, so the closure reads nothing from the callback object when it runs.
 */
#include "plugin/ui/DialogCallback.h"

#include <atomic>

#include "engine/Debug.h"
#include "engine/MainThread.h"
#include "engine/StaticResets.h"

namespace OrvoPlugin::UI {

namespace {
std::atomic<int> g_run{0};
}  // namespace

// A callback made while g_run is 0 keeps 0 in run_; after one reset g_run is 1, the two differ and
// its late answer is dropped.
KESTRUN_STATIC_RESET(UIDialogCallbackRun, [] { ++g_run; });

DialogCallback::DialogCallback(AlertHandler alertHandlerIn)
    : sdk::android::JavaProxy(javaInterface), alertHandler(std::move(alertHandlerIn)), run_(g_run.load()) {}

sdk::android::JavaValue DialogCallback::Invoke(const std::string& methodName,
                                               const std::vector<sdk::android::JavaValue>& args) {
    if (methodName == "onButtonTapped") {
        RequireArgs(methodName, args, {sdk::android::JavaType::String});
        // A Java null reaches the handler as an empty string.
        onButtonTapped(args[0].isNull() ? std::string() : args[0].AsString());
        return {};
    }
    return JavaProxy::Invoke(methodName, args);
}

void DialogCallback::onButtonTapped(const std::string& btn) {
    engine::Debug::Log("Button tapped: " + btn);
    if (!alertHandler) return;
    engine::MainThread::Post([handler = alertHandler, btn, run = run_] {
        if (run != g_run.load()) {
            engine::Debug::LogDebug("A dialog answer from an earlier app start was dropped");
            return;
        }
        handler(btn);
    });
}

AlertHandler DialogCallback::Guarded(engine::Object* owner, AlertHandler handler) {
    return [owner = engine::WeakRef<engine::Object>(owner),
            handler = std::move(handler)](const std::string& btn) {
        if (!owner) {
            engine::Debug::LogDebug("A dialog answer for a destroyed object was dropped");
            return;
        }
        if (handler) handler(btn);
    };
}

}  // namespace OrvoPlugin::UI
