/*
 * Forwards each call to the bridge it holds, fixing the pixel shift at 0 for every page loaded.
 */
#include "plugin/webview/WebViewManager.h"

namespace OrvoPlugin::WebView {

void WebViewManager::loadWebView(const std::string& webURL, RedirectFunction redir) {
    webView.loadWebView(webURL, 0, std::move(redir));
}

void WebViewManager::displayWebView() {
    webView.displayWebView();
}

void WebViewManager::closeWebView() {
    webView.closeWebView();
}

}  // namespace OrvoPlugin::WebView
