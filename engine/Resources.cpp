/*
 * Turns resource paths into files and text, and keeps one process-wide table of prefabs that can
 * be built by path. LoadText goes through Locate and then ReadFile; the path form of Instantiate
 * looks up the table and hands over to the form taking a prefab, so registration has to come
 * first.
 */
#include "engine/Resources.h"

#include <filesystem>
#include <map>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/FileUtil.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {

namespace {
// A function-local static exists from its first use, so registering works even from another file's
// static initialiser.
std::map<std::string, Prefab>& Prefabs() {
    static std::map<std::string, Prefab> p;
    return p;
}
}  // namespace

std::string Resources::Locate(const std::string& path, const std::vector<std::string>& extensions) {
    // Resource paths stay inside the resource folders.
    if (path.empty() || path.find("..") != std::string::npos || path[0] == '/') return "";
    // Roots form the outer loop, so dataPath wins whatever the extension: given ".json" then
    // ".txt", x.txt there beats x.json under generatedPath.
    for (const std::string& root : {Application::dataPath(), Application::generatedPath()}) {
        for (const auto& ext : extensions) {
            std::filesystem::path p = std::filesystem::path(root) / (path + ext);
            std::error_code ec;
            if (std::filesystem::is_regular_file(p, ec)) return p.string();
        }
    }
    return "";
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
    std::string file = Locate(path, {".json", ".txt", ".csv", ".xml", ".bytes", ""});
    if (file.empty()) {
        Debug::LogDebug("Resource not found: " + path);
        return std::nullopt;
    }
    std::string text, why;
    if (!ReadFile(file, text, kDefaultReadLimit, &why)) {
        Debug::LogWarning("Resource " + path + " cannot be read from " + file + ": " + why);
        return std::nullopt;
    }
    return text;
}

void Resources::RegisterPrefab(const std::string& path, Prefab prefab) {
    if (prefab.name.empty()) prefab.name = path;
    Prefabs()[path] = std::move(prefab);
}

// The pointer leads into the map: registering other paths leaves it valid, ClearPrefabs does not.
const Prefab* Resources::FindPrefab(const std::string& path) {
    auto it = Prefabs().find(path);
    return it == Prefabs().end() ? nullptr : &it->second;
}

void Resources::ClearPrefabs() {
    Prefabs().clear();
}

GameObject* Instantiate(const Prefab& prefab) {
    if (!prefab) return nullptr;
    Engine::BuildScope scope;
    return prefab.build();
}

GameObject* Instantiate(const Prefab& prefab, Vec3 position, Quat rotation, Transform* parent) {
    if (!prefab) return nullptr;
    Engine::BuildScope scope;
    GameObject* go = prefab.build();
    if (!go) return nullptr;
    // Parenting comes before the pose, so the position and rotation are applied to an object
    // already in its final place in the tree.
    if (parent) go->transform()->SetParent(parent, false);
    go->transform()->SetPosition(position);
    go->transform()->SetRotation(rotation);
    return go;
}

GameObject* Instantiate(const std::string& path, Vec3 position, Quat rotation) {
    const Prefab* p = Resources::FindPrefab(path);
    if (!p) {
        Debug::LogError("No prefab registered at '" + path + "'");
        return nullptr;
    }
    return Instantiate(*p, position, rotation);
}

}  // namespace engine
