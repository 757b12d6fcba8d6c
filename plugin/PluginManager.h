#pragma once
// The plug-in's service hub: the one entry point to the publisher's services.
//
// A component on one object of the app's first scene. When it wakes it becomes the process's one
// hub (`Instance`), keeps its object alive across scene loads and creates the services. A hub
// that wakes while another is live destroys its own object at once, before creating anything, so
// loading the first scene again neither duplicates services nor replaces the templates.
//
// The services and the static utilities run their routines on the hub (ActionRoutine), so those
// survive scene changes. Every frame the hub turns the more-apps "browser closed" flag, which may
// be set from a native callback thread, into its webViewClosed event on the main thread.
//
// Everything here runs on the main thread, except webViewClosed Add/Remove, which are safe from
// any thread.
#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "plugin/WebViewClosedEvent.h"

namespace engine {
class Canvas;
class GameObject;
class Scene;
}  // namespace engine

namespace OrvoPlugin {

class PluginResources;
class AssetManager;
namespace UI {
class UIManager;
}
namespace Analytics {
class AnalyticsManager;
}
namespace Ads {
class AdManager;
}
namespace MoreApps {
class MoreAppsThumb;
}
namespace WebView {
class WebViewManager;
}
namespace Localization::CSV {
class LocalizationManager;
}

class PluginManager : public engine::Behaviour {
  public:
    /// Plug-in version.
    static constexpr float version = 1.1f;

    /// Development-build flag, copied from the engine when a hub wakes; the analytics facade
    /// sends nothing while it is true.
    static bool IsDebugBuild();
    static void SetIsDebugBuild(bool value);
    /// The live hub, or nullptr before the first one has woken.
    static PluginManager* Instance();
    static bool IsReady();

    /// The PluginResources component of the hub's own object.
    PluginResources* Resources() const { return resources_; }

    // Services, owned by the hub for as long as it lives.
    Analytics::AnalyticsManager* analytics() const { return _analytics.get(); }
    UI::UIManager* ui() const { return _ui.get(); }
    /// The in-app browser facade (preload, show and close a promotional page).
    WebView::WebViewManager* webView() const { return _webView.get(); }
    /// The more-apps manager: feed, rotation and cached icons.
    MoreApps::MoreAppsThumb* moreAppsThumb() const { return _moreAppsThumb.get(); }
    /// Texts, fonts and sprites by identifier; made first, so every later service can use it.
    Localization::CSV::LocalizationManager* localization() const { return _localization.get(); }
    /// The ads facade; ResetAdManager replaces it.
    Ads::AdManager* adManager() const { return _adManager.get(); }

    /// Replaces the ads facade by a newly built one (used after the personalised-ads choice
    /// changed): the package starts again, the banner shows again, and the old facade, deleted
    /// here, hears no more ad events.
    void ResetAdManager();

    /// A new asset-bundle manager for the base address `uri`; the hub does not keep it.
    std::unique_ptr<AssetManager> GetAssetManager(const std::string& uri) const;

    /// Raised with true on the main thread when the more-apps browser has closed; several
    /// closings between two frames raise it once.
    WebViewClosedEvent webViewClosed;

    /// The plug-in's diagnostic sink: it discards the message unless a sink is installed.
    static void Log(const std::string& logMessage);
    using LogSink = std::function<void(const std::string&)>;
    /// Installs a receiver for Log lines (tests, debugging); an empty one discards again.
    static void SetLogSink(LogSink sink);

    /// Starts ActionRoutine(action) on the hub: the action runs before this returns.
    void RunAsRoutine(std::function<void()> action);
    /// Calls action on its first step, then ends one frame later. A throwing action ends the
    /// routine there; the engine logs the failure and the caller never sees it.
    static engine::Routine ActionRoutine(std::function<void()> action);

    /// The first canvas among the active objects of the loaded scenes, or nullptr.
    static engine::Canvas* FetchCanvas();

    /// Builds the hub's object "PluginManager" (PluginResources, then PluginManager, with the
    /// localization text) in the scene and returns it; the caller may add the dialog templates
    /// before the objects wake when it runs inside a scene builder.
    static engine::GameObject* CreateHubObject(engine::Scene& scene);

    PluginManager();
    ~PluginManager() override;

    void Awake() override;
    void Update() override;
    void OnApplicationQuit() override;

  private:
    void CreateServices();
    void ReleaseServices();
    void CreateLocalization();
    void CreateWebViewManager();
    // The ads facade: starts the advertising package on this object and shows the banner.
    void CreateAdManager();

    PluginResources* resources_ = nullptr;
    std::unique_ptr<Localization::CSV::LocalizationManager> _localization;
    std::unique_ptr<UI::UIManager> _ui;
    std::unique_ptr<Analytics::AnalyticsManager> _analytics;
    std::unique_ptr<Ads::AdManager> _adManager;
    std::unique_ptr<WebView::WebViewManager> _webView;
    std::unique_ptr<MoreApps::MoreAppsThumb> _moreAppsThumb;
};

}  // namespace OrvoPlugin
