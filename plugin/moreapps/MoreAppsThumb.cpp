/*
 * Loads an XML feed of promoted apps and shows it as a corner thumbnail and as a bottom strip of
 * icons. The constructor starts DownloadData on the hub: a version check, a purge of stored
 * folders when the version differs, then the feed, parsed into xmlContents and a shuffled
 * priorities array. The display routines wait for readyToDisplay or xmlReady, bring the pictures
 * into files and build the UI objects. A click shows the page already given to the web view. The
 * web view's address decisions arrive on another thread, so targetUrl_ and canShow_ are guarded by
 * redirectMutex_ until WebViewClosed acts on them.
 */
#include "plugin/moreapps/MoreAppsThumb.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <system_error>
#include <thread>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/FileUtil.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/bundle/Bundle.h"
#include "engine/input/Screen.h"
#include "engine/net/UrlGuard.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/SystemInfo.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/OrvoPluginConfig.h"
#include "plugin/PluginManager.h"
#include "plugin/webview/WebViewManager.h"

namespace OrvoPlugin::MoreApps {

namespace fs = std::filesystem;

namespace {

// Appended directly to localMoreAppsPath, hence the leading slash. Being a subfolder, it goes with
// PurgeFolders, which is what forces a fresh feed.
constexpr const char* kFeedFolder = "/XmlForThumbs";
constexpr const char* kFeedFile = "moreApps.xml";

std::string Lower(std::string s) {
    // The cast keeps bytes above 127 from reaching std::tolower as negative values, for which it
    // is undefined.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Hosts under the reserved ".example" and ".invalid" names never resolve (the built-in addresses
// use them): such a request fails at once instead of asking a name server.
bool NeverResolves(const std::string& url) {
    size_t start = url.find("://");
    if (start == std::string::npos) return false;
    start += 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    // A bracketed IPv6 literal has colons of its own, so only other hosts are cut at the first
    // colon to drop the port.
    if (!authority.empty() && authority.front() != '[')
        if (size_t colon = authority.find(':'); colon != std::string::npos) authority.resize(colon);
    std::string host = Lower(authority);
    while (!host.empty() && host.back() == '.') host.pop_back();
    // The dot in the comparison keeps "myexample" from matching; only the bare name or a real
    // subdomain of it does.
    for (const std::string tld : {"example", "invalid"})
        if (host == tld || (host.size() > tld.size() + 1 && host.ends_with("." + tld))) return true;
    return false;
}

// The result slot of Fetch, kept in the frame of the routine that awaits it. The body is shared so
// that WriteFile can pass the same bytes to its thread without a copy.
struct Fetched {
    std::optional<std::string> error;
    std::shared_ptr<const std::string> body;
};

// A GET whose body may not exceed cap (nor the web layer's own limit).
engine::Routine Fetch(std::string url, std::size_t cap, Fetched& out) {
    // The url is taken by value because the routine goes on after the call expression has ended;
    // out is a reference, so the caller must keep it alive until the await is over.
    if (NeverResolves(url)) {
        out.error = "Could not resolve host of " + url;
        co_return;
    }
    engine::WebRequest request = engine::WebRequest::Get(url);
    // The smaller limit wins: a cap above the web layer's default does not raise that default.
    request.SetMaxBodyBytes(std::min(cap, engine::WebRequest::defaults().maxBodyBytes));
    co_await request.SendWebRequest();
    // Callers test error first and touch body only when there is none.
    out.error = request.error();
    out.body = request.sharedText();
}

// Replaces the file durably on a thread of its own (a flush can take tens of milliseconds) while
// the routine waits; ok tells whether it was written.
engine::Routine WriteFile(std::string path, std::shared_ptr<const std::string> bytes, bool& ok) {
    // -1 means still writing, 0 failed, 1 written. The thread is detached, so it shares ownership
    // of the state and holds its own path and bytes; it stays valid even if the waiting routine is
    // dropped before the write ends.
    auto state = std::make_shared<std::atomic<int>>(-1);
    std::thread([state, path, bytes] {
        std::string why;
        bool written = engine::WriteFileDurably(path, *bytes, &why);
        if (!written) engine::Debug::LogWarning("MoreApps: could not write '" + path + "': " + why);
        *state = written ? 1 : 0;
    }).detach();
    auto finished = engine::WaitUntil([state] { return state->load() >= 0; });
    co_await finished;
    // Reached only after the state has left -1, so it is a final answer. Only the routine writes
    // ok, which keeps the caller's variable off the writing thread.
    ok = *state == 1;
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
}

// An attribute's text, or nothing when the element lacks it.
std::optional<std::string> Attribute(const pugi::xml_node& node, const char* name) {
    // Missing and empty are kept apart: an attribute written as "" comes back as an empty string,
    // so the callers' missing-attribute checks let it pass.
    pugi::xml_attribute a = node.attribute(name);
    if (!a) return std::nullopt;
    return std::string(a.value());
}

bool Online() {
    return engine::SystemInfo::internetReachability() != engine::NetworkReachability::NotReachable;
}

int ActiveBuildIndex() {
    // Without an engine or an active scene the result is -1, which differs from the build index 0
    // the strip requires.
    engine::Engine* eng = engine::Engine::CurrentOrNull();
    return eng && eng->activeScene() ? eng->activeScene()->buildIndex() : -1;
}

// A picture the renderer can show: a PNG of sane dimensions (a hostile server could announce a
// picture of gigabytes). Empty when it is fine, otherwise why not.
std::string WhyNotAPicture(const std::string& bytes, std::pair<int, int>& size) {
    // Only the dimensions are examined here. The caller's size is written on success alone, so it
    // must not be used when a reason comes back.
    auto png = engine::PngSize(bytes);
    if (!png) return "not a PNG picture";
    if (png->first <= 0 || png->second <= 0 || png->first > MoreAppsThumb::kMaxPictureSide ||
        png->second > MoreAppsThumb::kMaxPictureSide)
        return "picture of " + std::to_string(png->first) + " x " + std::to_string(png->second) +
               " pixels is too large";
    size = *png;
    return "";
}

// A sprite over the whole picture in a file, pivot at its lower-left corner.
engine::SpritePtr PictureSprite(const std::string& path, std::pair<int, int> size) {
    // The sprite only names the file and its size, so the file has to be on disk before the sprite
    // is shown.
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = fs::path(path).filename().string();
    sprite->path = path;
    sprite->width = size.first;
    sprite->height = size.second;
    sprite->pivot = {0, 0};
    sprite->kind = "ui";
    return sprite;
}

// Only web pages are loaded into the in-app browser: the app's URL guard with http or https.
bool IsWebAddress(const std::string& url) {
    const std::string scheme = Lower(url.substr(0, 8));
    return (scheme.rfind("https://", 0) == 0 || scheme.rfind("http://", 0) == 0) &&
           engine::IsOpenableUrl(url);
}

// Every occurrence of `what` taken out of text, left to right, as one pass.
std::string RemoveAll(std::string text, const std::string& what) {
    // An empty search text would be found at every position without from moving on, and the loop
    // would not end.
    if (what.empty()) return text;
    std::string out;
    size_t from = 0;
    // The search goes on behind the removed piece in the original text, so newly joined characters
    // are not examined again: taking "ab" out of "aabb" leaves "ab".
    for (size_t at; (at = text.find(what, from)) != std::string::npos; from = at + what.size())
        out.append(text, from, at - from);
    out.append(text, from, std::string::npos);
    return out;
}

// Keeps the thumbnail a square whose side is a fraction of the screen height in pixels while the
// window changes size: the canvas's units per pixel change with the window, so a side set once
// in canvas units would drift from the fraction.
class ThumbSide : public engine::Behaviour {
  public:
    // The feed entry's scale, above 0 and at most 1 as ParseScale lets it through; DisplayThumb
    // sets it before calling Apply.
    float fraction = 0;
    // Before LateUpdate: what lays out beside the thumbnail there sees its new side.
    void Update() override { Apply(); }
    void Apply() {
        auto* rect = GetComponent<engine::RectTransform>();
        if (!rect) return;
        // With fraction 0.2, a screen 1000 pixels high and a canvas scale of 2, the side is 200
        // pixels and so 100 canvas units.
        const float side = fraction * static_cast<float>(engine::Screen::height());
        const float perUnit = rect->canvasScale();
        // A scale of zero or less would make the division useless, so pixels are then taken as
        // units.
        rect->SetSizeDelta(engine::Vec2{side, side} / (perUnit > 0 ? perUnit : 1));
    }
};

// The bottom strip's size, margins and spacing, and its icons' side, from the screen width in
// pixels, also when the window changes size.
class StripSize : public engine::Behaviour {
  public:
    void Update() override { Apply(); }
    void Apply() {
        auto* rect = GetComponent<engine::RectTransform>();
        auto* layout = GetComponent<engine::HorizontalLayoutGroup>();
        if (!rect || !layout) return;
        // The geometry is in pixels and recomputed from the current screen width at each call, so
        // nothing accumulates when the window is resized back and forth.
        const BottomStripGeometry g = BottomStripGeometry::ForScreenWidth(engine::Screen::width());
        // Converts pixels to canvas units: at a canvas scale of 2, one pixel is 0.5 units. Size,
        // padding, spacing and icon side must all use it, or the icons would no longer fit inside
        // the margins.
        const float perPixel = 1 / (rect->canvasScale() > 0 ? rect->canvasScale() : 1);
        rect->SetAnchoredPosition({0, g.y});
        rect->SetSizeDelta(engine::Vec2{g.width, g.height} * perPixel);
        layout->padding = {static_cast<float>(g.left) * perPixel, static_cast<float>(g.right) * perPixel,
                           static_cast<float>(g.top) * perPixel, static_cast<float>(g.bottom) * perPixel};
        layout->spacing = g.spacing * perPixel;
        // An icon as tall as the strip leaves inside its margins.
        const float iconSide = std::max(1.f, (g.height - static_cast<float>(g.top + g.bottom)) * perPixel);
        // The slots are the strip's direct children. Their side is set here and not where they are
        // created, so a slot added later needs another Apply to get its size.
        for (int i = 0; i < transform()->childCount(); ++i)
            if (auto* slot = transform()->GetChild(i)->GetComponent<engine::RectTransform>())
                slot->SetSizeDelta({iconSide, iconSide});
    }
};

}  // namespace

// Fixed proportions of the screen width, in pixels. For W = 1200 the strip is 420 wide and 100
// high, the left margin is 360 / 3.2 = 112.5, cut to 112, and the other margins and the spacing
// are 360 / 40 = 9. An icon then has 100 - 18 = 82 pixels of height.
BottomStripGeometry BottomStripGeometry::ForScreenWidth(int W) {
    BottomStripGeometry g;
    const float w = static_cast<float>(W);
    g.width = 0.35f * w;
    g.height = 0.25f * w / 3;
    g.left = static_cast<int>((0.3 * W) / 3.2);
    // The cast drops the fraction, so below a width of about 134 pixels the margin and the spacing
    // are 0.
    const int margin = static_cast<int>(0.3f * w / 40);
    g.right = g.top = g.bottom = margin;
    g.spacing = static_cast<float>(margin);
    return g;
}

// life_ is filled in before the download starts. On the paths that start no download
// readyToDisplay is set at once, because DownloadAndDisplayThumb would otherwise wait for it frame
// after frame.
MoreAppsThumb::MoreAppsThumb() : life_(std::make_shared<Life>()) {
    life_->self = this;
    const std::string& data = engine::Application::persistentDataPath();
    if (data.empty()) {
        engine::Debug::LogWarning("MoreApps: no persistent data folder; the more-apps feed is not loaded");
        readyToDisplay = true;
        // localMoreAppsPath stays empty here, and the download routines take that as the sign to
        // do nothing on disk.
        return;
    }
    localMoreAppsPath = data + "/MoreApps";
    if (!engine::EnsureDirectory(localMoreAppsPath))
        engine::Debug::LogWarning("MoreApps: cannot create the folder " + localMoreAppsPath);
    if (PluginManager* hub = PluginManager::Instance()) {
        // Made after them by the hub and released before them: the browser's decisions, which
        // arrive on another thread, reach both without asking for the hub there.
        webView_ = hub->webView();
        analytics_ = hub->analytics();
        hub->StartRoutine(DownloadData());
    } else {
        engine::Debug::LogWarning("MoreApps: no service hub to run the feed download on");
        readyToDisplay = true;
    }
}

MoreAppsThumb::~MoreAppsThumb() {
    // A decision the browser asks for from now on (or is asking for) finds no manager.
    std::lock_guard lock(life_->mutex);
    life_->self = nullptr;
}

engine::Routine MoreAppsThumb::DownloadData() {
    engine::Routine version = IsVersionIncreased();
    co_await std::move(version);
    // Has to precede the feed step: DownloadXmlData uses a stored feed file when it finds one, so
    // only the purge makes it fetch the feed again.
    if (versionIncreased) PurgeFolders();
    engine::Routine feed = DownloadXmlData();
    co_await std::move(feed);
    // Set whether or not a feed was loaded. Without one priorities is empty, GetXmlContent returns
    // null and the waiting display routine ends.
    readyToDisplay = true;
}

engine::Routine MoreAppsThumb::IsVersionIncreased() {
    Fetched got;
    engine::Routine fetch = Fetch(OrvoPluginConfig::VERSION_URL(), kMaxVersionBytes, got);
    co_await std::move(fetch);
    // When the version cannot be fetched versionIncreased is left as it is, so the stored feed and
    // pictures remain in use.
    if (got.error) {
        engine::Debug::Log("Error");
        co_return;
    }
    const std::string& versionInfo = *got.body;
    std::string currentVersion = engine::PlayerPrefs::GetString("version", "0.0");
    engine::Debug::Log("versionInfo = " + versionInfo + " currentVersion = " + currentVersion);
    if (PluginManager* hub = PluginManager::Instance(); hub && hub->analytics())
        hub->analytics()->LogEvent("App Opened");
    // The texts are compared as they stand, so any difference counts, a lower number included. On
    // a first start the stored value reads as "0.0".
    if (versionInfo == currentVersion) co_return;
    engine::Debug::Log("version not matched - download xml");
    // Stored so that the next start compares equal and keeps its files until the server's text
    // changes again.
    engine::PlayerPrefs::SetString("version", versionInfo);
    engine::PlayerPrefs::Save();
    versionIncreased = true;
}

void MoreAppsThumb::PurgeFolders() {
    std::error_code ec;
    // The folders are gathered first and deleted afterwards, because it is unspecified how a
    // directory iterator behaves when entries vanish during the walk. Plain files directly under
    // localMoreAppsPath are not collected and stay.
    std::vector<fs::path> folders;
    for (auto it = fs::directory_iterator(localMoreAppsPath, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::error_code st;
        if (it->is_directory(st)) folders.push_back(it->path());
    }
    for (const fs::path& folder : folders) {
        std::error_code rm;
        // A link to a folder goes as a link: what it points at is left alone.
        if (fs::is_symlink(folder, rm))
            fs::remove(folder, rm);
        else
            fs::remove_all(folder, rm);
        if (rm) engine::Debug::LogWarning("MoreApps: cannot delete " + folder.string() + ": " + rm.message());
    }
}

engine::Routine MoreAppsThumb::DownloadXmlData() {
    if (localMoreAppsPath.empty()) co_return;
    const std::string folder = localMoreAppsPath + kFeedFolder;
    const std::string file = folder + "/" + kFeedFile;
    bool loaded = false;
    // IsFilePresent also creates the folder when it is missing, so the write in the other branch
    // has a place to go. A feed found here is used without any request.
    if (IsFilePresent(kFeedFile, folder)) {
        loaded = LoadFeedFile(file);
    } else {
        Fetched got;
        engine::Routine fetch = Fetch(OrvoPluginConfig::XML_URL(), kMaxFeedBytes, got);
        co_await std::move(fetch);
        if (got.error) {
            engine::Debug::Log("Error");
            co_return;
        }
        bool written = false;
        engine::Routine write = WriteFile(file, got.body, written);
        co_await std::move(write);
        // The feed is read back from the file, so a fresh download and a stored one take the same
        // path through LoadFeedFile.
        if (IsFilePresent(kFeedFile, folder)) loaded = LoadFeedFile(file);
    }
    if (!loaded) co_return;
    // Set only after a feed was parsed: the bottom strip waits for this flag and then reads
    // xmlDoc.
    xmlReady = true;
    DownloadXmlContents();
}

bool MoreAppsThumb::LoadFeedFile(const std::string& path) {
    std::string text, why;
    // The size limit is the one used for the download, so a stored file that has grown beyond it
    // is refused as well.
    if (!engine::ReadFile(path, text, kMaxFeedBytes, &why)) {
        engine::Debug::LogWarning("MoreApps: cannot read the feed " + path + ": " + why);
        return false;
    }
    // Parsing goes into a separate document that replaces xmlDoc only on success, so a bad file
    // does not cost a feed already held. load_buffer copies the text, which may therefore go out
    // of scope.
    auto doc = std::make_unique<pugi::xml_document>();
    pugi::xml_parse_result result = doc->load_buffer(text.data(), text.size());
    if (!result) {
        engine::Debug::LogWarning("MoreApps: the feed is not well-formed XML (" +
                                  std::string(result.description()) + " at byte " +
                                  std::to_string(result.offset) + "); it is removed");
        std::error_code ec;
        // Without the removal the next start would find the same broken file and not download a
        // new one.
        fs::remove(path, ec);
        return false;
    }
    xmlDoc = std::move(doc);
    return true;
}

void MoreAppsThumb::DownloadXmlContents() {
    // List and total are reset together, since totalDisplay must remain the sum of the priorities
    // in xmlContents.
    xmlContents.clear();
    totalDisplay = 0;
    if (!xmlDoc) return;
    for (pugi::xml_node img : xmlDoc->child("LOAD").children("Img")) {
        auto priority = Attribute(img, "priority");
        auto scale = Attribute(img, "scale");
        auto align = Attribute(img, "Align");
        auto imageLink = Attribute(img, "Imagelink");
        auto clickLink = Attribute(img, "ImageClicklink");
        XmlContent entry;
        // The parsers run only when all five attributes exist, as the dereferences need. One bad
        // entry discards the whole corner list, including the good entries before it.
        if (!priority || !scale || !align || !imageLink || !clickLink ||
            !ParsePriority(*priority, entry.priority) || !ParseScale(*scale, entry.scale)) {
            engine::Debug::LogWarning("MoreApps: corner entry " + std::to_string(xmlContents.size() + 1) +
                                      " lacks an attribute or has a bad number; no corner thumbnail");
            xmlContents.clear();
            totalDisplay = 0;
            break;
        }
        // Checked before the entry is added, so the total, and with it the size of the priorities
        // array, does not pass the limit.
        if (totalDisplay + entry.priority > kMaxRotationSlots) {
            engine::Debug::LogWarning("MoreApps: the corner entries weigh more than " +
                                      std::to_string(kMaxRotationSlots) + " in all; no corner thumbnail");
            xmlContents.clear();
            totalDisplay = 0;
            break;
        }
        entry.align = std::move(*align);
        entry.buttonDownloadLink = std::move(*imageLink);
        entry.buttonClickLink = std::move(*clickLink);
        totalDisplay += entry.priority;
        xmlContents.push_back(std::move(entry));
    }
    // Runs after a rejected list too: with totalDisplay at 0 it empties priorities, so no slots of
    // an earlier feed survive.
    InitializePrioritiesArray();
}

void MoreAppsThumb::InitializePrioritiesArray() {
    // One slot per unit of weight, each holding the priority value itself: priorities 3 and 1 give
    // 3, 3, 3, 1 before shuffling, so the first is shown in three of four turns. An entry of
    // priority 0 gets no slot.
    priorities.assign(static_cast<size_t>(totalDisplay), 0);
    size_t slot = 0;
    for (const XmlContent& entry : xmlContents)
        for (int i = 0; i < entry.priority && slot < priorities.size(); ++i)
            priorities[slot++] = entry.priority;
    const int n = static_cast<int>(priorities.size());
    // A Fisher-Yates shuffle: each place swaps with itself or a later one. It relies on Range
    // leaving out its upper bound, since n is no valid index.
    for (int j = 0; j < n; ++j) std::swap(priorities[j], priorities[engine::Random::Range(j, n)]);
}

const XmlContent* MoreAppsThumb::GetXmlContent() {
    // The position in the rotation is kept in the preferences and so carries on after a restart.
    // OpenWebView only adds one; the wrap happens here: with four slots, index 4 becomes 0.
    int index = engine::PlayerPrefs::GetInt("index", 0);
    if (index >= totalDisplay || index < 0) {
        index = 0;
        engine::PlayerPrefs::SetInt("index", 0);
        engine::PlayerPrefs::Save();
    }
    // Empty when no feed was accepted or its weights sum to 0. Past this test the index is in
    // range, because priorities has totalDisplay slots.
    if (priorities.empty()) return nullptr;
    int value = priorities[static_cast<size_t>(index)];
    // The slot's value is matched against the entries in feed order and the first match wins. The
    // pointer refers into xmlContents and is good until that list is rebuilt.
    for (const XmlContent& entry : xmlContents)
        if (entry.priority == value) return &entry;
    return nullptr;
}

engine::Routine MoreAppsThumb::DownloadSpriteBottom() {
    if (localMoreAppsPath.empty()) co_return;
    const std::string folder = ThumbsFolder();
    xmlContentBottoms.clear();
    PluginManager* hub = PluginManager::Instance();
    // The feed is read from the hub's manager when there is one, so another instance can fill its
    // own strip without downloading the feed itself.
    MoreAppsThumb* feedOwner = hub && hub->moreAppsThumb() ? hub->moreAppsThumb() : this;
    if (!feedOwner->xmlDoc) co_return;
    // Elements are copied out first: the walk waits between them.
    std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> elements;
    for (pugi::xml_node icon : feedOwner->xmlDoc->child("LOAD").children("Icon"))
        for (pugi::xml_node bottom : icon.children("Bottom"))
            elements.emplace_back(Attribute(bottom, "Imagelink"), Attribute(bottom, "ImageClicklink"));
    if (elements.size() > kMaxBottomEntries) {
        engine::Debug::LogWarning("MoreApps: the feed lists " + std::to_string(elements.size()) +
                                  " bottom entries; only the first " + std::to_string(kMaxBottomEntries) +
                                  " are used");
        elements.resize(kMaxBottomEntries);
    }
    // The escapes %3D and %26 stand for "=" and "&", so utm_source and utm_medium travel together
    // as the value of the one referrer parameter.
    const std::string referrer =
        "&referrer=utm_source%3D" + OrvoPluginConfig::REFERRER_NAME() + "%26utm_medium%3Dicon_style";
    for (auto& [imageLink, clickLink] : elements) {
        if (!imageLink || !clickLink) {
            engine::Debug::LogWarning("MoreApps: bottom entry " +
                                      std::to_string(xmlContentBottoms.size() + 1) +
                                      " lacks Imagelink or ImageClicklink; the strip ends before it");
            co_return;
        }
        // Added before its picture is fetched. If the fetch fails the walk ends with this entry
        // still listed, and the strip later checks for the file before reading it.
        xmlContentBottoms.push_back({*imageLink, *clickLink + referrer});
        const std::string name = SafeFileName(*imageLink);
        // A stored picture is not downloaded again. As with the feed, the call creates the folder
        // the write below needs.
        if (IsFilePresent(name, folder)) continue;
        Fetched got;
        engine::Routine fetch = Fetch(*imageLink, kMaxImageBytes, got);
        co_await std::move(fetch);
        if (got.error) {
            engine::Debug::Log("error = " + *got.error);
            co_return;
        }
        bool written = false;
        engine::Routine write = WriteFile(folder + "/" + name, got.body, written);
        co_await std::move(write);
    }
}

std::vector<int> MoreAppsThumb::GetIconArray() const {
    const int n = static_cast<int>(xmlContentBottoms.size());
    std::vector<int> picks;
    if (n <= 0) return picks;
    // Draws up to three different positions by drawing again on a repeat. The size tests are what
    // lets the loops end: with a single entry, a second different number could not be found. Range
    // must leave out n, as the picks index xmlContentBottoms.
    picks.push_back(engine::Random::Range(0, n));
    if (n >= 2) {
        int second;
        do second = engine::Random::Range(0, n);
        while (second == picks[0]);
        picks.push_back(second);
    }
    if (n >= 3) {
        int third;
        do third = engine::Random::Range(0, n);
        while (third == picks[0] || third == picks[1]);
        picks.push_back(third);
    }
    return picks;
}

bool MoreAppsThumb::IsFilePresent(const std::string& fileToSearch, const std::string& directory) {
    std::error_code ec;
    // Creates a missing folder as a side effect and still answers false, as a new folder holds no
    // file. The download routines count on this before they write.
    if (!fs::is_directory(directory, ec)) {
        if (!engine::EnsureDirectory(directory))
            engine::Debug::LogWarning("MoreApps: cannot create the folder " + directory);
        return false;
    }
    for (auto it = fs::directory_iterator(directory, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // The names are compared as text, so upper and lower case differ even on a file system
        // that treats them alike.
        if (it->path().filename().string() == fileToSearch) return true;
    }
    return false;
}

std::string MoreAppsThumb::SafeFileName(const std::string& url) {
    size_t slash = url.rfind('/');
    std::string segment = slash == std::string::npos ? url : url.substr(slash + 1);
    bool plain = !segment.empty() && segment.size() <= kMaxFileNameLength && segment.front() != '.' &&
                 std::all_of(segment.begin(), segment.end(), IsNameChar);
    if (plain) return segment;
    // The hash is taken of the segment, so the same address yields the same name each time; both
    // the download and the strip rely on that to find the file.
    std::string name = "img-" + engine::HashedName(segment);
    // Keep a plain extension so the picture's kind still shows: "a b.png?x" gives none, "a b.png" ".png".
    if (size_t dot = segment.rfind('.'); dot != std::string::npos) {
        std::string ext = segment.substr(dot + 1);
        if (!ext.empty() && ext.size() <= 5 && std::all_of(ext.begin(), ext.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c));
            }))
            name += "." + ext;
    }
    return name;
}

bool MoreAppsThumb::ParsePriority(const std::string& text, int& out) {
    // At most four digits keep std::stoi far from overflow, 9999 being the largest value, and the
    // digit test rules out its exceptions, signs and blanks. On failure out is not touched.
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    int value = std::stoi(text);
    if (value > kMaxPriority) return false;
    out = value;
    return true;
}

bool MoreAppsThumb::ParseScale(const std::string& text, float& out) {
    if (text.empty() || text.size() > 12) return false;
    int digits = 0, dots = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++dots;
        else
            return false;
    }
    // At least one digit and at most one dot: ".5" and "1." pass, while "." and "0.2.5" do not.
    // Signs and exponents were refused in the loop above.
    if (digits == 0 || dots > 1) return false;
    // Only digits and one "." remain, so the C locale's reading is the one meant.
    double value = 0, scaleDown = 1;
    bool fraction = false;
    for (char c : text) {
        if (c == '.') {
            fraction = true;
            continue;
        }
        if (fraction) {
            // For "0.25" the digit 2 adds 2 * 0.1 and the digit 5 adds 5 * 0.01, which makes 0.25.
            scaleDown /= 10;
            value += (c - '0') * scaleDown;
        } else {
            value = value * 10 + (c - '0');
        }
    }
    // The scale is a share of the screen height, so zero and anything above 1 are refused; "1"
    // itself passes.
    if (!(value > 0) || value > 1) return false;
    out = static_cast<float>(value);
    return true;
}

// --- Display

void MoreAppsThumb::ChooseCanvas(engine::Canvas* tempCanvas) {
    // A usable canvas from the caller wins, then the one kept from an earlier call, and last the
    // one the hub finds. Canvases about to be destroyed count as absent.
    if (tempCanvas && !tempCanvas->IsDestroyRequested()) {
        canvas = tempCanvas;
    } else if (engine::Canvas* kept = canvas.Get(); !kept || kept->IsDestroyRequested()) {
        canvas = PluginManager::FetchCanvas();
    }
    // Every canvas of the engine is a screen-space overlay: there is no other mode to leave.
}

void MoreAppsThumb::DisplayMoreAppsThumb(engine::Canvas* tempCanvas, int sceneBuildIndex) {
    ChooseCanvas(tempCanvas);
    // Remembered for the check after the download: the thumbnail is built only if this scene is
    // still the active one.
    buildIndex = sceneBuildIndex;
    if (!Online()) return;
    // Runs on the hub and not on the calling screen's object, as the routine waits for downloads
    // and checks afterwards whether canvas and scene are still there.
    if (PluginManager* hub = PluginManager::Instance()) hub->StartRoutine(DownloadAndDisplayThumb());
}

void MoreAppsThumb::DisplayMoreAppsThumbBottom(engine::Canvas* tempCanvas) {
    ChooseCanvas(tempCanvas);
    if (PluginManager* hub = PluginManager::Instance()) hub->StartRoutine(DownloadAndDisplayThumbBottom());
}

engine::Routine MoreAppsThumb::DownloadAndDisplayThumb() {
    while (!readyToDisplay) {
        engine::Debug::Log("readyToDisplay = False");
        co_await engine::NextFrame();
    }
    const XmlContent* current = GetXmlContent();
    if (!current) co_return;
    // DownloadSprite takes the entry by value, so its copy does not depend on xmlContents while it
    // waits.
    engine::Routine download = DownloadSprite(*current);
    co_await std::move(download);
    engine::Canvas* target = canvas.Get();
    // Canvas and scene may have changed during the download, so the canvas is looked up only now
    // and tested again.
    if (!target || target->IsDestroyRequested() || ActiveBuildIndex() != buildIndex) co_return;
    // An existing button is reused and merely refreshed by DisplayThumb; a new one is built when
    // none exists or the old one is going away.
    if (engine::GameObject* old = moreAppButton.Get(); !old || old->IsDestroyRequested()) {
        engine::RectTransform* rect = engine::RectTransform::Create("MoreApps", target->transform());
        moreAppButton = rect->gameObject();
        moreAppButtonImage = rect->gameObject()->AddComponent<engine::Image>();
        moreAppButtonComp = rect->gameObject()->AddComponent<engine::Button>();
        // A button may be created again for another scene, but the handler stays on the hub.
        // Adding it each time would make one closing run WebViewClosed several times.
        if (!subscribed_) {
            subscribed_ = true;
            if (PluginManager* hub = PluginManager::Instance())
                hub->webViewClosed.Add([this](bool status) { WebViewClosed(status); });
        }
    }
    DisplayThumb();
}

engine::Routine MoreAppsThumb::DownloadSprite(XmlContent xmlContent) {
    Fetched got;
    engine::Routine fetch = Fetch(xmlContent.buttonDownloadLink, kMaxImageBytes, got);
    co_await std::move(fetch);
    if (got.error) {
        engine::Debug::Log("error = " + *got.error);
        co_return;
    }
    std::pair<int, int> size;
    // Checked before anything is written, so bytes that are not an acceptable PNG do not reach the
    // disk.
    if (std::string why = WhyNotAPicture(*got.body, size); !why.empty()) {
        engine::Debug::Log("error = " + why + " (" + xmlContent.buttonDownloadLink + ")");
        co_return;
    }
    if (localMoreAppsPath.empty()) co_return;
    // The renderer draws pictures from files: the thumbnail goes to a file named after its bytes,
    // so a changed picture never meets an older texture of the same name. It is not a cache: every
    // display downloads the picture again.
    const std::string folder = localMoreAppsPath + "/CornerThumbs";
    const std::string file = folder + "/" + engine::HashedName(*got.body) + ".png";
    std::error_code ec;
    // The name comes from the bytes, so a file of that name and the same size is taken to be this
    // picture and not written again; a cut-off file differs in size and is replaced.
    if (!(fs::is_regular_file(file, ec) && fs::file_size(file, ec) == got.body->size())) {
        if (!engine::EnsureDirectory(folder)) {
            engine::Debug::Log("error = cannot create the folder " + folder);
            co_return;
        }
        bool written = false;
        engine::Routine write = WriteFile(file, got.body, written);
        co_await std::move(write);
        if (!written) {
            engine::Debug::Log("error = cannot keep the picture in " + folder);
            co_return;
        }
    }
    // Assigned last, once the file is in place, since the sprite refers to it by path.
    buttonThumbSprite = PictureSprite(file, size);
}

void MoreAppsThumb::DisplayThumb() {
    engine::Button* button = moreAppButtonComp.Get();
    engine::Image* image = moreAppButtonImage.Get();
    auto* rect = moreAppButton.Get() ? moreAppButton.Get()->GetComponent<engine::RectTransform>() : nullptr;
    // Each reference is empty when its object is gone, for instance after a scene change, and then
    // there is nothing to update.
    if (!button || !image || !rect) return;
    const XmlContent* current = GetXmlContent();
    // A page address from the feed that is not a web address is never handed to the browser;
    // the thumbnail then stays hidden as if it had no picture.
    bool pageOk = current && IsWebAddress(current->buttonClickLink);
    if (current && !pageOk)
        engine::Debug::LogWarning(
            "MoreApps: the page of the corner entry is not an http or https address; no thumbnail");
    if (pageOk) {
        // The page is handed over now, ahead of any click; OpenWebView only has to display it.
        if (webView_) webView_->loadWebView(current->buttonClickLink, RedirectFunction());
    }
    // DisplayThumb runs again for the same button, so the old listener goes first; otherwise one
    // click would call OpenWebView several times.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([this] { OpenWebView(); });
    // OpenWebView switches the image off on a click, so a reused button needs it switched on again
    // before the picture is decided.
    image->SetEnabled(true);
    if (buttonThumbSprite && pageOk) {
        image->sprite = buttonThumbSprite;
    } else {
        image->SetEnabled(false);
        button->onClick.RemoveAllListeners();
    }
    if (!current) return;
    engine::Vec2 corner;
    bool known = true;
    if (current->align == "bottomright")
        corner = {1, 0};
    else if (current->align == "topright")
        corner = {1, 1};
    else if (current->align == "bottomleft")
        corner = {0, 0};
    else if (current->align == "topleft")
        corner = {0, 1};
    else
        known = false;
    // Using the same point for both anchors and the pivot pins the thumbnail's own corner to the
    // canvas corner: "topright" gives {1, 1}, and position {0, 0} then lies flush. The names are
    // matched exactly; an unknown one leaves anchors and pivot as they were.
    if (known) {
        rect->SetAnchors(corner, corner);
        rect->SetPivot(corner);
    }
    rect->SetAnchoredPosition({0, 0});
    // The side is a fraction of the screen height in pixels; the canvas lays out in its own units.
    auto* side = rect->gameObject()->GetComponent<ThumbSide>();
    // Reused along with the button, so there is one sizing component per thumbnail; its fraction
    // follows the current entry.
    if (!side) side = rect->gameObject()->AddComponent<ThumbSide>();
    side->fraction = current->scale;
    // Sizes the thumbnail at once instead of at the component's next Update.
    side->Apply();
}

void MoreAppsThumb::OpenWebView() {
    if (analytics_) analytics_->LogEvent("MoreApps_Clicked");
    moreAppsButtonClickedHandler.Invoke();
    // Hidden while the page is open; WebViewClosed starts the display again.
    if (engine::Image* image = moreAppButtonImage.Get()) image->SetEnabled(false);
    if (webView_) webView_->displayWebView();
    // The rotation moves on with clicks alone: without one, the same slot is shown again. The
    // value may pass the last slot, which GetXmlContent corrects.
    engine::PlayerPrefs::SetInt("index", engine::PlayerPrefs::GetInt("index", 0) + 1);
    engine::PlayerPrefs::Save();
}

// Makes the callback for the web view. It owns a share of life_ and not a bare this, so it may be
// called after the manager is gone and then answers with nothing. The lock is held through the
// whole RedirectURL call, so the destructor waits for a running decision before the members go.
std::function<std::optional<std::string>(const std::string&)> MoreAppsThumb::RedirectFunction() {
    return [life = life_](const std::string& url) -> std::optional<std::string> {
        std::lock_guard lock(life->mutex);
        if (!life->self) return std::nullopt;
        return life->self->RedirectURL(url);
    };
}

std::optional<std::string> MoreAppsThumb::RedirectURL(const std::string& url) {
    // Runs on the browser's thread with the life_ lock held, so it uses the pointers stored at
    // construction and does not ask for the hub. Returning the address lets the browser go there;
    // returning nothing stops it.
    if (analytics_) analytics_->LogEvent("MoreApps_Redirect", std::vector<std::string>{"url", url});
    // The text "back" anywhere in the address is the signal to close, and it is tested before the
    // stores.
    if (url.find("back") != std::string::npos) {
        CloseWebView();
        return std::nullopt;
    }
    for (const std::string* host : {&OrvoPluginConfig::GOOGLE_PLAY_HOST(), &OrvoPluginConfig::ITUNES_HOST(),
                                    &OrvoPluginConfig::AMAZON_STORE_HOST()}) {
        if (host->empty() || url.find(*host) == std::string::npos) continue;
        {
            // The inner scope releases the lock before CloseWebView, so that WebViewClosed can
            // take it however soon the closing is reported.
            std::lock_guard lock(redirectMutex_);
            targetUrl_ = RemoveAll(url, OrvoPluginConfig::PROMO_HOST_LABEL() + ".");
            canShow_ = true;
        }
        CloseWebView();
        return std::nullopt;
    }
    if (!IsWebAddress(url)) {
        engine::Debug::LogWarning("MoreApps: the in-app browser does not go to a non-web address");
        return std::nullopt;
    }
    return url;
}

void MoreAppsThumb::CloseWebView() {
    if (webView_) webView_->closeWebView();
    moreAppsClose = true;
}

void MoreAppsThumb::WebViewClosed(bool status) {
    if (!status || !Online()) return;
    // Brings the thumbnail back, with the next slot since the click moved the index. A canvas that
    // is gone arrives as null, and ChooseCanvas then finds another.
    DisplayMoreAppsThumb(canvas.Get(), 0);
    std::string open;
    {
        std::lock_guard lock(redirectMutex_);
        // Copied and cleared in one locked step, so each stored address is opened once and a later
        // closing without a store visit opens nothing. OpenURL is called after the lock is
        // released.
        if (canShow_) open = targetUrl_;
        canShow_ = false;
    }
    if (!open.empty()) engine::Application::OpenURL(open);
}

std::string MoreAppsThumb::targetUrl() const {
    // Returns a copy made under the lock, as the browser's thread may be replacing the string.
    std::lock_guard lock(redirectMutex_);
    return targetUrl_;
}

bool MoreAppsThumb::canShow() const {
    std::lock_guard lock(redirectMutex_);
    return canShow_;
}

engine::Routine MoreAppsThumb::DownloadAndDisplayThumbBottom() {
    while (!xmlReady) co_await engine::NextFrame();
    engine::Routine walk = DownloadSpriteBottom();
    co_await std::move(walk);
    // An empty list means there is nothing to show, and the strip belongs to the scene with build
    // index 0, which may have been left during the walk.
    if (xmlContentBottoms.empty() || ActiveBuildIndex() != 0) co_return;
    engine::Canvas* target = canvas.Get();
    if (!target || target->IsDestroyRequested()) co_return;

    engine::RectTransform* rect = engine::RectTransform::Create("Background", target->transform());
    auto* background = rect->gameObject()->AddComponent<engine::Image>();
    background->sprite = engine::SpriteLibrary::Get("panel_moreApps");
    background->type = engine::Image::Type::Sliced;
    // One picture pixel of the rounded ends to one canvas unit, whatever the sprite's density.
    if (background->sprite && background->sprite->pixelsPerUnit > 0)
        background->pixelsPerUnitMultiplier = 100.f / background->sprite->pixelsPerUnit;
    background->color = {1, 1, 1, 0.5f};
    rect->SetAnchors({0.5f, 0}, {0.5f, 0});
    rect->SetPivot({0.5f, 0});
    rect->gameObject()->AddComponent<engine::HorizontalLayoutGroup>()->childAlignment =
        engine::TextAnchor::MiddleCenter;
    auto* stripSize = rect->gameObject()->AddComponent<StripSize>();
    stripSize->Apply();
    // Weak references, because the loop below waits for file reads and the scene with the strip
    // may be destroyed in between; the bare pointers must not be used after a wait.
    engine::WeakRef<StripSize> sizing(stripSize);
    engine::WeakRef<engine::GameObject> strip(rect->gameObject());
    // Hidden while it fills, so the strip appears in one go; the last statement switches it on.
    rect->gameObject()->SetActive(false);

    const std::vector<int> picks = GetIconArray();
    for (size_t i = 0; i < picks.size(); ++i) {
        engine::GameObject* parent = strip.Get();
        if (!parent || parent->IsDestroyRequested()) co_return;  // its scene went meanwhile
        const XmlContentBottom entry = xmlContentBottoms[static_cast<size_t>(picks[i])];
        engine::RectTransform* slot =
            engine::RectTransform::Create("MoreAppsBottom_" + std::to_string(i), parent->transform());
        // Applied again for each slot because Apply sizes only the children that exist when it
        // runs.
        if (StripSize* sized = sizing.Get()) sized->Apply();
        slot->gameObject()->AddComponent<engine::Button>()->onClick.AddListener(
            [link = entry.buttonClickLink] { engine::Application::OpenURL(link); });
        engine::WeakRef<engine::GameObject> slotRef(slot->gameObject());
        const std::string name = SafeFileName(entry.buttonDownloadLink);
        // An entry whose download failed has no file. Its slot keeps the button but gets no
        // picture, and the loop goes on.
        if (!IsFilePresent(name, ThumbsFolder())) continue;
        // A file address names an absolute path (the data folder may be given relative).
        std::error_code absError;
        fs::path absolute = fs::absolute(ThumbsFolder() + "/" + name, absError);
        const std::string file =
            absError ? ThumbsFolder() + "/" + name : absolute.lexically_normal().string();
        engine::WebRequest read = engine::WebRequest::GetAppFile(engine::WebRequest::FileUrl(file));
        read.SetMaxBodyBytes(kMaxImageBytes);
        co_await read.SendWebRequest();
        std::pair<int, int> size;
        // A read error is reported first; only a body that did arrive is examined as a picture.
        // Either failure ends the routine with the strip still hidden.
        std::string why = read.error() ? *read.error() : WhyNotAPicture(read.text(), size);
        if (!why.empty()) {
            engine::Debug::Log("error = " + why);
            co_return;
        }
        // Looked up again after the read, since the slot may have been destroyed during the wait.
        engine::GameObject* slotObject = slotRef.Get();
        if (!slotObject || slotObject->IsDestroyRequested()) co_return;
        auto* icon = slotObject->AddComponent<engine::Image>();
        icon->sprite = PictureSprite(file, size);
        // The slot is a square, so a picture of another shape is fitted into it and not stretched.
        icon->preserveAspect = true;
    }
    if (engine::GameObject* shown = strip.Get(); shown && !shown->IsDestroyRequested())
        shown->SetActive(true);
}

}  // namespace OrvoPlugin::MoreApps
