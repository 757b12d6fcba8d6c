// Frames of the running app (home screen, service hub, headless) while web requests run against
// a slow local promotion server: eight transfers always in flight over HTTPS and HTTP (slow
// answers, 8 MB bodies, three-level fetches through the utilities). Frames are paced at 60 per
// second of real time so the transfers overlap them as in a real run; only Engine::Frame is timed.
// Counters: max_ms (the longest frame), p99_ms, p50_ms, done (requests finished). The goal is a
// longest frame well inside the 16.7 ms budget: the web layer never stalls a frame.
// BM_FrameWithoutWeb is the same app with no requests, for comparison.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "app/App.h"
#include "bench/FrameBench.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/SystemInfo.h"
#include "plugin/Utilities.h"
#include "tools/promo-server/PromoServer.h"

namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path path =
        fs::temp_directory_path() / ("kestrun-web-bench-" + std::to_string(std::random_device{}()));
    Folder() { fs::create_directories(path); }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void Run(benchmark::State& state, bool withWeb) {
    Folder folder;
    fs::create_directories(folder.path / "content");
    std::ofstream(folder.path / "content/feed.xml") << std::string(200000, 'f');
    std::ofstream(folder.path / "content/big.bin") << std::string(8 << 20, 'b');
    promo::PromoServerOptions so;
    so.contentDir = (folder.path / "content").string();
    so.outputDir = (folder.path / "out").string();
    promo::PromoServer server(so);
    std::string why;
    if (!server.Start(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    app::Options options;
    options.headless = true;
    options.dataDir = (folder.path / "data").string();
    options.logLevel = engine::LogLevel::Warning;
    app::AppSession session(options);
    if (!session.ok()) {
        state.SkipWithError("the app did not start");
        return;
    }
    engine::WebSettings ws = engine::WebRequest::defaults();
    ws.extraAuthorityFile = server.authorityFile();
    engine::WebRequest::SetDefaults(ws);
    engine::SystemInfo::ForceInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);

    std::vector<engine::WebRequest> inFlight;
    int started = 0, done = 0, fetches = 0;
    auto refill = [&] {
        for (auto it = inFlight.begin(); it != inFlight.end();) {
            if (it->isDone()) {
                ++done;
                it = inFlight.erase(it);
            } else {
                ++it;
            }
        }
        while (withWeb && inFlight.size() < 8) {
            int k = started++;
            std::string url = k % 3 == 0   ? server.httpsUrl() + "/fault/slow:1500/feed.xml"
                              : k % 3 == 1 ? server.httpUrl() + "/big.bin"
                                           : server.httpsUrl() + "/fault/slow:800/feed.xml";
            inFlight.push_back(engine::WebRequest::Get(url));
            inFlight.back().Send();
        }
        if (withWeb && !std::getenv("NO_FETCH") && started % 30 == 0) {
            // A three-level fetch whose cache misses: a file read, then the server.
            OrvoPlugin::Utilities::GetDataFromCacheOrInternetOrAssets(
                server.httpsUrl() + "/fault/slow:500", "cache/" + std::to_string(fetches++) + "/feed.xml",
                [&](engine::WebRequest*) { ++done; });
        }
    };

    // The scene's first frames (Start of every component) are not what is measured here.
    for (int i = 0; i < 5; ++i) session.engine().Frame(1.f / 60.f);
    benchsupport::RealTimePacer pacer;
    benchsupport::FrameTimes frames;
    for (auto _ : state) {
        refill();
        const double ms = frames.Time([&] { session.engine().Frame(1.f / 60.f); });
        if (std::getenv("WEB_FRAME_LOG") && ms > 2.0) {
            int finished = 0;
            for (auto& r : inFlight) finished += r.isDone();
            std::fprintf(stderr, "frame %zu: %.2f ms, %d transfers finished in it\n", frames.count(), ms,
                         finished);
        }
        pacer.Wait();
    }
    inFlight.clear();
    frames.Report(state, true);
    state.counters["done"] = done;
}

// A hostile server streams 1 GiB without announcing a length; the cap must stop it.
// Counters: peak_rss_growth_mb (the process's peak resident size after minus before), refused.
void BM_OversizedBody(benchmark::State& state) {
    Folder folder;
    fs::create_directories(folder.path / "content");
    promo::PromoServerOptions so;
    so.contentDir = (folder.path / "content").string();
    so.outputDir = (folder.path / "out").string();
    so.https = false;
    promo::PromoServer server(so);
    engine::Engine engine;
    if (!server.Start()) {
        state.SkipWithError("no server");
        return;
    }
    auto peakKb = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return u.ru_maxrss;
    };
    long before = peakKb();
    int refused = 0;
    for (auto _ : state) {
        engine::WebRequest r = engine::WebRequest::Get(server.httpUrl() + "/fault/bigchunked:1073741824");
        r.SetMaxBodyBytes(static_cast<std::size_t>(state.range(0)) << 20);
        r.Send();
        while (!r.isDone()) {
            engine.Frame(1.f / 60.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        refused += r.error().has_value() && r.text().empty();
    }
    state.counters["peak_rss_growth_mb"] = static_cast<double>(peakKb() - before) / 1024.0;
    state.counters["refused"] = refused;
}
// The argument is the cap in MiB: 32 is the default.
BENCHMARK(BM_OversizedBody)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(1)->Arg(8)->Arg(32);

void BM_FrameWithSlowWeb(benchmark::State& state) {
    Run(state, true);
}
void BM_FrameWithoutWeb(benchmark::State& state) {
    Run(state, false);
}

// 600 frames: ten seconds of real time per run.
BENCHMARK(BM_FrameWithSlowWeb)->Unit(benchmark::kMillisecond)->Iterations(600)->Repetitions(3);
BENCHMARK(BM_FrameWithoutWeb)->Unit(benchmark::kMillisecond)->Iterations(300)->Repetitions(1);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::RunHeadless(argc, argv);
}
