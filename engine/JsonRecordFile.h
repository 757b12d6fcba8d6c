#pragma once
// One member of a packaged JSON file whose root is an object of many records (the level file:
// one record per level), read without parsing the whole document each time.
//
// The first read of a file checks the whole document once (it must be valid JSON with an object
// at its root) and notes where each root member's value stands in the text; it keeps no text.
// Later reads take only that member's bytes from the file. A file that changed (size, time or
// identity) is indexed again. With duplicate keys the last member counts, as when parsing.
#include <string>

namespace engine {

class JsonRecordFile {
  public:
    enum class Status {
        Found,        // text holds the member's value
        NoFile,       // no packaged file at that resource path
        NotAnObject,  // the file does not parse, or its root is not an object
        NoMember,     // valid, but no member of that key
    };
    struct Record {
        Status status = Status::NoFile;
        std::string text;
    };

    /// The value of root member `key` of the packaged text resource `resourcePath` ("Json/levels").
    static Record Read(const std::string& resourcePath, const std::string& key);
    /// The same for a file path.
    static Record ReadFile(const std::string& path, const std::string& key);
    /// Drops every index (tests).
    static void Forget();
};

}  // namespace engine
