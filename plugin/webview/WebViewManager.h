#pragma once
// The in-app browser facade that the service hub owns (its `webView`): the more-apps display
// preloads a promotional page with it when it shows a thumbnail, shows the page when the
// thumbnail is tapped and closes it when the page hands an address back.
//
// Made with the hub, together with its bridge, and kept for the process. Errors of the native
// side reach the caller. Callable from the browser's thread too (a redirect function closing the
// view), like the bridge below it.
#include <string>

#include "plugin/webview/AndroidWV.h"

namespace OrvoPlugin::WebView {

class WebViewManager {
  public:
    /// Preloads webURL in a hidden view, pixel shift 0; redir decides about every address the
    /// view is about to open (it is called on the native side's thread).
    void loadWebView(const std::string& webURL, RedirectFunction redir);
    /// Shows the preloaded page.
    void displayWebView();
    /// Closes the browser.
    void closeWebView();

    AndroidWV webView;
};

}  // namespace OrvoPlugin::WebView
