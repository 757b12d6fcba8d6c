#pragma once
// Placement of an object: local position, rotation and scale relative to its parent, the
// parent/child tree and the sibling order (which is also the draw order of UI elements).
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Transform : public Component {
  public:
    // Local placement.
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q);
    /// The Euler angles last set, while the rotation has not been changed otherwise.
    Vec3 localEulerAngles() const;
    void SetLocalEulerAngles(Vec3 degrees);
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);

    // World placement.
    Vec3 position() const;
    void SetPosition(Vec3 p);
    Quat rotation() const;
    void SetRotation(Quat q);
    Vec3 eulerAngles() const;
    void SetEulerAngles(Vec3 degrees);
    /// World scale as the product of the scales up the tree (ignores skew).
    Vec3 lossyScale() const;

    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return localToWorldMatrix().InverseAffine(); }
    Vec3 TransformPoint(Vec3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
    Vec3 InverseTransformPoint(Vec3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
    Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
    Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
    void Translate(Vec3 delta) { SetPosition(position() + delta); }
    void Rotate(Vec3 eulerDegrees) { SetLocalRotation(localRotation_ * Quat::Euler(eulerDegrees)); }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    /// Moves under a new parent (nullptr: a root of the scene). With keepWorldPlacement the
    /// object stays where it is in the world; otherwise its local values are kept.
    void SetParent(Transform* newParent, bool keepWorldPlacement = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    /// A direct child by name, or a path of names "a/b/c"; inactive children included.
    Transform* Find(std::string_view nameOrPath) const;
    bool IsChildOf(const Transform* other) const;
    Transform* root();

    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    /// Counts every change of placement in this subtree's ancestors or itself; lets caches
    /// (renderers, physics) know when to refresh.
    unsigned long version() const { return version_; }
    /// Counts every placement change of any transform (idle detection).
    static unsigned long changeCount() { return changes_; }

  private:
    friend class GameObject;
    friend class Scene;
    friend class RectTransform;
    void Touch();
    std::vector<Transform*>& siblingList();

    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    Vec3 eulerHint_{};
    bool eulerHintValid_ = true;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    unsigned long version_ = 0;
    bool uiElement_ = false;
    static inline unsigned long changes_ = 0;  // carries a RectTransform: moves count as UI changes
};

}  // namespace engine
