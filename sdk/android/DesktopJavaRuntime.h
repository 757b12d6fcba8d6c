#pragma once
// The desktop Java bridge: an in-process registry of stand-in Java classes (FakeJavaClass).
//
// It checks calls the way the JNI backend would: an unknown class, field or method raises, and a
// method is only found when its declared parameter types take the arguments' kinds. The default
// runtime holds the classes the game meets on a phone:
//  - the engine's player class (AndroidPlayer) with the current activity;
//  - the publisher's native plug-in "com.orvo.bridge.OrvoPlugin" (DesktopOrvoPlugin).
// Thread-safe: the registry is guarded, class declarations are fixed once registered.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "sdk/android/FakeJavaClass.h"
#include "sdk/android/JavaBackend.h"

namespace sdk::android {

class DesktopOrvoPlugin;

class DesktopJavaRuntime : public JavaBackend {
    struct Passkey {};

  public:
    explicit DesktopJavaRuntime(Passkey) {}
    ~DesktopJavaRuntime() override;

    /// An empty registry.
    static std::shared_ptr<DesktopJavaRuntime> Create();
    /// The registry with the engine's player class and the native plug-in stand-in.
    static std::shared_ptr<DesktopJavaRuntime> CreateDefault();
    /// The current backend if it is a desktop runtime, else null.
    static std::shared_ptr<DesktopJavaRuntime> Current();

    /// Replaces any class of the same name.
    void RegisterClass(std::shared_ptr<FakeJavaClass> cls);
    /// A new instance of a registered class; raises ClassNotFoundException.
    JavaObject NewObject(const std::string& className);
    /// True when a class of that name is registered and is, or descends from, baseName.
    bool IsAssignable(const std::string& className, const std::string& baseName) const;

    /// The plug-in stand-in of a default runtime (null for one made by Create()).
    std::shared_ptr<DesktopOrvoPlugin> orvoPlugin() const { return orvoPlugin_; }

    // JavaBackend
    std::shared_ptr<const JavaRef> FindClass(const std::string& name) override;
    JavaValue GetStatic(const JavaRef& cls, const std::string& field) override;
    void SetStatic(const JavaRef& cls, const std::string& field, const JavaValue& value) override;
    JavaValue CallStatic(const JavaRef& cls, const std::string& method,
                         const std::vector<JavaValue>& args) override;
    JavaValue Call(const JavaRef& object, const std::string& method,
                   const std::vector<JavaValue>& args) override;

  private:
    std::shared_ptr<FakeJavaClass> Lookup(const std::string& name) const;
    std::shared_ptr<FakeJavaClass> ClassOf(const JavaRef& cls) const;
    bool Accepts(const FakeJavaClass::Type& type, const JavaValue& value) const;
    FakeJavaClass::Method Resolve(const FakeJavaClass& cls, const std::string& method,
                                  const std::vector<JavaValue>& args, bool isStatic) const;
    JavaValue Run(const FakeJavaClass::Method& m, const JavaObject* self,
                  const std::vector<JavaValue>& args) const;

    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<FakeJavaClass>> classes_;
    std::atomic<uint64_t> nextObjectId_{1};
    std::shared_ptr<DesktopOrvoPlugin> orvoPlugin_;
};

}  // namespace sdk::android
