/*
 * Serves a content folder over HTTP and, if asked, HTTPS on a loopback address, and can spoil its
 * answers on purpose to test clients. Start binds the ports, makes fresh certificates and runs a
 * listening thread per server; Stop ends and joins them. Install gives both servers the same
 * handlers, so they share the current fault, the request counts and the upload numbers, with
 * mutex_ guarding these across request threads. A GET or HEAD first meets the pre-routing handler,
 * which counts it and then applies the fault, fills in address placeholders or lets the routes and
 * mounted folders answer. Posted forms and analytics are saved as numbered files.
 */
#include "tools/promo-server/PromoServer.h"

#include <arpa/inet.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/FileUtil.h"
#include "engine/net/WebForm.h"
#include "tools/promo-server/Certificates.h"

namespace promo {

namespace fs = std::filesystem;

// Splits at the first colon and accepts a fault when its argument fits the kind: "slow:3000" gives
// Slow with 3000, while "slow", "status:99" and "drop:1" all give nullopt. The value is
// milliseconds for slow, the status code for status and a byte count for the two big kinds.
std::optional<Fault> Fault::Parse(const std::string& text) {
    std::string name = text, arg;
    if (size_t colon = text.find(':'); colon != std::string::npos) {
        name = text.substr(0, colon);
        arg = text.substr(colon + 1);
    }
    auto number = [&](long lo, long hi) -> std::optional<long> {
        // Digits alone are let through, so signs and spaces fail, and the limit of 12 digits keeps
        // stol within a 64-bit long.
        if (arg.empty() || arg.find_first_not_of("0123456789") != std::string::npos || arg.size() > 12)
            return {};
        long v = std::stol(arg);
        if (v < lo || v > hi) return {};
        return v;
    };
    Fault f;
    if (name == "none" && arg.empty()) return f;
    if (name == "garbage" && arg.empty()) return Fault{Kind::Garbage, 0};
    if (name == "drop" && arg.empty()) return Fault{Kind::Drop, 0};
    if (name == "slow") {
        if (auto v = number(0, 600000)) return Fault{Kind::Slow, *v};
    } else if (name == "status") {
        if (auto v = number(100, 599)) return Fault{Kind::Status, *v};
    } else if (name == "big") {
        // The upper limit is 8 GiB, 8589934592 bytes: ten digits, within the 12 that number
        // accepts.
        if (auto v = number(0, 1L << 33)) return Fault{Kind::Big, *v};
    } else if (name == "bigchunked") {
        if (auto v = number(0, 1L << 33)) return Fault{Kind::BigChunked, *v};
    }
    return std::nullopt;
}

namespace {

bool IsLoopback(const std::string& host) {
    unsigned char buf[16];
    if (inet_pton(AF_INET, host.c_str(), buf) == 1) return buf[0] == 127;
    if (inet_pton(AF_INET6, host.c_str(), buf) == 1) {
        // ::1 is fifteen zero bytes followed by a one.
        for (int i = 0; i < 15; ++i)
            if (buf[i] != 0) return false;
        return buf[15] == 1;
    }
    return false;
}

// The extension is compared case by case as written, so ".PNG" falls through to the generic binary
// type.
std::string ContentType(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    if (ext == ".xml") return "application/xml";
    if (ext == ".txt") return "text/plain";
    if (ext == ".html" || ext == ".htm") return "text/html";
    if (ext == ".css") return "text/css";
    if (ext == ".json") return "application/json";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".mp4") return "video/mp4";
    if (ext == ".webm") return "video/webm";
    return "application/octet-stream";
}

// A path of the content folder, or nullopt for one that climbs out of it or does not exist.
std::optional<std::string> ReadContent(const std::string& dir, const std::string& path) {
    // The leading slash has to go: joining a folder with an absolute path would drop the folder
    // and keep the path.
    fs::path rel = fs::path(path).relative_path();
    // Whole path parts are compared, so "/a/../b" is refused while a name such as "a..b" passes.
    for (auto& part : rel)
        if (part == "..") return std::nullopt;
    std::string data;
    fs::path full = fs::path(dir) / rel;
    std::error_code ec;
    // With the error code, a failed lookup counts as a missing file instead of throwing.
    if (!fs::is_regular_file(full, ec) || !engine::ReadFile(full.string(), data)) return std::nullopt;
    return data;
}

}  // namespace

PromoServer::PromoServer(PromoServerOptions options) : options_(std::move(options)) {}

// The threads must be joined before their members go: destroying a std::thread that is still
// joinable ends the program.
PromoServer::~PromoServer() {
    Stop();
}

std::string PromoServer::httpUrl() const {
    bool v6 = options_.host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + options_.host + "]" : options_.host) + ":" + std::to_string(httpPort_);
}

std::string PromoServer::httpsUrl() const {
    bool v6 = options_.host.find(':') != std::string::npos;
    return "https://" + (v6 ? "[" + options_.host + "]" : options_.host) + ":" + std::to_string(httpsPort_);
}

// Takes effect from the next GET or HEAD that reads it; an answer already under way works on its
// own copy.
void PromoServer::SetFault(Fault fault) {
    std::lock_guard lock(mutex_);
    fault_ = fault;
}

// Counts GET and HEAD requests over both servers, faulty answers included; posts are not counted.
// Using find keeps a question about an unknown path from adding an entry.
int PromoServer::RequestCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(path);
    return it == counts_.end() ? 0 : it->second;
}

// Stores one posted body under outputDir/kind and returns its path.
std::string PromoServer::SaveUpload(const std::string& kind, const std::string& contents) {
    int n;
    {
        std::lock_guard lock(mutex_);
        // Taking the number under the lock gives simultaneous uploads different names, while the
        // slower file work runs outside it. The numbers run across all kinds: if feedback gets
        // 0007.json, a player upload after it gets 0008.json.
        n = ++uploads_;
    }
    fs::path dir = fs::path(options_.outputDir) / kind;
    engine::EnsureDirectory(dir.string());
    char name[32];
    std::snprintf(name, sizeof name, "%04d.json", n);
    std::string path = (dir / name).string();
    engine::WriteFileDurably(path, contents);
    return path;
}

// Registers limits, mounted folders, faults and routes on one server. The handlers keep a pointer
// to this object, so it must outlive the server's threads; tls tells the placeholder code which
// scheme this server speaks.
void PromoServer::Install(httplib::Server& server, bool tls) {
    using httplib::Request;
    using httplib::Response;
    // Request bodies may be at most 1 MiB.
    server.set_payload_max_length(1 << 20);
    // Stop waits for idle kept-alive connections to time out; tests and tools want it quick.
    if (options_.keepAlive) {
        server.set_keep_alive_timeout(2);
    } else {
        // One request per connection leaves no idle connection for Stop to wait on.
        server.set_keep_alive_max_count(1);
    }
    if (!options_.bundlesDir.empty()) server.set_mount_point("/bundles", options_.bundlesDir);
    // The clips are made at run time (tools/promo-video), not kept with the content.
    if (!options_.videoDir.empty()) server.set_mount_point("/videos", options_.videoDir);
    // Mounts are tried in the order they were added, so the catch-all root comes last; placed
    // first, a content file of the same path would hide one in bundles or videos.
    server.set_mount_point("/", options_.contentDir);
    for (auto& [ext, type] : std::map<std::string, std::string>{
             {"xml", "application/xml"}, {"txt", "text/plain"}, {"webm", "video/webm"}, {"mp4", "video/mp4"}})
        server.set_file_extension_and_mimetype_mapping(ext, type);

    // Sleeps in short steps so Stop never waits long for a slow answer.
    auto nap = [this](long ms) {
        // Returns false when the server is stopping, which callers pass on to break off their
        // answer.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!stopping_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !stopping_;
    };

    // Turns a fault into an answer. Body providers run after the handler has returned, so they
    // hold the content through a shared pointer and copy the other values they need.
    auto apply = [this, nap](const Fault& fault, const std::string& path, Response& res) {
        auto content =
            std::make_shared<std::string>(ReadContent(options_.contentDir, path).value_or("slow answer\n"));
        std::string type = ContentType(path);
        switch (fault.kind) {
            case Fault::Kind::None:
                break;
            case Fault::Kind::Slow: {
                // The body comes in ten pieces spread over the time, the first after a tenth of it.
                long step = fault.value / 10;
                res.set_content_provider(
                    content->size(), type,
                    [this, content, step, nap](size_t offset, size_t, httplib::DataSink& sink) {
                        if (!nap(step)) return false;
                        size_t piece = std::max<size_t>(1, content->size() / 10);
                        size_t n = std::min(piece, content->size() - offset);
                        if (!sink.write(content->data() + offset, n)) return false;
                        // Counts slow answers handed over to the last byte; one broken off by Stop
                        // or a failed write is left out.
                        if (offset + n >= content->size()) ++slowFinished_;
                        return true;
                    });
                return;
            }
            case Fault::Kind::Status:
                res.status = static_cast<int>(fault.value);
                // These answers have no body by definition; one sent anyway would be read as the
                // start of the next answer on the connection.
                if (fault.value >= 200 && fault.value != 204 && fault.value != 304)
                    res.set_content("status " + std::to_string(fault.value) + "\n", "text/plain");
                return;
            case Fault::Kind::Garbage: {
                std::string junk(4096, '\0');
                // A fixed seed makes the same 4096 bytes come out for every request, so a failure
                // can be repeated. The higher bits are taken because the low bits of such a
                // generator repeat quickly. The content type stays that of the path asked for, so
                // the client hands the junk to its usual parser.
                unsigned state = 12345;
                for (char& c : junk) {
                    state = state * 1103515245u + 12345u;
                    c = static_cast<char>(state >> 16);
                }
                res.set_content(junk, type);
                return;
            }
            case Fault::Kind::Big:
            case Fault::Kind::BigChunked: {
                size_t total = static_cast<size_t>(fault.value);
                // Sends one shared 64 KiB block again and again, so a huge body takes no matching
                // memory. A total of 100000 goes out as 65536 and then 34464 bytes.
                auto fill = [total](size_t offset, httplib::DataSink& sink) {
                    static const std::string block(64 * 1024, 'x');
                    size_t n = std::min(block.size(), total - offset);
                    sink.write(block.data(), n);
                    return true;
                };
                if (fault.kind == Fault::Kind::Big) {
                    // Here the size is announced up front, so a client can refuse by the header;
                    // the chunked form below gives no size, and the client has to count what
                    // arrives.
                    res.set_content_provider(total, type,
                                             [fill](size_t offset, size_t, httplib::DataSink& sink) {
                                                 return fill(offset, sink);
                                             });
                } else {
                    // The count is shared because the provider is stored as a copyable function.
                    // With a total of 100000, two calls send the data and a third finds the total
                    // reached and ends the body; a total of 0 ends on the first call.
                    auto sent = std::make_shared<size_t>(0);
                    res.set_chunked_content_provider(type,
                                                     [fill, total, sent](size_t, httplib::DataSink& sink) {
                                                         if (*sent >= total) {
                                                             sink.done();
                                                             return true;
                                                         }
                                                         size_t before = *sent;
                                                         *sent += std::min<size_t>(64 * 1024, total - before);
                                                         return fill(before, sink);
                                                     });
                }
                return;
            }
            case Fault::Kind::Drop: {
                // Announces the whole body, sends a tenth of it and hangs up.
                size_t total = std::max<size_t>(content->size(), 1000);
                // The announced length is at least 1000 and at most 100 bytes are written, so the
                // body is short whatever the file's size: a 5000-byte file breaks off after 100.
                // Returning false makes the library give up the connection.
                res.set_content_provider(total, type, [content](size_t, size_t, httplib::DataSink& sink) {
                    sink.write(content->data(), std::min<size_t>(content->size(), 100));
                    return false;
                });
                return;
            }
        }
    };

    // Runs before routes and mounts. Returning Unhandled passes the request on to them, and
    // Handled sends what is in res. Other methods pass straight through, so uploads keep working
    // while a fault is set.
    server.set_pre_routing_handler([this, apply, tls](const Request& req, Response& res) {
        if (req.method != "GET" && req.method != "HEAD") return httplib::Server::HandlerResponse::Unhandled;
        Fault fault;
        {
            // The fault is copied together with the count, so the rest of the request works on one
            // value without holding the lock.
            std::lock_guard lock(mutex_);
            ++counts_[req.path];
            fault = fault_;
        }
        ++total_;
        // A fault named in the address wins over the one set by SetFault; the request has been
        // counted by now all the same.
        if (req.path.rfind("/fault/", 0) == 0) return httplib::Server::HandlerResponse::Unhandled;
        if (fault.kind == Fault::Kind::None) {
            // Feeds and pages name the server's own address as {{SERVER}} (the scheme and host they
            // were asked with) or {{HTTP_SERVER}} (its plain-HTTP address): the port is chosen at start.
            std::string ext = fs::path(req.path).extension().string();
            // Other types are left to the mounts without being read here.
            if (ext != ".xml" && ext != ".html" && ext != ".txt")
                return httplib::Server::HandlerResponse::Unhandled;
            auto content = ReadContent(options_.contentDir, req.path);
            if (!content || (content->find("{{SERVER}}") == std::string::npos &&
                             content->find("{{HTTP_SERVER}}") == std::string::npos))
                return httplib::Server::HandlerResponse::Unhandled;
            // The Host header is the client's text: only a plain host[:port] is echoed into content.
            std::string host = req.get_header_value("Host");
            if (host.empty() || host.size() > 100 ||
                host.find_first_not_of(
                    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:[]") !=
                    std::string::npos)
                host = (tls ? httpsUrl() : httpUrl()).substr(tls ? 8 : 7);
            std::string base = std::string(tls ? "https://" : "http://") + host;
            // Each search starts again from the front, and the loop ends because the inserted
            // address cannot contain braces. The lengths 10 and 15 are those of the two
            // placeholders, and neither placeholder contains the other, so their order does not
            // matter.
            for (size_t at; (at = content->find("{{SERVER}}")) != std::string::npos;)
                content->replace(at, 10, base);
            const std::string plain = httpUrl();
            for (size_t at; (at = content->find("{{HTTP_SERVER}}")) != std::string::npos;)
                content->replace(at, 15, plain);
            res.set_content(*content, ContentType(req.path));
            return httplib::Server::HandlerResponse::Handled;
        }
        apply(fault, req.path, res);
        return httplib::Server::HandlerResponse::Handled;
    });

    // Puts the fault into the address, for one request: /fault/slow:3000/feed.xml parses
    // "slow:3000" and answers with /feed.xml. The path may be left out.
    server.Get(R"(/fault/([^/]+)(/.*)?)", [this, apply](const Request& req, Response& res) {
        auto fault = Fault::Parse(req.matches[1]);
        if (!fault) {
            res.status = 400;
            res.set_content("unknown fault\n", "text/plain");
            return;
        }
        std::string path = req.matches.size() > 2 ? std::string(req.matches[2]) : "";
        if (fault->kind == Fault::Kind::None) {
            // "none": the plain file, as if asked for without the prefix.
            if (auto content = ReadContent(options_.contentDir, path)) {
                res.set_content(*content, ContentType(path));
            } else {
                res.status = 404;
            }
            return;
        }
        apply(*fault, path, res);
    });

    server.Get("/redirect", [](const Request& req, Response& res) {
        if (!req.has_param("to")) {
            res.status = 400;
            return;
        }
        res.set_redirect(req.get_param_value("to"), 302);
    });

    // Counts down one redirect at a time: /redirects/3 leads through 2 and 1 to 0, which answers
    // "done" after three redirects. At most three digits match, so stoi stays in range.
    server.Get(R"(/redirects/(\d{1,3}))", [](const Request& req, Response& res) {
        int n = std::stoi(req.matches[1]);
        if (n <= 0) {
            res.set_content("done", "text/plain");
        } else {
            res.set_redirect("/redirects/" + std::to_string(n - 1), 302);
        }
    });

    // Turns a form body into indented JSON; the ordered type keeps the fields in the order they
    // are added instead of sorting them by name.
    auto formToJson = [](const std::string& body) {
        nlohmann::ordered_json fields = nlohmann::ordered_json::object();
        engine::WebForm form = engine::WebForm::Decode(body);
        for (auto& [name, value] : form.fields()) fields[name] = value;
        return fields.dump(2) + "\n";
    };
    server.Post("/feedback/pp_feedback.php", [this, formToJson](const Request& req, Response& res) {
        SaveUpload("feedback", formToJson(req.body));
        res.set_content("OK", "text/plain");
    });
    server.Post("/player", [this, formToJson](const Request& req, Response& res) {
        SaveUpload("player", formToJson(req.body));
        res.set_content("OK", "text/plain");
    });
    // Unlike the form routes, this stores the body as it came, without decoding it.
    server.Post("/collect", [this](const Request& req, Response& res) {
        SaveUpload("analytics", req.body);
        res.set_content("{\"ok\":true}", "application/json");
    });
    server.Post("/echo", [](const Request& req, Response& res) {
        res.set_content(req.body, req.get_header_value("Content-Type"));
    });
}

// Brings up HTTP first, then HTTPS if wanted, and returns true after waiting for the accept loops.
// Ports become known at binding, before the thread that serves them starts, so handlers can
// already use them to build addresses.
bool PromoServer::Start(std::string* error) {
    // Every failure leaves through here: the reason is stored if the caller gave a place for it,
    // and Stop is called, which passes over servers not yet made.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        Stop();
        return false;
    };
    // Checked before anything is created or bound.
    if (!IsLoopback(options_.host)) return fail("only a loopback address may be served on: " + options_.host);
    // An earlier Stop leaves this true; without the reset each nap would return false and slow
    // answers would break off at once.
    stopping_ = false;
    http_ = std::make_unique<httplib::Server>();
    Install(*http_, false);
    if (options_.httpPort == 0) {
        // Port 0 lets the system choose a free port. Failure shows as a value of zero or less in
        // both branches, so one test serves both.
        httpPort_ = http_->bind_to_any_port(options_.host);
    } else {
        httpPort_ = http_->bind_to_port(options_.host, options_.httpPort) ? options_.httpPort : -1;
    }
    if (httpPort_ <= 0) return fail("cannot listen for http on " + options_.host);
    // The listening call blocks until the server is stopped, so it gets its own thread.
    httpThread_ = std::thread([this] { http_->listen_after_bind(); });

    if (options_.https) {
        fs::path tls = fs::path(options_.outputDir) / "tls";
        if (!engine::EnsureDirectory(tls.string())) return fail("cannot create " + tls.string());
        try {
            // The authority is new at each start with https, so clients have to load the
            // authority.pem of the current run.
            Pem authority = Certificates::MakeAuthority("Kestrun promotion server authority");
            Pem server =
                Certificates::Issue({"127.0.0.1", "::1", "localhost"}, -3600, 30L * 24 * 3600, &authority);
            authorityFile_ = (tls / "authority.pem").string();
            // The authority's key is never written: nobody can sign anything else with it.
            if (!Certificates::WritePrivateFile(authorityFile_, authority.cert) ||
                !Certificates::WritePrivateFile((tls / "server.pem").string(), server.cert) ||
                !Certificates::WritePrivateFile((tls / "server-key.pem").string(), server.key))
                return fail("cannot write the certificates into " + tls.string());
        } catch (const std::exception& e) {
            return fail(e.what());
        }
        // The server loads its certificate and key from these paths, so the files have to be
        // written first.
        https_ = std::make_unique<httplib::SSLServer>((tls / "server.pem").c_str(),
                                                      (tls / "server-key.pem").c_str());
        if (!https_->is_valid()) return fail("the https server cannot use its certificate");
        Install(*https_, true);
        if (options_.httpsPort == 0) {
            httpsPort_ = https_->bind_to_any_port(options_.host);
        } else {
            httpsPort_ = https_->bind_to_port(options_.host, options_.httpsPort) ? options_.httpsPort : -1;
        }
        if (httpsPort_ <= 0) return fail("cannot listen for https on " + options_.host);
        httpsThread_ = std::thread([this] { https_->listen_after_bind(); });
    }
    // stop() only reaches a server whose accept loop has begun: a Stop() that came earlier would
    // leave the loop waiting in accept for ever.
    auto waitRunning = [](httplib::Server* server) {
        // Gives up after 2000 sleeps of a millisecond, about two seconds at least. A null pointer,
        // as with https off, ends the loop at once.
        for (int i = 0; server && !server->is_running() && i < 2000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    waitRunning(http_.get());
    waitRunning(https_.get());
    return true;
}

// The order matters: the flag breaks off naps, stop() ends the accept loops, and the servers are
// released after the joins because the threads still use them. A second call finds null pointers
// and nothing to join.
void PromoServer::Stop() {
    stopping_ = true;
    if (http_) http_->stop();
    if (https_) https_->stop();
    if (httpThread_.joinable()) httpThread_.join();
    if (httpsThread_.joinable()) httpsThread_.join();
    http_.reset();
    https_.reset();
}

}  // namespace promo
