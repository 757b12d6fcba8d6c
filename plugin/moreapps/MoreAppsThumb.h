#pragma once
// The more-apps manager: the feed (the version check, the cache purge, the feed from the cache or
// the promotion server, the corner entries with their weighted rotation, the bottom entries with
// their cached icons) and its display (the corner thumbnail, its page in the in-app browser, the
// bottom strip).
//
// The hub makes one when it starts and keeps it for the whole process; its routines run on the
// hub's component, so they survive scene loads. Start-up, once per process (DownloadData):
//   1. GET VERSION_URL; a text that differs from the stored "version" (exactly, no trimming) is
//      stored and marks the version as increased;
//   2. then every folder inside the more-apps folder goes (files lying directly in it stay);
//   3. the feed comes from MoreApps/XmlForThumbs/moreApps.xml, or is downloaded to that file
//      first; it is always read from the file;
//   4. readyToDisplay is set, whether a feed was obtained or not.
//
// Outside input is bounded: the version text, the feed and each icon have a size cap (below the
// web layer's own); a feed that is not well-formed XML counts as missing (and a cached copy of it
// is removed, so the next start fetches it again). Numbers parse strictly: "priority" is 1 to 4
// decimal digits from 0 to kMaxPriority, "scale" is decimal digits with at most one "." (no sign,
// exponent, comma or blank) greater than 0 and at most 1; anything else ends the corner parse.
// An icon's cache file is named after its URL's last segment when that is a plain name
// (SafeFileName); otherwise after a hash of that segment, so equal segments still share a file.
//
// Display: a MoreApps component asks for the corner thumbnail (DisplayMoreAppsThumb). Once the
// feed is ready the current entry's picture is downloaded, the button "MoreApps" is built as the
// canvas's last child in the entry's corner (side: scale x screen height, in pixels) and the
// entry's page is preloaded in the hub's in-app browser. A tap shows the page and advances
// "index". The browser offers every address it is about to open to RedirectURL: one containing
// "back" closes it; one on a store host (configuration) closes it and is kept for the system;
// other web addresses go on; anything that is not an http or https address is refused. The close
// reaches the main thread through moreAppsClose and the hub's webViewClosed event: the next
// thumbnail is shown, then the kept store link is opened (Application::OpenURL).
//
// Threads: RedirectURL and the CloseWebView it calls may run on the browser's own thread; they
// only log the analytics event (which is handed to the main thread), set targetUrl / canShow
// under a lock and moreAppsClose, and ask the browser to close. Everything else runs on the main
// thread, the downloads as routines of the hub.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UIEvent.h"

namespace engine {
class Button;
class Canvas;
class GameObject;
class Image;
}  // namespace engine

namespace pugi {
class xml_document;
}

namespace OrvoPlugin::WebView {
class WebViewManager;
}
namespace OrvoPlugin::Analytics {
class AnalyticsManager;
}

namespace OrvoPlugin::MoreApps {

/// A corner entry: one "Img" element of the feed.
struct XmlContent {
    int priority = 0;
    float scale = 0.f;
    std::string align;
    std::string buttonDownloadLink;
    std::string buttonClickLink;
};

/// A bottom entry: one "Icon/Bottom" element; the click link carries the referrer tag.
struct XmlContentBottom {
    std::string buttonDownloadLink;
    std::string buttonClickLink;
};

/// Listener of a tap on the corner thumbnail.
using MoreAppsButtonClicked = std::function<void()>;

/// The bottom strip's background for a screen W pixels wide, in pixels (the margins truncated to
/// whole pixels, as the layout takes them).
struct BottomStripGeometry {
    float width = 0, height = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
    float spacing = 0;
    /// Above the bottom edge, in canvas units.
    float y = 10;
    static BottomStripGeometry ForScreenWidth(int W);
};

class MoreAppsThumb {
  public:
    /// Caps on what the promotion server may send.
    static constexpr std::size_t kMaxVersionBytes = 256;
    static constexpr std::size_t kMaxFeedBytes = 1u << 20;
    static constexpr std::size_t kMaxImageBytes = 2u << 20;
    /// The largest weight of one corner entry, and of all of them together.
    static constexpr int kMaxPriority = 1000;
    static constexpr int kMaxRotationSlots = 100000;
    /// Bottom entries listed (and icons fetched) at most.
    static constexpr std::size_t kMaxBottomEntries = 64;
    /// Longest cache file name taken as it stands.
    static constexpr std::size_t kMaxFileNameLength = 100;

    /// Sets the more-apps folder (persistent data folder + "/MoreApps"), creates it and starts
    /// DownloadData on the hub.
    MoreAppsThumb();
    ~MoreAppsThumb();
    MoreAppsThumb(const MoreAppsThumb&) = delete;
    MoreAppsThumb& operator=(const MoreAppsThumb&) = delete;

    /// The start-up sequence (a routine, not started).
    engine::Routine DownloadData();
    /// The version check: sets versionIncreased.
    engine::Routine IsVersionIncreased();
    /// Loads or downloads the feed, then parses the corner entries.
    engine::Routine DownloadXmlData();
    /// Parses the corner entries of xmlDoc and builds the rotation.
    void DownloadXmlContents();
    /// Fills priorities (each entry's priority in as many slots) and shuffles it.
    void InitializePrioritiesArray();
    /// The corner entry of the current rotation slot ("index", reset to 0 when past the end), or
    /// nullptr when there is none.
    const XmlContent* GetXmlContent();
    /// Lists the bottom entries of the hub's feed and fetches their missing icons; a failed
    /// fetch ends the walk with the entries listed so far.
    engine::Routine DownloadSpriteBottom();
    /// Up to three different positions in xmlContentBottoms, drawn at random: three when there
    /// are at least three entries, otherwise every position there is (none for no entries).
    std::vector<int> GetIconArray() const;
    /// Whether the folder holds a file of that name (exact, case-sensitive); creates the folder
    /// and answers false when it is missing.
    static bool IsFilePresent(const std::string& fileToSearch, const std::string& directory);

    /// The cache file name for an icon address: the text after its last "/" when that is 1 to
    /// kMaxFileNameLength letters, digits, ".", "_" or "-" not starting with "."; otherwise "img-"
    /// + 16 hex digits of a hash of that text + its extension when that is 1 to 5 letters or digits.
    static std::string SafeFileName(const std::string& url);
    /// Strict number forms (see above); false for anything else.
    static bool ParsePriority(const std::string& text, int& out);
    static bool ParseScale(const std::string& text, float& out);
    /// The folder of the cached icons.
    std::string ThumbsFolder() const { return localMoreAppsPath + "/Thumbs"; }

    // --- Display.
    /// Largest width or height of a picture shown (a bigger one counts as a failed download).
    static constexpr int kMaxPictureSide = 2048;

    /// Shows the corner thumbnail on tempCanvas (or the canvas kept from before, or the hub's
    /// FetchCanvas) while the scene with sceneBuildIndex is active; nothing without a network.
    void DisplayMoreAppsThumb(engine::Canvas* tempCanvas = nullptr, int sceneBuildIndex = 0);
    /// Builds the bottom strip of up to three icons on tempCanvas (or the kept canvas, or the
    /// hub's FetchCanvas), once the feed is ready. No screen of the app calls it.
    void DisplayMoreAppsThumbBottom(engine::Canvas* tempCanvas = nullptr);
    /// A tap on the thumbnail: hides it, shows the preloaded page and advances "index".
    void OpenWebView();
    /// Waits for the feed, downloads the current entry's picture, builds and places the button.
    engine::Routine DownloadAndDisplayThumb();
    /// Waits for the feed, caches the icons and builds the strip.
    engine::Routine DownloadAndDisplayThumbBottom();
    /// Downloads the entry's picture into buttonThumbSprite (kept as it was on an error).
    engine::Routine DownloadSprite(XmlContent xmlContent);
    /// Shows the current entry on the button and preloads its page.
    void DisplayThumb();
    /// Decides about an address the browser is about to open: the address to go on with, or
    /// nothing (the browser stops: the app has taken the address over or refuses it). Any thread.
    std::optional<std::string> RedirectURL(const std::string& url);
    /// Closes the browser and sets moreAppsClose. Any thread.
    void CloseWebView();
    /// Listener of the hub's webViewClosed (main thread).
    void WebViewClosed(bool status);

    /// The store link waiting for the next close (empty when none was kept).
    std::string targetUrl() const;
    /// A store link waits in targetUrl.
    bool canShow() const;

    // Display state (main thread).
    int buildIndex = 0;
    engine::WeakRef<engine::GameObject> moreAppButton;
    engine::WeakRef<engine::Button> moreAppButtonComp;
    engine::WeakRef<engine::Image> moreAppButtonImage;
    engine::WeakRef<engine::Canvas> canvas;
    engine::SpritePtr buttonThumbSprite;
    /// Raised on every tap of the corner thumbnail.
    engine::UIEvent<> moreAppsButtonClickedHandler;

    // Feed state.
    std::string localMoreAppsPath;
    std::unique_ptr<pugi::xml_document> xmlDoc;
    std::vector<XmlContent> xmlContents;
    std::vector<XmlContentBottom> xmlContentBottoms;
    int totalDisplay = 0;
    std::vector<int> priorities;
    bool versionIncreased = false;
    bool xmlReady = false;
    bool readyToDisplay = false;

    /// Set (from any thread) when the more-apps browser has closed; the hub clears it on the
    /// main thread and raises webViewClosed.
    std::atomic<bool> moreAppsClose{false};

  private:
    // The canvas choice of both display operations.
    void ChooseCanvas(engine::Canvas* tempCanvas);
    // The decision function handed to the browser: it reaches this manager only while it lives.
    std::function<std::optional<std::string>(const std::string&)> RedirectFunction();
    // Loads xmlDoc from the cached feed file; false (the feed counts as missing) when it cannot
    // be read or is not well-formed XML.
    bool LoadFeedFile(const std::string& path);
    void PurgeFolders();

    // The hub's browser and analytics facades, which outlive this manager.
    WebView::WebViewManager* webView_ = nullptr;
    Analytics::AnalyticsManager* analytics_ = nullptr;
    mutable std::mutex redirectMutex_;  // guards targetUrl_ and canShow_
    std::string targetUrl_;
    bool canShow_ = false;
    bool subscribed_ = false;
    // Lets a late call of the browser's decision function find out that this manager is gone.
    struct Life {
        std::recursive_mutex mutex;  // the browser may ask again from inside a close
        MoreAppsThumb* self = nullptr;
    };
    std::shared_ptr<Life> life_;
};

}  // namespace OrvoPlugin::MoreApps
