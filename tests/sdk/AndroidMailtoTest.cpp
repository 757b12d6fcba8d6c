// E-mail links: only one plain recipient, and subject and body can add no header or parameter.
#include <gtest/gtest.h>

#include "sdk/android/MailtoLink.h"

using sdk::android::MailtoLink;

namespace {

// Checks both halves of MailtoLink: which recipients count as plain addresses, and how an accepted
// recipient, subject and body become one mailto URL. The tests are tables of input and expected
// result. Build applies the address rule itself after trimming blanks, and returns no value when
// the recipient fails it.
TEST(MailtoLinkTest, AcceptsOnlyOnePlainAddress) {
    struct Case {
        const char* address;
        bool plain;
    };
    const Case cases[] = {
        {"support@orvo.example", true},
        {"first.last+games@mail.orvo-apps.co.uk", true},
        {"a_b-c@x.io", true},
        {"", false},
        {"support", false},
        {"support@localhost", false},
        {"@orvo.example", false},
        {"support@", false},
        {"a@b@orvo.example", false},
        {"a@orvo.example,b@evil.example", false},
        {"a@orvo.example?cc=b@evil.example", false},
        {"a@orvo.example&bcc=b@evil.example", false},
        {"a@orvo.example%0Abcc:b@evil.example", false},
        {"a@orvo.example\r\nBcc: b@evil.example", false},
        {"a@orvo.example#x", false},
        {"a b@orvo.example", false},
        {".a@orvo.example", false},
        {"a.@orvo.example", false},
        {"a..b@orvo.example", false},
        {"a@-orvo.example", false},
        {"a@orvo-.example", false},
        {"a@orvo..example", false},
        {"a@orvo.example.", false},
        {"\xC3\xA9@orvo.example", false},
        {"\"quoted\"@orvo.example", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MailtoLink::IsPlainAddress(c.address), c.plain) << c.address;
    // Both lengths are one past the limit: 65 characters before the @ where 64 are allowed, and a
    // domain label of 64 where 63 are allowed.
    EXPECT_FALSE(MailtoLink::IsPlainAddress(std::string(65, 'a') + "@orvo.example")) << "local part over 64";
    EXPECT_FALSE(MailtoLink::IsPlainAddress("a@" + std::string(64, 'b') + ".example")) << "label over 63";
}

TEST(MailtoLinkTest, EncodesSubjectAndBody) {
    struct Case {
        const char* subject;
        const char* body;
        const char* url;
    };
    // Empty parts leave out their parameter, and the first one present follows the question mark.
    // In a body, \n, \r\n and a lone \r each become one %0D%0A; in a subject the pair \r\n becomes
    // a single %20.
    const Case cases[] = {
        {"", "", "mailto:support@orvo.example"},
        {"Hi", "", "mailto:support@orvo.example?subject=Hi"},
        {"", "Hi", "mailto:support@orvo.example?body=Hi"},
        {"Kestrun feedback", "Level 7 & 8?\nGreat!",
         "mailto:support@orvo.example?subject=Kestrun%20feedback&body=Level%207%20%26%208%3F%0D%0AGreat%21"},
        // A subject is one header line: its line breaks become spaces.
        {"a\r\nBcc: x@evil.example", "", "mailto:support@orvo.example?subject=a%20Bcc%3A%20x%40evil.example"},
        {"", "one\r\ntwo\rthree", "mailto:support@orvo.example?body=one%0D%0Atwo%0D%0Athree"},
        {"100% sure=yes#1", "", "mailto:support@orvo.example?subject=100%25%20sure%3Dyes%231"},
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         "", "mailto:support@orvo.example?subject=Gr%C3%B6%C3%9Fe"},
    };
    for (const Case& c : cases) {
        auto url = MailtoLink::Build("support@orvo.example", c.subject, c.body);
        // Stops the test on a refused link, since the next line dereferences the optional.
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(*url, c.url);
    }
}

TEST(MailtoLinkTest, BuildTrimsBlanksButRefusesAnythingElse) {
    // Surrounding spaces and tabs are dropped, but a newline at the end is not treated as a blank
    // and makes Build return no value.
    EXPECT_EQ(MailtoLink::Build("  support@orvo.example\t", "", "x"), "mailto:support@orvo.example?body=x");
    EXPECT_FALSE(MailtoLink::Build("support@orvo.example\n", "", "x"));
    EXPECT_FALSE(MailtoLink::Build("support@orvo.example?body=spam", "", "x"));
}

}  // namespace
