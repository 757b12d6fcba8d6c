#pragma once
// A C++ object that implements a Java interface, so the Java side can call it back.
//
// Pass one as an argument (wrapped in a std::shared_ptr) to a Java method that takes the interface;
// the Java side then calls its methods by name through Invoke, possibly on a thread of its own.
// Whoever receives the proxy keeps it alive for as long as it may call it; the caller need not keep
// a reference.
#include <initializer_list>
#include <string>
#include <vector>

#include "sdk/android/JavaValue.h"

namespace sdk::android {

class JavaProxy {
  public:
    /// interfaceName: fully qualified, e.g. "com.orvo.bridge.AlertViewCallback".
    explicit JavaProxy(std::string interfaceName);
    virtual ~JavaProxy() = default;
    JavaProxy(const JavaProxy&) = delete;
    JavaProxy& operator=(const JavaProxy&) = delete;

    const std::string& interfaceName() const { return interfaceName_; }

    /// Called for every method the Java side invokes, on whatever thread it runs. The base answers
    /// the java.lang.Object methods that every java.lang.reflect.Proxy also receives ("toString",
    /// "hashCode", "equals") and raises java.lang.NoSuchMethodError for anything else; subclasses
    /// handle their own methods and hand the rest to it. A void method returns null.
    virtual JavaValue Invoke(const std::string& methodName, const std::vector<JavaValue>& args);

  protected:
    /// Raises java.lang.NoSuchMethodError unless args have exactly these kinds (null passes for
    /// reference kinds, as in Java).
    void RequireArgs(const std::string& methodName, const std::vector<JavaValue>& args,
                     std::initializer_list<JavaType> kinds) const;

  private:
    std::string interfaceName_;
};

}  // namespace sdk::android
