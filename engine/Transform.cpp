/*
 * Stores an object's local placement and derives world values by walking up the parent chain on
 * each call. World setters convert into the parent's space and go through the local setters, which
 * call Touch to raise the change counters for the whole subtree. Child and root lists hold plain
 * pointers, and their order is the sibling order. SetParent depends on reading the old world
 * placement and leaving the old list before it changes parent_.
 */
#include "engine/Transform.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneChanges.h"

namespace engine {

// Descendants are touched too because their world placement depends on this one, so a move costs
// time in proportion to the subtree.
void Transform::Touch() {
    ++version_;
    ++changes_;
    if (uiElement_) SceneChanges::Mark();
    for (Transform* c : children_) c->Touch();
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Touch();
}

void Transform::SetLocalRotation(Quat q) {
    localRotation_ = q;
    // The hint would otherwise report angles that no longer match the rotation.
    eulerHintValid_ = false;
    Touch();
}

Vec3 Transform::localEulerAngles() const {
    return eulerHintValid_ ? eulerHint_ : localRotation_.eulerAngles();
}

// Keeps the angles as given, so 370 degrees reads back as 370, while converting from the
// quaternion could return an equivalent set.
void Transform::SetLocalEulerAngles(Vec3 degrees) {
    localRotation_ = Quat::Euler(degrees);
    eulerHint_ = degrees;
    eulerHintValid_ = true;
    Touch();
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    Touch();
}

Mat4 Transform::localToWorldMatrix() const {
    Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Vec3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quat q) {
    // World rotation is parent times local, so the parent's inverse goes on the left to solve for
    // local.
    SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q);
}

Vec3 Transform::eulerAngles() const {
    if (!parent_) return localEulerAngles();
    return rotation().eulerAngles();
}

void Transform::SetEulerAngles(Vec3 degrees) {
    if (!parent_) {
        SetLocalEulerAngles(degrees);
        return;
    }
    SetRotation(Quat::Euler(degrees));
}

Vec3 Transform::lossyScale() const {
    return parent_ ? Vec3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index];
}

// Follows the first match at each level without backtracking, skipping objects that wait for
// destruction. An empty path gives null, and "a/" finds the same child as "a".
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject()->name == part && !c->gameObject()->IsDestroyRequested()) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

std::vector<Transform*>& Transform::siblingList() {
    return parent_ ? parent_->children_ : gameObject()->scene()->rootTransforms_;
}

int Transform::GetSiblingIndex() const {
    auto& list = const_cast<Transform*>(this)->siblingList();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& list = siblingList();
    SceneChanges::Mark();
    std::erase(list, this);
    // Clamped after the removal, so index means the final place: with three siblings, 5 becomes 2,
    // the last slot.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    SceneChanges::Mark();
    auto& list = siblingList();
    std::erase(list, this);
    list.push_back(this);
}

void Transform::SetParent(Transform* newParent, bool keepWorldPlacement) {
    if (newParent == parent_) return;
    // IsChildOf counts the object itself, so this also rejects making it its own parent; either
    // case would form a loop that the upward walks never leave.
    if (newParent && newParent->IsChildOf(this)) {
        Debug::LogError("SetParent: '" + gameObject()->name +
                        "' cannot become a child of its own descendant");
        return;
    }
    bool wasActive = gameObject()->activeInHierarchy();
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    bool hadHint = eulerHintValid_ && !parent_;

    SceneChanges::Mark();
    // siblingList follows parent_, so the removal must come before parent_ changes, or the old
    // list would keep this pointer.
    std::erase(siblingList(), this);
    parent_ = newParent;
    Scene* target = newParent ? newParent->gameObject()->scene() : gameObject()->scene();
    if (target != gameObject()->scene()) target->AdoptTree(gameObject());
    siblingList().push_back(this);

    if (keepWorldPlacement) {
        Vec3 euler = eulerHint_;
        SetPosition(worldPos);
        SetRotation(worldRot);
        if (!newParent && hadHint) {
            eulerHint_ = euler;
            eulerHintValid_ = true;
        }
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3::one();
        // Local scale is world scale divided by the new parent's: 2 under a parent of 4 gives 0.5.
        // An axis where the parent's scale is zero gets 0 instead of a division by zero.
        auto div = [](float a, float b) { return b != 0 ? a / b : 0.f; };
        SetLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    } else {
        Touch();
    }
    gameObject()->RefreshActiveInHierarchy();
    bool nowActive = gameObject()->activeInHierarchy();
    if (wasActive != nowActive) gameObject()->HierarchyActivationChanged(nowActive);
}

}  // namespace engine
