/*
 * Checks the generated sprites first as pictures in memory and then as files on disk.
 * SpriteSetTest builds the set once for a whole suite, and its tests only read that shared copy:
 * names and prices, tile edges, trail fades, halo borders and nine-slice middles.
 * WrittenSpritesTest adds a scratch folder to the same set, writes into it and compares the
 * manifest, the pictures and a second run. Pixel checks work on alpha or on a brightness weighted
 * by alpha, so colours that cannot be seen do not count.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "Generator.h"

namespace assetgen {
namespace {

namespace fs = std::filesystem;

// Building all sprites is done in SetUpTestSuite rather than per test, so a test must not change
// *set_, or the tests after it see the change. WrittenSpritesTest inherits both static functions,
// so its suite builds a new set; the reset to nullptr leaves no dangling pointer between the two.
class SpriteSetTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { set_ = new SpriteSet(BuildAll()); }
    static void TearDownTestSuite() {
        delete set_;
        set_ = nullptr;
    }
    // Returns a reference, so a missing name cannot be passed on as null. The exception ends the
    // calling test as a failure that names the sprite.
    static const Sprite& Get(const std::string& name) {
        const Sprite* s = set_->Find(name);
        if (s == nullptr) throw std::runtime_error("missing sprite " + name);
        return *s;
    }
    static inline SpriteSet* set_ = nullptr;
};

// The three weights add up to 1, so an opaque grey of value v gives v. Multiplying by alpha makes
// a see-through pixel count as dark: white at alpha 0.5 gives 0.5, and at alpha 0 any colour gives
// 0.
float Luma(Color c) {
    return (0.3f * c.r + 0.59f * c.g + 0.11f * c.b) * c.a;
}

TEST_F(SpriteSetTest, EveryNameTheGameUsesIsMadeExactlyOnce) {
    const std::vector<std::string> required = {
        "Wall_Cyan",     "Floor_Cyan",   "Wall_Magenta",  "Floor_Magenta",   "Wall_Amber",
        "Floor_Amber",   "Wall_Lime",    "Floor_Lime",    "Deco_Dots",       "Deco_Grid",
        "Deco_Star",     "Deco_Arrow",   "SpeedPad",      "Striker1_Free",   "Striker2_100",
        "Striker3_200",  "Striker4_300", "Striker5_500",  "Striker6_750",    "Striker7_1000",
        "Striker8_1500", "Trail1_Free",  "Trail2_100",    "Trail3_200",      "Trail4_300",
        "Trail5_500",    "Trail6_750",   "Trail7_1000",   "Trail8_1500",     "TrailIcon1",
        "TrailIcon8",    "Target",       "ObstacleRight", "ObstacleLeft",    "StarFilled",
        "StarEmpty",     "Lock",         "LevelIcon",     "LevelIconLocked", "Coin",
        "Panel",         "Button",       "ButtonRound",   "IconHome",        "IconReplay",
        "IconNext",      "IconBack",     "IconSettings",  "IconMusic",       "IconMusicOff",
        "IconSfx",       "IconSfxOff",   "IconShop",      "IconStar",        "IconPlay",
        "IconSkip",      "IconAd",       "IconClose",     "PowerSegment",    "PowerFill",
        "Arrow",         "HintHand",     "Glow",          "Spark",           "Ring",
        "Backdrop",      "IconLevels",   "IconAlert"};
    // A multiset keeps repeats, so count() tells a missing name (0) from one made twice (2).
    std::multiset<std::string> made;
    for (const Sprite& s : set_->All()) made.insert(s.info.name);
    for (const std::string& name : required) EXPECT_EQ(made.count(name), 1u) << name;
    // Covers names outside the required list too: the set drops repeats, so the sizes differ as
    // soon as one name occurs twice.
    EXPECT_EQ(std::set<std::string>(made.begin(), made.end()).size(), made.size()) << "duplicate names";
}

TEST_F(SpriteSetTest, StoreItemsFollowTheItemNameRulesWithRisingPrices) {
    // The item number may not start with 0, and the price is either digits or the exact word Free.
    // Striker3_200 matches; Striker03_200 and Striker3_free do not.
    const std::regex form("^(Striker|Trail)[1-9][0-9]*_(Free|[0-9]+)$");
    for (const std::string kind : {"striker", "trail"}) {
        // Items keep the order in which All() lists them, and the price checks below depend on
        // that order: the list itself has to run from free to dearest.
        std::vector<const Sprite*> items;
        for (const Sprite& s : set_->All()) {
            if (s.info.kind == kind) items.push_back(&s);
        }
        ASSERT_EQ(items.size(), 8u) << kind;
        for (size_t i = 0; i < items.size(); ++i) {
            const SpriteInfo& info = items[i]->info;
            EXPECT_TRUE(std::regex_match(info.name, form)) << info.name;
            EXPECT_EQ(info.name.find('-'), std::string::npos) << info.name;
            // Must be an ASSERT, because the price is dereferenced next and read again as the
            // previous price in the following round.
            ASSERT_TRUE(info.price.has_value()) << info.name;
            // The price is held twice, in the info and in the name, and both must agree. A name
            // that gives no price compares as -1, so it fails instead of passing as free.
            EXPECT_EQ(*info.price, SpriteSet::PriceFromName(info.name).value_or(-1)) << info.name;
            if (i == 0) {
                EXPECT_NE(info.name.find("_Free"), std::string::npos) << info.name;
            } else {
                // Strictly greater: two neighbours with the same price fail as well.
                EXPECT_GT(*info.price, *items[i - 1]->info.price) << info.name;
            }
        }
    }
}

TEST(PriceFromName, ReadsThePartAfterTheOneUnderscore) {
    // The refused names cover an empty price, letters after the digits, a second underscore, no
    // underscore, and "free" in lower case. Free itself reads as 0, which is why "no price" needs
    // nullopt and not 0.
    const std::vector<std::pair<std::string, std::optional<int>>> cases = {
        {"Striker3_200", 200},         {"Trail1_Free", 0},
        {"Trail8_1500", 1500},         {"Striker_", std::nullopt},
        {"Striker2_1x", std::nullopt}, {"A_1_2", std::nullopt},
        {"NoPrice", std::nullopt},     {"Trail_free", std::nullopt}};
    for (const auto& [name, price] : cases) EXPECT_EQ(SpriteSet::PriceFromName(name), price) << name;
}

TEST_F(SpriteSetTest, TilesAreCellSizedAndCarryTheirCollider) {
    for (const Sprite& s : set_->All()) {
        // Decorations can be of this kind as well, so the collider rule below is by name: a Wall_
        // prefix means solid, and each other tile must say "none".
        if (s.info.kind != "tile") continue;
        EXPECT_EQ(s.image.Width(), 64) << s.info.name;
        EXPECT_EQ(s.image.Height(), 64) << s.info.name;
        EXPECT_EQ(s.info.ppu, 64) << s.info.name;
        // rfind with position 0 can match only at the very start, which makes it a prefix test.
        const bool wall = s.info.name.rfind("Wall_", 0) == 0;
        // A tile without a collider compares as "?", which equals neither word, so leaving the
        // collider out is a failure too.
        EXPECT_EQ(s.info.collider.value_or("?"), wall ? "solid" : "none") << s.info.name;
    }
}

// Touching walls and floors must continue each other: opposite edges match, walls have no dark rim.
TEST_F(SpriteSetTest, WallsAndFloorsTileWithoutSeams) {
    for (const Sprite& s : set_->All()) {
        const bool wall = s.info.name.rfind("Wall_", 0) == 0;
        const bool floor = s.info.name.rfind("Floor_", 0) == 0;
        if (!wall && !floor) continue;
        const Canvas& img = s.image;
        // The width serves for both directions below, which relies on tiles being square; the cell
        // size test holds them to 64 x 64.
        const int n = img.Width();
        float brightest = 0.0f;
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) brightest = std::max(brightest, Luma(img.At(x, y)));
        }
        for (int i = 0; i < n; ++i) {
            // Pixels that touch when the tile is laid beside or above a copy of itself: the left
            // and right ends of row i, and the top and bottom ends of column i.
            const Color l = img.At(0, i), r = img.At(n - 1, i), t = img.At(i, 0), b = img.At(i, n - 1);
            EXPECT_NEAR(Luma(l), Luma(r), 0.02f) << s.info.name << " row " << i;
            EXPECT_NEAR(Luma(t), Luma(b), 0.02f) << s.info.name << " column " << i;
            EXPECT_FLOAT_EQ(l.a, 1.0f) << s.info.name;
            if (wall) {
                // The limit follows the tile's own brightest pixel: with a peak of 0.8 the left
                // column must stay above 0.4. The right column is tied to it within 0.02 by the
                // check above.
                EXPECT_GT(Luma(l), 0.5f * brightest) << s.info.name << " dark edge at row " << i;
            }
        }
    }
}

TEST_F(SpriteSetTest, TrailStripsFadeAcrossAndRepeatAlong) {
    for (const Sprite& s : set_->All()) {
        if (s.info.kind != "trail") continue;
        const Canvas& img = s.image;
        const int w = img.Width(), h = img.Height();
        float brightest = 0.0f;
        for (int x = 0; x < w; ++x) {
            // The top and bottom rows are the long sides of the trail, so they must be almost
            // clear; the columns at the ends are not, since the strip repeats there.
            EXPECT_LE(img.At(x, 0).a, 0.03f) << s.info.name;
            EXPECT_LE(img.At(x, h - 1).a, 0.03f) << s.info.name;
            for (int y = 0; y < h; ++y) brightest = std::max(brightest, img.At(x, y).a);
        }
        EXPECT_GE(brightest, 0.6f) << s.info.name;
        // Tiled along the trail, the wrap from the last column to the first must be no harder a step
        // than any step inside the strip.
        auto step = [&](int a, int b) {
            // The step between two columns is the largest alpha difference found in a single row,
            // so one hard row is enough to make it large.
            float d = 0.0f;
            for (int y = 0; y < h; ++y) d = std::max(d, std::fabs(img.At(a, y).a - img.At(b, y).a));
            return d;
        };
        float roughest = 0.0f;
        for (int x = 0; x + 1 < w; ++x) roughest = std::max(roughest, step(x, x + 1));
        // If the hardest step inside is 0.10, the wrap may be up to 0.12. A strip with strong
        // detail is thus allowed a stronger wrap than a smooth one.
        EXPECT_LE(step(w - 1, 0), roughest + 0.02f) << s.info.name;
        ASSERT_TRUE(s.info.colorStart && s.info.colorEnd) << s.info.name;
        // The fourth component has to drop from start to end; equal values fail.
        EXPECT_GT((*s.info.colorStart)[3], (*s.info.colorEnd)[3]) << s.info.name;
    }
}

// Halos must fade out inside the picture: a glow that reaches the border shows a square edge.
TEST_F(SpriteSetTest, GlowsEndInsideTheImage) {
    for (const Sprite& s : set_->All()) {
        const std::string& k = s.info.kind;
        const bool deco = s.info.name.rfind("Deco_", 0) == 0;
        // These kinds are meant to fill their picture up to the border, at least on some sides.
        // Decorations are the exception among tiles and are checked like the rest.
        if ((k == "tile" && !deco) || k == "trail" || k == "backdrop") continue;
        const Canvas& img = s.image;
        float edge = 0.0f;
        for (int x = 0; x < img.Width(); ++x)
            edge = std::max({edge, img.At(x, 0).a, img.At(x, img.Height() - 1).a});
        for (int y = 0; y < img.Height(); ++y)
            edge = std::max({edge, img.At(0, y).a, img.At(img.Width() - 1, y).a});
        EXPECT_LE(edge, 0.02f) << s.info.name;
    }
}

TEST_F(SpriteSetTest, NineSliceMiddlesStretchWithoutChange) {
    for (const std::string name : {"Panel", "Button"}) {
        const Sprite& s = Get(name);
        ASSERT_TRUE(s.info.border.has_value()) << name;
        // The border is ordered left, bottom, right, top. Mixing up the order would pair the wrong
        // sides with width and height below.
        const auto [l, b, r, t] = *s.info.border;
        const int w = s.image.Width(), h = s.image.Height();
        // Strictly less, so that at least one column is left to stretch; with none, the loop below
        // would compare nothing and pass.
        ASSERT_LT(l + r, w) << name;
        ASSERT_LT(b + t, h) << name;
        // Every column of the stretched middle must equal its first column.
        for (int y = 0; y < h; ++y) {
            // Column l is the first one of the middle, which runs to w - r - 1. For a width of 96
            // with l = r = 24 that is columns 24 to 71.
            const Color ref = s.image.At(l, y);
            for (int x = l; x < w - r; ++x) {
                const Color c = s.image.At(x, y);
                ASSERT_NEAR(c.a, ref.a, 0.01f) << name << " at " << x << "," << y;
                ASSERT_NEAR(Luma(c), Luma(ref), 0.01f) << name << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(SpriteSetTest, OnlyNineSlicePanelsHaveBorders) {
    for (const Sprite& s : set_->All()) {
        const bool nine =
            s.info.name == "Panel" || s.info.name == "Button" || s.info.name == "panel_moreApps";
        // Works in both directions: a border on another sprite fails, and so does one of these
        // three without its border.
        EXPECT_EQ(s.info.border.has_value(), nine) << s.info.name;
    }
}

// Gives each test a path that does not exist yet, so WriteTo has to create the folder itself. The
// process id in the name keeps test programs running at the same time apart.
class WrittenSpritesTest : public SpriteSetTest {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("asset_gen_test_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Binary mode keeps the bytes as they are, which the comparison of two runs needs. A file that
    // cannot be opened reads as an empty string.
    static std::string Slurp(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    fs::path dir_;
};

TEST_F(WrittenSpritesTest, ManifestDescribesEveryPictureWritten) {
    std::string error;
    ASSERT_TRUE(set_->WriteTo(dir_.string(), error)) << error;
    const nlohmann::json manifest = nlohmann::json::parse(Slurp(dir_ / "manifest.json"));
    const auto& sprites = manifest.at("sprites");
    // Together with loading each entry's picture below, this ties the manifest to the set: no
    // sprite left out, no entry without its file.
    ASSERT_EQ(sprites.size(), set_->All().size());
    for (const auto& entry : sprites) {
        const std::string name = entry.at("name");
        SDL_Surface* png = IMG_Load((dir_ / (name + ".png")).c_str());
        ASSERT_NE(png, nullptr) << name << ": " << IMG_GetError();
        // Sizes are compared with the decoded PNG and not with the sprite in memory, so a picture
        // saved at another size is noticed.
        EXPECT_EQ(entry.at("w").get<int>(), png->w) << name;
        EXPECT_EQ(entry.at("h").get<int>(), png->h) << name;
        SDL_FreeSurface(png);
        EXPECT_GT(entry.at("ppu").get<int>(), 0) << name;
        EXPECT_EQ(entry.at("pivot").size(), 2u) << name;
        EXPECT_FALSE(entry.at("kind").get<std::string>().empty()) << name;
        if (entry.at("kind") == "trail") {
            EXPECT_EQ(entry.at("colorStart").size(), 4u) << name;
            EXPECT_EQ(entry.at("colorEnd").size(), 4u) << name;
        }
    }
}

TEST_F(WrittenSpritesTest, SecondRunWritesTheSameBytesAndDropsStalePictures) {
    std::string error;
    ASSERT_TRUE(set_->WriteTo(dir_.string(), error)) << error;
    const std::string firstManifest = Slurp(dir_ / "manifest.json");
    const std::string firstStriker = Slurp(dir_ / "Striker8_1500.png");
    { std::ofstream(dir_ / "Retired_100.png") << "old"; }
    // The stream is a temporary, so the file is closed at the end of the statement, before the
    // second run looks at the folder.
    std::ofstream(dir_ / "notes.txt") << "kept";

    // Builds a new set instead of writing set_ again, so equal bytes show that the drawing repeats
    // exactly and not just the saving.
    ASSERT_TRUE(BuildAll().WriteTo(dir_.string(), error)) << error;
    EXPECT_EQ(Slurp(dir_ / "manifest.json"), firstManifest);
    EXPECT_EQ(Slurp(dir_ / "Striker8_1500.png"), firstStriker);
    // Only the leftover picture goes; the text file, which is not a sprite, has to survive. The
    // last check makes sure that no temporary manifest stays behind.
    EXPECT_FALSE(fs::exists(dir_ / "Retired_100.png"));
    EXPECT_TRUE(fs::exists(dir_ / "notes.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "manifest.json.tmp"));
}

TEST_F(WrittenSpritesTest, UnwritableFolderIsReportedNotThrown) {
    // An ordinary file stands where a parent folder is needed. That makes creating the folder fail
    // whatever rights the test runs with.
    fs::create_directories(dir_);
    { std::ofstream(dir_ / "file") << "x"; }
    std::string error;
    EXPECT_FALSE(set_->WriteTo((dir_ / "file" / "sprites").string(), error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

}  // namespace
}  // namespace assetgen
