/*
 * Turns the weak link into a strong one, so the backend lives at least as long as the caller holds
 * the result.
 */
#include "sdk/android/JavaRef.h"

#include "sdk/android/JavaException.h"

namespace sdk::android {

std::shared_ptr<JavaBackend> JavaRef::backend() const {
    auto b = backend_.lock();
    if (!b)
        throw JavaException("java.lang.IllegalStateException",
                            "the Java bridge that made this reference is gone");
    return b;
}

}  // namespace sdk::android
