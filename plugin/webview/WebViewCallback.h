#pragma once
// The browser's way back into the app: a proxy implementing "com.orvo.bridge.WebViewCallback"
// that the native plug-in calls by name.
//
//   String redirectURL(String url)   asked before the view opens url: the answer is the address to
//                                    go on with, or null when the app takes the address over (the
//                                    view then stays where it is);
//   void closeBrowserView(int result) a browser view was closed.
//
// The native side may call both on a thread of its own while the game runs. redirectURL logs
// "Redirecting to " + url there and calls `redirect` on that same thread, so a redirect function
// only sets plain (atomic or locked) fields and leaves scene work to the main thread. The close
// handler is also called on the native thread.
//
// `redirect` is set by the bridge right after construction, before the callback is handed to the
// native side, and not changed afterwards: the hand-over publishes it, no locking is needed.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sdk/android/JavaProxy.h"

namespace OrvoPlugin::WebView {

/// Decides about one address the browser is about to open: the address to go on with, or
/// std::nullopt (Java's null) to keep the view from opening it.
using RedirectFunction = std::function<std::optional<std::string>(const std::string& url)>;
/// Receives the result code of a closed browser view.
using CloseBrowserHandler = std::function<void(int32_t result)>;

class WebViewCallback : public sdk::android::JavaProxy {
  public:
    static constexpr const char* javaInterface = "com.orvo.bridge.WebViewCallback";

    /// closeBrowserHandlerIn may be empty: "closeBrowserView" then does nothing.
    explicit WebViewCallback(CloseBrowserHandler closeBrowserHandlerIn = nullptr);

    sdk::android::JavaValue Invoke(const std::string& methodName,
                                   const std::vector<sdk::android::JavaValue>& args) override;

    /// What "redirectURL" answers: redirect(url), or url unchanged when no redirect is set.
    std::optional<std::string> redirectURL(const std::string& url) const;
    /// What "closeBrowserView" does: closeBrowserHandler(result) when one is set.
    void closeBrowserView(int32_t result) const;

    const CloseBrowserHandler closeBrowserHandler;
    RedirectFunction redirect;
};

}  // namespace OrvoPlugin::WebView
