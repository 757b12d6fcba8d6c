#pragma once
// A Java exception seen from C++: the bridge raises it for an unknown class, field or method, for
// arguments that fit no method, and for anything the Java side throws. Callers that do not catch it
// let it end their operation, the way an uncaught Java exception would.
#include <stdexcept>
#include <string>

namespace sdk::android {

class JavaException : public std::runtime_error {
  public:
    /// javaClass: the Java exception class, e.g. "java.lang.ClassNotFoundException".
    JavaException(std::string javaClass, const std::string& message);

    const std::string& javaClass() const { return javaClass_; }
    /// The message alone, without the class name that what() starts with.
    const std::string& message() const { return message_; }

  private:
    std::string javaClass_;
    std::string message_;
};

}  // namespace sdk::android
