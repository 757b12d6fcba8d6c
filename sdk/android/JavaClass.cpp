/*
 * Looks the class up once, at construction, and keeps the reference. Static reads, writes and
 * calls then go to the backend behind that reference, even if another has been installed since.
 */
#include "sdk/android/JavaClass.h"

#include "sdk/android/JavaBackend.h"

namespace sdk::android {

// The pointer from Current() lives until the delegated constructor returns, so the backend
// outlasts the lookup.
JavaClass::JavaClass(const std::string& name) : JavaClass(*JavaBackend::Current(), name) {}

JavaClass::JavaClass(JavaBackend& backend, const std::string& name)
    : name_(name), ref_(backend.FindClass(name)) {}

JavaValue JavaClass::GetStaticValue(const std::string& field) const {
    return ref_->backend()->GetStatic(*ref_, field);
}

void JavaClass::SetStatic(const std::string& field, const JavaValue& value) const {
    ref_->backend()->SetStatic(*ref_, field, value);
}

JavaValue JavaClass::CallStaticArgs(const std::string& method, const std::vector<JavaValue>& args) const {
    return ref_->backend()->CallStatic(*ref_, method, args);
}

}  // namespace sdk::android
