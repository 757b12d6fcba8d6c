#pragma once
// Scene objects: a name, a tag, an active flag, a Transform and a list of components.
//
// Objects are created through a Scene (Scene::CreateGameObject) or GameObject::Create (the active
// scene). The scene owns them; Destroy() removes an object with all its children at the end of
// the frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {

class Component;
class Transform;
class Scene;

class GameObject : public Object {
  public:
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every parent active (kept up to date on SetActive and SetParent).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);
    bool CompareTag(const std::string& t) const { return tag == t; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    /// The first component of type T (or deriving from T) that is not being destroyed. The
    /// answer is remembered per type until a component is added or destroyed, so repeated look-ups
    /// (every frame, in layout passes) cost no dynamic_cast.
    template <class T>
    T* GetComponent() const {
        const std::type_info* key = &typeid(T);
        for (const Lookup& l : lookups_)
            if (l.type == key) return static_cast<T*>(l.found);
        T* found = nullptr;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) {
                found = t;
                break;
            }
        lookups_.push_back({key, static_cast<void*>(found)});
        return found;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) out.push_back(t);
        return out;
    }
    /// Depth first, this object first. Inactive objects are skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitTree(includeInactive, [&](const GameObject* go) {
            found = go->GetComponent<T>();
            return found != nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitTree(includeInactive, [&](const GameObject* go) {
            for (T* t : go->GetComponents<T>()) out.push_back(t);
            return false;
        });
        return out;
    }
    /// This object first, then its parents.
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Creates an object in the active scene.
    static GameObject* Create(std::string name);
    /// An active object by name, or by a path of names "parent/child" from a root object.
    static GameObject* Find(std::string_view nameOrPath);
    /// The first active object carrying the tag, in scene and creation order.
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);
    /// Marks the root of this object's hierarchy to survive scene loads.
    static void DontDestroyOnLoad(GameObject* go);

  private:
    friend class Scene;
    friend class Object;
    friend class Transform;
    friend class Engine;
    friend class Component;
    GameObject(Scene* scene, std::string name);

    void Attach(std::unique_ptr<Component> c);
    void RequestDestroy();
    // Tells components of this object and active children that active-in-hierarchy changed.
    void HierarchyActivationChanged(bool nowActive);
    // Visits this object and its descendants depth first; stops when fn returns true.
    bool VisitTree(bool includeInactive, const std::function<bool(const GameObject*)>& fn) const;
    const GameObject* parentObject() const;
    // Recomputes activeInHierarchy for this object and its descendants.
    void RefreshActiveInHierarchy();
    // Forgets the remembered GetComponent answers (a component came or is going).
    void ForgetLookups() { lookups_.clear(); }

    struct Lookup {
        const std::type_info* type;
        void* found;  // the T* found (nullptr: none), stored as void* so any T fits
    };
    mutable std::vector<Lookup> lookups_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
};

}  // namespace engine

namespace engine {
template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* go = this; go; go = go->parentObject())
        if (T* c = go->GetComponent<T>()) return c;
    return nullptr;
}
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}
}  // namespace engine
