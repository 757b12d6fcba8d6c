// The video decoder and player, on small clips made at test time with the promo tools' encoder:
// what plays and what is refused, the worker hand-over, looping, addresses fetched into the cache,
// and the picture reaching the screen in its own colours.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/input/Screen.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InstallUI.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRenderer.h"
#include "engine/video/RenderTexture.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoPlayer.h"
#include "support/FramesUntil.h"
#include "support/LocalServer.h"
#include "support/TempDir.h"
#include "support/VideoClips.h"

using namespace engine;
namespace fs = std::filesystem;
using testsupport::ClipBytes;
using testsupport::ClipColour;
using testsupport::MakeClip;
using testsupport::WriteBytes;

namespace {

// Lossy coding moves flat colours a little.
constexpr int kTolerance = 48;

::testing::AssertionResult HasColour(const std::uint8_t* p, std::uint32_t rgb) {
    int want[3] = {static_cast<int>(rgb >> 16 & 255), static_cast<int>(rgb >> 8 & 255),
                   static_cast<int>(rgb & 255)};
    for (int i = 0; i < 3; ++i)
        if (std::abs(p[i] - want[i]) > kTolerance)
            return ::testing::AssertionFailure() << "pixel (" << int(p[0]) << "," << int(p[1]) << ","
                                                 << int(p[2]) << ") is not " << std::hex << rgb;
    return ::testing::AssertionSuccess();
}

const std::uint8_t* Centre(const VideoFrame& f) {
    return f.pixels + static_cast<std::ptrdiff_t>(f.height / 2) * f.pitch + (f.width / 2) * 4;
}

class VideoFiles : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(MakeClip(clip)); }
    testsupport::TempDir dir;
    fs::path clip = dir.path() / "clip.webm";
};

TEST_F(VideoFiles, DecoderReadsEveryPictureInOrderInItsColours) {
    std::string why;
    auto decoder = VideoDecoder::Open(clip.string(), &why);
    ASSERT_TRUE(decoder) << why;
    EXPECT_EQ(decoder->width(), 64);
    EXPECT_EQ(decoder->height(), 48);
    EXPECT_EQ(decoder->codecName(), "vp8");
    EXPECT_NEAR(decoder->duration(), 12 / 30.0, 0.04);

    VideoFrame frame;
    int n = 0;
    double last = -1;
    while (decoder->DecodeNext(frame)) {
        EXPECT_TRUE(HasColour(Centre(frame), ClipColour(n))) << "picture " << n;
        EXPECT_GT(frame.time, last) << "picture " << n;
        last = frame.time;
        ++n;
    }
    EXPECT_EQ(n, 12);
    EXPECT_EQ(decoder->error(), "");
    // Starting over gives the first picture again: looping relies on it.
    ASSERT_TRUE(decoder->Rewind());
    ASSERT_TRUE(decoder->DecodeNext(frame));
    EXPECT_TRUE(HasColour(Centre(frame), ClipColour(0)));
    EXPECT_DOUBLE_EQ(frame.time, 0);
}

TEST(VideoCodecs, EveryAcceptedCodecDecodes) {
    struct Case {
        const char* encoder;
        const char* container;
        const char* codec;
    };
    for (Case c :
         {Case{"libvpx", "webm", "vp8"}, Case{"libvpx-vp9", "webm", "vp9"}, Case{"libx264", "mp4", "h264"}}) {
        if (!avcodec_find_encoder_by_name(c.encoder)) {
            std::printf("no %s encoder here: not tried\n", c.encoder);
            continue;
        }
        testsupport::TempDir dir;
        fs::path path = dir.path() / (std::string("clip.") + c.container);
        ASSERT_TRUE(MakeClip(path, 6, 64, 48, c.encoder, c.container)) << c.encoder;
        std::string why;
        auto decoder = VideoDecoder::Open(path.string(), &why);
        ASSERT_TRUE(decoder) << c.encoder << ": " << why;
        EXPECT_EQ(decoder->codecName(), c.codec);
        VideoFrame frame;
        ASSERT_TRUE(decoder->DecodeNext(frame)) << c.encoder;
        EXPECT_TRUE(HasColour(Centre(frame), ClipColour(0))) << c.encoder;
        // A copy cut short is refused in every container.
        std::string bytes = ClipBytes(path);
        fs::path cut = dir.path() / (std::string("cut.") + c.container);
        WriteBytes(cut, bytes.substr(0, bytes.size() - 40));
        EXPECT_EQ(VideoDecoder::Open(cut.string(), &why), nullptr) << c.encoder;
        EXPECT_NE(why.find("truncated"), std::string::npos) << c.encoder << ": " << why;
    }
}

TEST_F(VideoFiles, FilesThatCannotPlayAreRefusedWithAReason) {
    const std::string bytes = ClipBytes(clip);
    ASSERT_GT(bytes.size(), 200u);
    struct Case {
        const char* name;
        std::function<fs::path()> make;
        const char* reason;  // a part of the error text
        VideoLimits limits = {};
    };
    auto file = [&](const char* name, const std::string& contents) {
        fs::path p = dir.path() / name;
        WriteBytes(p, contents);
        return p;
    };
    std::string header = bytes;
    std::fill(header.begin(), header.begin() + 64, '\x55');
    std::vector<Case> cases = {
        {"text", [&] { return file("notes.webm", "just some words\n"); }, "not a video"},
        {"picture",
         [&] { return file("icon.webm", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, '\0')); },
         "not a video"},
        {"empty", [&] { return file("empty.webm", ""); }, "empty"},
        {"first half", [&] { return file("half.webm", bytes.substr(0, bytes.size() / 2)); }, "truncated"},
        // Only the index at the end is missing: every picture is there, but the download was cut.
        {"last bytes missing", [&] { return file("cut.webm", bytes.substr(0, bytes.size() - 120)); },
         "truncated"},
        {"header overwritten", [&] { return file("header.webm", header); }, ""},
        {"unknown codec",
         [&] {
             fs::path p = dir.path() / "mpeg4.mkv";
             EXPECT_TRUE(MakeClip(p, 6, 64, 48, "mpeg4", "matroska"));
             return p;
         },
         "unsupported video codec 'mpeg4'"},
        {"folder", [&] { return dir.path(); }, "not a regular file"},
        {"fifo",
         [&] {
             fs::path p = dir.path() / "pipe.webm";
             EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
             return p;
         },
         "not a regular file"},
        {"missing", [&] { return dir.path() / "nothing.webm"; }, "cannot open"},
        {"file too large", [&] { return clip; }, "larger than", VideoLimits{.maxFileBytes = 100}},
        {"picture too large", [&] { return clip; }, "picture size", VideoLimits{.maxWidth = 32}},
    };
    for (const Case& c : cases) {
        fs::path path = c.make();
        std::string why;
        EXPECT_EQ(VideoDecoder::Open(path.string(), &why, c.limits), nullptr) << c.name;
        EXPECT_NE(why, "") << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}

TEST(VideoCache, FileNamesAreHashesWithAKnownExtension) {
    struct Case {
        const char* url;
        const char* extension;
    };
    for (Case c : {Case{"https://host/clips/a.webm", ".webm"}, Case{"https://host/a.WEBM?size=2#t", ".webm"},
                   Case{"https://host/a.mp4", ".mp4"}, Case{"https://host/../../etc/passwd", ".video"},
                   Case{"https://host/a.webm/..", ".video"}, Case{"https://host/a.sh", ".video"},
                   Case{"https://host/", ".video"}}) {
        std::string name = VideoPlayer::CacheFileName(c.url);
        EXPECT_EQ(name.rfind("clip-", 0), 0u) << c.url;
        EXPECT_TRUE(name.ends_with(c.extension)) << c.url << " -> " << name;
        EXPECT_EQ(name.find('/'), std::string::npos) << c.url;
        EXPECT_EQ(name.size(), 5 + 16 + std::string(c.extension).size()) << c.url;
        EXPECT_EQ(name, VideoPlayer::CacheFileName(c.url));
    }
    EXPECT_NE(VideoPlayer::CacheFileName("https://a/x.webm"), VideoPlayer::CacheFileName("https://b/x.webm"));
    // The name of a clip already cached on a device must not change with an update.
    EXPECT_EQ(VideoPlayer::CacheFileName("https://host/clips/a.webm"), "clip-06ccb47aa0105005.webm");
}

// An engine and a data folder; players live on objects of their own.
class VideoPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Application::SetPersistentDataPath(dir.str());
        ASSERT_TRUE(MakeClip(clip));
    }
    void TearDown() override {
        engine.Shutdown();
        Application::ResetRunState();
    }
    VideoPlayer* NewPlayer(const std::string& name = "Screen") {
        auto* player = GameObject::Create(name)->AddComponent<VideoPlayer>();
        player->targetTexture = std::make_shared<RenderTexture>();
        return player;
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine.Frame(1.f / 60.f);
    }
    /// Frames until the condition holds (a limit of 30 s of real time, not a timing check).
    bool FramesUntil(const std::function<bool()>& done) { return testsupport::FramesUntil(engine, done); }

    Engine engine;
    testsupport::TempDir dir;
    fs::path clip = dir.path() / "clip.webm";
};

TEST_F(VideoPlayerTest, APreparedClipPlaysIntoItsTextureAndStopsAtItsEnd) {
    VideoPlayer* player = NewPlayer();
    player->SetFilePath(clip.string());
    EXPECT_FALSE(player->isPrepared());
    player->Prepare();
    ASSERT_TRUE(FramesUntil([&] { return player->isPrepared(); })) << player->error();
    EXPECT_EQ(player->width(), 64);
    EXPECT_NEAR(player->length(), 0.4, 0.04);
    Frame(5);
    EXPECT_EQ(player->targetTexture->frameCount(), 0u) << "nothing is shown before Play";

    player->Play();
    ASSERT_TRUE(FramesUntil([&] { return player->targetTexture->frameCount() > 0; }));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(HasColour(Centre(*player->targetTexture->frame()), ClipColour(0)));
    ASSERT_TRUE(FramesUntil([&] { return !player->isPlaying(); }));
    EXPECT_GE(player->time(), player->length() - 1 / 30.0);
    EXPECT_LE(player->framesShown(), 12);
    // The last picture stays on the texture.
    EXPECT_TRUE(HasColour(Centre(*player->targetTexture->frame()), ClipColour(11)));
    EXPECT_EQ(player->error(), "");
}

TEST_F(VideoPlayerTest, ALoopingClipStartsOverAndKeepsPlaying) {
    VideoPlayer* player = NewPlayer();
    player->SetFilePath(clip.string());
    player->isLooping = true;
    player->Play();  // prepares first
    ASSERT_TRUE(FramesUntil([&] { return player->time() > 3 * player->length() && player->length() > 0; }));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_GT(player->framesShown(), 12);
}

TEST_F(VideoPlayerTest, AnIdleFrameLoopWakesForTheWorkersNewsAndRunsWhileAClipPlays) {
    VideoPlayer* player = NewPlayer();
    VideoPlayer* broken = NewPlayer("Broken");
    WriteBytes(dir.path() / "notes.webm", "no pictures here");
    Frame();  // both started: from now on only their news wake the loop
    constexpr double kNever = Component::kNeverChanges;
    ASSERT_EQ(engine.SecondsUntilChange(), kNever);
    auto wokenWithoutFrames = [&] {
        // The loop sleeps: no frame runs until the worker's news arrives.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (engine.SecondsUntilChange() != 0) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    };
    for (VideoPlayer* p : {player, broken}) {
        p->SetFilePath((p == player ? clip : dir.path() / "notes.webm").string());
        p->Prepare();
        EXPECT_TRUE(wokenWithoutFrames()) << p->name();
        Frame();
        EXPECT_EQ(engine.SecondsUntilChange(), kNever) << p->name() << ": prepared or failed, nothing plays";
    }
    EXPECT_TRUE(player->isPrepared());
    EXPECT_NE(broken->error(), "");

    // Playing, the loop may sleep until the next picture is due, and that picture shows then.
    player->Play();
    ASSERT_TRUE(FramesUntil([&] { return player->targetTexture->frameCount() > 0; }));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    double wake = 0;
    while ((wake = engine.SecondsUntilChange()) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the worker readies the next one
    EXPECT_GT(wake, 0);
    EXPECT_LE(wake, 1 / 30.0 + 1e-6);
    // The loop waits in steps and asks again after each: the time left shrinks.
    engine.SkipIdleTime(wake / 2);
    EXPECT_NEAR(engine.SecondsUntilChange(), wake / 2, 1e-6);
    const auto shown = player->targetTexture->frameCount();
    engine.SkipIdleTime(wake / 2);
    EXPECT_EQ(engine.SecondsUntilChange(), 0);
    Frame();
    EXPECT_EQ(player->targetTexture->frameCount(), shown + 1);
    ASSERT_TRUE(FramesUntil([&] { return !player->isPlaying(); }));
    EXPECT_EQ(engine.SecondsUntilChange(), kNever) << "the clip has ended";
}

TEST_F(VideoPlayerTest, SourcesThatCannotPlayNeverBecomePrepared) {
    WriteBytes(dir.path() / "notes.webm", "no pictures here");
    std::string bytes = ClipBytes(clip);
    WriteBytes(dir.path() / "half.webm", bytes.substr(0, bytes.size() / 2));
    ASSERT_TRUE(MakeClip(dir.path() / "mpeg4.mkv", 6, 64, 48, "mpeg4", "matroska"));
    struct Case {
        const char* name;
        std::function<void(VideoPlayer*)> source;
    };
    std::vector<Case> cases = {
        {"not a video", [&](VideoPlayer* p) { p->SetFilePath((dir.path() / "notes.webm").string()); }},
        {"truncated", [&](VideoPlayer* p) { p->SetFilePath((dir.path() / "half.webm").string()); }},
        {"unknown codec", [&](VideoPlayer* p) { p->SetFilePath((dir.path() / "mpeg4.mkv").string()); }},
        {"missing file", [&](VideoPlayer* p) { p->SetFilePath((dir.path() / "none.webm").string()); }},
        // Addresses are fetched, never opened: a file address or a plain path is refused even
        // when it names a good clip.
        {"file address", [&](VideoPlayer* p) { p->SetUrl("file://" + clip.string()); }},
        {"path as address", [&](VideoPlayer* p) { p->SetUrl(clip.string()); }},
        {"other scheme", [&](VideoPlayer* p) { p->SetUrl("ftp://127.0.0.1/clip.webm"); }},
        {"no source", [](VideoPlayer*) {}},
    };
    for (const Case& c : cases) {
        VideoPlayer* player = NewPlayer(c.name);
        c.source(player);
        player->Play();
        ASSERT_TRUE(FramesUntil([&] { return !player->error().empty(); })) << c.name;
        Frame(10);
        EXPECT_FALSE(player->isPrepared()) << c.name;
        EXPECT_FALSE(player->isPlaying()) << c.name;
        EXPECT_EQ(player->targetTexture->frameCount(), 0u) << c.name;
    }
}

TEST_F(VideoPlayerTest, AnAddressIsFetchedIntoTheCacheAndPlayedFromThere) {
    testsupport::TempDir content, out;
    fs::create_directories(content.path() / "clips");
    fs::copy_file(clip, content.path() / "clips" / "promo.webm");
    promo::PromoServer server(testsupport::PlainServerOptions(content, out));
    ASSERT_TRUE(server.Start());
    const std::string url = server.httpUrl() + "/clips/promo.webm";

    VideoPlayer* first = NewPlayer("First");
    first->SetUrl(url);
    first->Prepare();
    ASSERT_TRUE(FramesUntil([&] { return first->isPrepared() || !first->error().empty(); }));
    ASSERT_TRUE(first->isPrepared()) << first->error();
    fs::path cached = fs::path(VideoPlayer::CacheFolder()) / VideoPlayer::CacheFileName(url);
    EXPECT_EQ(ClipBytes(cached), ClipBytes(clip));
    EXPECT_EQ(server.RequestCount("/clips/promo.webm"), 1);

    // Another player of the same address plays the cached copy without asking again.
    VideoPlayer* second = NewPlayer("Second");
    second->SetUrl(url);
    second->Play();
    ASSERT_TRUE(
        FramesUntil([&] { return second->targetTexture->frameCount() > 0 || !second->error().empty(); }));
    EXPECT_EQ(second->error(), "");
    EXPECT_EQ(server.RequestCount("/clips/promo.webm"), 1);
}

TEST_F(VideoPlayerTest, TheCacheKeepsTheNewestClipsOnly) {
    testsupport::TempDir content, out;
    fs::copy_file(clip, content.path() / "promo.webm");
    promo::PromoServer server(testsupport::PlainServerOptions(content, out));
    ASSERT_TRUE(server.Start());
    fs::path cache = VideoPlayer::CacheFolder();
    fs::create_directories(cache);
    // Ten older clips, oldest first, and a write in progress of someone else.
    auto now = fs::file_time_type::clock::now();
    for (int i = 0; i < 10; ++i) {
        fs::path old = cache / ("clip-old" + std::to_string(i) + ".webm");
        WriteBytes(old, "old");
        fs::last_write_time(old, now - std::chrono::hours(20 - i));
    }
    WriteBytes(cache / ".clip-x.webm.tmp-1-1", "partial");

    VideoPlayer* player = NewPlayer();
    player->SetUrl(server.httpUrl() + "/promo.webm");
    player->Prepare();
    ASSERT_TRUE(FramesUntil([&] { return player->isPrepared() || !player->error().empty(); }));
    ASSERT_TRUE(player->isPrepared()) << player->error();
    std::set<std::string> left;
    for (auto& e : fs::directory_iterator(cache)) left.insert(e.path().filename().string());
    std::set<std::string> expected = {VideoPlayer::CacheFileName(server.httpUrl() + "/promo.webm"),
                                      ".clip-x.webm.tmp-1-1"};
    for (int i = 3; i < 10; ++i) expected.insert("clip-old" + std::to_string(i) + ".webm");
    EXPECT_EQ(left, expected);
}

TEST_F(VideoPlayerTest, ADownloadThatDoesNotPlayIsNotKept) {
    testsupport::TempDir content, out;
    WriteBytes(content.path() / "notes.webm", "not a clip");
    std::string bytes = ClipBytes(clip);
    WriteBytes(content.path() / "half.webm", bytes.substr(0, bytes.size() / 2));
    promo::PromoServer server(testsupport::PlainServerOptions(content, out));
    ASSERT_TRUE(server.Start());
    WebSettings small = WebRequest::defaults();
    small.maxBodyBytes = 64 * 1024;
    WebRequest::SetDefaults(small);
    struct Case {
        const char* name;
        const char* path;
    };
    for (Case c : {Case{"not a video", "/notes.webm"}, Case{"truncated", "/half.webm"},
                   Case{"missing", "/none.webm"}, Case{"server error", "/fault/status:500/notes.webm"},
                   Case{"too large", "/fault/big:200000/notes.webm"}}) {
        const std::string url = server.httpUrl() + c.path;
        VideoPlayer* player = NewPlayer(c.name);
        player->SetUrl(url);
        player->Prepare();
        ASSERT_TRUE(FramesUntil([&] { return !player->error().empty(); })) << c.name;
        EXPECT_FALSE(player->isPrepared()) << c.name;
        EXPECT_FALSE(fs::exists(fs::path(VideoPlayer::CacheFolder()) / VideoPlayer::CacheFileName(url)))
            << c.name;
    }
    WebRequest::SetDefaults({});
}

TEST_F(VideoPlayerTest, ARawImageShowsThePictureInItsOwnColours) {
    // A software renderer on a plain surface, and a canvas with a raw image filling it.
    Screen::SetSize(64, 48);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    InstallInputAndUI(engine);
    RectTransform* root = RectTransform::Create("Canvas");
    root->gameObject()->AddComponent<Canvas>();
    RectTransform* picture = RectTransform::Create("Picture", root->transform());
    picture->SetAnchors({0, 0}, {1, 1});
    picture->SetSizeDelta({0, 0});
    auto* raw = picture->gameObject()->AddComponent<RawImage>();

    VideoPlayer* player = NewPlayer();
    raw->SetTexture(player->targetTexture);
    player->SetFilePath(clip.string());
    player->Play();
    ASSERT_TRUE(FramesUntil([&] { return player->targetTexture->frameCount() > 0; }));
    Graphics g(renderer);
    auto draw = [&] {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        engine.GetSystem<UIRenderer>()->DrawCanvases(g);
        std::uint8_t px[4] = {};
        SDL_Rect one{32, 24, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, px, 4), 0);
        return std::vector<std::uint8_t>(px, px + 4);
    };
    auto shown = draw();
    EXPECT_TRUE(HasColour(shown.data(), ClipColour(0))) << "red stays red: the bytes are read as R, G, B, A";
    EXPECT_EQ(player->targetTexture->uploadCount(), 1u);
    draw();
    EXPECT_EQ(player->targetTexture->uploadCount(), 1u) << "an unchanged picture is not uploaded again";

    engine.Shutdown();
    Graphics::ReleaseRenderer(renderer);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

// The worker and the main thread hand pictures back and forth; the player goes while its clip
// plays, and the texture keeps the last picture after it.
TEST(Threads, VideoPlayerHandsPicturesOverUntilItGoes) {
    testsupport::TempDir dir;
    fs::path clip = dir.path() / "clip.webm";
    ASSERT_TRUE(MakeClip(clip, 6));
    Engine engine;
    auto texture = std::make_shared<RenderTexture>();
    GameObject* go = GameObject::Create("Screen");
    auto* player = go->AddComponent<VideoPlayer>();
    player->targetTexture = texture;
    player->isLooping = true;
    player->SetFilePath(clip.string());
    player->Play();
    testsupport::FramesUntil(engine, [&] { return texture->frameCount() >= 30; });
    EXPECT_GE(texture->frameCount(), 30u);
    Object::Destroy(go);
    engine.Frame(1.f / 60.f);
    engine.Frame(1.f / 60.f);
    ASSERT_TRUE(texture->frame());
    EXPECT_EQ(texture->frame()->width, 64);
    engine.Shutdown();
}

}  // namespace
