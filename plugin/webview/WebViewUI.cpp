#include "plugin/webview/WebViewUI.h"

#include "engine/GameObject.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace OrvoPlugin::WebView {

void WebViewUI::Awake() {
    CreatePanel();
}

void WebViewUI::CreatePanel() {
    engine::GameObject* host = engine::GameObject::Find("Canvas");
    engine::Canvas* found = host ? host->GetComponent<engine::Canvas>() : nullptr;
    canvas = found;
    if (!found) return;

    engine::RectTransform* rt = engine::RectTransform::Create("WebPanel", found->transform());
    engine::GameObject* panel = rt->gameObject();
    webPanel = panel;
    auto* image = panel->AddComponent<engine::Image>();
    // Components beyond 1 are clamped when drawn: this shows as opaque cyan.
    image->color = engine::Color(0, 243, 255, 255);

    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetAnchoredPosition({0, 0});
    rt->SetSizeDelta(
        {static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())});
    // The offsets win over the size above: the panel covers the canvas exactly.
    rt->SetOffsetMin({0, 0});
    rt->SetOffsetMax({0, 0});
    panel->SetActive(false);
}

void WebViewUI::OpenWebView() {
    if (webPanel) webPanel->SetActive(true);
}

void WebViewUI::CloseWebView() {
    webViewClose.store(true);
}

void WebViewUI::Update() {
    // Taken and cleared in one step, so a request made meanwhile from another thread is kept
    // for the next frame rather than lost.
    if (!webViewClose.exchange(false)) return;
    if (webPanel) webPanel->SetActive(false);
    if (webViewClosed.HasListeners()) webViewClosed.Invoke(true);
}

}  // namespace OrvoPlugin::WebView
