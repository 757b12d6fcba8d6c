/*
 * Builds a mailto: URL from a recipient, a subject and a body. Build trims and checks the
 * recipient first and gives up if it is refused; then it unifies line breaks and percent-encodes
 * the two texts. The recipient goes in unencoded, which relies on IsPlainAddress letting through
 * only letters, digits and a few marks.
 */
#include "sdk/android/MailtoLink.h"

namespace sdk::android {

namespace {
bool IsAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Every kind of line break (CR, LF, CRLF) becomes `with`.
std::string ReplaceLineBreaks(std::string_view s, std::string_view with) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' || s[i] == '\n') {
            // The LF of a CRLF pair is skipped so that the pair counts as one break, while two LFs
            // in a row still give two.
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            out += with;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool IsLabel(std::string_view l) {
    // The empty test must come first: front() and back() need at least one character.
    if (l.empty() || l.size() > 63 || l.front() == '-' || l.back() == '-') return false;
    for (char c : l)
        if (!IsAlnum(c) && c != '-') return false;
    return true;
}
}  // namespace

bool MailtoLink::IsPlainAddress(std::string_view a) {
    if (a.empty() || a.size() > 254) return false;
    size_t at = a.find('@');
    if (at == std::string_view::npos || a.find('@', at + 1) != std::string_view::npos) return false;
    std::string_view local = a.substr(0, at), domain = a.substr(at + 1);
    if (local.empty() || local.size() > 64 || local.front() == '.' || local.back() == '.' ||
        local.find("..") != std::string_view::npos)
        return false;
    for (char c : local)
        if (!IsAlnum(c) && c != '.' && c != '_' && c != '+' && c != '-') return false;
    if (domain.size() > 253) return false;
    int labels = 0;
    // Checks the pieces between dots one by one. A leading, trailing or doubled dot leaves an
    // empty piece, which IsLabel refuses, and so does an empty domain.
    for (size_t start = 0;;) {
        size_t dot = domain.find('.', start);
        if (!IsLabel(
                domain.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)))
            return false;
        ++labels;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // A single name such as "localhost" is one label and is refused.
    return labels >= 2;
}

std::string MailtoLink::PercentEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        // A plain char may be negative for bytes above 127, and the shift below would then index
        // before the table. The two UTF-8 bytes C3 A9 become "%C3%A9".
        auto c = static_cast<unsigned char>(ch);
        if (IsAlnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> MailtoLink::Build(const std::string& sendTo, const std::string& subject,
                                             const std::string& body) {
    std::string_view to = TrimBlanks(sendTo);
    if (!IsPlainAddress(to)) return std::nullopt;
    std::string url = "mailto:" + std::string(to);
    char sep = '?';
    if (!subject.empty()) {
        // std::string is needed here: a char plus a literal would be pointer arithmetic. With no
        // subject, sep is still '?' when the body is added.
        url += sep + std::string("subject=") + PercentEncode(ReplaceLineBreaks(subject, " "));
        sep = '&';
    }
    if (!body.empty()) url += sep + std::string("body=") + PercentEncode(ReplaceLineBreaks(body, "\r\n"));
    return url;
}

}  // namespace sdk::android
