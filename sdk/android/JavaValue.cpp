/*
 * Holds one bridge value in a variant whose active alternative decides its kind. Null pointers and
 * null handles are stored as the empty alternative, so null looks the same whatever it was built
 * from. The typed reads test the alternative directly and do no conversion; type() serves the
 * switch in Describe and the wording of errors.
 */
#include "sdk/android/JavaValue.h"

#include "sdk/android/JavaException.h"
#include "sdk/android/JavaObject.h"
#include "sdk/android/JavaProxy.h"

namespace sdk::android {

const char* JavaTypeName(JavaType type) {
    switch (type) {
        case JavaType::Null:
            return "null";
        case JavaType::String:
            return "String";
        case JavaType::Int:
            return "int";
        case JavaType::Bool:
            return "boolean";
        case JavaType::Float:
            return "float";
        case JavaType::StringArray:
            return "String[]";
        case JavaType::Object:
            return "Object";
        case JavaType::Proxy:
            return "proxy";
    }
    return "?";
}

JavaValue::JavaValue(const char* s) {
    // v_ starts out empty, so skipping the assignment leaves a null value; building a std::string
    // from a null pointer would be undefined behaviour.
    if (s) v_ = std::string(s);
}

JavaValue::JavaValue(const JavaObject& o) {
    // Storing the empty pointer would make type() report Object for a null, and Describe would
    // then dereference it.
    if (o.ref()) v_ = o.ref();
}

JavaValue::JavaValue(std::shared_ptr<JavaProxy> p) {
    if (p) v_ = std::move(p);
}

JavaType JavaValue::type() const {
    // The numbers are positions in the variant declared in the header, so index 3 is bool, the
    // fourth alternative. Reordering or inserting an alternative there needs the same change here.
    // Index 0, the empty alternative, falls to the default.
    switch (v_.index()) {
        case 1:
            return JavaType::String;
        case 2:
            return JavaType::Int;
        case 3:
            return JavaType::Bool;
        case 4:
            return JavaType::Float;
        case 5:
            return JavaType::StringArray;
        case 6:
            return JavaType::Object;
        case 7:
            return JavaType::Proxy;
        default:
            return JavaType::Null;
    }
}

namespace {
// Being noreturn, it lets the typed reads end without a return statement. An int read as a String
// gives "int cannot be read as String"; a null read as an int gives "null read as int".
[[noreturn]] void WrongKind(JavaType have, JavaType want) {
    if (have == JavaType::Null)
        throw JavaException("java.lang.NullPointerException",
                            std::string("null read as ") + JavaTypeName(want));
    throw JavaException("java.lang.ClassCastException",
                        std::string(JavaTypeName(have)) + " cannot be read as " + JavaTypeName(want));
}
}  // namespace

// The reference points into this value, so it must not be used after the value is destroyed or
// assigned to.
const std::string& JavaValue::AsString() const {
    if (auto* p = std::get_if<std::string>(&v_)) return *p;
    WrongKind(type(), JavaType::String);
}

int32_t JavaValue::AsInt() const {
    if (auto* p = std::get_if<int32_t>(&v_)) return *p;
    WrongKind(type(), JavaType::Int);
}

bool JavaValue::AsBool() const {
    if (auto* p = std::get_if<bool>(&v_)) return *p;
    WrongKind(type(), JavaType::Bool);
}

float JavaValue::AsFloat() const {
    if (auto* p = std::get_if<float>(&v_)) return *p;
    WrongKind(type(), JavaType::Float);
}

const std::vector<std::string>& JavaValue::AsStringArray() const {
    if (auto* p = std::get_if<std::vector<std::string>>(&v_)) return *p;
    WrongKind(type(), JavaType::StringArray);
}

JavaObject JavaValue::AsObject() const {
    // Tested before the alternatives, since a Java object reference may be null while an int or a
    // boolean may not.
    if (isNull()) return JavaObject();
    if (auto* p = std::get_if<std::shared_ptr<const JavaRef>>(&v_)) return JavaObject(*p);
    WrongKind(type(), JavaType::Object);
}

std::shared_ptr<JavaProxy> JavaValue::AsProxy() const {
    if (isNull()) return nullptr;
    if (auto* p = std::get_if<std::shared_ptr<JavaProxy>>(&v_)) return *p;
    WrongKind(type(), JavaType::Proxy);
}

const std::shared_ptr<const JavaRef>& JavaValue::ref() const {
    // A reference result needs something that outlives the call, so values without an object share
    // this one empty pointer.
    static const std::shared_ptr<const JavaRef> none;
    if (auto* p = std::get_if<std::shared_ptr<const JavaRef>>(&v_)) return *p;
    return none;
}

std::string JavaValue::Describe() const {
    switch (type()) {
        case JavaType::Null:
            return "null";
        case JavaType::String:
            return "\"" + AsString() + "\"";
        case JavaType::Int:
            return std::to_string(AsInt());
        case JavaType::Bool:
            return AsBool() ? "true" : "false";
        case JavaType::Float:
            // std::to_string prints six decimals, so 1.5 appears as "1.500000".
            return std::to_string(AsFloat());
        case JavaType::StringArray:
            return "String[" + std::to_string(AsStringArray().size()) + "]";
        case JavaType::Object:
            // The pointer cannot be null here, because the constructor stores only non-null
            // references as Object.
            return ref()->className() + " object";
        case JavaType::Proxy:
            return "proxy of " + AsProxy()->interfaceName();
    }
    return "?";
}

}  // namespace sdk::android
