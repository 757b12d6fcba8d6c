#pragma once
// Handle of a Java class, found by its fully qualified name:
//
//   JavaClass cls("com.orvo.bridge.OrvoPlugin");        // raises ClassNotFoundException
//   cls.SetStatic("mainActivity", activity);
//   JavaObject instance = cls.CallStatic<JavaObject>("getInstance");
//
// Everything goes through the backend that found the class (JavaBackend::Current() by default).
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "sdk/android/JavaObject.h"
#include "sdk/android/JavaValue.h"

namespace sdk::android {

class JavaBackend;

class JavaClass {
  public:
    explicit JavaClass(const std::string& name);
    JavaClass(JavaBackend& backend, const std::string& name);

    const std::string& name() const { return name_; }
    const std::shared_ptr<const JavaRef>& ref() const { return ref_; }

    /// Reads a static field; T is the expected kind (JavaValue for any).
    template <class T = JavaValue>
    T GetStatic(const std::string& field) const {
        return GetStaticValue(field).template As<T>();
    }
    JavaValue GetStaticValue(const std::string& field) const;
    void SetStatic(const std::string& field, const JavaValue& value) const;

    /// Calls a static method; R is the expected result (JavaValue for any, void to drop it).
    template <class R = JavaValue, class... A>
    R CallStatic(const std::string& method, A&&... args) const {
        JavaValue result = CallStaticArgs(method, {JavaValue(std::forward<A>(args))...});
        if constexpr (!std::is_void_v<R>) return result.template As<R>();
    }
    JavaValue CallStaticArgs(const std::string& method, const std::vector<JavaValue>& args) const;

  private:
    std::string name_;
    std::shared_ptr<const JavaRef> ref_;
};

}  // namespace sdk::android
