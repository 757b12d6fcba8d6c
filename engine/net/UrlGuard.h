#pragma once
// The one gate between the app and the system's address opener (Application::OpenURL applies it
// to every address, whoever asks: a button, a downloaded feed, a web page, a redirect).
//
// Only web pages and store pages pass:
//   - at most kMaxOpenableUrlLength characters, every one printable ASCII: no blanks, controls,
//     backslashes (read as '/' by browsers, which moves the host) or bytes above 0x7E, so an
//     address with an invisible or look-alike character, or a host outside ASCII, is refused
//     outright rather than converted;
//   - http:// or https:// (scheme in any case) with a host of letters, digits, '-' and '.' (or a
//     bracketed IPv6 address) and an optional port, and no user name or password before '@';
//   - market://details?id=<package>, optionally followed by "&..." parameters.
// Everything else is refused: "javascript:", "file:", "intent:", "data:", "mailto:", any other
// scheme, and malformed forms ("https://", "http:///etc/passwd", an empty or bad port).
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::size_t kMaxOpenableUrlLength = 2048;

/// True when url may be handed to the system.
bool IsOpenableUrl(std::string_view url);

/// url made safe for one log line: controls shown as '?', cut after 200 characters.
std::string UrlForLog(std::string_view url);

}  // namespace engine
