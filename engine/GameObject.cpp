/*
 * Keeps a tree of objects whose links live in their Transforms, and passes activation and
 * destruction down that tree. Each object caches whether it and its ancestors are active;
 * SetActive refreshes that cache for the subtree before telling components. Destruction here only
 * sets flags, which the searches test so that doomed objects drop out at once.
 */
#include "engine/GameObject.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneChanges.h"
#include "engine/Transform.h"

namespace engine {

// The Transform bypasses Attach, so its owner and its awake and enable flags are set by hand. It
// is the first component.
GameObject::GameObject(Scene* scene, std::string n) : name(std::move(n)), scene_(scene) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->gameObject_ = this;
    t->awoken_ = true;
    t->enableNotified_ = true;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

// The parent's cached flag is read, not recomputed, so an object must be updated before its
// children.
void GameObject::RefreshActiveInHierarchy() {
    const GameObject* parent = parentObject();
    activeInHierarchy_ = activeSelf_ && (!parent || parent->activeInHierarchy_);
    for (Transform* k : transform_->children_) k->gameObject()->RefreshActiveInHierarchy();
}

const GameObject* GameObject::parentObject() const {
    return transform_->parent() ? transform_->parent()->gameObject() : nullptr;
}

// A doomed or skipped inactive object hides its whole subtree; true means fn stopped the walk.
bool GameObject::VisitTree(bool includeInactive, const std::function<bool(const GameObject*)>& fn) const {
    if (IsDestroyRequested()) return false;
    if (!includeInactive && !activeInHierarchy()) return false;
    if (fn(this)) return true;
    for (int i = 0; i < transform_->childCount(); ++i)
        if (transform_->GetChild(i)->gameObject()->VisitTree(includeInactive, fn)) return true;
    return false;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    SceneChanges::Mark();
    bool was = activeInHierarchy();
    activeSelf_ = value;
    RefreshActiveInHierarchy();
    bool now = activeInHierarchy();
    // Under an inactive parent both values are false, so no hook runs.
    if (was != now) HierarchyActivationChanged(now);
}

void GameObject::HierarchyActivationChanged(bool nowActive) {
    // Snapshot: hooks may add components or children.
    std::vector<Component*> comps;
    for (auto& c : components_) comps.push_back(c.get());
    for (Component* c : comps) c->ActivationChanged(nowActive);
    std::vector<Transform*> kids(transform_->children_.begin(), transform_->children_.end());
    // A child switched off itself was inactive before and stays so, hence its branch hears
    // nothing.
    for (Transform* k : kids)
        if (k->gameObject()->activeSelf_) k->gameObject()->HierarchyActivationChanged(nowActive);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    // A remembered nullptr for this type would otherwise hide the new component.
    ForgetLookups();
    SceneChanges::Mark();
    Engine* eng = Engine::CurrentOrNull();
    // During building the awakening is queued; on an inactive object nothing runs until a later
    // activation reaches the component.
    if (eng && eng->building()) {
        eng->QueueAwake(raw);
    } else if (activeInHierarchy()) {
        raw->ActivationChanged(true);
    }
}

void GameObject::RequestDestroy() {
    destroyRequested_ = true;
    ForgetLookups();
    SceneChanges::Mark();
    // Components carry their own flag because GetComponent tests that one, not the object's.
    for (auto& c : components_) c->destroyRequested_ = true;
    for (Transform* k : transform_->children_) k->gameObject()->RequestDestroy();
}

GameObject* GameObject::Create(std::string n) {
    return Engine::Current().activeScene()->CreateGameObject(std::move(n));
}

GameObject* GameObject::Find(std::string_view path) {
    // "a/b" finds b under any active a; "/a/b" requires a to be a root.
    bool fromRoot = !path.empty() && path[0] == '/';
    if (fromRoot) path.remove_prefix(1);
    // "a/b/c" splits into first "a" and rest "b/c"; a plain name leaves rest empty.
    std::string_view first = path.substr(0, path.find('/'));
    std::string_view rest = first.size() < path.size() ? path.substr(first.size() + 1) : std::string_view{};
    for (Scene* s : Engine::Current().loadedScenes()) {
        for (GameObject* go : s->AllObjects()) {
            if (go->IsDestroyRequested() || !go->activeInHierarchy() || go->name != first) continue;
            if (rest.empty()) {
                if (!fromRoot || !go->transform_->parent()) return go;
                continue;
            }
            if (fromRoot && go->transform_->parent()) continue;
            Transform* t = go->transform_->Find(rest);
            // On a miss the loop goes on, since another object of the same name may have the
            // child.
            if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
        }
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(const std::string& t) {
    for (Scene* s : Engine::Current().loadedScenes())
        for (GameObject* go : s->AllObjects())
            if (!go->IsDestroyRequested() && go->tag == t && go->activeInHierarchy()) return go;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& t) {
    std::vector<GameObject*> out;
    for (Scene* s : Engine::Current().loadedScenes())
        for (GameObject* go : s->AllObjects())
            if (!go->IsDestroyRequested() && go->tag == t && go->activeInHierarchy()) out.push_back(go);
    return out;
}

// The whole hierarchy moves, even when go is a deep child.
void GameObject::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    Transform* root = go->transform_->root();
    Engine::Current().persistentScene().AdoptTree(root->gameObject());
    auto& roots = Engine::Current().persistentScene().rootTransforms_;
    // The check keeps a repeated call from listing the root twice.
    if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
}

}  // namespace engine
