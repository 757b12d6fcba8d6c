/*
 * Runs a Java bridge inside the process, so that finding a class, using its static fields and
 * calling its methods work without a JVM. Classes sit in a map by name, and callers get references
 * that carry the class pointer itself. A call first turns the reference back into its class, then
 * Resolve picks an overload by argument types, and Run executes its body and checks the result.
 * Accepts is the one type rule behind arguments, field writes and results. The mutex covers the
 * map alone and is released before a class body runs, so a body may call back into the runtime.
 */
#include "sdk/android/DesktopJavaRuntime.h"

#include "sdk/android/AndroidPlayer.h"
#include "sdk/android/DesktopOrvoPlugin.h"
#include "sdk/android/JavaException.h"
#include "sdk/android/JavaProxy.h"

namespace sdk::android {

namespace {

// Equality is by class pointer, not by name. After a class is registered again under the same
// name, a reference taken earlier no longer equals one taken later.
class ClassRef : public JavaRef {
  public:
    ClassRef(std::weak_ptr<JavaBackend> b, std::shared_ptr<FakeJavaClass> c)
        : JavaRef(std::move(b)), cls(std::move(c)) {}
    std::string className() const override { return cls->name(); }
    bool IsSameObject(const JavaRef& other) const override {
        auto* o = dynamic_cast<const ClassRef*>(&other);
        return o && o->cls == cls;
    }
    std::shared_ptr<FakeJavaClass> cls;
};

// An instance has no fields here, just its class and a number. The class is compared as well,
// because each runtime counts its objects from 1 and ids from two runtimes can coincide.
class ObjectRef : public JavaRef {
  public:
    ObjectRef(std::weak_ptr<JavaBackend> b, std::shared_ptr<FakeJavaClass> c, uint64_t i)
        : JavaRef(std::move(b)), cls(std::move(c)), id(i) {}
    std::string className() const override { return cls->name(); }
    bool IsSameObject(const JavaRef& other) const override {
        auto* o = dynamic_cast<const ObjectRef*>(&other);
        return o && o->id == id && o->cls == cls;
    }
    std::shared_ptr<FakeJavaClass> cls;
    uint64_t id;
};

// Used for error messages. The Null kind stands for a method without a result, hence "void"; an
// object type declared without a class name falls back to the name of its kind.
std::string TypeName(const FakeJavaClass::Type& t) {
    if ((t.kind == JavaType::Object || t.kind == JavaType::Proxy) && !t.className.empty()) return t.className;
    return t.kind == JavaType::Null ? "void" : JavaTypeName(t.kind);
}

std::string CallText(const std::string& cls, const std::string& method, const std::vector<JavaValue>& args) {
    std::string s = cls + "." + method + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        const JavaValue& a = args[i];
        std::string n = a.type() == JavaType::Object  ? a.ref()->className()
                        : a.type() == JavaType::Proxy ? a.AsProxy()->interfaceName()
                                                      : JavaTypeName(a.type());
        s += (i ? ", " : "") + n;
    }
    return s + ")";
}

std::string Declared(const std::string& method, const std::vector<FakeJavaClass::Method>& ms) {
    std::string s;
    for (auto& m : ms) {
        s += s.empty() ? "" : "; ";
        s += method + "(";
        for (size_t i = 0; i < m.params.size(); ++i) s += (i ? ", " : "") + TypeName(m.params[i]);
        s += ")";
    }
    return s;
}

}  // namespace

DesktopJavaRuntime::~DesktopJavaRuntime() {
    // The plug-in's thread may be calling into proxies; stop it before the classes go.
    if (orvoPlugin_) orvoPlugin_->Shutdown();
}

// Passkey is private, so outside code has to come through here. The runtime must be owned by a
// shared_ptr, since its references are built with weak_from_this().
std::shared_ptr<DesktopJavaRuntime> DesktopJavaRuntime::Create() {
    return std::make_shared<DesktopJavaRuntime>(Passkey{});
}

// Order matters: NewObject raises ClassNotFoundException unless the activity class is already
// registered. The field is declared with the base class while its value is an instance of the
// derived one.
std::shared_ptr<DesktopJavaRuntime> DesktopJavaRuntime::CreateDefault() {
    auto rt = Create();
    rt->RegisterClass(std::make_shared<FakeJavaClass>(AndroidPlayer::activityBaseClass));
    rt->RegisterClass(
        std::make_shared<FakeJavaClass>(AndroidPlayer::activityClass, AndroidPlayer::activityBaseClass));
    auto player = std::make_shared<FakeJavaClass>(AndroidPlayer::className);
    player->AddStaticField(AndroidPlayer::activityField,
                           FakeJavaClass::Object(AndroidPlayer::activityBaseClass),
                           rt->NewObject(AndroidPlayer::activityClass));
    rt->RegisterClass(player);
    rt->orvoPlugin_ = DesktopOrvoPlugin::Install(*rt);
    return rt;
}

std::shared_ptr<DesktopJavaRuntime> DesktopJavaRuntime::Current() {
    return std::dynamic_pointer_cast<DesktopJavaRuntime>(JavaBackend::Current());
}

void DesktopJavaRuntime::RegisterClass(std::shared_ptr<FakeJavaClass> cls) {
    std::lock_guard lock(mutex_);
    // std::move is just a cast, so cls is still set when name() is read for the key. References
    // handed out earlier keep the class they were made with.
    classes_[cls->name()] = std::move(cls);
}

std::shared_ptr<FakeJavaClass> DesktopJavaRuntime::Lookup(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = classes_.find(name);
    // The shared_ptr copy keeps the class alive for the caller even if another thread replaces the
    // entry after the lock is released.
    return it == classes_.end() ? nullptr : it->second;
}

JavaObject DesktopJavaRuntime::NewObject(const std::string& className) {
    auto cls = Lookup(className);
    if (!cls) throw JavaException("java.lang.ClassNotFoundException", className);
    return JavaObject(std::make_shared<ObjectRef>(weak_from_this(), cls, nextObjectId_++));
}

bool DesktopJavaRuntime::IsAssignable(const std::string& className, const std::string& baseName) const {
    std::string name = className;
    // The chain ends at a class that is not registered (java.lang.Object); the bound guards a loop.
    for (int depth = 0; depth < 32 && !name.empty(); ++depth) {
        // The name is compared before the lookup, so a base that is not itself registered can
        // still match at the end of the chain. For the default activity class and its base, round
        // 0 differs and moves to the super name, and round 1 matches.
        if (name == baseName) return true;
        auto cls = Lookup(name);
        if (!cls) return false;
        name = cls->superName();
    }
    return false;
}

std::shared_ptr<FakeJavaClass> DesktopJavaRuntime::ClassOf(const JavaRef& ref) const {
    if (auto* c = dynamic_cast<const ClassRef*>(&ref)) return c->cls;
    throw JavaException("java.lang.IllegalArgumentException",
                        "not a class of this bridge: " + ref.className());
}

std::shared_ptr<const JavaRef> DesktopJavaRuntime::FindClass(const std::string& name) {
    auto cls = Lookup(name);
    if (!cls) throw JavaException("java.lang.ClassNotFoundException", name);
    return std::make_shared<ClassRef>(weak_from_this(), cls);
}

// Null fits the reference kinds and no others. Otherwise the kinds must be equal, with no numeric
// widening as in Java. Objects may be of a derived class, while a proxy must carry exactly the
// declared interface name; an empty class name takes any object or proxy.
bool DesktopJavaRuntime::Accepts(const FakeJavaClass::Type& type, const JavaValue& value) const {
    JavaType k = value.type();
    if (k == JavaType::Null)
        return type.kind == JavaType::String || type.kind == JavaType::StringArray ||
               type.kind == JavaType::Object || type.kind == JavaType::Proxy;
    if (k != type.kind) return false;
    if (k == JavaType::Object)
        return type.className.empty() || IsAssignable(value.ref()->className(), type.className);
    if (k == JavaType::Proxy)
        return type.className.empty() || value.AsProxy()->interfaceName() == type.className;
    return true;
}

JavaValue DesktopJavaRuntime::GetStatic(const JavaRef& ref, const std::string& field) {
    auto cls = ClassOf(ref);
    if (!cls->HasStaticField(field))
        throw JavaException("java.lang.NoSuchFieldError", cls->name() + "." + field);
    return cls->GetField(field);
}

void DesktopJavaRuntime::SetStatic(const JavaRef& ref, const std::string& field, const JavaValue& value) {
    auto cls = ClassOf(ref);
    const FakeJavaClass::Type* type = cls->FieldType(field);
    if (!type) throw JavaException("java.lang.NoSuchFieldError", cls->name() + "." + field);
    // Checked before the store, so a value of the wrong type raises and leaves the field
    // unchanged.
    if (!Accepts(*type, value))
        throw JavaException(
            "java.lang.IllegalArgumentException",
            cls->name() + "." + field + " is " + TypeName(*type) + ", not " + value.Describe());
    cls->SetField(field, value);
}

// Takes the first overload that fits, in the order the class lists them, so a null argument that
// suits several is no ambiguity error. Instance lookups go on to the superclass when no overload
// here fits; static lookups stay in the given class. The method is returned by value, so it
// doesn't depend on the class that held it.
FakeJavaClass::Method DesktopJavaRuntime::Resolve(const FakeJavaClass& cls, const std::string& method,
                                                  const std::vector<JavaValue>& args, bool isStatic) const {
    auto fits = [&](const FakeJavaClass::Method& m) {
        if (m.params.size() != args.size()) return false;
        for (size_t i = 0; i < args.size(); ++i)
            if (!Accepts(m.params[i], args[i])) return false;
        return true;
    };
    std::string declared;
    std::shared_ptr<FakeJavaClass> holder;  // keeps a superclass alive while it is searched
    const FakeJavaClass* c = &cls;
    for (int depth = 0; c && depth < 32; ++depth) {
        const auto* ms = isStatic ? c->StaticMethods(method) : c->Methods(method);
        if (ms) {
            for (auto& m : *ms)
                if (fits(m)) return m;
            // Gathers the overloads of each class passed on the way, so the final error can show
            // what was available.
            declared += (declared.empty() ? "" : "; ") + Declared(method, *ms);
        }
        if (isStatic) break;
        // This assignment may free the class c points to, so c is set again at once. An
        // unregistered superclass gives null and ends the loop.
        holder = Lookup(c->superName());
        c = holder.get();
    }
    std::string text = CallText(cls.name(), method, args);
    if (!declared.empty()) text += " (declared: " + declared + ")";
    throw JavaException("java.lang.NoSuchMethodError", text);
}

JavaValue DesktopJavaRuntime::Run(const FakeJavaClass::Method& m, const JavaObject* self,
                                  const std::vector<JavaValue>& args) const {
    JavaValue result;
    try {
        result = self ? m.instanceBody(*self, args) : m.staticBody(args);
    } catch (const JavaException&) {
        throw;
    } catch (const std::exception& e) {
        // What a Java method throws reaches the caller as a Java exception, whatever it was.
        throw JavaException("java.lang.RuntimeException", e.what());
    }
    // A void method yields null whatever its body returned.
    if (m.result.kind == JavaType::Null) return JavaValue();
    if (!Accepts(m.result, result))
        throw JavaException("java.lang.IllegalStateException",
                            "stand-in returned " + result.Describe() + " for " + TypeName(m.result));
    return result;
}

JavaValue DesktopJavaRuntime::CallStatic(const JavaRef& ref, const std::string& method,
                                         const std::vector<JavaValue>& args) {
    auto cls = ClassOf(ref);
    return Run(Resolve(*cls, method, args, true), nullptr, args);
}

JavaValue DesktopJavaRuntime::Call(const JavaRef& ref, const std::string& method,
                                   const std::vector<JavaValue>& args) {
    // The class comes from the object, not from the registry, so an existing object keeps its own
    // methods when its class is replaced. Superclasses are still looked up by name.
    auto* obj = dynamic_cast<const ObjectRef*>(&ref);
    if (!obj)
        throw JavaException("java.lang.IllegalArgumentException",
                            "not an object of this bridge: " + ref.className());
    // Hands the body the caller's own reference, so identity checks against it hold. This needs
    // ref to be owned by a shared_ptr.
    JavaObject self(ref.shared_from_this());
    return Run(Resolve(*obj->cls, method, args, false), &self, args);
}

}  // namespace sdk::android
