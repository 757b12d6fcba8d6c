// Bundles: reading a valid archive, refusing hostile and damaged ones, and packing a folder.
#include "engine/bundle/Bundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/bundle/BundlePack.h"
#include "support/BundleFiles.h"
#include "support/TempDir.h"

using namespace engine;
using testsupport::ZipFiles;

namespace {

// Load writes the files as an archive into the temporary folder and reads the bundle from the
// bytes that WriteZip returns. A refusal shows as a null bundle with the reason in the shared
// string.
class BundleTest : public ::testing::Test {
  protected:
    std::shared_ptr<const Bundle> Load(const ZipFiles& files, const BundleLimits& limits = {}) {
        // Cleared first, so that a reason left by an earlier load can't satisfy the next check.
        why.clear();
        return Bundle::LoadFromMemory(testsupport::WriteZip(dir.file("b.zip"), files), &why, limits);
    }
    testsupport::TempDir dir;
    std::string why;
};

TEST_F(BundleTest, AValidBundleListsItsEntriesWithTheirBytes) {
    auto b = Load(testsupport::AssetBundleFiles("pack"));
    ASSERT_TRUE(b) << why;
    EXPECT_EQ(b->name(), "pack");
    EXPECT_FALSE(b->isStreamedSceneAssetBundle());
    // Names come in a fixed order, not sorted, and without the manifest itself, which is a file of
    // the archive but no entry.
    EXPECT_EQ(b->GetAllAssetNames(), (std::vector<std::string>{"Ball", "Ping", "Hello", "Level1"}));
    EXPECT_TRUE(b->GetAllScenePaths().empty());
    ASSERT_TRUE(b->Find("Ping"));
    EXPECT_EQ(b->Find("Ping")->type, "audio");
    EXPECT_EQ(b->Find("Ping")->path, "audio/ping.wav");
    EXPECT_EQ(*b->Data("Hello"), "hello bundle");
    // The size is read from the PNG bytes themselves, which shows that they came through whole.
    EXPECT_EQ(PngSize(*b->Data("Ball")), std::make_pair(4, 2));
    EXPECT_EQ(b->Data("Nope"), nullptr);
    EXPECT_EQ(b->ToString(), "pack (assets, 4 entries)");

    auto scenes = Load(testsupport::SceneBundleFiles());
    ASSERT_TRUE(scenes) << why;
    // The kind in the manifest decides which list is filled: an assets bundle has no scene paths,
    // while this one lists its levels.
    EXPECT_TRUE(scenes->isStreamedSceneAssetBundle());
    EXPECT_EQ(scenes->GetAllScenePaths(), (std::vector<std::string>{"Pack1", "Pack2"}));

    // The same archive read from its file.
    testsupport::WriteZip(dir.file("f.zip"), testsupport::AssetBundleFiles());
    EXPECT_TRUE(Bundle::LoadFromFile(dir.file("f.zip"), &why)) << why;
}

TEST_F(BundleTest, EntryNamesThatLeaveTheArchiveAreRefused) {
    // The ways a name can go wrong: climbing out, as a/../../evil.txt does by going down one
    // folder and up two, starting at the root, dot or empty parts, a drive letter, and backslashes
    // that some systems take for separators.
    for (const char* name : {"../evil.txt", "/etc/evil.txt", "a/../../evil.txt", "a/./b.txt", "a//b.txt",
                             "c:evil.txt", "a\\..\\evil.txt", "..", "../"}) {
        ZipFiles files = testsupport::AssetBundleFiles();
        // The manifest doesn't mention the added file. It has to be refused all the same, because
        // names are checked for the whole archive and not just for listed entries.
        files.emplace_back(name, "x");
        EXPECT_FALSE(Load(files)) << name;
        EXPECT_NE(why.find("refused entry name"), std::string::npos) << name << ": " << why;
    }
    // A folder entry is fine.
    ZipFiles files = testsupport::AssetBundleFiles();
    // A trailing slash marks a folder. It doesn't excuse a bad name, as the refused "../" above
    // shows.
    files.emplace_back("sprites/", "");
    EXPECT_TRUE(Load(files)) << why;
}

TEST_F(BundleTest, SizesAndCountsAreCappedByTheBytesRead) {
    // A zip bomb: a megabyte of zeros deflates to about a kilobyte.
    ZipFiles bomb = testsupport::AssetBundleFiles();
    bomb.emplace_back("zeros.txt", std::string(1 << 20, '\0'));
    std::string bytes = testsupport::WriteZip(dir.file("bomb.zip"), bomb);
    // Confirms the premise: the packed archive is far below the caps used here, so only counting
    // the unpacked bytes can catch it.
    ASSERT_LT(bytes.size(), 20000u);
    BundleLimits small;
    // 524288 bytes, half of what zeros.txt alone unpacks to.
    small.maxTotalBytes = 512 * 1024;
    EXPECT_FALSE(Bundle::LoadFromMemory(bytes, &why, small));
    EXPECT_NE(why.find("more than 524288 bytes"), std::string::npos) << why;
    BundleLimits perEntry;
    // With the total left at its default, this cap refuses a single entry, and the reason has to
    // name it.
    perEntry.maxEntryBytes = 1000;
    EXPECT_FALSE(Bundle::LoadFromMemory(bytes, &why, perEntry));
    EXPECT_NE(why.find("zeros.txt"), std::string::npos) << why;
    // The same bytes load under the default limits, so the two refusals above come from the limits
    // and not from the archive.
    EXPECT_TRUE(Bundle::LoadFromMemory(bytes, &why)) << why;  // inside the default caps

    BundleLimits few;
    // The manifest counts as a file too: four entries and the manifest make five, one over this
    // cap.
    few.maxEntries = 4;
    EXPECT_FALSE(Load(testsupport::AssetBundleFiles(), few));  // five files
    EXPECT_NE(why.find("entries"), std::string::npos) << why;
}

TEST_F(BundleTest, ADamagedArchiveIsNoBundle) {
    std::string good = testsupport::WriteZip(dir.file("g.zip"), testsupport::AssetBundleFiles());
    // The intact archive must load first. Otherwise the refusals below would prove nothing about
    // the damage.
    ASSERT_TRUE(Bundle::LoadFromMemory(good, &why)) << why;
    std::string corrupted = good;
    // Inside the deflated manifest, the first file of the archive: its checksum no longer matches.
    corrupted[30 + std::string("manifest.json").size() + 20] ^= 0x55;
    for (const auto& [label, bytes] :
         std::vector<std::pair<std::string, std::string>>{{"truncated", good.substr(0, good.size() / 2)},
                                                          {"corrupted data", corrupted},
                                                          {"not a zip", "this is not an archive at all"},
                                                          {"empty", ""}}) {
        EXPECT_FALSE(Bundle::LoadFromMemory(bytes, &why)) << label;
        EXPECT_FALSE(why.empty()) << label;
    }
    EXPECT_FALSE(Bundle::LoadFromFile(dir.file("missing.zip"), &why));
}

TEST_F(BundleTest, AManifestThatDoesNotHoldUpIsRefused) {
    // The reason is a fragment looked for in the message, so the wording around it can change
    // without breaking the case.
    struct Case {
        std::string label;
        ZipFiles files;
        std::string reason;
    };
    // A real PNG, used below as the content of an audio entry: a well-formed file of the wrong
    // type must be refused as well.
    const std::string png = testsupport::PngHeader(1, 1);
    // Puts the manifest behind the other files, so the reader has to find it by name and not by
    // its place in the archive.
    auto with = [](std::string manifest, ZipFiles more = {}) {
        more.emplace_back("manifest.json", std::move(manifest));
        return more;
    };
    // Each case is aimed at one rule and brings the files it needs to get that far. The sprite
    // case, for example, supplies its file, so the refusal is about the content and not about a
    // missing file.
    std::vector<Case> cases = {
        {"no manifest", {{"a.txt", "a"}}, "no manifest"},
        {"not JSON", with("{nope"), "does not parse"},
        {"no name", with(R"({"kind":"assets","entries":[]})"), "no name"},
        {"unknown kind", with(R"({"name":"n","kind":"movies","entries":[]})"), "kind"},
        {"no entries", with(R"({"name":"n","kind":"assets"})"), "no list of entries"},
        {"unknown type",
         with(R"({"name":"n","kind":"assets","entries":[{"name":"A","type":"video","path":"a"}]})",
              {{"a", "x"}}),
         "unknown type"},
        {"missing file",
         with(R"({"name":"n","kind":"assets","entries":[{"name":"A","type":"text","path":"a"}]})"),
         "missing file"},
        {"twice",
         with(R"({"name":"n","kind":"assets","entries":[{"name":"A","type":"text","path":"a"},
                         {"name":"A","type":"text","path":"a"}]})",
              {{"a", "x"}}),
         "twice"},
        {"sprite not PNG",
         with(R"({"name":"n","kind":"assets","entries":[{"name":"A","type":"sprite","path":"a"}]})",
              {{"a", "GIF89a"}}),
         "not a PNG"},
        {"audio not WAV",
         with(R"({"name":"n","kind":"assets","entries":[{"name":"A","type":"audio","path":"a"}]})",
              {{"a", png}}),
         "not a WAV"},
        {"level not an object",
         with(R"({"name":"n","kind":"assets","entries":[{"name":"A","type":"level","path":"a"}]})",
              {{"a", "[1]"}}),
         "not a JSON object"},
        {"scenes without a level",
         with(R"({"name":"n","kind":"scenes","entries":[{"name":"A","type":"text","path":"a"}]})",
              {{"a", "x"}}),
         "without a level"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Load(c.files)) << c.label;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.label << ": " << why;
    }
}

TEST_F(BundleTest, PackingAFolderMakesABundleThatReadsBack) {
    namespace fs = std::filesystem;
    // The options give no name, so the bundle takes the folder's name, as checked below.
    fs::path src = dir.path() / "mypack";
    fs::create_directories(src / "sprites");
    std::ofstream(src / "sprites" / "ball.png", std::ios::binary) << testsupport::PngHeader(3, 3);
    std::ofstream(src / "note.txt") << "note";
    // A scenes bundle needs at least one level, and this JSON object is the one that provides it.
    std::ofstream(src / "Level7.json") << R"({"a":{},"b":{}})";
    BundlePackOptions options;
    options.kind = "scenes";
    ASSERT_TRUE(PackBundleFolder(src.string(), dir.file("out.zip"), options, &why)) << why;
    auto b = Bundle::LoadFromFile(dir.file("out.zip"), &why);
    ASSERT_TRUE(b) << why;
    EXPECT_EQ(b->name(), "mypack");
    // Names are paths relative to the folder, without the extension. They come out sorted and not
    // in the order of writing, with capitals before small letters, so Level7 stands ahead of note.
    EXPECT_EQ(b->GetAllAssetNames(), (std::vector<std::string>{"Level7", "note", "sprites/ball"}));
    EXPECT_EQ(b->Find("sprites/ball")->type, "sprite");
    EXPECT_EQ(b->GetAllScenePaths(), (std::vector<std::string>{"Level7"}));

    // A folder whose files do not hold up writes nothing.
    std::ofstream(src / "sprites" / "bad.png") << "not a picture";
    EXPECT_FALSE(PackBundleFolder(src.string(), dir.file("bad.zip"), options, &why));
    EXPECT_NE(why.find("not a PNG"), std::string::npos) << why;
    EXPECT_FALSE(fs::exists(dir.file("bad.zip")));
    // The partly written archive must be gone too, so a failed run leaves nothing that could be
    // taken for a bundle.
    EXPECT_FALSE(fs::exists(dir.file("bad.zip.part")));
}

}  // namespace
