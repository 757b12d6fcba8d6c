/*
 * Brings one asset bundle into memory, from the local folder or over the network, and hands out
 * what is in it. DownloadOrLoadBundle is a coroutine that has to finish first: it sets
 * assetBundle_, which LoadAsset, GetAssetNames, LoadSceneFromBundle and UnloadAssets then work on.
 * A download passes its bytes to a detached thread through a shared SaveJob and polls that job
 * once a frame. LoadAsset keeps weak references to the assets it makes, so UnloadAssets can empty
 * the ones callers still hold.
 */
#include "plugin/AssetManager.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/net/WebRequest.h"

namespace OrvoPlugin {

namespace fs = std::filesystem;

namespace {

// One opener serves all managers. It stays empty until SetSceneOpener runs, which is why
// LoadSceneFromBundle tests it before calling it.
AssetManager::SceneOpener& Opener() {
    static AssetManager::SceneOpener opener;
    return opener;
}

// The write and check of a download, on a thread of its own. The routine polls `done`.
struct SaveJob {
    std::shared_ptr<const std::string> bytes;
    std::string temp, target;
    // The release store in RunSave pairs with the acquire load in the routine: once this reads
    // true, bundle and why can be read without a lock.
    std::atomic<bool> done{false};
    std::shared_ptr<const engine::Bundle> bundle;  // set before done
    std::string why;
};

// Success shows in job->bundle alone: it ends up non-null only when the file was written, read
// back as a bundle and renamed to its final name.
void RunSave(const std::shared_ptr<SaveJob>& job) {
    std::error_code ec;
    {
        std::ofstream out(job->temp, std::ios::binary | std::ios::trunc);
        out.write(job->bytes->data(), static_cast<std::streamsize>(job->bytes->size()));
        // Pushes the buffered bytes out so that a full disk shows in the stream state tested next;
        // the destructor would swallow the error.
        out.flush();
        if (!out) job->why = "cannot write " + job->temp;
    }
    if (job->why.empty()) {
        job->bundle = engine::Bundle::LoadFromFile(job->temp, &job->why);
        if (job->bundle) {
            fs::rename(job->temp, job->target, ec);
            if (ec) {
                job->why = "cannot move the download to " + job->target + ": " + ec.message();
                job->bundle = nullptr;
            }
        }
    }
    if (!job->bundle) fs::remove(job->temp, ec);
    job->done.store(true, std::memory_order_release);
}

}  // namespace

// --- BundleAsset

BundleAsset::BundleAsset(std::string name, std::string type, std::shared_ptr<const std::string> bytes)
    : name_(std::move(name)), type_(std::move(type)), bytes_(std::move(bytes)) {}

// Decodes on the first call and keeps the clip, so later calls return the same object. A null
// result is not remembered: the next call decodes again.
engine::AudioClipPtr BundleAsset::audioClip() const {
    if (!bytes_ || type_ != "audio") return nullptr;
    if (!clip_)
        clip_ =
            engine::AudioClip::FromWavBytes(name_, {bytes_->begin(), bytes_->end()}, "bundle asset " + name_);
    return clip_;
}

engine::SpritePtr BundleAsset::sprite() const {
    if (!bytes_ || type_ != "sprite") return nullptr;
    if (sprite_) return sprite_;
    // The size is read from the bytes themselves, so an entry that does not read as a PNG gives
    // nullptr before any file is written.
    auto size = engine::PngSize(*bytes_);
    if (!size) return nullptr;
    std::error_code ec;
    if (!cacheFile_.empty()) {
        fs::create_directories(fs::path(cacheFile_).parent_path(), ec);
        std::ofstream out(cacheFile_, std::ios::binary | std::ios::trunc);
        out.write(bytes_->data(), static_cast<std::streamsize>(bytes_->size()));
        if (!out) engine::Debug::LogWarning("cannot write the bundle picture " + cacheFile_);
    }
    auto s = std::make_shared<engine::Sprite>();
    s->name = name_;
    s->path = cacheFile_;
    s->width = size->first;
    s->height = size->second;
    sprite_ = s;
    return sprite_;
}

// --- AssetManager

void AssetManager::SetSceneOpener(SceneOpener opener) {
    Opener() = std::move(opener);
}

AssetManager::AssetManager(std::string uri)
    : uri_(std::move(uri)),
      localStoragePath_(engine::Application::persistentDataPath() + "/" + kFolderName) {}

AssetManager::~AssetManager() = default;

bool AssetManager::IsPlainBundleName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The length 3 keeps the NUL in the searched set; without it the literal would end before the
    // NUL. "pack1" passes, "a/b" does not.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Walks the folder and compares whole names; a directory of that name does not count, and an error
// during the walk ends it as not present. The download relies on the folder being made here,
// because RunSave writes its temporary file into it.
bool AssetManager::IsBundlePresent(const std::string& bundleName) {
    std::error_code ec;
    if (fs::is_directory(localStoragePath_, ec)) {
        for (fs::directory_iterator it(localStoragePath_, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            std::string file = it->path().generic_string();
            std::string last = file.substr(file.rfind('/') + 1);
            engine::Debug::Log("file " + last);
            if (last == bundleName) return true;
        }
        return false;
    }
    fs::create_directories(localStoragePath_, ec);
    if (ec)
        engine::Debug::LogWarning("cannot create the bundle folder " + localStoragePath_ + ": " +
                                  ec.message());
    return false;
}

// The name is taken by value because the coroutine outlives the call that made it. A refused name
// or a failed download leaves an earlier bundle in place, while a local file that does not load
// sets assetBundle_ to null.
engine::Routine AssetManager::DownloadOrLoadBundle(std::string assetBundleName) {
    std::string bundlePath = localStoragePath_ + "/" + assetBundleName;
    engine::Debug::Log("bundle path " + bundlePath);
    if (!IsPlainBundleName(assetBundleName)) {
        engine::Debug::LogWarning("refused bundle name \"" + assetBundleName + "\": not a plain file name");
        co_return;
    }
    if (IsBundlePresent(assetBundleName)) {
        std::string why;
        assetBundle_ = engine::Bundle::LoadFromFile(bundlePath, &why);
        bundleFileName_ = assetBundleName;
        if (!assetBundle_) engine::Debug::LogWarning("the bundle " + bundlePath + " is not valid: " + why);
        co_await engine::NextFrame();
        engine::Debug::Log("assetBundle " + (assetBundle_ ? assetBundle_->ToString() : std::string("null")));
        co_return;
    }
    // The two parts are joined as they are, so any slash between them has to come with the base
    // address.
    uri_ = uri_ + assetBundleName;
    std::error_code ec;
    if (fs::exists(bundlePath, ec)) co_return;

    engine::WebRequest request = engine::WebRequest::Get(uri_);
    request.Send();
    while (!request.isDone()) {
        // The percentage is cut, not rounded: 0.457 gives 45. The loop ends as soon as the request
        // is done, so the last value raised can be below 100.
        if (downloadProgress.HasListeners())
            downloadProgress.Invoke(static_cast<int>(request.progress() * 100.f));
        co_await engine::NextFrame();
    }
    if (request.error()) {
        engine::Debug::LogWarning("bundle download " + uri_ + " failed: " + *request.error());
        co_return;
    }
    if (request.bytes().size() < 1) {
        engine::Debug::LogWarning("bundle download " + uri_ + " was empty");
        co_return;
    }

    auto job = std::make_shared<SaveJob>();
    job->bytes = request.sharedText();
    // In the target's own folder, so the rename stays on one file system; the different name keeps
    // IsBundlePresent from taking a half-written file for the bundle.
    job->temp = localStoragePath_ + "/." + assetBundleName + ".download";
    job->target = bundlePath;
    // The thread holds its own reference to the job and touches nothing of the manager, so the job
    // stays valid even if the routine is dropped while it waits.
    std::thread([job] { RunSave(job); }).detach();
    while (!job->done.load(std::memory_order_acquire)) co_await engine::NextFrame();
    if (!job->bundle) {
        engine::Debug::LogWarning("bundle download " + uri_ +
                                  " is not a valid bundle, not kept: " + job->why);
        co_return;
    }
    if (IsBundlePresent(assetBundleName)) {
        assetBundle_ = job->bundle;
        bundleFileName_ = assetBundleName;
        co_await engine::NextFrame();
        engine::Debug::Log("assetBundle " + assetBundle_->ToString());
    }
}

// Each call makes a new BundleAsset, so two loads of one name have separate clips and sprites. A
// name that is not found still replaces the latest request, with a null asset.
std::shared_ptr<BundleAsset> AssetManager::LoadAsset(const std::string& assetName) {
    if (!assetBundle_) {
        if (bundleRequest_) return bundleRequest_->asset;
        engine::Debug::LogWarning("LoadAsset(\"" + assetName + "\") without a loaded bundle");
        return nullptr;
    }
    auto request = std::make_shared<AssetLoadRequest>();
    if (const engine::BundleEntry* entry = assetBundle_->Find(assetName)) {
        auto asset = std::make_shared<BundleAsset>(entry->name, entry->type, assetBundle_->Data(assetName));
        // The bundle's name is part of the path, so equal entry paths in two bundles do not
        // overwrite each other: "ui/a.png" of "pack1" goes to BundleCache/pack1/ui/a.png.
        asset->cacheFile_ =
            engine::Application::persistentDataPath() + "/BundleCache/" + bundleFileName_ + "/" + entry->path;
        handedOut_.push_back(asset);
        request->asset = asset;
    }
    request->isDone = true;  // the bundle's data is in memory: a load finishes at once
    bundleRequest_ = request;
    return request->asset;
}

engine::Routine AssetManager::CheckLoadingDone() {
    // A copy of the pointer, so the request stays alive if LoadAsset replaces it or UnloadAssets
    // drops it during the wait.
    auto request = bundleRequest_;
    if (!request) co_return;
    while (!request->isDone) co_await engine::NextFrame();
}

std::optional<std::vector<std::string>> AssetManager::GetAssetNames() const {
    if (!assetBundle_) return std::nullopt;
    return assetBundle_->GetAllAssetNames();
}

void AssetManager::UnloadAssets() {
    if (!assetBundle_) return;
    for (auto& weak : handedOut_)
        if (auto asset = weak.lock()) {
            // Without bytes, audioClip() and sprite() return nullptr from here on. Only the
            // asset's own references go: a caller that kept the pointer from bytes() still has the
            // data.
            asset->bytes_.reset();
            asset->clip_.reset();
            asset->sprite_.reset();
        }
    handedOut_.clear();
    bundleRequest_.reset();
    assetBundle_.reset();
}

void AssetManager::LoadSceneFromBundle() {
    if (!assetBundle_) {
        engine::Debug::LogWarning("LoadSceneFromBundle without a loaded bundle");
        return;
    }
    if (!assetBundle_->isStreamedSceneAssetBundle()) return;
    engine::Debug::Log("isStreamedSceneAssetBundle True");
    auto scenes = assetBundle_->GetAllScenePaths();
    if (!Opener()) {
        engine::Debug::LogWarning("no opener for bundles of scenes is installed");
        return;
    }
    Opener()(assetBundle_, scenes.front());
}

}  // namespace OrvoPlugin
