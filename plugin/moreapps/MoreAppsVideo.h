#pragma once
// The promo video: a clip of one of the publisher's other apps, played inside a UI object, that
// opens the app's link when tapped.
//
// At creation the component hides its object's children (all but the video player's object, and
// the picture made transparent), and when the device reaches any network it downloads the video
// feed (VIDEO_XML_URL, fetched afresh by every instance, never cached), picks one "LOAD/Link"
// entry at random and prepares its clip. The children show once the clip is prepared; without a
// network, a feed, an entry or a playable clip the object stays invisible.
//
// Outside input is bounded: the feed may be at most kMaxFeedBytes and must be well-formed XML
// (otherwise it counts as no feed); at most kMaxEntries entries are read; an entry with an
// attribute longer than kMaxAttributeBytes is left out; the app name shown is cut to
// kMaxAppNameBytes. Clips come only from http and https addresses (the player fetches them into
// its cache), and the link goes to Application::OpenURL, which decides what may be opened.
//
// Main thread only; the download is a routine of this component and ends with it.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/ui/IPointerClickHandler.h"

namespace pugi {
class xml_document;
}

namespace engine {
class RawImage;
class RenderTexture;
class Text;
class VideoPlayer;
}  // namespace engine

namespace OrvoPlugin::MoreApps {

/// One "Link" entry of the video feed.
struct URL {
    std::string AppName;
    std::string Video;
    /// The entry's link followed by the referrer tag.
    std::string AppLink;
};

class MoreAppsVideo : public engine::Behaviour, public engine::IPointerClickHandler {
  public:
    static constexpr const char* ReferalID = "&referrer=utm_source%3DKestrun_moreapps%26utm_medium%3Dvideo";
    static constexpr std::size_t kMaxFeedBytes = 256u << 10;
    static constexpr std::size_t kMaxEntries = 64;
    static constexpr std::size_t kMaxAttributeBytes = 2048;
    static constexpr std::size_t kMaxAppNameBytes = 64;

    MoreAppsVideo();
    ~MoreAppsVideo() override;

    /// Target of the video and picture of the raw image; set by the builder.
    std::shared_ptr<engine::RenderTexture> vidTexture;
    /// The parsed video feed; none until it arrives.
    std::unique_ptr<pugi::xml_document> xmlDoc;
    /// Position in URL of the entry being shown.
    int CurrentPlaying = 0;
    /// The feed's entries in document order.
    std::vector<OrvoPlugin::MoreApps::URL> URL;

    /// The first of each among the descendants, inactive ones included.
    engine::Text* GameText() const;
    engine::RawImage* ImageObj() const;
    engine::VideoPlayer* Screen() const;

    /// Fetches and parses the feed, then GetContents and Prepare (a routine, started at creation).
    engine::Routine DownloadXML();
    /// Fills URL from xmlDoc.
    void GetContents();
    /// Picks an entry and starts preparing its clip.
    void Prepare();

    void Awake() override;
    void Update() override;
    void OnPointerClick(engine::PointerEventData& eventData) override;

  private:
    void ShowChildren(bool show);
};

}  // namespace OrvoPlugin::MoreApps
