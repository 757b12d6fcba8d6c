/*
 * Answers the calls that a C++ implementation of a Java interface leaves over, and checks argument
 * kinds for subclasses. A subclass matches its own method names in Invoke, can call RequireArgs
 * before it reads the arguments, and passes other names to the base, which throws for what it does
 * not know.
 */
#include "sdk/android/JavaProxy.h"

#include <cstdio>
#include <functional>

#include "sdk/android/JavaException.h"

namespace sdk::android {

namespace {
bool IsReferenceKind(JavaType t) {
    return t != JavaType::Int && t != JavaType::Bool && t != JavaType::Float;
}

// Lists kinds and not values: a call of show with an int and a null reads "show(int, null)".
std::string Signature(const std::string& name, const std::vector<JavaValue>& args) {
    std::string s = name + "(";
    for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + std::string(JavaTypeName(args[i].type()));
    return s + ")";
}
}  // namespace

JavaProxy::JavaProxy(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}

JavaValue JavaProxy::Invoke(const std::string& methodName, const std::vector<JavaValue>& args) {
    if (methodName == "toString" && args.empty()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "@%zx", std::hash<const void*>{}(this));
        return JavaValue(interfaceName_ + buf);
    }
    if (methodName == "hashCode" && args.empty()) {
        return JavaValue(static_cast<int32_t>(std::hash<const void*>{}(this)));
    }
    if (methodName == "equals" && args.size() == 1) {
        // The kind is tested first because AsProxy throws for a String or an int; a null argument
        // simply gives false.
        bool same = args[0].type() == JavaType::Proxy && args[0].AsProxy().get() == this;
        return JavaValue(same);
    }
    throw JavaException("java.lang.NoSuchMethodError", interfaceName_ + "." + Signature(methodName, args));
}

void JavaProxy::RequireArgs(const std::string& methodName, const std::vector<JavaValue>& args,
                            std::initializer_list<JavaType> kinds) const {
    bool ok = args.size() == kinds.size();
    size_t i = 0;
    // A count mismatch makes ok false before the first pass, so args[i] stays in range. Null
    // passes for String but not for int.
    for (auto it = kinds.begin(); ok && it != kinds.end(); ++it, ++i) {
        JavaType got = args[i].type();
        ok = got == *it || (got == JavaType::Null && IsReferenceKind(*it));
    }
    if (!ok)
        throw JavaException("java.lang.NoSuchMethodError",
                            interfaceName_ + "." + Signature(methodName, args));
}

}  // namespace sdk::android
