/*
 * Decides whether an address may be opened, and prepares addresses for the log. IsOpenableUrl
 * first checks length and characters, then picks a rule by scheme: a store address needs a plain
 * package id, a web address needs an authority that IsAuthority accepts. The later steps rely on
 * the character check having run first. An address that matches no scheme falls through to a
 * refusal.
 */
#include "engine/net/UrlGuard.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // The size test comes first because std::equal would otherwise read past the end of a short
    // text.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

bool IsHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

// "host", "host:port" or "[v6]:port": no user information, a host that is a plain name.
bool IsAuthority(std::string_view a) {
    if (a.empty() || a.find('@') != std::string_view::npos) return false;
    std::string_view host = a, port;
    if (a.front() == '[') {
        const size_t close = a.find(']');
        // close counts the opening bracket, so at least two characters must stand inside: "[::]"
        // has close 3 and passes, "[]" does not.
        if (close == std::string_view::npos || close < 3) return false;
        std::string_view inside = a.substr(1, close - 1);
        if (!std::all_of(inside.begin(), inside.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
            }))
            return false;
        std::string_view rest = a.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return false;
        port = rest.empty() ? rest : rest.substr(1);
        // A colon with nothing after it is refused: "[::1]" passes, "[::1]:" does not.
        if (!rest.empty() && port.empty()) return false;
    } else {
        // The first colon splits host from port, so "a.example:80:90" yields the port "80:90",
        // which the digit test below refuses.
        const size_t colon = a.find(':');
        if (colon != std::string_view::npos) {
            host = a.substr(0, colon);
            port = a.substr(colon + 1);
            if (port.empty()) return false;
        }
        if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '-' ||
            host.find("..") != std::string_view::npos || !std::all_of(host.begin(), host.end(), IsHostChar))
            return false;
    }
    if (!port.empty()) {
        // At most five digits reach std::stoi, so its largest input is 99999 and it cannot throw
        // or overflow; 65535 then passes and 65536 does not.
        if (port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        if (std::stoi(std::string(port)) > 65535) return false;
    }
    return true;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
    if (url.empty() || url.size() > kMaxOpenableUrlLength) return false;
    // Printable ASCII only: this refuses blanks, controls, bidirectional overrides, zero-width and
    // look-alike characters and invalid UTF-8 at once. A backslash is read as '/' by browsers,
    // which moves the host ("http://evil.example\@good.example").
    if (!std::all_of(url.begin(), url.end(), [](char c) { return c > 0x20 && c < 0x7F && c != '\\'; }))
        return false;
    const std::string_view u = url;
    if (StartsWithNoCase(u, "market://")) {
        constexpr std::string_view prefix = "market://details?id=";
        if (!StartsWithNoCase(u, prefix)) return false;
        std::string_view rest = u.substr(prefix.size());
        // find gives npos when there is no '&', and min turns that into the whole rest.
        // "com.a.b&x=1" leaves the id "com.a.b".
        const size_t end = std::min(rest.find('&'), rest.size());
        std::string_view id = rest.substr(0, end);
        return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
        });
    }
    for (std::string_view scheme : {std::string_view("https://"), std::string_view("http://")}) {
        if (!StartsWithNoCase(u, scheme)) continue;
        std::string_view rest = u.substr(scheme.size());
        const size_t end = std::min(rest.find_first_of("/?#"), rest.size());
        return IsAuthority(rest.substr(0, end));
    }
    return false;
}

std::string UrlForLog(std::string_view url) {
    std::string shown;
    // Unsigned bytes keep values from 0x80 up out of the control test; as negative chars they
    // would all turn into '?'.
    for (unsigned char c : url.substr(0, 200)) shown += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    if (url.size() > 200) shown += "...";
    return shown;
}

}  // namespace engine
