// The shipped promotional pages as the local promotion server serves them: every page and every
// stylesheet it links arrive with their types, so the in-app browser shows them as designed.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "support/TempDir.h"
#include "tools/promo-server/PromoServer.h"

namespace fs = std::filesystem;

namespace {

TEST(PromoPages, PagesAndTheStylesheetsTheyLinkAreServedWithTheirTypes) {
    testsupport::TempDir out;
    promo::PromoServerOptions options;
    options.contentDir = std::string(KESTRUN_RESOURCE_DIR) + "/promo";
    options.outputDir = out.str();
    options.https = false;
    options.keepAlive = false;
    promo::PromoServer server(options);
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    httplib::Client client("127.0.0.1", server.httpPort());

    // The pages of the corner entries and the back page share one look: the stylesheet, with the
    // accent colour each sets.
    const std::set<std::string> styled = {"back.html", "blockstack.html", "boltnut.html", "ringrun.html",
                                          "starfall.html"};
    std::set<std::string> seen;
    const std::regex link(R"re(<link rel="stylesheet" href="([^"]+)">)re");
    for (const auto& entry : fs::directory_iterator(options.contentDir + "/pages")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".html") continue;
        SCOPED_TRACE(name);
        auto page = client.Get("/pages/" + name);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_EQ(page->get_header_value("Content-Type").rfind("text/html", 0), 0u);
        bool linksStyle = false;
        for (std::sregex_iterator it(page->body.begin(), page->body.end(), link), end; it != end; ++it) {
            const std::string href = (*it)[1];
            linksStyle = linksStyle || href == "style.css";
            auto sheet = client.Get("/pages/" + href);
            ASSERT_TRUE(sheet) << href;
            EXPECT_EQ(sheet->status, 200) << href;
            EXPECT_EQ(sheet->get_header_value("Content-Type").rfind("text/css", 0), 0u) << href;
            EXPECT_FALSE(sheet->body.empty()) << href;
        }
        if (styled.count(name)) {
            seen.insert(name);
            EXPECT_TRUE(linksStyle);
            EXPECT_TRUE(std::regex_search(page->body, std::regex(R"(--glow: #[0-9A-Fa-f]{6};)")));
        }
    }
    EXPECT_EQ(seen, styled);
}

}  // namespace
