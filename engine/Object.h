#pragma once
// Base of everything that lives in a scene, and weak references to it.
//
// An object is "alive" from construction until the engine really deletes it. Destroy() only
// marks it; the deletion happens at the end of the frame, so raw pointers taken during a frame
// stay valid until then. Anything kept longer than the current call (late callbacks from services,
// web transfers, native dialogs, tweens) holds a WeakRef, which reads as empty once the target
// has been deleted.
#include <memory>
#include <string>

namespace engine {

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return id_; }
    /// True once Destroy() was called (the object still exists until the end of the frame).
    bool IsDestroyRequested() const { return destroyRequested_; }

    /// Deferred destruction of a GameObject (with its children) or of a single component.
    static void Destroy(Object* obj);

  private:
    template <class T>
    friend class WeakRef;
    friend class GameObject;
    friend class Component;
    friend class Scene;
    std::shared_ptr<char> life_;
    int id_;
    bool destroyRequested_ = false;
};

/// A reference that knows when its target has been deleted. Main thread only.
template <class T>
class WeakRef {
  public:
    WeakRef() = default;
    WeakRef(T* target) : ptr_(target) {  // NOLINT: implicit on purpose, like a pointer
        if (target) life_ = static_cast<const Object*>(target)->life_;
    }
    T* Get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() {
        ptr_ = nullptr;
        life_.reset();
    }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace engine
