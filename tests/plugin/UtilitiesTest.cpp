// The plug-in's web and storage utilities against a promotion server on the loopback: the
// three-level fetch, GET, the saves and the connectivity probe.
#include "plugin/Utilities.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/Engine.h"
#include "engine/platform/SystemInfo.h"
#include "plugin/HubFixture.h"
#include "support/LogCapture.h"
#include "support/LocalServer.h"
#include "tools/promo-server/PromoServer.h"

using OrvoPlugin::Utilities;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using testsupport::ReadText;
using testsupport::WriteText;

// What a callback received: how often, and the request's text and error (nothing = nullptr).
struct Received {
    // Counts callbacks instead of setting a flag, so that a second, unwanted one can be noticed.
    int calls = 0;
    bool nothing = false;
    std::string text;
    std::optional<std::string> error;
    Utilities::RequestAction Action() {
        // The action keeps a pointer to this object, so the object must stay in place until the
        // request has called back.
        return [this](engine::WebRequest* r) {
            ++calls;
            nothing = r == nullptr;
            // Text and error are copied out here, since the tests look at them after the callback
            // has returned. With a null request both keep their earlier values.
            if (r) {
                text = r->text();
                error = r->error();
            }
        };
    }
};

// Gives each of the three levels its own copy of the same path with a different text, so the text
// a fetch returns tells which level answered. The server's folders are declared before the server
// and so are removed after it is destroyed.
class UtilitiesTest : public testsupport::HubFixture {
  protected:
    void SetUp() override {
        HubFixture::SetUp();
        // The packaged copy, the last level of the fetch, is looked up under the engine's data
        // path, so that path is pointed at a temporary folder.
        engine::Application::SetDataPath(packaged.str());
        WriteText(content.path() / "feeds/moreApps.xml", "<LOAD>server</LOAD>");
        WriteText(content.path() / "probe.txt", "ok");
        WriteText(packaged.path() / "feeds/moreApps.xml", "<LOAD>packaged</LOAD>");
        server = std::make_unique<promo::PromoServer>(testsupport::PlainServerOptions(content, out));
        std::string why;
        ASSERT_TRUE(server->Start(&why)) << why;
        hub = StartHub();
        ASSERT_NE(hub, nullptr);
        Online();
    }
    void TearDown() override {
        // The data path is set through a static function and would otherwise carry over into later
        // tests.
        engine::Application::SetDataPath("");
        HubFixture::TearDown();
    }
    void Online() {
        engine::SystemInfo::ForceInternetReachability(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    void Offline() {
        engine::SystemInfo::ForceInternetReachability(engine::NetworkReachability::NotReachable);
    }

    // Runs one fetch to its end and returns what the callback saw. An empty serverBase means the
    // local promotion server.
    Received Fetch(const std::string& path, const std::string& serverBase = "") {
        Received got;
        Utilities::GetDataFromCacheOrInternetOrAssets(serverBase.empty() ? server->httpUrl() : serverBase,
                                                      path, got.Action());
        EXPECT_TRUE(RunUntil([&] { return got.calls > 0; }));
        Frame(3);  // a second call would show here
        return got;
    }
    // Where a saved file lands: the fixture's folder plus the path the caller gave, subfolders
    // included.
    fs::path Cached(const std::string& path) const { return dir.path() / path; }

    testsupport::TempDir content, packaged, out;
    std::unique_ptr<promo::PromoServer> server;
    OrvoPlugin::PluginManager* hub = nullptr;
};

TEST_F(UtilitiesTest, ACachedFileIsReturnedWithoutAnyWebRequestEvenOnline) {
    WriteText(Cached("feeds/moreApps.xml"), "<LOAD>cached</LOAD>");
    Received got = Fetch("feeds/moreApps.xml");
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(got.text, "<LOAD>cached</LOAD>");
    EXPECT_FALSE(got.error);
    // The server is running and has this file, so zero requests means that the cache alone settled
    // the fetch.
    EXPECT_EQ(server->TotalRequests(), 0);
    // A single line shows that the fetch stopped at the first level.
    ASSERT_EQ(hubLog.size(), 1u);
    EXPECT_EQ(hubLog[0],
              "Downloading from " + engine::WebRequest::FileUrl(Cached("feeds/moreApps.xml").string()));
}

TEST_F(UtilitiesTest, OnlineADownloadIsSavedUnderItsPathAndTheNextFetchComesFromTheCache) {
    Received first = Fetch("feeds/moreApps.xml");
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.text, "<LOAD>server</LOAD>");
    EXPECT_EQ(ReadText(Cached("feeds/moreApps.xml")), "<LOAD>server</LOAD>");  // folder created
    EXPECT_EQ(server->RequestCount("/feeds/moreApps.xml"), 1);
    // The second entry is copied from the log itself, so its wording is not tested, only its
    // place. The size check avoids reading past a shorter log, and the comparison then fails on
    // the length.
    std::vector<std::string> expected = {
        "Downloading from " + engine::WebRequest::FileUrl(Cached("feeds/moreApps.xml").string()),
        hubLog.size() > 1 ? hubLog[1] : "",  // the cache's error text, worded by the web layer
        "File not found at " + Cached("feeds/moreApps.xml").string(),
        "Downloading from " + server->httpUrl() + "/feeds/moreApps.xml", "Saved feeds/moreApps.xml"};
    EXPECT_EQ(hubLog, expected);

    // The server's copy changes after the first fetch. Getting the old text again, with the
    // request count still at 1, shows that a cached file is not checked against the server.
    WriteText(content.path() / "feeds/moreApps.xml", "<LOAD>newer</LOAD>");
    Received second = Fetch("feeds/moreApps.xml");
    EXPECT_EQ(second.text, "<LOAD>server</LOAD>");
    EXPECT_EQ(server->RequestCount("/feeds/moreApps.xml"), 1);
}

TEST_F(UtilitiesTest, PackagedCopyWhenOfflineOrWhenTheDownloadFails) {
    struct Case {
        const char* name;
        bool offline;
        std::string fault;  // served for every GET
        // Requests that reach the server: none when offline, and one for each failing download, so
        // a failure is not retried.
        int requests;
    };
    for (const Case& c : std::vector<Case>{{"offline", true, "none", 0},
                                           {"not found", false, "status:404", 1},
                                           {"server error", false, "status:500", 1},
                                           {"dropped", false, "drop", 1}}) {
        SCOPED_TRACE(c.name);
        c.offline ? Offline() : Online();
        // The fault stays on the server until the next case replaces it, so every case sets its
        // own, including none.
        server->SetFault(*promo::Fault::Parse(c.fault));
        int before = server->TotalRequests();
        Received got = Fetch("feeds/moreApps.xml");
        EXPECT_EQ(got.calls, 1);
        EXPECT_EQ(got.text, "<LOAD>packaged</LOAD>");
        // The error of the failed download is not passed on; the caller sees the request that read
        // the packaged copy.
        EXPECT_FALSE(got.error);
        EXPECT_EQ(server->TotalRequests() - before, c.requests);
        // It also means that the next case starts without a cached file, which would otherwise
        // answer in place of the level under test.
        EXPECT_FALSE(fs::exists(Cached("feeds/moreApps.xml")));  // a failed download writes nothing
    }
}

TEST_F(UtilitiesTest, AllThreeLevelsFailingCallsBackOnceWithNothing) {
    testsupport::LogCapture log;
    Received got = Fetch("feeds/none.xml");
    EXPECT_EQ(got.calls, 1);
    // The callback gets a null request when every level has failed, not the last failed one, so
    // callers have to test for null.
    EXPECT_TRUE(got.nothing);
    // cache address, cache error, "File not found", server address, its error, packaged address, its error
    ASSERT_EQ(hubLog.size(), 7u);
    EXPECT_EQ(hubLog[4], "HTTP/1.1 404 Not Found");
    // Checks only the start of the line: the packaged level is read through a file address, and
    // the rest depends on the temporary folder.
    EXPECT_EQ(hubLog[5].rfind("Downloading from file://", 0), 0u);
}

TEST_F(UtilitiesTest, PathsThatLeaveTheirFolderAreRefused) {
    // Puts a real file just outside the storage folder, where both paths with dots lead. Without
    // the refusal there would be something to read and to overwrite.
    WriteText(dir.path().parent_path() / "outside.xml", "<LOAD>outside</LOAD>");
    // Covers an absolute path, a direct step up, a step up hidden behind a subfolder, and an empty
    // path. Fetching and saving have to refuse each of them.
    for (const std::string path : {"/etc/hostname", "../outside.xml", "feeds/../../outside.xml", ""}) {
        SCOPED_TRACE(path);
        testsupport::LogCapture log;
        Received got = Fetch(path);
        EXPECT_EQ(got.calls, 1);
        // A refused fetch still calls back once, with nothing, so a caller that waits for an
        // answer does not hang.
        EXPECT_TRUE(got.nothing);
        EXPECT_TRUE(log.Contains("refused to fetch"));

        Utilities::SaveTextInPersistantStorage(path, "x");
        EXPECT_TRUE(log.Contains("refused to save"));
    }
    // The file kept its text, so the saves did not write through the path. The zero requests below
    // show that the refusal comes before the server is asked.
    EXPECT_EQ(ReadText(dir.path().parent_path() / "outside.xml"), "<LOAD>outside</LOAD>");
    EXPECT_EQ(server->TotalRequests(), 0);
    fs::remove(dir.path().parent_path() / "outside.xml");
}

TEST_F(UtilitiesTest, ADownloadWhoseSaveFailsIsStillHandedToTheCaller) {
    // A folder stands where the cached file would go: it cannot be read as the file, nor replaced.
    fs::create_directories(Cached("feeds/moreApps.xml/inside"));
    testsupport::LogCapture log;
    Received got = Fetch("feeds/moreApps.xml");
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(got.text, "<LOAD>server</LOAD>");
    // The failed save is only logged. The caller has the downloaded text either way, and the
    // folder that was in the way keeps its content.
    EXPECT_TRUE(log.Contains("could not save 'feeds/moreApps.xml'"));
    EXPECT_TRUE(fs::is_directory(Cached("feeds/moreApps.xml/inside")));
}

TEST_F(UtilitiesTest, SavesCreateFoldersAndReplaceFiles) {
    const std::uint8_t bytes[] = {0, 1, 2, 255};
    Utilities::SaveDataInPersistantStorage("MoreApps/Thumbs/icon.png", bytes);
    // The length 4 is needed because the data begins with a zero byte; without it the string would
    // end there and compare as empty.
    EXPECT_EQ(ReadText(Cached("MoreApps/Thumbs/icon.png")), std::string("\0\1\2\xff", 4));
    // Four bytes are replaced by four letters under the same name, so the second save overwrites
    // the file rather than adding to it.
    Utilities::SaveTextInPersistantStorage("MoreApps/Thumbs/icon.png", "text");
    EXPECT_EQ(ReadText(Cached("MoreApps/Thumbs/icon.png")), "text");
    EXPECT_EQ(hubLog,
              (std::vector<std::string>{"Saved MoreApps/Thumbs/icon.png", "Saved MoreApps/Thumbs/icon.png"}));
}

TEST_F(UtilitiesTest, GetCallsBackWithTheFinishedRequestOnSuccessAndFailure) {
    Received ok, failed;
    // Both requests are started before either is waited for, so they are under way together.
    Utilities::SendGetRequest(server->httpUrl() + "/probe.txt", ok.Action());
    Utilities::SendGetRequest(server->httpUrl() + "/missing.txt", failed.Action());
    // The routines run on the hub, so a scene load does not stop them.
    engine::SceneManager::LoadScene("Other");
    ASSERT_TRUE(RunUntil([&] { return ok.calls && failed.calls; }));
    EXPECT_EQ(ok.text, "ok");
    EXPECT_FALSE(ok.error);
    // Asserted first because the next line reads through the optional.
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(*failed.error, "HTTP/1.1 404 Not Found");
    EXPECT_EQ(hubLog[0], "Sending GET request to " + server->httpUrl() + "/probe.txt");
}

// The three addresses are tried in order until one answers. With the first down and the second up,
// the result is true after 2 requests and the third is left alone.
TEST_F(UtilitiesTest, ProbeStopsAtTheFirstSuccessAndFailsOnlyAfterThree) {
    struct Case {
        std::array<bool, 3> up;
        bool result;
        int requests;
    };
    int run = 0;
    for (const Case& c : std::vector<Case>{{{true, true, true}, true, 1},
                                           {{false, true, true}, true, 2},
                                           {{false, false, true}, true, 3},
                                           {{false, false, false}, false, 3}}) {
        ++run;
        std::string settings = "{";
        for (int i = 0; i < 3; ++i) {
            // An address that is down still points to the local server, which answers it with
            // status 503. The attempt is therefore counted as a request like any other.
            std::string path = c.up[i] ? "/probe.txt" : "/fault/status:503";
            // Builds a JSON object with the keys PROBE_URL_1 to PROBE_URL_3. The comma is put
            // before each entry but the first, and the closing brace is added in the call below.
            settings += std::string(i ? "," : "") + "\"PROBE_URL_" + std::to_string(i + 1) + "\": \"" +
                        server->httpUrl() + path + "?run=" + std::to_string(run) + "\"";
        }
        // The return value is the number of settings taken over; all three must be, or the probe
        // would use addresses from elsewhere.
        ASSERT_EQ(OrvoPlugin::OrvoPluginConfig::ApplySettings(settings + "}", "test"), 3);
        int before = server->TotalRequests();
        int calls = 0;
        // Starts as the opposite of the expected value, so the comparison can pass only if the
        // callback has set it.
        bool result = !c.result;
        Utilities::CheckInternetConnection([&](bool r) {
            ++calls;
            result = r;
        });
        ASSERT_TRUE(RunUntil([&] { return calls > 0; }));
        // Extra frames give a second callback, or a request after the first success, the chance to
        // show up before the counts are compared.
        Frame(3);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(result, c.result) << "run " << run;
        EXPECT_EQ(server->TotalRequests() - before, c.requests) << "run " << run;
    }
}

}  // namespace
