#pragma once
// What the Java bridge runs on. JavaClass, JavaObject and the Java side's calls into JavaProxy all
// go through one backend:
//  - on Android, a JNI backend over the app's JavaVM (see docs/android-bridge.md for the mapping);
//  - on the desktop, DesktopJavaRuntime, an in-process registry of stand-in Java classes.
//
// Current() is the installed backend, or the platform default made on first use. The installed
// backend is dropped at every app start (StaticResets), so each run meets fresh Java-side state,
// as a new process would. Backends are shared objects (make_shared): references keep a weak link
// to the backend that made them.
#include <memory>
#include <string>
#include <vector>

#include "sdk/android/JavaRef.h"
#include "sdk/android/JavaValue.h"

namespace sdk::android {

class JavaBackend : public std::enable_shared_from_this<JavaBackend> {
  public:
    virtual ~JavaBackend() = default;

    /// Raises java.lang.ClassNotFoundException for an unknown class.
    virtual std::shared_ptr<const JavaRef> FindClass(const std::string& name) = 0;
    /// Raise java.lang.NoSuchFieldError for an unknown field; a value of the wrong kind raises
    /// java.lang.IllegalArgumentException.
    virtual JavaValue GetStatic(const JavaRef& cls, const std::string& field) = 0;
    virtual void SetStatic(const JavaRef& cls, const std::string& field, const JavaValue& value) = 0;
    /// Raise java.lang.NoSuchMethodError when no method of that name takes these argument kinds.
    virtual JavaValue CallStatic(const JavaRef& cls, const std::string& method,
                                 const std::vector<JavaValue>& args) = 0;
    virtual JavaValue Call(const JavaRef& object, const std::string& method,
                           const std::vector<JavaValue>& args) = 0;

    /// The installed backend; without one, the platform default (the desktop runtime with its
    /// stand-in classes). On a platform without a default this raises java.lang.UnsatisfiedLinkError.
    static std::shared_ptr<JavaBackend> Current();
    /// Installs a backend (the Android start-up, or a test); null returns to the default.
    static void Install(std::shared_ptr<JavaBackend> backend);
    /// Drops the installed backend; the next Current() makes a fresh default.
    static void Reset();
};

}  // namespace sdk::android
