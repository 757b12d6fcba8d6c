/*
 * Compares handles and forwards calls, settling the null cases first so that a null reference is
 * not dereferenced.
 */
#include "sdk/android/JavaObject.h"

#include "sdk/android/JavaBackend.h"
#include "sdk/android/JavaException.h"

namespace sdk::android {

bool JavaObject::operator==(const JavaObject& other) const {
    // Two nulls give true and a single null gives false; past this line both references exist.
    if (!ref_ || !other.ref_) return !ref_ && !other.ref_;
    return ref_->IsSameObject(*other.ref_);
}

JavaValue JavaObject::CallArgs(const std::string& method, const std::vector<JavaValue>& args) const {
    if (!ref_)
        throw JavaException("java.lang.NullPointerException", "call of " + method + " on a null object");
    return ref_->backend()->Call(*ref_, method, args);
}

}  // namespace sdk::android
