// The rolling window behind the diagnostics overlay's frame figures.
#include <gtest/gtest.h>

#include <vector>

#include "engine/diag/FrameStats.h"

namespace {

using engine::FrameStats;

// Frames back to back: each starts where the previous one ended.
FrameStats BackToBack(const std::vector<double>& frameMs) {
    FrameStats s(1.0);
    double at = 0;
    for (double ms : frameMs) {
        at += ms / 1000.0;
        s.Add(at, ms, ms / 2, ms / 4);
    }
    return s;
}

std::vector<double> Repeat(int n, double ms) {
    return std::vector<double>(static_cast<size_t>(n), ms);
}

std::vector<double> operator+(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(FrameStats, FiguresOverTheLastSecond) {
    struct Case {
        const char* what;
        std::vector<double> frames;
        int count;
        double fps, mean, p99, max;
    } cases[] = {
        {"nothing yet", {}, 0, 0, 0, 0, 0},
        // 125 frames of 16 ms end at 2 s; those that began after 1 s are kept.
        {"steady 16 ms frames for two seconds", Repeat(125, 16), 63, 63, 16, 16, 16},
        // 100 frames: the 99th of them by size is still a fast one...
        {"one stall in a hundred frames", Repeat(99, 5) + Repeat(1, 50), 100, 100 / 0.545, 5.45, 5, 50},
        // ...two stalls reach the 99th percentile.
        {"two stalls in a hundred frames", Repeat(98, 5) + Repeat(2, 50), 100, 100 / 0.59, 5.9, 50, 50},
        {"a stall more than a second ago has dropped out", Repeat(1, 400) + Repeat(100, 10.5), 96, 96, 10.5,
         10.5, 10.5},
        {"half a second so far: the rate of what was seen", Repeat(30, 1000.0 / 60), 30, 60, 1000.0 / 60,
         1000.0 / 60, 1000.0 / 60},
    };
    for (const Case& c : cases) {
        FrameStats s = BackToBack(c.frames);
        EXPECT_EQ(s.count(), c.count) << c.what;
        EXPECT_NEAR(s.fps(), c.fps, 0.5) << c.what;
        EXPECT_NEAR(s.meanFrameMs(), c.mean, 1e-6) << c.what;
        EXPECT_NEAR(s.p99FrameMs(), c.p99, 1e-9) << c.what;
        EXPECT_NEAR(s.maxFrameMs(), c.max, 1e-9) << c.what;
        EXPECT_NEAR(s.meanWorkMs(), c.mean / 2, 1e-6) << c.what;
        EXPECT_NEAR(s.meanCpuMs(), c.mean / 4, 1e-6) << c.what;
    }
}

}  // namespace
