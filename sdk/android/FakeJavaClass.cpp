/*
 * Holds the declarations of one pretend Java class and the current values of its static fields,
 * for a caller that looks up types and overloads here and does the checking itself. Fields are
 * read and written under fieldMutex_; the method tables have no lock and must be complete before
 * other threads look at them.
 */
#include "sdk/android/FakeJavaClass.h"

namespace sdk::android {

FakeJavaClass::FakeJavaClass(std::string name, std::string superName)
    : name_(std::move(name)), superName_(std::move(superName)) {}

void FakeJavaClass::AddStaticField(const std::string& field, Type type, JavaValue initial,
                                   FieldSetHook onSet) {
    std::lock_guard lock(fieldMutex_);
    // Declaring the same field again replaces its type, value and hook.
    fields_[field] = Field{std::move(type), std::move(initial), std::move(onSet)};
}

void FakeJavaClass::AddStaticMethod(const std::string& method, std::vector<Type> params, Type result,
                                    StaticBody body) {
    // Overloads of one name collect in declaration order; the empty last member marks the entry as
    // having no instance body.
    staticMethods_[method].push_back(Method{std::move(params), std::move(result), std::move(body), {}});
}

void FakeJavaClass::AddMethod(const std::string& method, std::vector<Type> params, Type result,
                              InstanceBody body) {
    methods_[method].push_back(Method{std::move(params), std::move(result), {}, std::move(body)});
}

bool FakeJavaClass::HasStaticField(const std::string& field) const {
    std::lock_guard lock(fieldMutex_);
    return fields_.count(field) > 0;
}

const FakeJavaClass::Type* FakeJavaClass::FieldType(const std::string& field) const {
    std::lock_guard lock(fieldMutex_);
    auto it = fields_.find(field);
    // Field entries are never erased, so the pointer stays valid.
    return it == fields_.end() ? nullptr : &it->second.type;
}

JavaValue FakeJavaClass::GetField(const std::string& field) const {
    std::lock_guard lock(fieldMutex_);
    auto it = fields_.find(field);
    // An undeclared field gives the same default value as one declared without an initial value;
    // HasStaticField tells them apart.
    return it == fields_.end() ? JavaValue() : it->second.value;
}

void FakeJavaClass::SetField(const std::string& field, const JavaValue& value) {
    FieldSetHook hook;
    {
        std::lock_guard lock(fieldMutex_);
        auto it = fields_.find(field);
        if (it == fields_.end()) return;
        it->second.value = value;
        // The hook is copied out and run after the lock is released, so it may call GetField or
        // SetField on this class without deadlocking. It gets the value of this call, even if
        // another thread has stored a newer one by then.
        hook = it->second.onSet;
    }
    if (hook) hook(value);
}

const std::vector<FakeJavaClass::Method>* FakeJavaClass::StaticMethods(const std::string& method) const {
    auto it = staticMethods_.find(method);
    // Null means that no overload has this name. The pointer leads into the table itself, so
    // adding an overload later could invalidate iteration over it.
    return it == staticMethods_.end() ? nullptr : &it->second;
}

const std::vector<FakeJavaClass::Method>* FakeJavaClass::Methods(const std::string& method) const {
    auto it = methods_.find(method);
    return it == methods_.end() ? nullptr : &it->second;
}

}  // namespace sdk::android
