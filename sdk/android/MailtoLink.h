#pragma once
// mailto: links for the e-mail hand-off.
//
// The recipient must be one plain address (local@domain.tld); anything else, such as a second
// address, a query ("?cc=...") or line breaks that would add headers, is refused. Subject and body
// are percent-encoded (UTF-8 bytes, everything but A-Z a-z 0-9 - . _ ~). Body line breaks become
// CRLF (%0D%0A) as mail expects; line breaks in the subject become spaces, since a subject is one
// header line.
#include <optional>
#include <string>
#include <string_view>

namespace sdk::android {

class MailtoLink {
  public:
    /// "mailto:to?subject=...&body=...", leaving out empty parts; nullopt when sendTo is not a
    /// plain address. Spaces and tabs around the address are ignored.
    static std::optional<std::string> Build(const std::string& sendTo, const std::string& subject,
                                            const std::string& body);

    /// One address: a local part of letters, digits and . _ + - (at most 64, no leading, trailing or
    /// double dot), "@", and a domain of at least two dot-separated labels of letters, digits and
    /// inner hyphens (each at most 63); at most 254 characters in all.
    static bool IsPlainAddress(std::string_view address);

    static std::string PercentEncode(std::string_view text);
};

}  // namespace sdk::android
