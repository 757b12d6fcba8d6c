#pragma once
// The in-app browser's bridge to the native plug-in: each operation is one call, without result,
// on the plug-in instance (NativePluginManager::PluginInstance). A call that takes a callback
// passes a new WebViewCallback; the native side holds it for as long as it needs it.
//
// No state. Nothing is caught: a JavaException raised by the native side ends the operation and
// reaches the caller. Any thread: the redirect function may close the view from the
// browser's thread.
#include <cstdint>
#include <string>

#include "plugin/webview/WebViewCallback.h"

namespace OrvoPlugin::WebView {

class AndroidWV {
  public:
    /// "loadWebView"(String url, int pixelShift, WebViewCallback): loads url into a view that is
    /// not shown yet; every address the view is about to open is first offered to redir.
    void loadWebView(const std::string& url, int32_t pixelShift, RedirectFunction redir);
    /// "displayWebView"(): shows the loaded view over the game.
    void displayWebView();
    /// "closeWebView"(): removes the view from the screen.
    void closeWebView();
    /// "showBrowserView"(String webURL, int pixelScale, WebViewCallback).
    void openWebView(const std::string& webURL, int32_t pixelScale, RedirectFunction redir);
    /// "closeBrowserView"(WebViewCallback made with closeBrowserHandler).
    void closeWebView(CloseBrowserHandler closeBrowserHandler);
};

}  // namespace OrvoPlugin::WebView
