#pragma once
// Asset bundles for the app: one bundle (engine/bundle/Bundle.h) from the device when an earlier
// download left it in the bundle folder (<persistent data>/DownloadedAssetBundles), otherwise
// downloaded from the base address + the bundle's name and kept there for the next time. Then its
// assets by name, its list of names, its first scene (a bundle of scenes is a level pack) and
// unloading. Made by PluginManager::GetAssetManager; the caller runs the download routine on a
// component of its choice and keeps the manager alive while the routine runs.
//
// After its first download attempt a manager's address carries the bundle's name, so each bundle
// to download needs its own manager.
//
// Safety: a bundle name is a plain file name. One that is empty, "." or "..", or holds "/", "\"
// or a NUL is refused with a log line, so it never becomes a path outside the bundle folder. A
// download is written to a temporary file beside the bundles and moved into place only when it
// reads as a valid bundle; a broken download leaves nothing behind and the next call tries again.
//
// Everything runs on the main thread; only the write and check of a download run on a thread of
// their own while the routine waits.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Routine.h"
#include "engine/audio/AudioClip.h"
#include "engine/bundle/Bundle.h"
#include "engine/render/Sprite.h"

namespace OrvoPlugin {

/// Listener of the download progress: whole percent, 0 to 100.
using DownloadProgressEventListener = std::function<void(int progress)>;

/// The download progress event: an engine::Event (tokens; a listener that throws is logged and
/// the rest still run) under the plug-in's names.
class DownloadProgressEvent : public engine::Event<int> {
  public:
    using ListenerId = Token;
    DownloadProgressEvent() : Event("download progress listener") {}
    /// Subscribes; an empty function is ignored and returns 0.
    ListenerId Add(DownloadProgressEventListener listener) { return Subscribe(std::move(listener)); }
    /// False when the id is not subscribed.
    bool Remove(ListenerId id) { return Unsubscribe(id); }
    bool HasListeners() const { return listenerCount() > 0; }
};

/// One asset of a loaded bundle. Its data is dropped when the bundle is unloaded.
class BundleAsset {
  public:
    BundleAsset(std::string name, std::string type, std::shared_ptr<const std::string> bytes);

    const std::string& name() const { return name_; }
    /// "sprite", "audio", "text" or "level".
    const std::string& type() const { return type_; }
    /// False once the bundle it came from was unloaded.
    bool loaded() const { return bytes_ != nullptr; }
    /// The entry's file as stored in the bundle; nullptr once unloaded.
    std::shared_ptr<const std::string> bytes() const { return bytes_; }
    /// The bytes as text (a text entry, a level record); empty once unloaded.
    std::string text() const { return bytes_ ? *bytes_ : std::string(); }
    /// An audio entry as a clip; nullptr for other types or once unloaded.
    engine::AudioClipPtr audioClip() const;
    /// A sprite entry: its picture written out once under the bundle cache so the renderer can
    /// load it; nullptr for other types or once unloaded.
    engine::SpritePtr sprite() const;

  private:
    friend class AssetManager;
    std::string name_, type_;
    std::shared_ptr<const std::string> bytes_;
    std::string cacheFile_;  // where sprite() writes the picture
    mutable engine::AudioClipPtr clip_;
    mutable engine::SpritePtr sprite_;
};

/// The latest asset load of a manager.
struct AssetLoadRequest {
    bool isDone = false;
    std::shared_ptr<BundleAsset> asset;
};

class AssetManager {
  public:
    /// Opens a bundle of scenes on its first scene (the game installs one that plays a level pack).
    using SceneOpener =
        std::function<void(std::shared_ptr<const engine::Bundle> bundle, const std::string& scenePath)>;
    static void SetSceneOpener(SceneOpener opener);

    /// The name of the bundle folder under the persistent data folder.
    static constexpr const char* kFolderName = "DownloadedAssetBundles";

    explicit AssetManager(std::string uri);
    ~AssetManager();
    AssetManager(const AssetManager&) = delete;
    AssetManager& operator=(const AssetManager&) = delete;

    /// Download progress in whole percent, raised once per frame while a download runs.
    DownloadProgressEvent downloadProgress;

    /// Loads the bundle from the device or downloads it first. Not started.
    engine::Routine DownloadOrLoadBundle(std::string assetBundleName);
    /// Whether the bundle folder holds a file of that name; creates the folder when it is missing.
    bool IsBundlePresent(const std::string& bundleName);
    /// The asset of the loaded bundle by name (nullptr when it has none of that name). Without a
    /// bundle, the latest request's asset, or nullptr (logged) when there was none.
    std::shared_ptr<BundleAsset> LoadAsset(const std::string& assetName);
    /// Waits until the latest asset request has finished. Not started.
    engine::Routine CheckLoadingDone();
    /// The names of the loaded bundle's assets; nothing without a bundle.
    std::optional<std::vector<std::string>> GetAssetNames() const;
    /// Unloads the bundle and the data of every asset loaded from it.
    void UnloadAssets();
    /// A bundle of scenes opens its first scene in place of the open scenes; a bundle of assets
    /// does nothing.
    void LoadSceneFromBundle();

    const std::string& uri() const { return uri_; }
    const std::string& localStoragePath() const { return localStoragePath_; }
    std::shared_ptr<const engine::Bundle> bundle() const { return assetBundle_; }

    /// A name that can be a file of the bundle folder and nothing else.
    static bool IsPlainBundleName(const std::string& name);

  private:
    std::string uri_;
    std::shared_ptr<const engine::Bundle> assetBundle_;
    std::string bundleFileName_;  // the loaded bundle's file name
    std::shared_ptr<AssetLoadRequest> bundleRequest_;
    std::string localStoragePath_;
    std::vector<std::weak_ptr<BundleAsset>> handedOut_;
};

}  // namespace OrvoPlugin
