// The sprite library: manifest fields, trail materials, and what a broken manifest leaves.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "support/LogCapture.h"

using namespace engine;
using rendertest::FixtureArt;
using testsupport::LogCapture;

namespace {

// Checks how the sprite library turns a manifest on disk into named sprites and trail materials. A
// FixtureArt puts the manifest in place, and the library is then asked through static calls, so
// its contents are state that outlives a single call and follows the current art folder. The
// parameterised cases damage the file and reset the library before the first query, and the last
// test feeds in a list that mixes good and bad entries.
class SpriteLibraryTest : public ::testing::Test {
  protected:
    Engine engine;
    FixtureArt art;
};

TEST_F(SpriteLibraryTest, ReadsEveryFieldOfTheManifest) {
    EXPECT_EQ(SpriteLibrary::Names(), (std::vector<std::string>{"Wall", "Floor", "Ball", "Trail1_Free",
                                                                "Trail2_100", "Panel", "Missing"}));
    SpritePtr wall = SpriteLibrary::Get("Wall");
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall, SpriteLibrary::Get("Wall"));  // one shared object per name
    EXPECT_EQ(wall->kind, "tile");
    EXPECT_TRUE(wall->solid);
    EXPECT_FALSE(SpriteLibrary::Get("Floor")->solid);
    EXPECT_EQ(wall->path, art.sprite("Wall"));
    EXPECT_EQ(wall->size(), (Vec2{1, 1}));

    SpritePtr ball = SpriteLibrary::Get("Ball");
    EXPECT_EQ(ball->width, 32);
    EXPECT_FLOAT_EQ(ball->pixelsPerUnit, 32);
    EXPECT_EQ(ball->body, (Vec2{0.6f, 0.6f}));

    SpritePtr panel = SpriteLibrary::Get("Panel");
    EXPECT_EQ(panel->pivot, (Vec2{0, 1}));
    // The border is a plain array of four floats, so it is copied into a vector to be compared in
    // one go.
    EXPECT_EQ(std::vector<float>(panel->border, panel->border + 4), (std::vector<float>{8, 6, 8, 4}));

    EXPECT_EQ(SpriteLibrary::NamesOfKind("trail"), (std::vector<std::string>{"Trail1_Free", "Trail2_100"}));
}

TEST_F(SpriteLibraryTest, TrailsAreMaterialsWithTheirStripAndColours) {
    MaterialPtr m = SpriteLibrary::GetMaterial("Trail1_Free");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name, "Trail1_Free");
    EXPECT_EQ(m->mainTexture, SpriteLibrary::Get("Trail1_Free"));
    // A channel byte of 128 becomes 128 / 255, about 0.502, which is not the same float as 0.5.
    EXPECT_EQ(m->colorStart, (Color{1, 128 / 255.f, 0, 1}));
    EXPECT_EQ(m->colorEnd, (Color{0, 0, 1, 0}));
    // Colours left out: white fading to transparent.
    MaterialPtr plain = SpriteLibrary::GetMaterial("Trail2_100");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->colorStart, Color::white());
    EXPECT_EQ(plain->colorEnd.a, 0);
    EXPECT_EQ(SpriteLibrary::GetMaterial("Ball"), nullptr);  // only trails are materials
}

// Get warns about an unknown name and remembers that it did, so two calls leave one line in the
// log. Find returns null for an unknown name without logging.
TEST_F(SpriteLibraryTest, UnknownNamesWarnOnce) {
    LogCapture log;
    EXPECT_EQ(SpriteLibrary::Get("Nope"), nullptr);
    EXPECT_EQ(SpriteLibrary::Get("Nope"), nullptr);
    EXPECT_EQ(SpriteLibrary::Find("Quiet"), nullptr);
    EXPECT_EQ(log.Count("Unknown sprite 'Nope'"), 1);
    EXPECT_FALSE(log.Contains("Quiet"));
}

TEST_F(SpriteLibraryTest, FollowsTheGeneratedFolder) {
    // This query makes the library read the first folder, so the checks below prove that loaded
    // sprites are dropped when the folder changes.
    ASSERT_TRUE(SpriteLibrary::Has("Wall"));
    FixtureArt other(R"({"sprites":[{"name":"Only","w":4,"h":4,"ppu":4}]})");
    EXPECT_EQ(SpriteLibrary::Names(), (std::vector<std::string>{"Only"}));
    EXPECT_FALSE(SpriteLibrary::Has("Wall"));
}

// The name becomes the suffix of the test's name, where gtest accepts letters, digits and
// underscores and wants each one to be unique.
struct BrokenCase {
    const char* name;
    const char* manifest;  // nullptr: no manifest file at all
};

class BrokenManifestTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenManifestTest, OneErrorAndAnEmptyLibrary) {
    Engine engine;
    FixtureArt art;
    std::filesystem::path manifest = art.dir().path() / "sprites" / "manifest.json";
    if (GetParam().manifest) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the library reads it.
        std::ofstream(manifest, std::ios::trunc) << GetParam().manifest;
    } else {
        std::filesystem::remove(manifest);
    }
    // Without the reset, sprites from the intact manifest could still be in the library and hide
    // the damage.
    SpriteLibrary::Reset();
    LogCapture log;
    EXPECT_TRUE(SpriteLibrary::Names().empty());
    EXPECT_EQ(SpriteLibrary::Get("Wall"), nullptr);
    EXPECT_EQ(SpriteLibrary::GetMaterial("Trail1_Free"), nullptr);
    // Three queries ran by now, yet one error is expected: a failed load is not reported again by
    // each query. Warnings about unknown names have their own level and do not count here.
    int errors = static_cast<int>(std::count(log.levels.begin(), log.levels.end(), LogLevel::Error));
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(log.Contains("manifest.json"));
}

INSTANTIATE_TEST_SUITE_P(Manifests, BrokenManifestTest,
                         ::testing::Values(BrokenCase{"Missing", nullptr}, BrokenCase{"Empty", ""},
                                           BrokenCase{"NotJson", "{\"sprites\":[{\"name\":"},
                                           BrokenCase{"NoSpriteList", "{\"sprites\":{\"name\":\"Wall\"}}"},
                                           BrokenCase{"TopLevelArray", "[{\"name\":\"Wall\"}]"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpriteLibraryEntries, BadEntriesAreSkippedAndTheRestLoads) {
    Engine engine;
    FixtureArt art(R"({"sprites":[
        {"kind":"tile"},
        {"name":"../../etc/passwd","w":4,"h":4},
        42,
        {"name":"Good","w":"wide","h":8,"ppu":-3,"pivot":"centre","border":[1,2],"price":"cheap"},
        {"name":"Good","w":99},
        {"name":"Fine","w":2,"h":2,"ppu":2}
    ]})");
    // The capture starts after the art is set up and still sees the warnings, because the manifest
    // is read at the first query.
    LogCapture log;
    // Of two entries with the same name the first one stays: the width below is 0, not the 99 of
    // the second "Good".
    EXPECT_EQ(SpriteLibrary::Names(), (std::vector<std::string>{"Good", "Fine"}));
    SpritePtr good = SpriteLibrary::Get("Good");
    ASSERT_TRUE(good);
    // Wrong types fall back to the defaults instead of failing the load.
    EXPECT_EQ(good->width, 0);
    EXPECT_EQ(good->height, 8);
    EXPECT_FLOAT_EQ(good->pixelsPerUnit, 100);
    EXPECT_EQ(good->pivot, (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(good->border[0], 0);
    // Four warnings match the four dropped entries: no name, a path as name, a bare 42 and the
    // duplicate. The wrongly typed fields of "Good" add none.
    EXPECT_EQ(std::count(log.levels.begin(), log.levels.end(), LogLevel::Warning), 4);
    EXPECT_EQ(std::count(log.levels.begin(), log.levels.end(), LogLevel::Error), 0);
}

}  // namespace
