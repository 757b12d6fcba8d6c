/*
 * Forms the what() text in the base class first, before javaClass is moved into its member.
 */
#include "sdk/android/JavaException.h"

namespace sdk::android {

JavaException::JavaException(std::string javaClass, const std::string& message)
    : std::runtime_error(javaClass + ": " + message), javaClass_(std::move(javaClass)), message_(message) {}

}  // namespace sdk::android
