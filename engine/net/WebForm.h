#pragma once
// A web form: named text fields in the order they were added, sent URL-encoded
// (application/x-www-form-urlencoded) by WebRequest::Post.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class WebForm {
  public:
    using Field = std::pair<std::string, std::string>;

    /// Adds a field; a name may repeat, every copy is sent.
    void AddField(std::string name, std::string value);
    const std::vector<Field>& fields() const { return fields_; }
    /// The value of the first field with this name, or nullptr.
    const std::string* Find(std::string_view name) const;

    /// "name=value&name=value", every byte outside A-Z a-z 0-9 - . _ ~ percent-encoded and
    /// blanks as "+" (what browsers send for a form).
    std::string Encode() const;
    static std::string Escape(std::string_view text);
    /// The reverse of Encode; malformed escapes are kept as they stand. Used by servers and tests.
    static WebForm Decode(std::string_view body);
    static std::string Unescape(std::string_view text);

  private:
    std::vector<Field> fields_;
};

}  // namespace engine
