// Any address: the guard answers, and what it lets through is printable ASCII with a host and no
// user information.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/net/UrlGuard.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string url = fuzz::Text(data, size);
    if (!engine::IsOpenableUrl(url)) return 0;
    fuzz::Require(url.size() <= engine::kMaxOpenableUrlLength, "the length is capped");
    for (unsigned char c : url) fuzz::Require(c > 0x20 && c < 0x7F && c != '\\', "printable ASCII only");
    const size_t scheme = url.find("://");
    fuzz::Require(scheme != std::string::npos, "a scheme");
    const size_t start = scheme + 3;
    const size_t end = url.find_first_of("/?#", start);
    const std::string authority =
        url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    fuzz::Require(!authority.empty(), "a host");
    fuzz::Require(authority.find('@') == std::string::npos, "no user information");
    return 0;
}
