// Web transfers hand their results from the worker thread to the main thread, and are dropped
// while the worker may be touching them. (ThreadSanitizer runs the tests named Threads.*.)
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/net/WebRequest.h"
#include "support/LocalServer.h"
#include "support/TempDir.h"
#include "tools/promo-server/PromoServer.h"

using namespace engine;
using namespace std::chrono_literals;

TEST(Threads, ManyTransfersFinishOrAreDroppedWhileTheWorkerRuns) {
    Engine engine;
    testsupport::TempDir content, out;
    std::ofstream(content.file("a.txt")) << std::string(50000, 'a');
    promo::PromoServer server(testsupport::PlainServerOptions(content, out));
    ASSERT_TRUE(server.Start());

    std::vector<WebRequest> kept;
    for (int i = 0; i < 24; ++i) {
        WebRequest r = WebRequest::Get(server.httpUrl() + (i % 2 ? "/a.txt" : "/fault/slow:200/a.txt"));
        r.Send();
        if (i % 3 == 0) {
            r.Abort();  // at once, while the worker is still starting it
        } else if (i % 3 == 1) {
            kept.push_back(std::move(r));
        }  // else destroyed here, mid-transfer
        engine.Frame(1.f / 60.f);
    }
    auto end = std::chrono::steady_clock::now() + 30s;
    auto allDone = [&] {
        for (auto& r : kept)
            if (!r.isDone()) return false;
        return true;
    };
    while (!allDone() && std::chrono::steady_clock::now() < end) {
        engine.Frame(1.f / 60.f);
        for (auto& r : kept) (void)r.progress();  // read while the worker writes it
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(allDone());
    for (auto& r : kept) {
        EXPECT_FALSE(r.error()) << *r.error();
        EXPECT_EQ(r.text().size(), 50000u);
    }
}
