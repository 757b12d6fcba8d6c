#pragma once
// The more-apps manager, feed half: the version check, the cache purge, the feed (from the cache
// or the promotion server), the corner entries with their weighted rotation, and the bottom
// entries with their cached icons.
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
// Everything runs on the main thread, except moreAppsClose, which may be set from any thread.
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/Routine.h"

namespace pugi {
class xml_document;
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
    // Loads xmlDoc from the cached feed file; false (the feed counts as missing) when it cannot
    // be read or is not well-formed XML.
    bool LoadFeedFile(const std::string& path);
    void PurgeFolders();
};

}  // namespace OrvoPlugin::MoreApps
