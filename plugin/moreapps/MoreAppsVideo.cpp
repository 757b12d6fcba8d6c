/*
 * Fetches an XML list of clips, draws one entry and plays it inside the component's own UI object,
 * with a tap opening that entry's link. Control passes from Awake to the DownloadXML routine,
 * which fills the entry list through GetContents and then has Prepare choose from it. Update polls
 * the player and reveals the children once the clip is prepared. The pieces share the entry list
 * and CurrentPlaying, so a tap opens the link of the entry whose clip was chosen.
 */
#include "plugin/moreapps/MoreAppsVideo.h"

#include <algorithm>
#include <cctype>
#include <pugixml.hpp>
#include <stdexcept>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/SystemInfo.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/video/RenderTexture.h"
#include "engine/video/VideoPlayer.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/OrvoPluginConfig.h"
#include "plugin/PluginManager.h"

namespace OrvoPlugin::MoreApps {

namespace {

// Hosts under the reserved ".example" and ".invalid" names (the built-in addresses) never
// resolve: such a request fails at once instead of asking a name server.
bool NeverResolves(const std::string& url) {
    std::size_t start = url.find("://");
    if (start == std::string::npos) return false;
    start += 3;
    std::size_t end = url.find_first_of("/?#", start);
    std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (std::size_t at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
    // A bracketed IPv6 host contains colons of its own, so it is not cut at the first one.
    if (!host.empty() && host.front() != '[')
        if (std::size_t colon = host.find(':'); colon != std::string::npos) host.resize(colon);
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!host.empty() && host.back() == '.') host.pop_back();
    for (const std::string tld : {"example", "invalid"})
        if (host == tld || (host.size() > tld.size() + 1 && host.ends_with("." + tld))) return true;
    return false;
}

// At most `bytes` bytes, cut before a UTF-8 continuation byte so no character is split.
std::string CutUtf8(std::string text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    // text[n] is the first byte dropped. With a limit of 64 and a two-byte character at 63 and 64,
    // byte 64 is a continuation, so n steps back to 63 and the whole character goes.
    std::size_t n = bytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    text.resize(n);
    return text;
}

}  // namespace

// Defined here because xmlDoc's unique_ptr needs the complete pugi::xml_document, which the header
// only forward-declares.
MoreAppsVideo::MoreAppsVideo() = default;
MoreAppsVideo::~MoreAppsVideo() = default;

// This and the two lookups below search on every call and may give null, so callers test the
// result. Passing true matters: Awake deactivates the children before Prepare looks for the text.
engine::Text* MoreAppsVideo::GameText() const {
    return GetComponentInChildren<engine::Text>(true);
}
engine::RawImage* MoreAppsVideo::ImageObj() const {
    return GetComponentInChildren<engine::RawImage>(true);
}
engine::VideoPlayer* MoreAppsVideo::Screen() const {
    return GetComponentInChildren<engine::VideoPlayer>(true);
}

// Switches direct children only; deeper objects keep their own active flag.
void MoreAppsVideo::ShowChildren(bool show) {
    engine::Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) t->GetChild(i)->gameObject()->SetActive(show);
}

void MoreAppsVideo::Awake() {
    ShowChildren(false);
    if (engine::VideoPlayer* screen = Screen()) screen->gameObject()->SetActive(true);
    // Hidden through alpha, so the picture stays invisible even if it sits on the player's object,
    // which was just reactivated. Update restores white.
    if (engine::RawImage* image = ImageObj()) image->color = engine::Color{0, 0, 0, 0};
    if (engine::SystemInfo::internetReachability() != engine::NetworkReachability::NotReachable) {
        StartRoutine(DownloadXML());
    } else {
        ShowChildren(false);
    }
}

engine::Routine MoreAppsVideo::DownloadXML() {
    const std::string url = OrvoPluginConfig::VIDEO_XML_URL();
    if (NeverResolves(url)) co_return;
    engine::WebRequest request = engine::WebRequest::Get(url);
    // The smaller limit wins, so a tighter general default is never loosened here.
    request.SetMaxBodyBytes(std::min(kMaxFeedBytes, engine::WebRequest::defaults().maxBodyBytes));
    co_await request.SendWebRequest();
    if (request.error()) co_return;
    auto doc = std::make_unique<pugi::xml_document>();
    pugi::xml_parse_result parsed = doc->load_buffer(request.text().data(), request.text().size());
    if (!parsed) {
        // A feed that is not well-formed counts as none: a part of it is not trusted.
        engine::Debug::LogWarning(std::string("MoreAppsVideo: the video feed is not well-formed XML (") +
                                  parsed.description() + ")");
        co_return;
    }
    // Assigned only after a successful parse, so a non-null xmlDoc means a well-formed feed.
    // GetContents must run before Prepare, which draws from its list.
    xmlDoc = std::move(doc);
    GetContents();
    Prepare();
}

void MoreAppsVideo::GetContents() {
    URL.clear();
    if (!xmlDoc) return;
    std::size_t skipped = 0;
    for (const pugi::xpath_node& node : xmlDoc->select_nodes("LOAD/Link")) {
        // Counts entries kept, not elements seen: over-long ones use up no place.
        if (URL.size() >= kMaxEntries) {
            engine::Debug::LogWarning("MoreAppsVideo: only the first " + std::to_string(kMaxEntries) +
                                      " entries of the video feed are read");
            break;
        }
        pugi::xml_node link = node.node();
        // pugixml gives an empty string for a missing attribute, so an incomplete entry is still
        // listed.
        std::string name = link.attribute("AppName").value();
        std::string video = link.attribute("VideoLink").value();
        std::string app = link.attribute("AppLink").value();
        if (name.size() > kMaxAttributeBytes || video.size() > kMaxAttributeBytes ||
            app.size() > kMaxAttributeBytes) {
            ++skipped;
            continue;
        }
        // Only the name is shortened, since a cut address would point elsewhere. The size check
        // came before the tag was appended, so AppLink can exceed kMaxAttributeBytes.
        URL.push_back({CutUtf8(std::move(name), kMaxAppNameBytes), std::move(video), app + ReferalID});
    }
    if (skipped)
        engine::Debug::LogWarning("MoreAppsVideo: " + std::to_string(skipped) +
                                  " entries of the video feed have over-long attributes and are left out");
}

void MoreAppsVideo::Prepare() {
    if (!xmlDoc || URL.empty()) return;
    // The upper bound must be exclusive: with three entries the valid positions are 0 to 2.
    CurrentPlaying = engine::Random::Range(0, static_cast<int>(URL.size()));
    const auto& entry = URL[static_cast<std::size_t>(CurrentPlaying)];
    if (engine::Text* text = GameText()) text->text = entry.AppName;
    if (engine::VideoPlayer* screen = Screen()) {
        screen->SetUrl(entry.Video);
        screen->Prepare();
    }
}

void MoreAppsVideo::Update() {
    engine::VideoPlayer* screen = Screen();
    // No flag records that playback began, so everything below repeats on each update while the
    // player reports itself prepared.
    if (!screen || !screen->isPrepared()) return;
    ShowChildren(true);
    if (engine::RawImage* image = ImageObj()) {
        image->color = engine::Color::white();
        if (image->renderTexture() != vidTexture) image->SetTexture(vidTexture);
    }
    // The player draws into the same texture the raw image shows; that link is what puts the clip
    // on screen.
    screen->targetTexture = vidTexture;
    screen->Play();
}

void MoreAppsVideo::OnPointerClick(engine::PointerEventData&) {
    try {
        // CurrentPlaying starts at 0, so before the feed arrives the test is 0 >= 0 and the tap
        // ends as a log line.
        if (CurrentPlaying < 0 || static_cast<std::size_t>(CurrentPlaying) >= URL.size())
            throw std::out_of_range("MoreAppsVideo: no video entry to open (the feed has not arrived)");
        // Opened before the hub is checked, so missing analytics costs only the event, not the
        // link.
        engine::Application::OpenURL(URL[static_cast<std::size_t>(CurrentPlaying)].AppLink);
        PluginManager* hub = PluginManager::Instance();
        if (!hub || !hub->analytics())
            throw std::runtime_error("MoreAppsVideo: no analytics to report the tap to");
        hub->analytics()->LogEvent("Promo Video Clicked");
    } catch (const std::exception& e) {
        engine::Debug::Log(e.what());
    }
}

}  // namespace OrvoPlugin::MoreApps
