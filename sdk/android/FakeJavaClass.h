#pragma once
// A stand-in Java class for the desktop runtime: its name, superclass, static fields and methods,
// all declared with Java-side types so calls are checked the way a real bridge checks them
// (a wrong argument kind finds no method, a field of another type refuses the value).
//
// Declare everything before registering the class with a DesktopJavaRuntime; after that the
// declarations are read from any thread. Static field values are guarded by the class.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/android/JavaObject.h"
#include "sdk/android/JavaValue.h"

namespace sdk::android {

class FakeJavaClass {
  public:
    /// A declared Java type. className: the interface of a Proxy, the (super)class an Object
    /// must have; empty for any object. Null passes for reference types.
    struct Type {
        JavaType kind = JavaType::Null;  // Null as a result type means void
        std::string className;
    };
    static Type Void() { return {}; }
    static Type String() { return {JavaType::String, ""}; }
    static Type Int() { return {JavaType::Int, ""}; }
    static Type Bool() { return {JavaType::Bool, ""}; }
    static Type Float() { return {JavaType::Float, ""}; }
    static Type StringArray() { return {JavaType::StringArray, ""}; }
    static Type Object(std::string className = "") { return {JavaType::Object, std::move(className)}; }
    static Type Interface(std::string name) { return {JavaType::Proxy, std::move(name)}; }

    using StaticBody = std::function<JavaValue(const std::vector<JavaValue>& args)>;
    using InstanceBody = std::function<JavaValue(const JavaObject& self, const std::vector<JavaValue>& args)>;
    using FieldSetHook = std::function<void(const JavaValue& value)>;

    struct Method {
        std::vector<Type> params;
        Type result;
        StaticBody staticBody;      // set for static methods
        InstanceBody instanceBody;  // set for instance methods
    };
    struct Field {
        Type type;
        JavaValue value;
        FieldSetHook onSet;
    };

    explicit FakeJavaClass(std::string name, std::string superName = "java.lang.Object");

    const std::string& name() const { return name_; }
    const std::string& superName() const { return superName_; }

    /// onSet runs after every store, on the storing thread, outside the class's lock.
    void AddStaticField(const std::string& field, Type type, JavaValue initial = {}, FieldSetHook onSet = {});
    void AddStaticMethod(const std::string& method, std::vector<Type> params, Type result, StaticBody body);
    void AddMethod(const std::string& method, std::vector<Type> params, Type result, InstanceBody body);

    bool HasStaticField(const std::string& field) const;
    const Type* FieldType(const std::string& field) const;
    JavaValue GetField(const std::string& field) const;
    /// Stores without checking the type (the runtime checks); runs the hook.
    void SetField(const std::string& field, const JavaValue& value);

    const std::vector<Method>* StaticMethods(const std::string& method) const;
    const std::vector<Method>* Methods(const std::string& method) const;

  private:
    std::string name_;
    std::string superName_;
    mutable std::mutex fieldMutex_;
    std::map<std::string, Field> fields_;
    std::map<std::string, std::vector<Method>> staticMethods_;
    std::map<std::string, std::vector<Method>> methods_;
};

}  // namespace sdk::android
