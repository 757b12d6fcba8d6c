// The address guard in front of the system's URL opener: which addresses pass, and that no
// handler ever sees one that does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/net/UrlGuard.h"
#include "support/LogCapture.h"

namespace {

TEST(UrlGuard, OnlyWebAndStoreAddressesAreOpenable) {
    struct Case {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://www.example.com/privacypolicy.php", true},
        {"http://example.com", true},
        {"market://details?id=io.kestrun.game", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"file:///etc/passwd", false},
        {"FILE:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"JavaScript://example.com/%0Aalert(1)", false},
        {"intent://scan/#Intent;end", false},
        {"intent:#Intent;action=android.intent.action.VIEW;end", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"mailto:someone@example.com", false},
        {"ftp://example.com/", false},
        {"content://media/external", false},
        {"https:example.com", false},
        {"//example.com/", false},
        {"https://", false},
        {"", false},
        {"https://example.com/a b", false},
        {"https://example.com/\tb", false},
        {"https://example.com/\nrm", false},
        {"https://example.com/\r\nSet-Cookie: a", false},
        {"https://example.com/\x7F", false},
        {" https://example.com", false},
        {"https://example.com ", false},
        // Addresses that show one host and open another, or none.
        {"https://play.google.com@evil.example/", false},
        {"https://user:pass@example.com/", false},
        {"https://user@example.com/", false},
        {"https://:@example.com/", false},
        {"http://evil.example\\@good.example", false},
        {"http:///etc/passwd", false},
        {"https://exa\xE2\x80\xAEmple.com/", false},  // right-to-left override
        {"https://exa\xE2\x80\x8Bmple.com/", false},  // zero-width space
        {"https://b\377ad.example/", false},          // not UTF-8
        {"https://xn--e1afmkfd.example/", true},      // a host already in ASCII form
        {"https://example.com:8443/a?b=c#d", true},
        {"https://example.com/path/@not-a-host", true},  // '@' after the host is part of the path
        {"https://[2001:db8::1]:443/", true},
        {"https://[2001:db8::1", false},
        {"https://example.com:99999/", false},
        {"https://example.com:/", false},
        {"https://example.com:8x/", false},
        {"https://.example.com/", false},
        {"https://example..com/", false},
        {"https://-example.com/", false},
        {"https://exa_mple.com/", false},
        {"https://example%2Ecom/", false},
        {"market://search?q=evil", false},
        {"market://details?id=", false},
        {"market://details?id=io.kestrun.game&referrer=x", true},
        {"market://details?id=io.kestrun game", false},
        {"market://details?id=io.kestrun.game#x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::IsOpenableUrl(c.url), c.opened) << c.url;
    const std::string longest = "https://example.com/" + std::string(engine::kMaxOpenableUrlLength - 20, 'a');
    EXPECT_TRUE(engine::IsOpenableUrl(longest));
    EXPECT_FALSE(engine::IsOpenableUrl(longest + "a"));
    EXPECT_FALSE(engine::IsOpenableUrl("https://example.com/" + std::string(20 << 20, 'a')));
    EXPECT_FALSE(engine::IsOpenableUrl(std::string_view("https://example.com/\0", 21))) << "an embedded NUL";
}

TEST(UrlGuard, OpenUrlHandsOnlyOpenableAddressesToTheHandler) {
    std::vector<std::string> opened;
    engine::Application::SetOpenURLHandler([&](const std::string& url) { opened.push_back(url); });
    testsupport::LogCapture log;
    const std::string refused[] = {"javascript:alert(1)",          "file:///etc/passwd",
                                   "intent://x#Intent;end",        "data:text/html,x",
                                   "https://user:pw@example.com/", "https://a.example/\nX: y"};
    for (const auto& url : refused) engine::Application::OpenURL(url);
    engine::Application::OpenURL("https://a.example/page");
    engine::Application::OpenURL("market://details?id=io.kestrun.game");
    engine::Application::SetOpenURLHandler({});

    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://a.example/page", "market://details?id=io.kestrun.game"}));
    EXPECT_EQ(
        log.Count("OpenURL refused 'javascript:alert(1)': only http, https and market addresses are opened"),
        1);
    EXPECT_EQ(
        log.Count(
            "OpenURL refused 'https://a.example/?X: y': only http, https and market addresses are opened"),
        1)
        << "a control character never reaches the log as it is";
}

}  // namespace
