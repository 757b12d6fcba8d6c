#pragma once
// One argument or result crossing the Java bridge.
//
// The kinds are the ones the game's plug-ins pass: null, String, int, boolean, float, String[],
// an object handle and a proxy (a C++ object that implements a Java interface). The constructors
// are deliberately narrow: a size_t, a double or a char pointer other than a literal does not
// silently become an int, a float or a boolean.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "sdk/android/JavaRef.h"

namespace sdk::android {

class JavaObject;
class JavaProxy;

enum class JavaType { Null, String, Int, Bool, Float, StringArray, Object, Proxy };

/// Java-style name of a kind, for messages ("String", "int", "String[]", ...).
const char* JavaTypeName(JavaType type);

class JavaValue {
  public:
    JavaValue() = default;  // null
    JavaValue(std::nullptr_t) {}
    JavaValue(std::string s) : v_(std::move(s)) {}
    JavaValue(const char* s);  // a null pointer is a null value
    JavaValue(int32_t i) : v_(i) {}
    JavaValue(bool b) : v_(b) {}
    JavaValue(float f) : v_(f) {}
    JavaValue(std::vector<std::string> a) : v_(std::move(a)) {}
    JavaValue(const JavaObject& o);
    JavaValue(std::shared_ptr<JavaProxy> p);
    template <class P>
    requires std::is_base_of_v<JavaProxy, P> JavaValue(std::shared_ptr<P> p)
        : JavaValue(std::static_pointer_cast<JavaProxy>(std::move(p))) {}

    JavaType type() const;
    bool isNull() const { return type() == JavaType::Null; }

    // Typed reads. A read of the wrong kind raises java.lang.ClassCastException; a null read as a
    // primitive, a String or a String[] raises java.lang.NullPointerException. A null read as an
    // object or a proxy gives a null handle.
    const std::string& AsString() const;
    int32_t AsInt() const;
    bool AsBool() const;
    float AsFloat() const;
    const std::vector<std::string>& AsStringArray() const;
    JavaObject AsObject() const;
    std::shared_ptr<JavaProxy> AsProxy() const;

    template <class T>
    T As() const {
        if constexpr (std::is_same_v<T, JavaValue>)
            return *this;
        else if constexpr (std::is_same_v<T, std::string>)
            return AsString();
        else if constexpr (std::is_same_v<T, int32_t>)
            return AsInt();
        else if constexpr (std::is_same_v<T, bool>)
            return AsBool();
        else if constexpr (std::is_same_v<T, float>)
            return AsFloat();
        else if constexpr (std::is_same_v<T, std::vector<std::string>>)
            return AsStringArray();
        else if constexpr (std::is_same_v<T, JavaObject>)
            return ObjectAs<T>();
        else if constexpr (std::is_same_v<T, std::shared_ptr<JavaProxy>>)
            return AsProxy();
        else
            static_assert(sizeof(T) == 0, "no Java kind for this type");
    }

    /// AsObject for As<JavaObject>. JavaObject is still incomplete here, and a call returning it
    /// by value may not be formed until it is complete: this template is defined in JavaObject.h.
    template <class T>
    T ObjectAs() const;

    /// The object reference inside an Object value (null for anything else); for backends.
    const std::shared_ptr<const JavaRef>& ref() const;

    /// Short text for logs: "\"OK\"", "3", "String[2]", "com.orvo.bridge.OrvoPlugin@", "proxy(...)".
    std::string Describe() const;

  private:
    std::variant<std::monostate, std::string, int32_t, bool, float, std::vector<std::string>,
                 std::shared_ptr<const JavaRef>, std::shared_ptr<JavaProxy>>
        v_;
};

}  // namespace sdk::android
