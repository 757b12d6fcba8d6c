#pragma once
// Handle of an object on the Java side. Copies share the reference; a default handle is null.
//
//   JavaObject plugin = pluginClass.CallStatic<JavaObject>("getInstance");
//   plugin.Call<void>("sendEmail", body, subject, sendTo);
//
// Calls raise JavaException when the method is unknown, when no overload takes the given kinds,
// and for whatever the Java side throws.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "sdk/android/JavaRef.h"
#include "sdk/android/JavaValue.h"

namespace sdk::android {

class JavaObject {
  public:
    JavaObject() = default;
    explicit JavaObject(std::shared_ptr<const JavaRef> ref) : ref_(std::move(ref)) {}

    bool isNull() const { return !ref_; }
    explicit operator bool() const { return !isNull(); }
    /// Fully qualified class name; empty for null.
    std::string className() const { return ref_ ? ref_->className() : std::string(); }
    const std::shared_ptr<const JavaRef>& ref() const { return ref_; }

    /// Same Java object (two nulls are equal).
    bool operator==(const JavaObject& other) const;

    /// Calls an instance method; R is the expected result (JavaValue for any, void to drop it).
    template <class R = JavaValue, class... A>
    R Call(const std::string& method, A&&... args) const {
        JavaValue result = CallArgs(method, {JavaValue(std::forward<A>(args))...});
        if constexpr (!std::is_void_v<R>) return result.template As<R>();
    }
    JavaValue CallArgs(const std::string& method, const std::vector<JavaValue>& args) const;

  private:
    std::shared_ptr<const JavaRef> ref_;
};

template <class T>
T JavaValue::ObjectAs() const {
    return AsObject();
}

}  // namespace sdk::android
