#pragma once
// An in-engine stand-in for the browser view: a hidden full-screen cyan panel on the scene's
// "Canvas", shown by OpenWebView; CloseWebView asks for it to go away, and the next frame hides it
// and raises webViewClosed(true).
//
// CreatePanel runs when the component is created (Awake). Without an object "Canvas" carrying a
// canvas no panel is built, and showing or hiding then has nothing to act on; the close request
// is still reported.
//
// CloseWebView only sets a flag, so it may be called from any thread; the rest runs on the main
// thread. Several requests between two frames give one event.
#include <atomic>

#include "engine/Component.h"
#include "engine/Object.h"
#include "plugin/WebViewClosedEvent.h"

namespace engine {
class Canvas;
class GameObject;
}  // namespace engine

namespace OrvoPlugin::WebView {

class WebViewUI : public engine::Behaviour {
  public:
    /// Builds the hidden panel "WebPanel" over the whole canvas.
    void CreatePanel();
    /// Shows the panel.
    void OpenWebView();
    /// Requests the close; handled on the next frame.
    void CloseWebView();

    void Awake() override;
    void Update() override;

    /// Weak: the canvas and its panel belong to the scene and may go before this component.
    engine::WeakRef<engine::Canvas> canvas;
    engine::WeakRef<engine::GameObject> webPanel;
    std::atomic<bool> webViewClose{false};
    /// Raised with true on the main thread when a close request has been handled.
    WebViewClosedEvent webViewClosed;
};

}  // namespace OrvoPlugin::WebView
