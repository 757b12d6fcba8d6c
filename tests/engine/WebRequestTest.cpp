// Web requests against servers on the loopback: results, HTTP errors, address schemes, TLS
// trust, size caps, time-outs, redirects, progress, cancellation and form posts.
#include "engine/diag/Diagnostics.h"
#include "engine/net/WebRequest.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "support/FramesUntil.h"
#include "support/TempDir.h"
#include "tools/promo-server/Certificates.h"
#include "tools/promo-server/PromoServer.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

// Sends web requests from an engine that is stepped frame by frame and checks what they report
// once done. The fixture writes content files, starts a promotion server over them and builds its
// addresses; a test makes a request, calls Send, steps frames with Finish and then reads the
// error, status and body. Two helper servers cover what the promotion server does not: TLS with a
// chosen certificate, and connections that are left waiting. Default settings are shared across
// requests, so a test sets them before it makes the requests that depend on them, and the teardown
// puts them back.
class Host : public Behaviour {};

// Makes the parent folders first, so a path may name a folder that does not exist yet. An existing
// file is replaced, and binary mode keeps the bytes as given. The stream is a temporary, closed at
// the end of its statement, so the text is written out before a server can be asked for it.
void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// GoogleTest builds a new fixture for each test, so the folders, the server and its counters start
// fresh. The checks on the slow-answer count and on the first saved form's file name depend on
// that.
class WebRequestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteText(content.file("hello.txt"), "hello");
        // Tests below check this exact size and the last byte's index, 199999, so change them
        // together.
        WriteText(content.file("big.bin"), std::string(200000, 'b'));
        promo::PromoServerOptions options;
        options.contentDir = content.str();
        options.outputDir = out.str();
        options.keepAlive = false;
        server = std::make_unique<promo::PromoServer>(options);
        std::string why;
        // A fatal failure here makes GoogleTest skip the test body, which uses the server without
        // checking it.
        ASSERT_TRUE(server->Start(&why)) << why;
    }
    // The defaults outlive the fixture: without this reset, a small body cap or redirect limit set
    // by one test would apply to the next one in the same process.
    void TearDown() override { WebRequest::SetDefaults(WebSettings{}); }

    /// Steps frames until the request is done (a safety limit, not a timing check).
    bool Finish(const WebRequest& r) {
        // Gives false when the limit is reached first, which is why callers assert on it before
        // they read a result.
        return testsupport::FramesUntil(engine, [&r] { return r.isDone(); });
    }
    std::string Http(const std::string& path) const { return server->httpUrl() + path; }

    // Replaces the whole set of defaults, so anything a test set earlier is back at its initial
    // value apart from the authority file.
    void TrustServerAuthority() {
        WebSettings s;
        s.extraAuthorityFile = server->authorityFile();
        WebRequest::SetDefaults(s);
    }

    // Members are destroyed in reverse order: the server goes first, then the folders it serves
    // from and writes to, and the engine last.
    Engine engine;
    testsupport::TempDir content, out;
    std::unique_ptr<promo::PromoServer> server;
};

// The address is taken by value because the coroutine outlives the call that starts it, while the
// references must point to variables that outlive the routine. The request lives in the
// coroutine's own frame, so ending the routine early destroys the request too. The done flag is
// set last: whoever sees it true can read the other results.
Routine Fetch(std::string url, std::string& text, std::optional<std::string>& error, long& status,
              bool& done) {
    WebRequest request = WebRequest::Get(url);
    co_await request.SendWebRequest();
    text = request.text();
    error = request.error();
    status = request.responseCode();
    done = true;
}

TEST_F(WebRequestTest, RoutineAwaitsAGetAndReadsTextBytesStatusAndAddress) {
    Host* host = GameObject::Create("host")->AddComponent<Host>();
    std::string text;
    // Starts with a value so that the check for no error proves the routine wrote to it.
    std::optional<std::string> error = "unset";
    long status = 0;
    bool done = false;
    host->StartRoutine(Fetch(Http("/hello.txt"), text, error, status, done));
    EXPECT_FALSE(done);  // never answered inside the call
    ASSERT_TRUE(testsupport::FramesUntil(engine, [&] { return done; }));
    EXPECT_EQ(text, "hello");
    EXPECT_FALSE(error.has_value());
    EXPECT_EQ(status, 200);

    // The same kind of request without a routine: Send starts it and the test polls for its end.
    WebRequest r = WebRequest::Get(Http("/big.bin"));
    r.Send();
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r.url(), Http("/big.bin"));
    EXPECT_EQ(r.bytes().size(), 200000u);
    EXPECT_EQ(r.bytes()[199999], 'b');
    EXPECT_FLOAT_EQ(r.progress(), 1.f);
}

TEST_F(WebRequestTest, AnHttpStatusOf400OrMoreIsAnErrorAndKeepsTheBody) {
    struct Case {
        std::string path;
        long status;
        std::string error;  // empty: success
    };
    // The expected error is the status line: protocol version, code and reason phrase. 204 has no
    // body yet counts as success, and the missing file gets its 404 from an ordinary path instead
    // of a fault path.
    for (const Case& c : std::vector<Case>{{"/fault/status:404", 404, "HTTP/1.1 404 Not Found"},
                                           {"/fault/status:500", 500, "HTTP/1.1 500 Internal Server Error"},
                                           {"/fault/status:400", 400, "HTTP/1.1 400 Bad Request"},
                                           {"/fault/status:204", 204, ""},
                                           {"/no-such-file.xml", 404, "HTTP/1.1 404 Not Found"}}) {
        SCOPED_TRACE(c.path);
        WebRequest r = WebRequest::Get(Http(c.path));
        r.Send();
        ASSERT_TRUE(Finish(r));
        EXPECT_EQ(r.responseCode(), c.status);
        if (c.error.empty()) {
            EXPECT_FALSE(r.error());
        } else {
            // Stops the test before the next line dereferences an empty optional.
            ASSERT_TRUE(r.error());
            EXPECT_EQ(*r.error(), c.error);
        }
    }
    // An error status does not discard the answer: its body stays readable beside the error.
    WebRequest r = WebRequest::Get(Http("/fault/status:404"));
    r.Send();
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r.text(), "status 404\n");
}

TEST_F(WebRequestTest, OnlyHttpAndHttpsReachTheWebAndFilesOnlyThroughAppFileReads) {
    testsupport::TempDir files;
    WriteText(files.file("cached file.xml"), "<LOAD/>");
    struct Case {
        const char* name;
        // A function rather than a finished request, so that each one is made inside the loop,
        // under its case's trace.
        std::function<WebRequest()> make;
        bool ok;
    };
    // The blank in the name makes the app file cases depend on FileUrl escaping the path.
    std::string local = files.file("cached file.xml");
    // The escaped redirect target decodes to a file address, so a web answer must not be able to
    // lead a request to a local file. The redirect to a path on the same server shows that
    // redirects as such are followed.
    std::vector<Case> cases = {
        {"file address through Get", [&] { return WebRequest::Get("file://" + local); }, false},
        {"file address in upper case", [&] { return WebRequest::Get("FILE://" + local); }, false},
        {"ftp", [] { return WebRequest::Get("ftp://127.0.0.1/x"); }, false},
        {"no scheme", [] { return WebRequest::Get("127.0.0.1/x"); }, false},
        {"scheme only", [] { return WebRequest::Get("http://"); }, false},
        {"blank inside", [&] { return WebRequest::Get(Http("/hello.txt") + " x"); }, false},
        {"web address through GetAppFile", [&] { return WebRequest::GetAppFile(Http("/hello.txt")); }, false},
        {"file posted", [&] { return WebRequest::Post("file://" + local, WebForm()); }, false},
        {"redirect to a file",
         [&] { return WebRequest::Get(Http("/redirect?to=file%3A%2F%2F%2Fetc%2Fhostname")); }, false},
        {"app file with a blank in its path",
         [&] { return WebRequest::GetAppFile(WebRequest::FileUrl(local)); }, true},
        {"missing app file", [&] { return WebRequest::GetAppFile(WebRequest::FileUrl(local + ".gone")); },
         false},
        {"redirect to http", [&] { return WebRequest::Get(Http("/redirect?to=%2Fhello.txt")); }, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        WebRequest r = c.make();
        r.Send();
        ASSERT_TRUE(Finish(r));
        EXPECT_EQ(!r.error().has_value(), c.ok) << r.error().value_or("");
        if (!c.ok) {
            // Catches a refused request that reports an error but still hands over the local
            // file's text.
            EXPECT_NE(r.text(), "<LOAD/>");
        }
    }
    WebRequest file = WebRequest::GetAppFile(WebRequest::FileUrl(local));
    file.Send();
    ASSERT_TRUE(Finish(file));
    EXPECT_EQ(file.text(), "<LOAD/>");
    // A file read has no HTTP answer, so the status stays 0 even on success.
    EXPECT_EQ(file.responseCode(), 0);
}

// A bare TLS server with a given certificate.
class TlsServer {
  public:
    // The TLS server takes file paths, so the certificate and key are written out first; the name
    // keeps the files of several servers in one folder apart. The thread captures this object's
    // address, so the object must stay in place until the destructor has joined it.
    TlsServer(const promo::Pem& pem, const testsupport::TempDir& dir, const std::string& name) {
        std::string cert = dir.file(name + ".pem"), key = dir.file(name + "-key.pem");
        WriteText(cert, pem.cert);
        WriteText(key, pem.key);
        server_ = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
        // A connection is closed after one answer instead of being held open for another request.
        server_->set_keep_alive_max_count(1);
        server_->Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secret", "text/plain");
        });
        // Binding comes before the thread starts, so the port chosen by the system is known by the
        // time url() can be called.
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // stop() ends only a server that is already listening.
        while (!server_->is_running()) std::this_thread::sleep_for(1ms);
    }
    ~TlsServer() {
        // Stopping makes the listening call return, which lets the join finish. Without the join,
        // destroying a running std::thread would terminate the process.
        server_->stop();
        thread_.join();
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
};

TEST_F(WebRequestTest, TlsRefusesSelfSignedWrongHostExpiredAndUntrustedCertificates) {
    testsupport::TempDir dir;
    promo::Pem authority = promo::Certificates::MakeAuthority("Test authority");
    promo::Pem stranger = promo::Certificates::MakeAuthority("Authority nobody trusts");
    // Just the first authority is written to the trusted file; the second one signs a certificate
    // that must be refused.
    WriteText(dir.file("authority.pem"), authority.cert);
    WebSettings settings;
    settings.extraAuthorityFile = dir.file("authority.pem");
    WebRequest::SetDefaults(settings);

    struct Case {
        const char* name;
        promo::Pem pem;
        bool ok;
    };
    const long hour = 3600;
    // The bounds of validity are seconds relative to now: the expired case runs from -7200 to
    // -3600, so it ended an hour ago. Each refused case differs from the trusted one in a single
    // respect, its host, validity or signer, so a refusal points to that check.
    std::vector<Case> cases = {
        {"trusted", promo::Certificates::Issue({"127.0.0.1"}, -hour, hour, &authority), true},
        {"self-signed", promo::Certificates::Issue({"127.0.0.1"}, -hour, hour, nullptr), false},
        {"wrong host", promo::Certificates::Issue({"wrong.example"}, -hour, hour, &authority), false},
        {"expired", promo::Certificates::Issue({"127.0.0.1"}, -2 * hour, -hour, &authority), false},
        {"not yet valid", promo::Certificates::Issue({"127.0.0.1"}, hour, 2 * hour, &authority), false},
        {"untrusted authority", promo::Certificates::Issue({"127.0.0.1"}, -hour, hour, &stranger), false},
    };
    int refused = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TlsServer tls(c.pem, dir, c.name);
        WebRequest r = WebRequest::Get(tls.url());
        r.Send();
        ASSERT_TRUE(Finish(r));
        EXPECT_EQ(!r.error().has_value(), c.ok) << r.error().value_or("");
        if (!c.ok) {
            // Counted so that the test also fails if a refused case is dropped from the table or
            // stops being marked as one.
            ++refused;
            // The handshake must fail before the page is sent, so not even part of the body may
            // show up.
            EXPECT_EQ(r.text(), "");
        } else {
            EXPECT_EQ(r.text(), "secret");
        }
    }
    EXPECT_EQ(refused, 5);

    // Without the extra authority the same good certificate is refused too.
    WebRequest::SetDefaults(WebSettings{});
    // Reuses the certificate accepted above, so the changed setting alone explains the refusal.
    TlsServer tls(cases[0].pem, dir, "trusted again");
    WebRequest r = WebRequest::Get(tls.url());
    r.Send();
    ASSERT_TRUE(Finish(r));
    EXPECT_TRUE(r.error());
}

TEST_F(WebRequestTest, PromotionServerAnswersOverHttpsOnceItsAuthorityIsTrusted) {
    // Asked before the authority is trusted, so the success further down is due to that setting.
    WebRequest untrusted = WebRequest::Get(server->httpsUrl() + "/hello.txt");
    untrusted.Send();
    ASSERT_TRUE(Finish(untrusted));
    EXPECT_TRUE(untrusted.error());

    TrustServerAuthority();
    WebRequest trusted = WebRequest::Get(server->httpsUrl() + "/hello.txt");
    trusted.Send();
    ASSERT_TRUE(Finish(trusted));
    // The message after the check is evaluated only on failure, when the error is known to be set.
    EXPECT_FALSE(trusted.error()) << *trusted.error();
    EXPECT_EQ(trusted.text(), "hello");

    // A feed asked for over HTTPS names the server by that address, or by its plain-HTTP one.
    WriteText(content.file("feed.xml"),
              "<LOAD><Img Imagelink=\"{{SERVER}}/a.png\" ImageClicklink=\"{{HTTP_SERVER}}/p.html\"/></LOAD>");
    WebRequest feed = WebRequest::Get(server->httpsUrl() + "/feed.xml");
    feed.Send();
    ASSERT_TRUE(Finish(feed));
    EXPECT_EQ(feed.text(), "<LOAD><Img Imagelink=\"" + server->httpsUrl() + "/a.png\" ImageClicklink=\"" +
                               Http("/p.html") + "\"/></LOAD>");
}

TEST_F(WebRequestTest, ABodyOverTheCapIsAnErrorAndIsNotKept) {
    WebSettings s;
    // 64 * 1024 is 65536, and the cap is inclusive: a body of 65536 bytes passes and one of 65537
    // fails.
    s.maxBodyBytes = 64 * 1024;
    WebRequest::SetDefaults(s);
    struct Case {
        std::string path;
        bool ok;
    };
    // The chunked one announces no length: the cap must stop it while it streams (half a
    // gigabyte would otherwise be held in memory).
    for (const Case& c : std::vector<Case>{{"/fault/big:65536", true},
                                           {"/fault/big:65537", false},
                                           {"/fault/bigchunked:536870912", false},
                                           {"/fault/bigchunked:1000", true}}) {
        SCOPED_TRACE(c.path);
        WebRequest r = WebRequest::Get(Http(c.path));
        r.Send();
        ASSERT_TRUE(Finish(r));
        EXPECT_EQ(!r.error().has_value(), c.ok) << r.error().value_or("");
        if (!c.ok) {
            EXPECT_EQ(*r.error(), "The answer is larger than the limit of 65536 bytes");
            // Bytes received before the cap was hit must be dropped too, not left as a partial
            // body.
            EXPECT_TRUE(r.text().empty());
        }
    }
    // A request may raise its own cap.
    WebRequest r = WebRequest::Get(Http("/fault/big:100000"));
    // Set before Send, and equal to the body's size: 100000 bytes pass here although the default
    // is still 65536.
    r.SetMaxBodyBytes(100000);
    r.Send();
    ASSERT_TRUE(Finish(r));
    EXPECT_FALSE(r.error());
    EXPECT_EQ(r.text().size(), 100000u);
}

TEST_F(WebRequestTest, TimeOutDroppedConnectionAndRedirectLimitAreErrors) {
    WebSettings s;
    // Three redirects are the most allowed, so the chain of three ends in its page and the chain
    // of four fails.
    s.maxRedirects = 3;
    WebRequest::SetDefaults(s);
    WebRequest slow = WebRequest::Get(Http("/fault/slow:5000/hello.txt"));
    // Far shorter than the 5000 ms delay named in the path, so the time-out comes first.
    slow.SetTimeout(0.3);
    slow.Send();
    WebRequest dropped = WebRequest::Get(Http("/fault/drop/big.bin"));
    dropped.Send();
    WebRequest threeRedirects = WebRequest::Get(Http("/redirects/3"));
    threeRedirects.Send();
    WebRequest fourRedirects = WebRequest::Get(Http("/redirects/4"));
    fourRedirects.Send();
    // The four run side by side: frames stepped while waiting for one also serve the others, so
    // the order of waiting does not matter.
    for (WebRequest* r : {&slow, &dropped, &threeRedirects, &fourRedirects}) ASSERT_TRUE(Finish(*r));

    ASSERT_TRUE(slow.error());
    EXPECT_TRUE(std::regex_search(*slow.error(), std::regex("[Tt]imeout|timed out"))) << *slow.error();
    EXPECT_TRUE(dropped.error());
    EXPECT_FALSE(threeRedirects.error());
    EXPECT_EQ(threeRedirects.text(), "done");
    ASSERT_TRUE(fourRedirects.error());
    // The text must mention the redirect, so a failure for some other reason does not pass.
    EXPECT_NE(fourRedirects.error()->find("redirect"), std::string::npos) << *fourRedirects.error();
}

// A listener that never accepts, with its queue already full: new connections are left waiting.
class StalledListener {
  public:
    StalledListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and the system picks a free one; getsockname then fills in the
        // real port.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 0);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // A queue length of 0 may still leave room for a connection, so several are opened to fill
        // it. They are non-blocking because a connect that has to wait would otherwise hang the
        // constructor.
        for (int i = 0; i < 4; ++i) {
            int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fillers_.push_back(c);
        }
        // Gives the kernel time to queue the fillers before a test's own connection arrives.
        std::this_thread::sleep_for(50ms);
    }
    ~StalledListener() {
        for (int c : fillers_) ::close(c);
        ::close(fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

TEST_F(WebRequestTest, AConnectionThatIsNeverAcceptedEndsAtTheConnectTimeOut) {
    StalledListener stalled;
    WebSettings s;
    s.connectTimeoutSeconds = 0.3;
    // Kept far above the connect limit, so the number in the error message tells which of the two
    // ended the request.
    s.timeoutSeconds = 20;
    WebRequest::SetDefaults(s);
    WebRequest r = WebRequest::Get(stalled.url());
    r.Send();
    ASSERT_TRUE(Finish(r));
    ASSERT_TRUE(r.error());
    // "Failed to connect to ... after 300 ms: Timeout was reached", "Connection timeout after 300 ms"
    // or "Connection timed out after 301 milliseconds", depending on where libcurl notices: the
    // connect limit ended it, not the 20 s one.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(*r.error(), m, std::regex("after ([0-9]+) (ms|milliseconds)")))
        << *r.error();
    // The captured number is in milliseconds: about 300 for the connect limit, whereas the overall
    // limit would give about 20000.
    EXPECT_LT(std::stoi(m[1]), 10000) << *r.error();
    EXPECT_TRUE(std::regex_search(*r.error(), std::regex("[Tt]imeout|timed out"))) << *r.error();
    EXPECT_EQ(r.responseCode(), 0);
}

TEST_F(WebRequestTest, ProgressRisesFromZeroToOneWhileTheBodyArrives) {
    WebRequest r = WebRequest::Get(Http("/fault/slow:1500/big.bin"));
    EXPECT_FLOAT_EQ(r.progress(), 0.f);
    r.Send();
    std::vector<float> seen;
    // A loop of its own instead of Finish, because progress has to be sampled after each frame.
    // The deadline keeps a stuck transfer from hanging the test.
    auto end = std::chrono::steady_clock::now() + 30s;
    while (!r.isDone() && std::chrono::steady_clock::now() < end) {
        engine.Frame(1.f / 60.f);
        seen.push_back(r.progress());
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(r.isDone());
    EXPECT_FALSE(r.error());
    // Equal neighbours are fine, since many frames pass without new data; a step back is not.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Without a value in between, a progress that jumped straight from 0 to 1 would pass the other
    // checks.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.05f && p < 0.95f; }));
    EXPECT_FLOAT_EQ(r.progress(), 1.f);
}

// Frames for a while, long enough for a slow answer to arrive had its transfer gone on.
void RunFor(Engine& engine, std::chrono::milliseconds span) {
    // Measured in real time, not in frames, because the server's delay runs on the real clock
    // whatever step the frames are given.
    auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        engine.Frame(1.f / 60.f);
        std::this_thread::sleep_for(5ms);
    }
}

TEST_F(WebRequestTest, ARequestWhoseOwnerIsDestroyedIsCancelledAndCallsNobody) {
    GameObject* go = GameObject::Create("owner");
    Host* host = go->AddComponent<Host>();
    std::string text;
    std::optional<std::string> error;
    long status = 0;
    bool done = false;
    host->StartRoutine(Fetch(Http("/fault/slow:600/big.bin"), text, error, status, done));
    // Lets the engine run a frame with the request under way, so the owner is destroyed during the
    // transfer and not before it.
    engine.Frame(1.f / 60.f);
    // Ends the owner's routine, and with it the request inside. The result variables are still in
    // scope, so a late write by the routine would show in the done flag.
    Object::Destroy(go);
    RunFor(engine, 1500ms);
    EXPECT_FALSE(done);
    EXPECT_EQ(server->SlowAnswersFinished(), 0);  // the transfer was dropped, not left to run

    {
        // Cancelled by leaving the scope, without a call to Abort. The last check of the server's
        // count covers this request as well as the aborted one.
        WebRequest dropped = WebRequest::Get(Http("/fault/slow:600/big.bin"));
        dropped.Send();
        engine.Frame(1.f / 60.f);
    }
    WebRequest aborted = WebRequest::Get(Http("/fault/slow:600/big.bin"));
    aborted.Send();
    engine.Frame(1.f / 60.f);
    aborted.Abort();
    // Abort takes effect at once: the request is done and has its error without another frame.
    EXPECT_TRUE(aborted.isDone());
    ASSERT_TRUE(aborted.error());
    EXPECT_EQ(*aborted.error(), "Request aborted");
    RunFor(engine, 1500ms);
    EXPECT_EQ(*aborted.error(), "Request aborted");  // no late answer overwrote it
    EXPECT_EQ(aborted.text(), "");
    EXPECT_EQ(server->SlowAnswersFinished(), 0);

    // The same answer, not cancelled, is sent to its end.
    WebRequest kept = WebRequest::Get(Http("/fault/slow:600/big.bin"));
    // The control case: the count now reaches 1, which shows that the zeros above came from
    // cancelling and not from a counter that stands still.
    kept.Send();
    ASSERT_TRUE(Finish(kept));
    EXPECT_EQ(kept.text().size(), 200000u);
    EXPECT_EQ(server->SlowAnswersFinished(), 1);
}

// The diagnostics overlay's count of web requests in flight: up while the worker holds a transfer,
// down when it has ended, answered or cancelled.
TEST_F(WebRequestTest, TransfersCountAsInFlightUntilTheyEnd) {
    ASSERT_EQ(Diagnostics::webRequestsInFlight(), 0);
    // Steps frames until the count matches or 30 s have passed, as the count changes some time
    // after Send or Abort. It returns the last count instead of a bool, so a failed check prints
    // the number.
    auto waitFor = [&](int count) {
        auto end = std::chrono::steady_clock::now() + 30s;
        while (Diagnostics::webRequestsInFlight() != count && std::chrono::steady_clock::now() < end) {
            engine.Frame(1.f / 60.f);
            std::this_thread::sleep_for(1ms);
        }
        return Diagnostics::webRequestsInFlight();
    };
    // Both are slow, so there is time to see them in flight together.
    WebRequest answered = WebRequest::Get(Http("/fault/slow:400/big.bin"));
    WebRequest aborted = WebRequest::Get(Http("/fault/slow:400/big.bin"));
    answered.Send();
    aborted.Send();
    EXPECT_EQ(waitFor(2), 2);
    // The request is done at once, but its transfer may take a little longer to leave the count,
    // hence the wait.
    aborted.Abort();
    EXPECT_EQ(waitFor(1), 1);
    ASSERT_TRUE(Finish(answered));
    EXPECT_EQ(waitFor(0), 0);
}

TEST_F(WebRequestTest, PostSendsTheFormUrlEncodedInFieldOrder) {
    WebForm form;
    // The values hold characters that would break the form if sent raw: & splits fields, = splits
    // name from value, and + stands for a blank. Thus a blank becomes +, a real + becomes %2B, and
    // each non-ASCII letter is escaped byte by byte as UTF-8, such as %C3%BC.
    form.AddField("message", "Great game & levels = fun?");
    form.AddField("mail", "player+1@example.org");
    form.AddField("lang", "Grüße");
    WebRequest r = WebRequest::Post(Http("/echo"), form);
    EXPECT_EQ(r.method(), WebRequest::Method::Post);
    r.Send();
    ASSERT_TRUE(Finish(r));
    ASSERT_FALSE(r.error()) << *r.error();
    EXPECT_EQ(r.text(),
              "message=Great+game+%26+levels+%3D+fun%3F&mail=player%2B1%40example.org&lang=Gr%C3%BC%C3%9Fe");
    // Decoding the echoed body must give back the same fields in the same order, so both
    // directions are held to one format.
    WebForm back = WebForm::Decode(r.text());
    ASSERT_EQ(back.fields().size(), 3u);
    EXPECT_EQ(back.fields(), form.fields());
}

TEST(WebForm, DecodeKeepsMalformedEscapesAndEmptyValues) {
    // By piece: %zz is not hexadecimal and stays as it is, b has no equals sign and gets an empty
    // value, %4 is cut short and stays, =x has an empty name, the doubled & adds no field, and
    // %41%42 becomes AB.
    WebForm f = WebForm::Decode("a=%zz&b&c=%4&=x&&d=%41%42");
    std::vector<WebForm::Field> expected = {{"a", "%zz"}, {"b", ""}, {"c", "%4"}, {"", "x"}, {"d", "AB"}};
    EXPECT_EQ(f.fields(), expected);
    // Slashes are kept as separators, while the blank becomes %20 and the percent sign itself %25.
    EXPECT_EQ(WebRequest::FileUrl("/data/a b/%.xml"), "file:///data/a%20b/%25.xml");
}

}  // namespace

namespace {

TEST_F(WebRequestTest, PromotionServerWritesFormsFillsInItsAddressAndListensOnLoopbackOnly) {
    WebForm form;
    form.AddField("message", "Level 12 is hard & fun");
    form.AddField("mail", "support@orvogames.example");
    WebRequest post = WebRequest::Post(Http("/feedback/pp_feedback.php"), form);
    post.Send();
    ASSERT_TRUE(Finish(post));
    ASSERT_FALSE(post.error()) << *post.error();
    // The output folder is new for this test, so the first form posted is saved under number 0001.
    std::ifstream saved(out.path() / "feedback" / "0001.json");
    std::string json((std::istreambuf_iterator<char>(saved)), {});
    // Compared as exact text, which fixes the field order and the layout as well as the values.
    EXPECT_EQ(
        json,
        "{\n  \"message\": \"Level 12 is hard & fun\",\n  \"mail\": \"support@orvogames.example\"\n}\n");

    WriteText(content.file("feed.xml"), "<LOAD><Img Imagelink=\"{{SERVER}}/thumbs/a.png\"/></LOAD>");
    WebRequest feed = WebRequest::Get(Http("/feed.xml"));
    feed.Send();
    ASSERT_TRUE(Finish(feed));
    // Asked for over plain HTTP, so the placeholder turns into the HTTP address; the HTTPS test
    // above gets the HTTPS one.
    EXPECT_EQ(feed.text(), "<LOAD><Img Imagelink=\"" + Http("/thumbs/a.png") + "\"/></LOAD>");

    // The wildcard addresses of IPv4 and IPv6, an address on a local network and a public name:
    // Start must refuse them all.
    for (const char* host : {"0.0.0.0", "::", "192.168.1.10", "example.org"}) {
        promo::PromoServerOptions options;
        options.contentDir = content.str();
        options.outputDir = out.str();
        options.host = host;
        promo::PromoServer other(options);
        std::string why;
        EXPECT_FALSE(other.Start(&why)) << host;
        // The reason must mention the loopback, so a start that fails for another cause, such as a
        // busy port, does not count as the refusal.
        EXPECT_NE(why.find("loopback"), std::string::npos) << why;
    }
}

}  // namespace
