// The diagnostics overlay in a whole app start: its figures, F3, and a frame left untouched while off.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <string>

#include "app/App.h"
#include "app/CommandLine.h"
#include "engine/Engine.h"
#include "engine/diag/Diagnostics.h"
#include "engine/diag/DiagnosticsOverlay.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Display.h"
#include "support/TempDir.h"

namespace {

// Level 1 in play, drawn offscreen (a screenshot file makes a headless run render; it is never
// written because the frames are stepped by hand).
app::Options RenderedPlay(const testsupport::TempDir& dir, bool overlay) {
    app::Options o;
    o.headless = true;
    o.dataDir = dir.str();
    o.logLevel = engine::LogLevel::Warning;
    o.scene = "PlayScene";
    o.level = 1;
    o.screenshot = dir.file("unused.png");
    o.overlay = overlay;
    return o;
}

bool HasLine(const engine::DiagnosticsOverlay& overlay, const std::string& line) {
    const auto& l = overlay.lines();
    return std::find(l.begin(), l.end(), line) != l.end();
}

std::string LineStarting(const engine::DiagnosticsOverlay& overlay, const std::string& prefix) {
    for (const std::string& line : overlay.lines())
        if (line.rfind(prefix, 0) == 0) return line;
    return "";
}

// A checksum of the top-left quarter of the frame, where the overlay draws.
unsigned long CornerChecksum(app::AppSession& session) {
    auto* display = session.engine().GetSystem<engine::Display>();
    SDL_Surface* s = display ? display->softwareFramebuffer() : nullptr;
    if (!s) return 0;
    unsigned long sum = 0;
    for (int y = 0; y < s->h / 4; ++y) {
        const auto* row = static_cast<const Uint32*>(s->pixels) + y * (s->pitch / 4);
        for (int x = 0; x < s->w / 2; ++x) sum = sum * 31 + row[x];
    }
    return sum;
}

TEST(DiagnosticsOverlay, ShowsWhatThePlaySceneHoldsAndTheWebCounter) {
    testsupport::TempDir dir;
    app::AppSession session(RenderedPlay(dir, true));
    ASSERT_TRUE(session.ok()) << session.error();
    session.Step(20);
    auto* overlay = session.engine().GetSystem<engine::DiagnosticsOverlay>();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->enabled());

    engine::Diagnostics::WebRequestStarted();
    engine::Diagnostics::WebRequestStarted();
    engine::Diagnostics::WebRequestFinished();
    {
        // The lines follow within kRefreshFrames frames, however fast the frames run.
        engine::Diagnostics::WebRequestScope transfer;
        session.Step(engine::DiagnosticsOverlay::kRefreshFrames);
    }
    engine::Diagnostics::WebRequestFinished();
    EXPECT_EQ(engine::Diagnostics::webRequestsInFlight(), 0);

    int bodies = session.engine().GetSystem<engine::Physics2D>()->bodyCount();
    EXPECT_GT(bodies, 0);
    EXPECT_TRUE(HasLine(*overlay, "bodies " + std::to_string(bodies))) << LineStarting(*overlay, "bodies");
    EXPECT_TRUE(HasLine(*overlay, "web requests 2")) << LineStarting(*overlay, "web");
    // Every frame after the first that was seen, as far as they began within the last second (a
    // slow build may take longer than that for them).
    EXPECT_GT(overlay->stats().count(), 0);
    EXPECT_LE(overlay->stats().count(), 19 + engine::DiagnosticsOverlay::kRefreshFrames);
    EXPECT_GT(overlay->stats().fps(), 0);

    // The level draws sprites through SDL: both counts are of the last frame and not zero.
    std::string sprites = LineStarting(*overlay, "sprites ");
    int drawn = -1, draws = -1;
    ASSERT_EQ(std::sscanf(sprites.c_str(), "sprites %d (+%*d glow)  draws %d", &drawn, &draws), 2) << sprites;
    EXPECT_GT(drawn, 0);
    EXPECT_GT(draws, drawn);
    EXPECT_NE(LineStarting(*overlay, "memory "), "memory 0.0 MB");
    EXPECT_NE(LineStarting(*overlay, "routines "), "");
}

TEST(DiagnosticsOverlay, F3SwitchesItAndOffTheFrameIsThatOfARunWithout) {
    // Frames 5, 6 and 9 of a run that never shows the overlay (one engine lives at a time).
    unsigned long plain[3];
    {
        testsupport::TempDir dir;
        app::AppSession session(RenderedPlay(dir, false));
        ASSERT_TRUE(session.ok()) << session.error();
        session.Step(5);
        plain[0] = CornerChecksum(session);
        session.Step();
        plain[1] = CornerChecksum(session);
        session.Step(3);
        plain[2] = CornerChecksum(session);
    }
    testsupport::TempDir dir;
    app::AppSession session(RenderedPlay(dir, false));
    ASSERT_TRUE(session.ok()) << session.error();
    auto* overlay = session.engine().GetSystem<engine::DiagnosticsOverlay>();
    auto* input = session.engine().GetSystem<engine::InputSystem>();
    session.Step(5);
    EXPECT_FALSE(overlay->enabled());
    EXPECT_TRUE(overlay->lines().empty());
    EXPECT_EQ(CornerChecksum(session), plain[0]);
    EXPECT_GT(overlay->SecondsUntilChange(), 1e9);  // off, it never keeps an idle window awake

    input->InjectKey(engine::KeyCode::F3, true);
    session.Step();
    input->InjectKey(engine::KeyCode::F3, false);
    EXPECT_TRUE(overlay->enabled());
    EXPECT_FALSE(overlay->lines().empty());
    EXPECT_NE(CornerChecksum(session), plain[1]);
    // On, an idle window wakes for its next refresh.
    EXPECT_LE(overlay->SecondsUntilChange(), engine::DiagnosticsOverlay::kRefreshSeconds);

    session.Step();
    input->InjectKey(engine::KeyCode::F3, true);
    session.Step(2);
    EXPECT_FALSE(overlay->enabled());
    EXPECT_EQ(CornerChecksum(session), plain[2]);
}

}  // namespace
