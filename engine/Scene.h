#pragma once
// A scene: the objects built by one scene builder. It owns its objects; the engine keeps one
// active scene plus the scene of survivors ("DontDestroyOnLoad").
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Transform;

class Scene {
  public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    /// Index of the scene in registration order; -1 for the survivors' scene.
    int buildIndex() const { return buildIndex_; }

    /// Creates an object in this scene, optionally under a parent (placed at the parent's origin).
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    std::vector<GameObject*> GetRootGameObjects() const;
    /// Every object of the scene in creation order (including those waiting for destruction).
    std::vector<GameObject*> AllObjects() const;
    int objectCount() const { return static_cast<int>(objects_.size()); }

  private:
    friend class Transform;
    friend class GameObject;
    friend class Engine;
    // Moves go and its descendants (from whatever scene) into this scene.
    void AdoptTree(GameObject* go);
    std::unique_ptr<GameObject> Release(GameObject* go);
    // Deletes the objects whose destruction was requested; returns how many.
    int CollectDestroyed();
    // Destroys everything now (scene unload, engine shutdown).
    void DestroyAll();

    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> rootTransforms_;
};

}  // namespace engine
