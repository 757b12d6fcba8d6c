/*
 * Runs the analytics client against real files and loopback servers and checks what reaches the
 * local log, the outbox and the collector. Records are logged through the client, written to
 * events.jsonl and kept in outbox.jsonl until a collector accepts them. The fixture gives each
 * test its own folder and captures the engine log, from which the tests count warnings and read
 * retry waits. Collector plays a server whose status and delay the test controls, ClosedPort one
 * that is down, and the last test uses the promo server over HTTPS. Since uploads happen on a
 * worker thread, results are polled with WaitFor instead of being read at once.
 */
#include "sdk/analytics/AnalyticsClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <thread>

#include "engine/Debug.h"
#include "support/TempDir.h"
#include "tools/promo-server/PromoServer.h"

using nlohmann::json;
using sdk::analytics::AnalyticsClient;
using sdk::analytics::LogLevel;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Both have the form Start accepts, 20 capitals and digits; the key test derives its bad keys from
// this form. They differ so that a batch shows which of the two was used.
const std::string kIosKey = "IOSAPPKEY00000000001";
const std::string kAndroidKey = "ANDROIDKEY0000000002";

// Polls every 2 ms until the condition holds or the limit has passed. The condition is tested
// before the clock, so it gets one more look after the last sleep. It runs on the calling thread
// and must take whatever locks its data needs.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A missing file gives no lines, so an empty result covers both an absent and an empty file. A
// last line without a newline still counts as a line, which the test of the cut-short log relies
// on.
std::vector<std::string> ReadLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<json> ReadJson(const fs::path& file) {
    std::vector<json> out;
    for (const auto& l : ReadLines(file)) out.push_back(json::parse(l));  // throws on a broken line
    return out;
}

// Event records carry their name under "event" and error reports their id under "error", so a
// mixed list reads as one sequence: an event "a" followed by an error "id" gives {"a", "id"}. A
// record with neither shows up as "?".
std::vector<std::string> Names(const std::vector<json>& records) {
    std::vector<std::string> names;
    for (const auto& r : records) names.push_back(r.value("event", r.value("error", "?")));
    return names;
}

std::set<std::string> Keys(const json& object) {
    std::set<std::string> keys;
    for (const auto& [k, v] : object.items()) keys.insert(k);
    return keys;
}

// A collector on loopback that answers with a chosen status and keeps the batches it accepted.
// Plain sockets, one connection at a time: enough for one client posting one batch after another.
class Collector {
  public:
    // Binds to port 0 so that the system picks a free port, then asks getsockname which one it
    // was. The socket listens before the constructor returns, so a client can connect at once even
    // if the thread has not reached accept yet. The thread starts last, when all members it uses
    // are initialised.
    explicit Collector(std::function<void()> beforeAnswer = {}) : beforeAnswer_(std::move(beforeAnswer)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listen_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~Collector() {
        ::shutdown(listen_, SHUT_RDWR);  // wakes accept()
        // The join comes before the close: Serve leaves its loop when accept fails after the
        // shutdown, and closing earlier could let the descriptor number be reused while the thread
        // still uses it.
        thread_.join();
        ::close(listen_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/collect"; }
    void SetStatus(int status) { status_ = status; }
    int Requests() const { return requests_; }
    // Returns a copy made under the lock, since the server thread may add a batch at any moment.
    std::vector<json> Batches() const {
        std::lock_guard lock(mutex_);
        return batches_;
    }
    // Flattens the batches in order of arrival, so tests can check the order of records without
    // depending on how they were split.
    std::vector<json> Events() const {
        std::vector<json> events;
        for (const auto& b : Batches())
            for (const auto& e : b["events"]) events.push_back(e);
        return events;
    }

  private:
    void Serve() {
        for (;;) {
            int c = ::accept(listen_, nullptr, nullptr);
            if (c < 0) {
                if (errno == EINTR) continue;
                return;
            }
            timeval tv{2, 0};  // a stuck peer cannot hang the test
            ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            Handle(c);
            ::close(c);
        }
    }
    // Appends one chunk of whatever has arrived. False covers a closed connection, an error and
    // the two-second timeout alike, and Handle then gives up on the request without counting it.
    static bool Receive(int c, std::string& data) {
        char buf[4096];
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) return false;
        data.append(buf, static_cast<size_t>(n));
        return true;
    }
    // Reads one request, first up to the blank line and then as many body bytes as Content-Length
    // names. Bytes of the body that came along with the header are kept. The request is counted,
    // the hook runs, the batch is stored if the status is a success, and only then is the reply
    // sent.
    void Handle(int c) {
        std::string data;
        size_t headerEnd;
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
            if (!Receive(c, data)) return;
        std::string head = data.substr(0, headerEnd);
        // Header names are case-insensitive in HTTP, so the head is lowered before the search. The
        // body is cut from the untouched data and keeps its case.
        for (auto& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        size_t length = 0;
        if (auto p = head.find("content-length:"); p != std::string::npos)
            length = std::stoul(head.substr(p + 15));
        std::string body = data.substr(headerEnd + 4);
        while (body.size() < length)
            if (!Receive(c, body)) return;

        // Counted before the hook runs, so a test can see that a request has arrived while its
        // answer is still held back.
        ++requests_;
        if (beforeAnswer_) beforeAnswer_();
        // Read once after the hook, so the decision to store the batch and the status in the reply
        // cannot disagree when a test calls SetStatus in between.
        int status = status_.load();
        if (status >= 200 && status < 300) {
            std::lock_guard lock(mutex_);
            // Stored before the reply goes out: by the time the client learns of the success,
            // Batches already has the records. The reverse does not hold, so a stored batch may
            // still be pending at the client.
            batches_.push_back(json::parse(body));
        }
        std::string reply = "HTTP/1.1 " + std::to_string(status) +
                            " Test\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                            "Connection: close\r\n\r\n{}";
        ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
    }

    std::function<void()> beforeAnswer_;
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
    // Atomic because the test thread sets the status and reads the count while the server thread
    // is working.
    std::atomic<int> status_{200};
    std::atomic<int> requests_{0};
    mutable std::mutex mutex_;
    std::vector<json> batches_;
};

// A loopback port that is bound but not listening: every connection is refused, and no other
// process can take it while the test runs.
class ClosedPort {
  public:
    // Without a call to listen the system refuses connections at once, so tests of an outage need
    // not wait for a connect timeout. The port stays taken until the destructor closes the
    // descriptor.
    ClosedPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~ClosedPort() { ::close(fd_); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/collect"; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

class AnalyticsClientTest : public ::testing::Test {
  protected:
    // Gives every test a fresh folder, named after the process and the test so that parallel runs
    // do not meet. Characters outside letters and digits become underscores to keep the name a
    // single plain path component.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (auto& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        dir_ = fs::temp_directory_path() / ("kestrun_analytics_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The client may log from its worker while the test reads, hence the lock here and in
        // LogText and CountLog. The listener captures the fixture, so TearDown must remove it
        // before the fixture goes away.
        listener_ = engine::Debug::AddListener([this](engine::LogLevel level, const std::string& text) {
            std::lock_guard lock(logMutex_);
            log_.push_back({level, text});
        });
    }
    void TearDown() override {
        engine::Debug::RemoveListener(listener_);
        fs::remove_all(dir_);
    }

    // Intervals of milliseconds let flushes and several retries play out within a test. The
    // platform is set to android, so tests that do not change it expect the Android key in their
    // batches.
    AnalyticsClient::Options Fast(std::string url = "") const {
        AnalyticsClient::Options o;
        o.dataFolder = dir_.string();
        o.collectorUrl = std::move(url);
        o.flushInterval = 20ms;
        o.retryInitial = 20ms;
        o.retryMax = 80ms;
        o.connectTimeout = 1000ms;
        o.requestTimeout = 3000ms;
        o.platform = "android";
        return o;
    }
    fs::path EventsFile() const { return dir_ / "analytics" / "events.jsonl"; }
    fs::path OutboxFile() const { return dir_ / "analytics" / "outbox.jsonl"; }

    std::string LogText() const {
        std::lock_guard lock(logMutex_);
        std::string all;
        for (const auto& [level, text] : log_) all += text + "\n";
        return all;
    }
    // Matches both the level and a part of the text, so a message logged at another level does not
    // count as a warning.
    size_t CountLog(engine::LogLevel level, const std::string& part) const {
        std::lock_guard lock(logMutex_);
        size_t n = 0;
        for (const auto& [l, text] : log_) n += (l == level && text.find(part) != std::string::npos);
        return n;
    }
    void ExpectNoKeyInLog() const {
        std::string all = LogText();
        EXPECT_EQ(all.find(kIosKey), std::string::npos) << all;
        EXPECT_EQ(all.find(kAndroidKey), std::string::npos) << all;
    }

    fs::path dir_;

  private:
    int listener_ = 0;
    mutable std::mutex logMutex_;
    std::vector<std::pair<engine::LogLevel, std::string>> log_;
};

// Checks the exact set of fields of both record kinds. Parsed objects do not keep the order of
// their keys, so the field order is checked on the raw text of the first line. The quote, newline
// and accented letters in the parameters must survive the round trip, with the newline escaped, or
// the count of four lines would be off.
TEST_F(AnalyticsClientTest, RecordsEventsAndErrorReportsAsJsonLines) {
    const std::map<std::string, std::string> params = {
        {"level", "7"}, {"quote", "say \"hi\"\nnext line"}, {"caf\u00e9", "\u00fc\u00f1\u00ee"}};
    {
        AnalyticsClient client(Fast());
        client.LogEvent("Play Button Clicked");
        client.LogEvent("Level Started", params);
        client.LogEvent("Boss Fight", true);
        client.OnError("Uncaught Exception", "Alert requires at least 1 button", "DialogManager");
        client.Flush();

        auto lines = ReadLines(EventsFile());
        ASSERT_EQ(lines.size(), 4u);
        std::vector<json> records;
        for (const auto& l : lines) records.push_back(json::parse(l));

        const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
        for (const auto& r : records)
            EXPECT_TRUE(std::regex_match(r.at("time").get<std::string>(), iso)) << r;
        const std::set<std::string> eventKeys = {"event", "params", "timed", "time"};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Keys(records[i]), eventKeys) << records[i];

        EXPECT_EQ(records[0]["event"], "Play Button Clicked");
        EXPECT_TRUE(records[0]["params"].empty());
        EXPECT_EQ(records[0]["timed"], false);
        EXPECT_EQ(records[1]["event"], "Level Started");
        using Params = std::map<std::string, std::string>;
        EXPECT_EQ(records[1]["params"].get<Params>(), params);
        EXPECT_EQ(records[2]["event"], "Boss Fight");
        EXPECT_EQ(records[2]["timed"], true);
        EXPECT_EQ(Keys(records[3]), (std::set<std::string>{"error", "message", "source", "time"}));
        EXPECT_EQ(records[3]["error"], "Uncaught Exception");
        EXPECT_EQ(records[3]["message"], "Alert requires at least 1 button");
        EXPECT_EQ(records[3]["source"], "DialogManager");
    }
    // The order fields are written in is the one readers of the raw file expect.
    EXPECT_EQ(ReadLines(EventsFile())[0].rfind(
                  "{\"event\":\"Play Button Clicked\",\"params\":{},\"timed\":false,", 0),
              0u);
}

// There is no Flush here: the record must reach the file through the worker's own 20 ms interval.
TEST_F(AnalyticsClientTest, WorkerWritesWithinTheFlushInterval) {
    AnalyticsClient client(Fast());
    client.LogEvent("App Opened");
    EXPECT_TRUE(WaitFor([&] { return ReadLines(EventsFile()).size() == 1; }));
}

TEST_F(AnalyticsClientTest, ShutdownWritesWhatIsQueuedOnceAndDropsLaterRecords) {
    auto options = Fast();
    // An hour keeps the periodic flush out of the way, so the three records can only be in the
    // file because Shutdown wrote them.
    options.flushInterval = std::chrono::hours(1);
    AnalyticsClient client(options);
    client.LogEvent("a");
    client.LogEvent("b", {{"k", "v"}});
    client.OnError("id", "msg", "src");
    client.Shutdown();
    EXPECT_EQ(Names(ReadJson(EventsFile())), (std::vector<std::string>{"a", "b", "id"}));

    // A second Shutdown must not write the records again. Of the two late events neither is
    // recorded, and together they cause one warning, not two.
    client.Shutdown();
    client.LogEvent("late");
    client.LogEvent("later");
    client.Flush();
    EXPECT_EQ(ReadLines(EventsFile()).size(), 3u);
    EXPECT_EQ(CountLog(engine::LogLevel::Warning, "shut down"), 1u);
}

TEST_F(AnalyticsClientTest, OddTextIsRecordedAsValidJsonAndEmptyNamesAreDropped) {
    AnalyticsClient client(Fast());
    // Neither the name nor the parameter is valid UTF-8. The JSON parser throws on such bytes, so
    // ReadJson getting through shows that they were replaced or removed before writing. Only the
    // "bad" prefix is checked, which leaves the form of the replacement open.
    client.LogEvent(std::string("bad\xff\xfe utf8"), {{std::string("k\xc3"), std::string("v\x80")}});
    client.LogEvent("");
    client.LogEvent("", true);
    client.Flush();
    auto records = ReadJson(EventsFile());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["event"].get<std::string>().rfind("bad", 0), 0u);
    EXPECT_EQ(CountLog(engine::LogLevel::Warning, "without a name"), 2u);
}

TEST_F(AnalyticsClientTest, AppendsAfterALastLineCutShortByAnEarlierRun) {
    fs::create_directories(EventsFile().parent_path());
    // The second line has no newline. Appending straight after it would glue the new record to the
    // torn one and lose both, so three lines are expected: the whole one, the torn one and the new
    // one.
    std::ofstream(EventsFile()) << "{\"event\":\"ok\"}\n{\"event\":\"cut sh";
    AnalyticsClient client(Fast());
    client.LogEvent("next");
    client.Flush();
    auto lines = ReadLines(EventsFile());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(json::parse(lines[2])["event"], "next");
}

TEST_F(AnalyticsClientTest, WriteFailureWarnsOnceAndKeepsRecordsForTheNextTry) {
    // A file where the data folder should be: the analytics folder cannot be made.
    fs::path blocked = dir_ / "data";
    std::ofstream(blocked) << "not a folder";
    auto options = Fast();
    options.dataFolder = blocked.string();
    // With the timer out of the way the write attempts follow the test's own Flush calls. Two of
    // them fail, yet only one warning is allowed.
    options.flushInterval = std::chrono::hours(1);
    AnalyticsClient client(options);
    client.LogEvent("first");
    client.Flush();
    client.LogEvent("second");
    client.Flush();
    EXPECT_EQ(CountLog(engine::LogLevel::Warning, "cannot write the local log"), 1u);

    fs::remove(blocked);
    fs::create_directories(blocked);
    // No new record is logged before this call, so both names must come from what the client kept
    // after the failed writes, in their original order.
    client.Flush();
    const std::vector<std::string> expected = {"first", "second"};
    EXPECT_EQ(Names(ReadJson(blocked / "analytics" / "events.jsonl")), expected);
}

// One row of the key check: the input to Start, the result expected from it and the number of
// warnings it may log. In the table each malformed key costs one warning and a refused start one
// more, so a bad iOS key and a bad Android key together give 3.
struct KeyCase {
    const char* label;
    std::string platform;
    std::string iosKey;
    std::string androidKey;
    bool started;
    size_t warnings;
};

// Only the key of the running platform decides whether Start succeeds. A malformed key for the
// other platform is still warned about, as in the second row, which starts with one warning.
TEST_F(AnalyticsClientTest, StartChecksTheKeysAndUsesThePlatformsOne) {
    const std::vector<KeyCase> cases = {
        {"both valid", "android", kIosKey, kAndroidKey, true, 0},
        {"ios uses the iOS key", "ios", kIosKey, "androidkey0000000002", true, 1},
        {"android rejects lower case", "android", kIosKey, "androidkey0000000002", false, 2},
        {"too short", "android", kIosKey, kAndroidKey.substr(1), false, 2},
        {"too long", "android", kIosKey, kAndroidKey + "X", false, 2},
        {"symbol", "android", kIosKey, "ANDROIDKEY000000000-", false, 2},
        {"empty", "android", kIosKey, "", false, 2},
        {"desktop uses the Android key", "desktop", kIosKey, "", false, 2},
        {"both bad", "ios", "IOS KEY", "", false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto options = Fast();
        options.platform = c.platform;
        AnalyticsClient client(options);
        client.SetLogLevel(LogLevel::Verbose);
        // The captured log grows over all rows, so each row counts from its own starting point.
        size_t before = CountLog(engine::LogLevel::Warning, "Analytics");
        EXPECT_EQ(client.Start(c.iosKey, c.androidKey), c.started);
        EXPECT_EQ(client.IsStarted(), c.started);
        EXPECT_EQ(CountLog(engine::LogLevel::Warning, "Analytics") - before, c.warnings);
        std::string all = LogText();
        for (const std::string& key : {c.iosKey, c.androidKey}) {
            // An empty search string is found in any text, so very short keys are left out of the
            // check.
            if (key.size() >= 4) {
                EXPECT_EQ(all.find(key), std::string::npos) << all;
            }
        }
    }
    // The masked form keeps two characters at each end: "ANDROIDKEY000000000-" from the symbol row
    // becomes "AN…0-".
    EXPECT_NE(LogText().find("AN…0-"), std::string::npos) << "a bad key is named by its masked form";
}

TEST_F(AnalyticsClientTest, AFailedStartCanBeRetriedAndASecondStartIsIgnored) {
    AnalyticsClient client(Fast());
    EXPECT_FALSE(client.Start(kIosKey, "nope"));
    EXPECT_TRUE(client.Start(kIosKey, kAndroidKey));
    // The keys passed here would be refused by a client that is not running. The call returns true
    // because the client has already started, and it logs a warning.
    EXPECT_TRUE(client.Start("", ""));
    EXPECT_EQ(CountLog(engine::LogLevel::Warning, "already started"), 1u);
}

TEST_F(AnalyticsClientTest, SendsBatchesWithThePlatformKeyAndEmptiesTheOutbox) {
    Collector collector;
    auto options = Fast(collector.Url());
    options.platform = "ios";
    options.batchSize = 2;
    options.flushInterval = std::chrono::hours(1);  // only Flush and full batches wake the worker
    AnalyticsClient client(options);
    client.SetLogLevel(LogLevel::Verbose);
    ASSERT_TRUE(client.Start(kIosKey, kAndroidKey));
    for (int i = 0; i < 5; ++i) client.LogEvent("e" + std::to_string(i), {{"i", std::to_string(i)}});
    client.Flush();

    // Both conditions are needed. The collector stores a batch before it answers, so five stored
    // events do not yet mean that the client has emptied its outbox.
    ASSERT_TRUE(WaitFor([&] { return client.PendingUploads() == 0 && collector.Events().size() == 5; }));
    EXPECT_EQ(Names(collector.Events()), (std::vector<std::string>{"e0", "e1", "e2", "e3", "e4"}));
    EXPECT_EQ(collector.Events()[3]["params"]["i"], "3");
    for (const auto& batch : collector.Batches()) {
        EXPECT_EQ(batch["key"], kIosKey);
        // With a batch size of 2, five events take at least three requests, so this also shows
        // that Flush does not merge everything into one.
        EXPECT_LE(batch["events"].size(), 2u);
    }
    EXPECT_TRUE(ReadLines(OutboxFile()).empty());
    ExpectNoKeyInLog();
}

TEST_F(AnalyticsClientTest, RecordsBeforeStartAreSentOnlyAfterStart) {
    Collector collector;
    AnalyticsClient client(Fast(collector.Url()));
    client.LogEvent("early");
    client.OnError("Uncaught Exception", "boom", "Hub");
    client.Flush();
    std::this_thread::sleep_for(100ms);  // several flush intervals
    EXPECT_EQ(collector.Requests(), 0);
    // The error report waits in the same outbox as the event. Both stay until Start supplies a
    // key, and then go out in the order they were logged.
    EXPECT_EQ(client.PendingUploads(), 2u);

    ASSERT_TRUE(client.Start(kIosKey, kAndroidKey));
    ASSERT_TRUE(WaitFor([&] { return client.PendingUploads() == 0; }));
    auto events = collector.Events();
    EXPECT_EQ(Names(events), (std::vector<std::string>{"early", "Uncaught Exception"}));
    EXPECT_EQ(collector.Batches().at(0)["key"], kAndroidKey);
}

TEST_F(AnalyticsClientTest, ServerErrorsKeepRecordsUntilTheCollectorAcceptsThemOnce) {
    Collector collector;
    collector.SetStatus(500);
    AnalyticsClient client(Fast(collector.Url()));
    client.SetLogLevel(LogLevel::Verbose);
    client.Start(kIosKey, kAndroidKey);
    client.LogEvent("a");
    client.LogEvent("b");
    client.LogEvent("c");
    client.Flush();

    // A fifth request means that four waits have passed, as many as the comparison below needs.
    ASSERT_TRUE(WaitFor([&] { return collector.Requests() >= 5; }));
    EXPECT_EQ(client.PendingUploads(), 3u);
    // The wait doubles from 20 ms up to its 80 ms cap.
    std::vector<int> waits;
    const std::regex retry(R"(retrying in (\d+) ms)");
    std::string all = LogText();
    for (std::sregex_iterator it(all.begin(), all.end(), retry), end; it != end; ++it)
        waits.push_back(std::stoi((*it)[1]));
    ASSERT_GE(waits.size(), 4u);
    EXPECT_EQ(std::vector<int>(waits.begin(), waits.begin() + 4), (std::vector<int>{20, 40, 80, 80}));
    EXPECT_EQ(Names(ReadJson(OutboxFile())), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(CountLog(engine::LogLevel::Warning, "HTTP 500"), 1u) << "one warning per outage";

    // The collector takes any status from 200 to 299 as success and stores the batch. The failed
    // attempts stored nothing, so a record appearing twice from here on would have been sent
    // twice.
    collector.SetStatus(204);
    ASSERT_TRUE(WaitFor([&] { return client.PendingUploads() == 0; }));
    EXPECT_EQ(Names(collector.Events()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(ReadLines(OutboxFile()).empty());
}

TEST_F(AnalyticsClientTest, OutboxOfAnOfflineRunIsSentOnceByTheNextRun) {
    {
        // Declared before the client and therefore destroyed after it, so the port keeps refusing
        // connections for the client's whole life.
        ClosedPort down;
        AnalyticsClient client(Fast(down.Url()));
        client.Start(kIosKey, kAndroidKey);
        client.LogEvent("a");
        client.LogEvent("b");
        client.Flush();
        ASSERT_TRUE(WaitFor([&] { return CountLog(engine::LogLevel::Warning, "upload of") > 0; }));
        EXPECT_EQ(client.PendingUploads(), 2u);
    }
    EXPECT_EQ(Names(ReadJson(OutboxFile())), (std::vector<std::string>{"a", "b"}));

    Collector collector;
    AnalyticsClient client(Fast(collector.Url()));
    // Checked before Start: the records of the earlier run are loaded on construction, not on the
    // first upload.
    EXPECT_EQ(client.PendingUploads(), 2u);
    client.Start(kIosKey, kAndroidKey);
    client.LogEvent("c");
    ASSERT_TRUE(WaitFor([&] { return client.PendingUploads() == 0 && collector.Events().size() == 3; }));
    std::this_thread::sleep_for(60ms);  // a few more worker rounds: nothing is sent twice
    EXPECT_EQ(Names(collector.Events()), (std::vector<std::string>{"a", "b", "c"}));
    // The local log has only this run's record; the earlier run logged its own.
    EXPECT_EQ(Names(ReadJson(EventsFile())), (std::vector<std::string>{"a", "b", "c"}));
}

// With a bound of 3, five records push out the two oldest, e0 and e1, and leave e2, e3 and e4. The
// local log keeps all five, because the bound applies to uploads only.
TEST_F(AnalyticsClientTest, OutboxKeepsOnlyTheNewestRecordsWithinItsBound) {
    ClosedPort down;
    auto options = Fast(down.Url());
    options.maxQueuedEvents = 3;
    {
        AnalyticsClient client(options);
        for (int i = 0; i < 5; ++i) {
            client.LogEvent("e" + std::to_string(i));
            client.Flush();  // one at a time, so the memory queue never reaches its bound
        }
        EXPECT_EQ(client.PendingUploads(), 3u);
    }
    EXPECT_EQ(Names(ReadJson(OutboxFile())), (std::vector<std::string>{"e2", "e3", "e4"}));
    EXPECT_EQ(ReadLines(EventsFile()).size(), 5u) << "the local log is not the outbox";
    EXPECT_EQ(CountLog(engine::LogLevel::Warning, "outbox holds its bound of 3"), 1u) << "warned once";

    // A later run with a smaller bound keeps the newest of what it finds.
    options.maxQueuedEvents = 2;
    AnalyticsClient client(options);
    EXPECT_EQ(client.PendingUploads(), 2u);
    // Shutdown brings the trimmed outbox to disk. Of e2, e3 and e4 the bound of 2 has dropped e2.
    client.Shutdown();
    EXPECT_EQ(Names(ReadJson(OutboxFile())), (std::vector<std::string>{"e3", "e4"}));
}

// A refused address is reported on construction and turns uploading off: nothing is pending and no
// outbox file appears, even after Start. Local logging goes on, so five clients with one event
// each leave five lines in the shared log.
TEST_F(AnalyticsClientTest, OnlyHttpCollectorsAreUsed) {
    for (std::string url : {"ftp://collector.example/in", "file:///etc/passwd", "127.0.0.1:80/collect",
                            "javascript:alert(1)", "http://"}) {
        SCOPED_TRACE(url);
        size_t before = CountLog(engine::LogLevel::Warning, "only http and https");
        AnalyticsClient client(Fast(url));
        EXPECT_EQ(CountLog(engine::LogLevel::Warning, "only http and https"), before + 1);
        client.Start(kIosKey, kAndroidKey);
        client.LogEvent("e");
        client.Flush();
        EXPECT_EQ(client.PendingUploads(), 0u);
        EXPECT_FALSE(fs::exists(OutboxFile()));
    }
    EXPECT_EQ(ReadLines(EventsFile()).size(), 5u);
}

TEST_F(AnalyticsClientTest, ASlowCollectorBlocksNeitherCallerNorShutdown) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> answered{false};
    Collector collector([&] {
        // The hold is limited so that a failed assertion, which returns before release is set,
        // cannot leave the collector's destructor waiting forever for its thread. The promise and
        // the flag are declared before the collector because its thread uses them.
        released.wait_for(5s);
        answered = true;
    });
    auto options = Fast(collector.Url());
    // Longer than the five-second hold, so the transfer cannot end by its own timeout while the
    // test relies on it being stuck.
    options.requestTimeout = 10000ms;
    AnalyticsClient client(options);
    client.Start(kIosKey, kAndroidKey);
    client.LogEvent("held");
    ASSERT_TRUE(WaitFor([&] { return collector.Requests() == 1; }));

    // The worker is stuck in the transfer; recording and writing go on.
    client.LogEvent("meanwhile");
    client.Flush();
    EXPECT_EQ(Names(ReadJson(EventsFile())), (std::vector<std::string>{"held", "meanwhile"}));

    client.Shutdown();
    EXPECT_FALSE(answered) << "Shutdown waited for the collector";
    // The first record was sent but never confirmed, so it still counts as pending and is saved
    // next to the second one.
    EXPECT_EQ(client.PendingUploads(), 2u);
    EXPECT_EQ(Names(ReadJson(OutboxFile())), (std::vector<std::string>{"held", "meanwhile"}));
    release.set_value();
}

TEST_F(AnalyticsClientTest, WithoutADataFolderEventsAreStillSent) {
    Collector collector;
    auto options = Fast(collector.Url());
    options.dataFolder.clear();
    AnalyticsClient client(options);
    EXPECT_EQ(CountLog(engine::LogLevel::Warning, "no data folder"), 1u);
    client.Start(kIosKey, kAndroidKey);
    client.LogEvent("memory only");
    ASSERT_TRUE(WaitFor([&] { return collector.Events().size() == 1; }));
    // SetUp has made this folder, so it exists and must simply have stayed empty.
    EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace

namespace {

TEST_F(AnalyticsClientTest, AnHttpsCollectorIsTrustedThroughTheExtraAuthorityOnly) {
    testsupport::TempDir content, out;
    promo::PromoServerOptions po;
    po.contentDir = content.str();
    po.outputDir = out.str();
    po.keepAlive = false;
    promo::PromoServer server(po);
    ASSERT_TRUE(server.Start());
    auto batches = [&] {
        // The error code version does not throw if the folder is missing. Before the first batch
        // arrives the loop then has nothing to visit and the list is empty.
        std::error_code ec;
        std::vector<std::string> texts;
        for (auto& f : fs::directory_iterator(out.path() / "analytics", ec)) {
            std::ifstream in(f.path());
            texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return texts;
    };
    {
        AnalyticsClient client(Fast(server.httpsUrl() + "/collect"));
        ASSERT_TRUE(client.Start(kIosKey, kAndroidKey));
        client.LogEvent("untrusted", {{"k", "v"}});
        client.Flush();
        std::this_thread::sleep_for(600ms);  // several tries at the fast retry pace
        // The record stays in the outbox of this test's folder, and the second client below loads
        // it from there.
        EXPECT_GT(client.PendingUploads(), 0u);
        EXPECT_TRUE(batches().empty());
    }
    auto options = Fast(server.httpsUrl() + "/collect");
    options.extraAuthorityFile = server.authorityFile();
    // The handshake loads the system's authorities for every connection: slow in sanitizer builds.
    options.connectTimeout = 20000ms;
    options.requestTimeout = 30000ms;
    AnalyticsClient client(options);
    ASSERT_TRUE(client.Start(kIosKey, kAndroidKey));
    client.LogEvent("trusted", {{"k", "v"}});
    client.Flush();
    // The limit is far above the usual five seconds because a single connection may take up to 20
    // seconds here.
    ASSERT_TRUE(WaitFor([&] { return client.PendingUploads() == 0 && !batches().empty(); }, 60000ms));
    std::string all;
    for (auto& b : batches()) all += b;
    // The quotes matter: without them the search would also match inside "untrusted" and prove
    // nothing.
    EXPECT_NE(all.find("\"trusted\""), std::string::npos) << all;
    EXPECT_NE(all.find("\"untrusted\""), std::string::npos) << "the earlier run's outbox goes too";
}

}  // namespace
