#pragma once
// The local promotion server: serves a folder of promotion content over HTTP and HTTPS on the
// loopback, accepts the feedback form, the player data form and analytics uploads (each one
// written to a file), and misbehaves on request so the game's web code can be tried against a
// slow, failing or hostile server.
//
// Routes:
//   GET  /<path>                         a file of the content folder
//   GET  /bundles/<name>                 a bundle of the bundles folder, when one is given (the
//                                        level packs the build makes)
//   GET  /videos/<file>                  a generated promo clip (PromoServerOptions::videoDir)
//   POST /feedback/pp_feedback.php       the feedback form -> <output>/feedback/NNNN.json
//   POST /player                         the player data form -> <output>/player/NNNN.json
//   POST /collect                        an analytics batch (JSON) -> <output>/analytics/NNNN.json
//   POST /echo                           answers with the body it received
//   GET  /fault/<fault>/<path>           <path> served with the fault (see Fault)
//   GET  /redirect?to=<address>          302 to the address
//   GET  /redirects/<n>                  a chain of n redirects ending in "done"
// A fault set with SetFault (or --fault) applies to every GET. In .xml, .html and .txt files the
// text {{SERVER}} is replaced by the address the file was asked from (scheme, host and port).
//
// Only loopback addresses are accepted to listen on.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace promo {

/// One way of misbehaving, written "slow:MS", "status:CODE", "garbage", "big:BYTES",
/// "bigchunked:BYTES", "drop" or "none".
struct Fault {
    enum class Kind { None, Slow, Status, Garbage, Big, BigChunked, Drop } kind = Kind::None;
    long value = 0;  // milliseconds, status code or bytes

    static std::optional<Fault> Parse(const std::string& text);
};

struct PromoServerOptions {
    std::string contentDir;  ///< the folder served
    std::string bundlesDir;  ///< served under /bundles/ when not empty
    /// A folder of generated promo clips served under /videos/ (empty: none).
    std::string videoDir;
    std::string outputDir;  ///< where uploads and the generated certificates go
    std::string host = "127.0.0.1";
    int httpPort = 0;   ///< 0: a free port
    int httpsPort = 0;  ///< 0: a free port
    bool https = true;
    /// Keep connections open between requests (as real servers do); tests that start and stop
    /// servers often turn it off so Stop does not wait for idle connections.
    bool keepAlive = true;
};

class PromoServer {
  public:
    explicit PromoServer(PromoServerOptions options);
    ~PromoServer();
    PromoServer(const PromoServer&) = delete;
    PromoServer& operator=(const PromoServer&) = delete;

    /// Generates the certificates (HTTPS), binds and starts serving. False with a reason on failure.
    bool Start(std::string* error = nullptr);
    void Stop();

    int httpPort() const { return httpPort_; }
    int httpsPort() const { return httpsPort_; }
    /// "http://127.0.0.1:PORT" and "https://127.0.0.1:PORT".
    std::string httpUrl() const;
    std::string httpsUrl() const;
    /// The authority that signed the HTTPS certificate (PEM file): trust it to talk to the server.
    const std::string& authorityFile() const { return authorityFile_; }

    void SetFault(Fault fault);
    /// GET requests seen for a path (without the query), and in all.
    int RequestCount(const std::string& path) const;
    int TotalRequests() const { return total_.load(); }
    /// Slow answers sent to their last byte (a client that hung up stops its answer early).
    int SlowAnswersFinished() const { return slowFinished_.load(); }

  private:
    void Install(httplib::Server& server, bool tls);
    std::string SaveUpload(const std::string& kind, const std::string& contents);

    PromoServerOptions options_;
    std::unique_ptr<httplib::Server> http_;
    std::unique_ptr<httplib::Server> https_;
    std::thread httpThread_, httpsThread_;
    int httpPort_ = 0, httpsPort_ = 0;
    std::string authorityFile_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> total_{0};
    std::atomic<int> slowFinished_{0};
    mutable std::mutex mutex_;
    Fault fault_;
    std::map<std::string, int> counts_;
    int uploads_ = 0;
};

}  // namespace promo
