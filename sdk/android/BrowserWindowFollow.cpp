/*
 * Passes moves and size changes of an SDL window on to the web view of the current desktop Java
 * runtime, and ignores other events.
 */
#include "sdk/android/BrowserWindowFollow.h"

#include <SDL.h>

#include "engine/platform/PlatformEvent.h"
#include "sdk/android/DesktopJavaRuntime.h"
#include "sdk/android/DesktopOrvoPlugin.h"
#include "sdk/android/DesktopWebView.h"

namespace sdk::android {

void BrowserWindowFollow::OnEvent(const engine::PlatformEvent& platformEvent) {
    const SDL_Event& event = platformEvent.sdl;
    if (event.type != SDL_WINDOWEVENT) return;
    const auto what = event.window.event;
    if (what != SDL_WINDOWEVENT_MOVED && what != SDL_WINDOWEVENT_SIZE_CHANGED) return;
    auto runtime = DesktopJavaRuntime::Current();
    // Runtime, plug-in and view may each be absent; the event is then dropped without effect.
    auto plugin = runtime ? runtime->orvoPlugin() : nullptr;
    if (auto view = plugin ? plugin->webView() : nullptr) view->Follow(DesktopWebView::GameWindowGeometry());
}

}  // namespace sdk::android
