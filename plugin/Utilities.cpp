#include "plugin/Utilities.h"

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/FileUtil.h"
#include "engine/platform/SystemInfo.h"
#include "plugin/OrvoPluginConfig.h"
#include "plugin/PluginManager.h"

namespace OrvoPlugin {

namespace fs = std::filesystem;
using engine::WebRequest;

namespace {
// The file under the persistent data folder (the path is already known to stay inside it).
std::string StoragePath(const std::string& pathInStorage) {
    return (fs::path(engine::Application::persistentDataPath()) / pathInStorage).string();
}

// Creates the missing folders and replaces the file durably. Safe on any thread.
bool WriteInStorage(const std::string& target, const std::string& bytes, std::string* why) {
    std::string folder = fs::path(target).parent_path().string();
    if (!engine::EnsureDirectory(folder)) {
        *why = "cannot create the folder " + folder;
        return false;
    }
    return engine::WriteFileDurably(target, bytes, why);
}
}  // namespace

bool Utilities::IsSafeRelativePath(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    fs::path p(path);
    if (p.is_absolute() || p.has_root_path()) return false;
    for (const fs::path& part : p)
        if (part == "..") return false;
    return true;
}

engine::RoutineHandle Utilities::StartRoutine(engine::Routine routine) {
    PluginManager* hub = PluginManager::Instance();
    if (!hub) {
        engine::Debug::LogWarning("Utilities: no service hub to run the routine on; nothing was started");
        return {};
    }
    return hub->StartRoutine(std::move(routine));
}

engine::RoutineHandle Utilities::GetDataFromCacheOrInternetOrAssets(std::string server, std::string path,
                                                                    RequestAction action) {
    return StartRoutine(
        GetDataFromCacheOrInternetOrAssetsRoutine(std::move(server), std::move(path), std::move(action)));
}

engine::Routine Utilities::GetDataFromCacheOrInternetOrAssetsRoutine(std::string server, std::string path,
                                                                     RequestAction action) {
    if (!IsSafeRelativePath(path)) {
        engine::Debug::LogWarning("Utilities: refused to fetch '" + path +
                                  "': the path must be relative and stay inside its folder");
        action(nullptr);
        co_return;
    }
    // 1-2. The device's cache, whatever its age.
    std::string filePath = (fs::path(engine::Application::persistentDataPath()) / path).string();
    {
        std::string address = WebRequest::FileUrl(filePath);
        PluginManager::Log("Downloading from " + address);
        WebRequest request = WebRequest::GetAppFile(address);
        co_await request.SendWebRequest();
        if (!request.error()) {
            action(&request);
            co_return;
        }
        PluginManager::Log(*request.error());
        PluginManager::Log("File not found at " + filePath);
    }
    // 3-5. The server, when the device can reach the internet.
    if (engine::SystemInfo::internetReachability() != engine::NetworkReachability::NotReachable) {
        filePath = server + "/" + path;
        PluginManager::Log("Downloading from " + filePath);
        WebRequest request = WebRequest::Get(filePath);
        co_await request.SendWebRequest();
        if (!request.error()) {
            // The durable write (its flush can take tens of milliseconds) runs on a thread of its
            // own while the routine waits. A failed save is logged; the caller still gets what
            // was downloaded.
            auto saved = std::make_shared<std::atomic<int>>(-1);
            std::thread([saved, path, target = StoragePath(path), bytes = request.sharedText()] {
                std::string why;
                bool ok = WriteInStorage(target, *bytes, &why);
                if (!ok) engine::Debug::LogWarning("Utilities: could not save '" + path + "': " + why);
                *saved = ok ? 1 : 0;
            }).detach();
            // Built apart from the co_await: GCC 12 destroys a capturing lambda that is a temporary
            // of a co_await expression twice, which here would release `saved` once too often.
            auto saveFinished = engine::WaitUntil([saved] { return saved->load() >= 0; });
            co_await saveFinished;
            if (*saved == 1) PluginManager::Log("Saved " + path);
            action(&request);
            co_return;
        }
        PluginManager::Log(*request.error());
    }
    // 6-7. The copy packaged with the app.
    filePath = (fs::path(engine::Application::dataPath()) / path).string();
    std::string address = WebRequest::FileUrl(filePath);
    PluginManager::Log("Downloading from " + address);
    WebRequest request = WebRequest::GetAppFile(address);
    co_await request.SendWebRequest();
    if (!request.error()) {
        action(&request);
    } else {
        PluginManager::Log(*request.error());
        action(nullptr);
    }
}

engine::Routine Utilities::GET(std::string url, RequestAction action) {
    WebRequest request = WebRequest::Get(url);
    PluginManager::Log("Sending GET request to " + url);
    co_await request.SendWebRequest();
    action(&request);
}

void Utilities::SendGetRequest(std::string url, RequestAction action) {
    StartRoutine(GET(std::move(url), std::move(action)));
}

bool Utilities::Save(const std::string& pathInStorage, const std::string& bytes) {
    if (!IsSafeRelativePath(pathInStorage)) {
        engine::Debug::LogWarning("Utilities: refused to save '" + pathInStorage +
                                  "': the path must be relative and stay inside the data folder");
        return false;
    }
    std::string why;
    if (WriteInStorage(StoragePath(pathInStorage), bytes, &why)) {
        PluginManager::Log("Saved " + pathInStorage);
        return true;
    }
    engine::Debug::LogWarning("Utilities: could not save '" + pathInStorage + "': " + why);
    return false;
}

void Utilities::SaveDataInPersistantStorage(const std::string& pathInStorage,
                                            std::span<const std::uint8_t> data) {
    Save(pathInStorage, std::string(reinterpret_cast<const char*>(data.data()), data.size()));
}

void Utilities::SaveTextInPersistantStorage(const std::string& pathInStorage, const std::string& content) {
    Save(pathInStorage, content);
}

void Utilities::CheckInternetConnection(std::function<void(bool)> action) {
    StartRoutine(checkInternetConnection(std::move(action)));
}

engine::Routine Utilities::checkInternetConnection(std::function<void(bool)> action) {
    // One after the other, never in parallel; each waits as long as the web layer lets it.
    std::array<std::string, 3> urls = {OrvoPluginConfig::PROBE_URL_1(), OrvoPluginConfig::PROBE_URL_2(),
                                       OrvoPluginConfig::PROBE_URL_3()};
    for (const std::string& url : urls) {
        WebRequest request = WebRequest::Get(url);
        co_await request.SendWebRequest();
        if (!request.error()) {
            action(true);
            co_return;
        }
    }
    action(false);
}

}  // namespace OrvoPlugin
