/*
 * Turns each browser operation into a call by name on the shared plug-in instance, which is
 * fetched anew for every call. The names and the argument order must match the Java side, since
 * the compiler cannot check them. The two opening calls wrap their redirect function in a fresh
 * callback object through WithRedirect.
 */
#include "plugin/webview/AndroidWV.h"

#include <memory>

#include "plugin/webview/NativePluginManager.h"

namespace OrvoPlugin::WebView {

namespace {
std::shared_ptr<WebViewCallback> WithRedirect(RedirectFunction redir) {
    auto callback = std::make_shared<WebViewCallback>();
    if (redir) callback->redirect = std::move(redir);
    return callback;
}
}  // namespace

void AndroidWV::loadWebView(const std::string& url, int32_t pixelShift, RedirectFunction redir) {
    NativePluginManager::PluginInstance().Call<void>("loadWebView", url, pixelShift,
                                                     WithRedirect(std::move(redir)));
}

void AndroidWV::displayWebView() {
    NativePluginManager::PluginInstance().Call<void>("displayWebView");
}

void AndroidWV::closeWebView() {
    NativePluginManager::PluginInstance().Call<void>("closeWebView");
}

void AndroidWV::openWebView(const std::string& webURL, int32_t pixelScale, RedirectFunction redir) {
    NativePluginManager::PluginInstance().Call<void>("showBrowserView", webURL, pixelScale,
                                                     WithRedirect(std::move(redir)));
}

// Unlike the overload without arguments, this calls a different Java method and passes a callback
// that carries only the close handler, with no redirect set.
void AndroidWV::closeWebView(CloseBrowserHandler closeBrowserHandler) {
    NativePluginManager::PluginInstance().Call<void>(
        "closeBrowserView", std::make_shared<WebViewCallback>(std::move(closeBrowserHandler)));
}

}  // namespace OrvoPlugin::WebView
