#pragma once
// Packaged resources: text files by resource path and prefabs (object templates).
//
// A resource path has no extension: "Json/levels" is resources/Json/levels.json. A prefab is a
// function that builds a fresh object tree; Instantiate runs it, so copies never share state.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

class GameObject;
class Transform;

/// An object template: builds a new object (with children) in the active scene and returns its root.
struct Prefab {
    std::string name;
    std::function<GameObject*()> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

class Resources {
  public:
    /// The text of a packaged file, or nothing when no root holds it (logged at debug level).
    static std::optional<std::string> LoadText(const std::string& resourcePath);
    /// The full file path of a packaged resource with one of the given extensions, or "".
    static std::string Locate(const std::string& resourcePath, const std::vector<std::string>& extensions);

    static void RegisterPrefab(const std::string& path, Prefab prefab);
    static const Prefab* FindPrefab(const std::string& path);
    static void ClearPrefabs();
};

/// Builds a copy of the template; Awake of its components runs once the whole tree exists.
GameObject* Instantiate(const Prefab& prefab);
GameObject* Instantiate(const Prefab& prefab, Vec3 position, Quat rotation, Transform* parent = nullptr);
/// Instantiates a registered prefab by path; nullptr (logged) when none is registered.
GameObject* Instantiate(const std::string& prefabPath, Vec3 position, Quat rotation = {});

}  // namespace engine
