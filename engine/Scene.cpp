/*
 * Owns the objects of a scene and ends their lives in two steps: a destroy request only sets a
 * flag, and CollectDestroyed later runs the callbacks and deletes. objects_ holds ownership of the
 * whole tree in a flat list, while rootTransforms_ points at the top-level transforms, so an
 * object leaving the scene has to be taken out of both. DestroyAll flags everything and uses the
 * same collection path.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneChanges.h"
#include "engine/Transform.h"

namespace engine {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    DestroyAll();
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(this, std::move(name)));
    GameObject* go = owned.get();
    objects_.push_back(std::move(owned));
    rootTransforms_.push_back(go->transform());
    if (parent) go->transform()->SetParent(parent, false);
    return go;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (Transform* t : rootTransforms_)
        if (!t->gameObject()->IsDestroyRequested()) out.push_back(t->gameObject());
    return out;
}

std::vector<GameObject*> Scene::AllObjects() const {
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    for (auto& o : objects_) out.push_back(o.get());
    return out;
}

// Hands ownership to the caller without running any callback. An object this scene does not own
// gives nullptr and changes nothing.
std::unique_ptr<GameObject> Scene::Release(GameObject* go) {
    auto it = std::find_if(objects_.begin(), objects_.end(), [go](auto& p) { return p.get() == go; });
    if (it == objects_.end()) return nullptr;
    auto owned = std::move(*it);
    objects_.erase(it);
    std::erase(rootTransforms_, go->transform());
    return owned;
}

void Scene::AdoptTree(GameObject* go) {
    Scene* from = go->scene_;
    if (from != this) {
        // Release has to run on the old scene before scene_ changes hands. Children are visited
        // even when the parent was already here, since ownership is per object, not per tree.
        auto owned = from->Release(go);
        if (owned) objects_.push_back(std::move(owned));
        go->scene_ = this;
    }
    Transform* t = go->transform();
    for (int i = 0; i < t->childCount(); ++i) AdoptTree(t->GetChild(i)->gameObject());
}

int Scene::CollectDestroyed() {
    // Tell every doomed object's components first, children before the objects are deleted,
    // so OnDestroy can still look at its parent and siblings.
    std::vector<GameObject*> doomed;
    for (auto& o : objects_)
        if (o->IsDestroyRequested()) doomed.push_back(o.get());
    for (auto& o : objects_) {
        if (o->IsDestroyRequested()) continue;
        // Single components destroyed on a surviving object.
        auto& comps = o->components_;
        // Components that never awoke get no callbacks but are still erased below. OnDisable runs
        // only if enableNotified_ is set, so it pairs with an earlier enable.
        for (auto& c : comps)
            if (c->IsDestroyRequested() && c->awoken_) {
                if (c->enableNotified_) InvokeSafely(c.get(), "OnDisable", [&] { c->OnDisable(); });
                c->enableNotified_ = false;
                InvokeSafely(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
            }
        if (std::erase_if(comps, [](auto& c) { return c->IsDestroyRequested(); }) > 0) o->ForgetLookups();
    }
    if (doomed.empty()) return 0;
    // Two full passes: every doomed object gets its OnDisable calls before the first OnDestroy of
    // any of them.
    for (GameObject* go : doomed)
        for (auto& c : go->components_)
            if (c->awoken_ && c->enableNotified_) {
                c->enableNotified_ = false;
                InvokeSafely(c.get(), "OnDisable", [&] { c->OnDisable(); });
            }
    for (GameObject* go : doomed)
        for (auto& c : go->components_)
            if (c->awoken_) InvokeSafely(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
    for (GameObject* go : doomed) {
        Transform* t = go->transform();
        // Only a surviving parent needs its child list corrected; a doomed parent is deleted along
        // with its list.
        if (t->parent_ && !t->parent_->gameObject()->IsDestroyRequested())
            std::erase(t->parent_->children_, t);
        std::erase(rootTransforms_, t);
    }
    std::vector<std::unique_ptr<GameObject>> dying;
    // Moving the pointers out first means objects_ holds neither null nor dying entries by the
    // time the destructors run.
    for (auto& o : objects_)
        if (o->IsDestroyRequested()) dying.push_back(std::move(o));
    std::erase_if(objects_, [](auto& p) { return !p; });
    int n = static_cast<int>(dying.size());
    dying.clear();  // deletes; weak references to these objects now read as empty
    // Counts deleted objects only; a call that removed just single components returns 0.
    return n;
}

void Scene::DestroyAll() {
    SceneChanges::Mark();
    for (auto& o : objects_) {
        o->destroyRequested_ = true;
        o->ForgetLookups();
    }
    // With every object flagged, none counts as a survivor in CollectDestroyed, so the whole scene
    // gets OnDisable before any OnDestroy.
    for (auto& o : objects_)
        for (auto& c : o->components_) c->destroyRequested_ = true;
    CollectDestroyed();
    objects_.clear();
    rootTransforms_.clear();
}

}  // namespace engine
