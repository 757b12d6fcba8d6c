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
#include "engine/FileUtil.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/net/WebRequest.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/OrvoPluginConfig.h"
#include "plugin/PluginManager.h"

namespace OrvoPlugin::MoreApps {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFeedFolder = "/XmlForThumbs";
constexpr const char* kFeedFile = "moreApps.xml";

std::string Lower(std::string s) {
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
    if (!authority.empty() && authority.front() != '[')
        if (size_t colon = authority.find(':'); colon != std::string::npos) authority.resize(colon);
    std::string host = Lower(authority);
    while (!host.empty() && host.back() == '.') host.pop_back();
    for (const std::string tld : {"example", "invalid"})
        if (host == tld || (host.size() > tld.size() + 1 && host.ends_with("." + tld))) return true;
    return false;
}

struct Fetched {
    std::optional<std::string> error;
    std::shared_ptr<const std::string> body;
};

// A GET whose body may not exceed cap (nor the web layer's own limit).
engine::Routine Fetch(std::string url, std::size_t cap, Fetched& out) {
    if (NeverResolves(url)) {
        out.error = "Could not resolve host of " + url;
        co_return;
    }
    engine::WebRequest request = engine::WebRequest::Get(url);
    request.SetMaxBodyBytes(std::min(cap, engine::WebRequest::defaults().maxBodyBytes));
    co_await request.SendWebRequest();
    out.error = request.error();
    out.body = request.sharedText();
}

// Replaces the file durably on a thread of its own (a flush can take tens of milliseconds) while
// the routine waits; ok tells whether it was written.
engine::Routine WriteFile(std::string path, std::shared_ptr<const std::string> bytes, bool& ok) {
    auto state = std::make_shared<std::atomic<int>>(-1);
    std::thread([state, path, bytes] {
        std::string why;
        bool written = engine::WriteFileDurably(path, *bytes, &why);
        if (!written) engine::Debug::LogWarning("MoreApps: could not write '" + path + "': " + why);
        *state = written ? 1 : 0;
    }).detach();
    auto finished = engine::WaitUntil([state] { return state->load() >= 0; });
    co_await finished;
    ok = *state == 1;
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
}

std::uint64_t Fnv1a(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// An attribute's text, or nothing when the element lacks it.
std::optional<std::string> Attribute(const pugi::xml_node& node, const char* name) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) return std::nullopt;
    return std::string(a.value());
}

}  // namespace

MoreAppsThumb::MoreAppsThumb() {
    const std::string& data = engine::Application::persistentDataPath();
    if (data.empty()) {
        engine::Debug::LogWarning("MoreApps: no persistent data folder; the more-apps feed is not loaded");
        readyToDisplay = true;
        return;
    }
    localMoreAppsPath = data + "/MoreApps";
    if (!engine::EnsureDirectory(localMoreAppsPath))
        engine::Debug::LogWarning("MoreApps: cannot create the folder " + localMoreAppsPath);
    if (PluginManager* hub = PluginManager::Instance()) {
        hub->StartRoutine(DownloadData());
    } else {
        engine::Debug::LogWarning("MoreApps: no service hub to run the feed download on");
        readyToDisplay = true;
    }
}

MoreAppsThumb::~MoreAppsThumb() = default;

engine::Routine MoreAppsThumb::DownloadData() {
    engine::Routine version = IsVersionIncreased();
    co_await std::move(version);
    if (versionIncreased) PurgeFolders();
    engine::Routine feed = DownloadXmlData();
    co_await std::move(feed);
    readyToDisplay = true;
}

engine::Routine MoreAppsThumb::IsVersionIncreased() {
    Fetched got;
    engine::Routine fetch = Fetch(OrvoPluginConfig::VERSION_URL(), kMaxVersionBytes, got);
    co_await std::move(fetch);
    if (got.error) {
        engine::Debug::Log("Error");
        co_return;
    }
    const std::string& versionInfo = *got.body;
    std::string currentVersion = engine::PlayerPrefs::GetString("version", "0.0");
    engine::Debug::Log("versionInfo = " + versionInfo + " currentVersion = " + currentVersion);
    if (PluginManager* hub = PluginManager::Instance(); hub && hub->analytics())
        hub->analytics()->LogEvent("App Opened");
    if (versionInfo == currentVersion) co_return;
    engine::Debug::Log("version not matched - download xml");
    engine::PlayerPrefs::SetString("version", versionInfo);
    engine::PlayerPrefs::Save();
    versionIncreased = true;
}

void MoreAppsThumb::PurgeFolders() {
    std::error_code ec;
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
        if (IsFilePresent(kFeedFile, folder)) loaded = LoadFeedFile(file);
    }
    if (!loaded) co_return;
    xmlReady = true;
    DownloadXmlContents();
}

bool MoreAppsThumb::LoadFeedFile(const std::string& path) {
    std::string text, why;
    if (!engine::ReadFile(path, text, kMaxFeedBytes, &why)) {
        engine::Debug::LogWarning("MoreApps: cannot read the feed " + path + ": " + why);
        return false;
    }
    auto doc = std::make_unique<pugi::xml_document>();
    pugi::xml_parse_result result = doc->load_buffer(text.data(), text.size());
    if (!result) {
        engine::Debug::LogWarning("MoreApps: the feed is not well-formed XML (" +
                                  std::string(result.description()) + " at byte " +
                                  std::to_string(result.offset) + "); it is removed");
        std::error_code ec;
        fs::remove(path, ec);
        return false;
    }
    xmlDoc = std::move(doc);
    return true;
}

void MoreAppsThumb::DownloadXmlContents() {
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
        if (!priority || !scale || !align || !imageLink || !clickLink ||
            !ParsePriority(*priority, entry.priority) || !ParseScale(*scale, entry.scale)) {
            engine::Debug::LogWarning("MoreApps: corner entry " + std::to_string(xmlContents.size() + 1) +
                                      " lacks an attribute or has a bad number; no corner thumbnail");
            xmlContents.clear();
            totalDisplay = 0;
            break;
        }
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
    InitializePrioritiesArray();
}

void MoreAppsThumb::InitializePrioritiesArray() {
    priorities.assign(static_cast<size_t>(totalDisplay), 0);
    size_t slot = 0;
    for (const XmlContent& entry : xmlContents)
        for (int i = 0; i < entry.priority && slot < priorities.size(); ++i)
            priorities[slot++] = entry.priority;
    const int n = static_cast<int>(priorities.size());
    for (int j = 0; j < n; ++j) std::swap(priorities[j], priorities[engine::Random::Range(j, n)]);
}

const XmlContent* MoreAppsThumb::GetXmlContent() {
    int index = engine::PlayerPrefs::GetInt("index", 0);
    if (index >= totalDisplay || index < 0) {
        index = 0;
        engine::PlayerPrefs::SetInt("index", 0);
        engine::PlayerPrefs::Save();
    }
    if (priorities.empty()) return nullptr;
    int value = priorities[static_cast<size_t>(index)];
    for (const XmlContent& entry : xmlContents)
        if (entry.priority == value) return &entry;
    return nullptr;
}

engine::Routine MoreAppsThumb::DownloadSpriteBottom() {
    if (localMoreAppsPath.empty()) co_return;
    const std::string folder = ThumbsFolder();
    xmlContentBottoms.clear();
    PluginManager* hub = PluginManager::Instance();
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
    const std::string referrer =
        "&referrer=utm_source%3D" + OrvoPluginConfig::REFERRER_NAME() + "%26utm_medium%3Dicon_style";
    for (auto& [imageLink, clickLink] : elements) {
        if (!imageLink || !clickLink) {
            engine::Debug::LogWarning("MoreApps: bottom entry " +
                                      std::to_string(xmlContentBottoms.size() + 1) +
                                      " lacks Imagelink or ImageClicklink; the strip ends before it");
            co_return;
        }
        xmlContentBottoms.push_back({*imageLink, *clickLink + referrer});
        const std::string name = SafeFileName(*imageLink);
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
    if (!fs::is_directory(directory, ec)) {
        if (!engine::EnsureDirectory(directory))
            engine::Debug::LogWarning("MoreApps: cannot create the folder " + directory);
        return false;
    }
    for (auto it = fs::directory_iterator(directory, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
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
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a(segment)));
    std::string name = std::string("img-") + hex;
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
            scaleDown /= 10;
            value += (c - '0') * scaleDown;
        } else {
            value = value * 10 + (c - '0');
        }
    }
    if (!(value > 0) || value > 1) return false;
    out = static_cast<float>(value);
    return true;
}

}  // namespace OrvoPlugin::MoreApps
