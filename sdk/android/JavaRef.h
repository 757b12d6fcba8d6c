#pragma once
// A backend's reference to one Java object or class (on Android a JNI global reference).
//
// A reference knows the backend that made it only weakly: a backend keeps values that hold
// references (static fields, for one), so a strong link would keep it alive for ever. Using a
// reference after its backend is gone raises an IllegalStateException instead of touching freed state.
// References are always made with make_shared.
#include <memory>
#include <string>

namespace sdk::android {

class JavaBackend;

class JavaRef : public std::enable_shared_from_this<JavaRef> {
  public:
    explicit JavaRef(std::weak_ptr<JavaBackend> backend) : backend_(std::move(backend)) {}
    virtual ~JavaRef() = default;
    JavaRef(const JavaRef&) = delete;
    JavaRef& operator=(const JavaRef&) = delete;

    /// Fully qualified name of the object's class, or of the class itself for a class reference.
    virtual std::string className() const = 0;
    /// Identity, as JNI's IsSameObject.
    virtual bool IsSameObject(const JavaRef& other) const = 0;

    /// The backend that made this reference; throws JavaException when it has been shut down.
    std::shared_ptr<JavaBackend> backend() const;

  private:
    std::weak_ptr<JavaBackend> backend_;
};

}  // namespace sdk::android
