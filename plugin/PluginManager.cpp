#include "plugin/PluginManager.h"

#include "plugin/AssetManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/StaticResets.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/OrvoPluginConfig.h"
#include "plugin/ui/UIManager.h"
#include "plugin/PluginResources.h"
#include "plugin/ads/AdManager.h"
#include "plugin/localization/LocalizationManager.h"
#include "plugin/moreapps/MoreAppsThumb.h"
#include "plugin/webview/WebViewManager.h"
#include "sdk/ads/AdsPackage.h"

#if __has_include("engine/ui/Canvas.h")
#include "engine/ui/Canvas.h"
#define KESTRUN_HAS_CANVAS 1
#endif

namespace OrvoPlugin {

namespace {
// A weak reference: a hub deleted at engine shutdown reads as "no hub" rather than dangling.
engine::WeakRef<PluginManager> g_instance;
bool g_isDebugBuild = false;
PluginManager::LogSink g_logSink;

KESTRUN_STATIC_RESET(PluginManager, [] {
    g_instance.Reset();
    g_isDebugBuild = engine::Application::isDebugBuild();
    g_logSink = nullptr;
});
}  // namespace

PluginManager::PluginManager() = default;

PluginManager::~PluginManager() {
    ReleaseServices();
}

bool PluginManager::IsDebugBuild() {
    return g_isDebugBuild;
}
void PluginManager::SetIsDebugBuild(bool value) {
    g_isDebugBuild = value;
}
PluginManager* PluginManager::Instance() {
    return g_instance.Get();
}
bool PluginManager::IsReady() {
    return Instance() != nullptr;
}

void PluginManager::Log(const std::string& logMessage) {
    if (g_logSink) g_logSink(logMessage);
}

void PluginManager::SetLogSink(LogSink sink) {
    g_logSink = std::move(sink);
}

void PluginManager::Awake() {
    SetIsDebugBuild(engine::Application::isDebugBuild());
    if (PluginManager* live = Instance(); live && live != this) {
        // The first hub keeps its services and templates; this copy goes before making any.
        engine::Object::Destroy(gameObject());
        return;
    }
    g_instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
    resources_ = GetComponent<PluginResources>();
    CreateServices();
}

// The services in start-up order. Localization reads Resources()->Localization, so resources_
// is set before this runs; each service is stored right after it is made, so a later one may
// reach an earlier one through Instance().
void PluginManager::CreateServices() {
    CreateLocalization();
    _ui = std::make_unique<UI::UIManager>();
    _analytics = std::make_unique<Analytics::AnalyticsManager>();
    CreateAdManager();
    CreateWebViewManager();
    _moreAppsThumb = std::make_unique<MoreApps::MoreAppsThumb>();
}

void PluginManager::CreateLocalization() {
    _localization = std::make_unique<Localization::CSV::LocalizationManager>();
}
void PluginManager::CreateAdManager() {
    _adManager = std::make_unique<Ads::AdManager>();
}
void PluginManager::CreateWebViewManager() {
    _webView = std::make_unique<WebView::WebViewManager>();
}

std::unique_ptr<AssetManager> PluginManager::GetAssetManager(const std::string& uri) const {
    return std::make_unique<AssetManager>(uri);
}

void PluginManager::ResetAdManager() {
    // The new facade subscribes before the old one unsubscribes; each removes only its own
    // listeners.
    _adManager = std::make_unique<Ads::AdManager>();
}

void PluginManager::ReleaseServices() {
    // Reverse start-up order: analytics goes late so that the others' last errors still reach it.
    _moreAppsThumb.reset();
    _webView.reset();
    _adManager.reset();
    _analytics.reset();
    _ui.reset();
    _localization.reset();
}

void PluginManager::Update() {
    if (!_moreAppsThumb || !_moreAppsThumb->moreAppsClose.exchange(false)) return;
    if (webViewClosed.HasListeners()) webViewClosed.Invoke(true);
}

void PluginManager::OnApplicationQuit() {
    // Put every queued analytics record on disk before the scenes are torn down.
    if (_analytics) _analytics->Flush();
}

void PluginManager::RunAsRoutine(std::function<void()> action) {
    StartRoutine(ActionRoutine(std::move(action)));
}

engine::Routine PluginManager::ActionRoutine(std::function<void()> action) {
    action();
    co_await engine::NextFrame();
}

engine::Canvas* PluginManager::FetchCanvas() {
#ifdef KESTRUN_HAS_CANVAS
    engine::Engine* eng = engine::Engine::CurrentOrNull();
    if (!eng) return nullptr;
    for (engine::Scene* scene : eng->loadedScenes())
        for (engine::GameObject* go : scene->AllObjects()) {
            if (go->IsDestroyRequested() || !go->activeInHierarchy()) continue;
            // The ads' own canvases (banner, full-screen ad) are not the game's UI.
            if (sdk::ads::AdsPackage::IsPackageObject(go)) continue;
            if (auto* canvas = go->GetComponent<engine::Canvas>()) return canvas;
        }
#endif
    return nullptr;
}

engine::GameObject* PluginManager::CreateHubObject(engine::Scene& scene) {
    engine::Engine::BuildScope scope;
    engine::GameObject* go = scene.CreateGameObject("PluginManager");
    auto* resources = go->AddComponent<PluginResources>();
    resources->Localization = engine::Resources::LoadText(OrvoPluginConfig::LOCALIZATION_FILE()).value_or("");
    go->AddComponent<PluginManager>();
    return go;
}

}  // namespace OrvoPlugin
