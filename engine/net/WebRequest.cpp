#include "engine/net/WebRequest.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/FileUtil.h"
#include "engine/MainThread.h"
#include "engine/StaticResets.h"
#include "engine/diag/Diagnostics.h"
#include "engine/net/ExtraAuthorities.h"

namespace engine {

namespace detail {

// One request's shared state. The fields above the line are fixed before the transfer starts;
// the atomics are shared with the worker; the results are written on the main thread only.
struct WebTransfer {
    std::string url;
    WebRequest::Method method = WebRequest::Method::Get;
    std::string postBody;
    bool appFile = false;
    WebSettings settings;
    // ---
    std::atomic<bool> cancelled{false};
    std::atomic<float> progress{0.f};
    // main thread only
    bool sent = false;
    bool done = false;
    // Starts as an empty string and is only replaced by another string, so text() can dereference
    // it without a null check.
    std::shared_ptr<const std::string> body = std::make_shared<const std::string>();
    std::optional<std::string> error;
    long status = 0;

    // Ends a request without a result from the worker, as Send does for a refused address and
    // Abort for a cancelled one. Main thread only, since done and error have no lock.
    void Finish(std::string errorText) {
        done = true;
        error = std::move(errorText);
        progress = 1.f;
    }
};

}  // namespace detail

namespace {

using detail::WebTransfer;

WebSettings& Defaults() {
    static WebSettings settings;
    return settings;
}

// Every app start begins with the built-in limits; the app then applies its settings.
KESTRUN_STATIC_RESET(WebRequest, [] { Defaults() = WebSettings{}; });

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Why the address cannot be requested, or "" when it can.
std::string AddressRejection(const std::string& url, bool appFile) {
    // Taking the bytes as unsigned matters: as a signed char, a UTF-8 byte such as 0xC3 would be
    // negative and count as a control character.
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; }))
        return "The address holds blanks or control characters";
    if (appFile)
        return StartsWithNoCase(url, "file://") ? "" : "Only file:// addresses can be read as app files";
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
        if (StartsWithNoCase(url, scheme)) return url.size() > scheme.size() ? "" : "The address has no host";
    return "Only http and https addresses can be requested";
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The local path of a file:// address ("file://localhost/p" and "file:///p" both give "/p").
std::string FilePathOf(const std::string& url) {
    std::string rest = url.substr(7);
    if (StartsWithNoCase(rest, "localhost/")) rest = rest.substr(9);
    std::string out;
    for (size_t i = 0; i < rest.size(); ++i) {
        // Both digits must exist and be hexadecimal, else the percent sign is copied as it is.
        // "%41" gives 4 * 16 + 1 = 65, the letter A; "%4" at the end stays "%4".
        if (rest[i] == '%' && i + 2 < rest.size() && HexDigit(rest[i + 1]) >= 0 &&
            HexDigit(rest[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(rest[i + 1]) * 16 + HexDigit(rest[i + 2]));
            i += 2;
        } else {
            out += rest[i];
        }
    }
    return out;
}

// --- The worker: one thread, one curl multi handle, every transfer of the process.
class WebWorker {
  public:
    static WebWorker& Instance() {
        // Created on first use and never destroyed: an exit handler stops the thread before the
        // statics it posts to go away.
        static WebWorker* worker = [] {
            auto* w = new WebWorker();
            std::atexit([] { Instance().Stop(); });
            return w;
        }();
        return *worker;
    }

    // Queues a transfer for Run. The wake-up ends a running curl_multi_poll or makes the next one
    // return at once, so a transfer queued between two polls does not wait out the poll time.
    void Start(std::shared_ptr<WebTransfer> transfer) {
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(transfer));
        }
        curl_multi_wakeup(multi_);
    }

    // Makes Run look at the cancelled flags now. Other threads may call curl_multi_wakeup while
    // the worker uses the multi handle; the other multi functions stay on the worker.
    void Wake() { curl_multi_wakeup(multi_); }

  private:
    // One running transfer, used by the worker thread only. curl keeps raw pointers to it and to
    // its buffers, so it lives on the heap, where moving its unique_ptr into active_ leaves the
    // address unchanged, and it must outlive the curl handle.
    struct Active {
        std::shared_ptr<WebTransfer> transfer;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::string body;
        std::string statusLine;
        std::string extraAuthorities;  // PEM text of the extra authority file
        bool overCap = false;
        char errorText[CURL_ERROR_SIZE] = {0};
        // Counted as in flight (the diagnostics overlay) from the worker taking it to its end.
        Diagnostics::WebRequestScope inFlight;
    };

    WebWorker() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        // Started last, because Run uses multi_ at once.
        thread_ = std::thread([this] { Run(); });
    }

    // Ends the worker and waits for it. The lock is released before the join: Run takes the same
    // mutex to see stopping_, so joining under the lock could hang for good.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            stopping_ = true;
        }
        curl_multi_wakeup(multi_);
        if (thread_.joinable()) thread_.join();
    }

    // Receives the body piece by piece; a return value other than n stops the transfer. The cap is
    // checked against the bytes that really came, so it also holds when no length was announced.
    // overCap lets Complete tell this stop from other write errors.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* a = static_cast<Active*>(user);
        size_t n = size * count;
        if (a->body.size() + n > a->transfer->settings.maxBodyBytes) {
            a->overCap = true;
            return 0;  // makes curl stop with a write error
        }
        // Grow by doubling but never past the cap, so a capped transfer holds at most 1.5 times
        // the cap while it grows (plain doubling could reach three times).
        size_t needed = a->body.size() + n;
        if (a->body.empty()) {
            // An announced length (already checked against the cap) is reserved in one piece.
            curl_off_t length = -1;
            curl_easy_getinfo(a->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            if (length > 0 && static_cast<curl_off_t>(needed) <= length &&
                static_cast<std::size_t>(length) <= a->transfer->settings.maxBodyBytes)
                a->body.reserve(static_cast<std::size_t>(length));
        }
        // needed is within the cap here, so min never yields less than needed. With a cap of 32
        // MiB and a full capacity of 20 MiB, doubling would ask for 40, and 32 is reserved.
        if (needed > a->body.capacity())
            a->body.reserve(
                std::min(a->transfer->settings.maxBodyBytes, std::max(needed, a->body.capacity() * 2)));
        a->body.append(data, n);
        return n;
    }

    // Keeps the status line for Complete's error text. Each answer brings its own, so after a
    // redirect the last one replaces those before. The data has no terminating zero, hence the
    // view with a length.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* a = static_cast<Active*>(user);
        std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
                line.remove_suffix(1);
            a->statusLine.assign(line);
        }
        return size * count;
    }

    // curl also calls this while no data comes, so a cancelled transfer ends during a stall too; a
    // non-zero return aborts it.
    static int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
        auto* a = static_cast<Active*>(user);
        if (a->transfer->cancelled) return 1;
        // The total is 0 while the size is unknown; progress then keeps its value and nothing is
        // divided by zero.
        if (dlTotal > 0)
            a->transfer->progress = std::min(1.f, static_cast<float>(dlNow) / static_cast<float>(dlTotal));
        return 0;
    }

    void Begin(std::shared_ptr<WebTransfer> t) {
        auto a = std::make_unique<Active>();
        a->transfer = std::move(t);
        const WebTransfer& tr = *a->transfer;
        const WebSettings& s = tr.settings;
        if (tr.appFile) {
            // libcurl reads a folder as an empty file; it is not one.
            std::string path = FilePathOf(tr.url);
            struct stat st {};
            // Only an existing path that is no regular file is refused here. When stat fails, the
            // transfer goes on and curl reports the failure to open the file.
            if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
                Deliver(*a, "Couldn't open file " + path + ": not a regular file");
                return;
            }
        }
        CURL* easy = curl_easy_init();
        if (!easy) {
            Deliver(*a, "Cannot create a web transfer");
            return;
        }
        a->easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, tr.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, a.get());
        // Keeps curl from using signals for its time-outs, which do not suit a program with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, a->errorText);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, tr.appFile ? "file" : "http,https");
        if (!tr.appFile) {
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
            // Redirect targets do not pass through AddressRejection, so their schemes are limited
            // here.
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            // curl takes -1 as no limit, so negative settings become 0, which allows no redirect.
            curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, s.maxRedirects)));
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
            curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
            std::string agent = Application::productName() + "/" + Application::version();
            curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());
            if (!s.extraAuthorityFile.empty()) {
                if (ReadFile(s.extraAuthorityFile, a->extraAuthorities) && !a->extraAuthorities.empty()) {
                    TrustExtraAuthorities(easy, &a->extraAuthorities);
                } else {
                    Debug::LogWarning("Web: cannot read the extra authority file '" + s.extraAuthorityFile +
                                      "'; only the system's authorities are trusted");
                }
            }
        }
        // Seconds become milliseconds, so 15 gives 15000. The lower bound of 1 ms matters: curl
        // reads 0 as its own default for connecting, and as no limit at all for the whole
        // transfer.
        long connectMs = static_cast<long>(std::clamp(s.connectTimeoutSeconds, 0.001, 3600.0) * 1000.0);
        long totalMs = static_cast<long>(std::clamp(s.timeoutSeconds, 0.001, 86400.0) * 1000.0);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, totalMs);
        // Refuses a body whose announced length is over the cap before it is read; OnBody covers
        // the rest.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.maxBodyBytes));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, a.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, a.get());
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, a.get());
        if (tr.method == WebRequest::Method::Post) {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(tr.postBody.size()));
            // curl does not copy these bytes. They live in the WebTransfer, which the Active keeps
            // alive even when the WebRequest is destroyed.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, tr.postBody.data());
            a->headers = curl_slist_append(a->headers, "Content-Type: application/x-www-form-urlencoded");
            // No "100-continue" round trip before a larger form.
            a->headers = curl_slist_append(a->headers, "Expect:");
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, a->headers);
        }
        if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
            Deliver(*a, "Cannot start a web transfer");
            Release(*a);
            return;
        }
        active_.push_back(std::move(a));
    }

    // Frees what curl holds for a transfer. The handle must leave the multi handle before its
    // cleanup, and the header list must outlast the handle that refers to it.
    void Release(Active& a) {
        if (a.easy) {
            curl_multi_remove_handle(multi_, a.easy);
            curl_easy_cleanup(a.easy);
            a.easy = nullptr;
        }
        curl_slist_free_all(a.headers);
        a.headers = nullptr;
    }

    // Hands the result to the main thread; a request destroyed meanwhile gets nothing.
    static void Deliver(Active& a, std::optional<std::string> error, long status = 0) {
        // Nothing is posted for a cancelled request. The flag is read again on the main thread, as
        // a cancel may come between the post and its run.
        if (a.transfer->cancelled) return;
        auto body = std::make_shared<std::string>(std::move(a.body));
        std::weak_ptr<WebTransfer> weak = a.transfer;
        MainThread::Post([weak, body, error = std::move(error), status] {
            auto t = weak.lock();
            if (!t || t->cancelled || t->done) return;
            t->body = std::move(body);
            t->error = error;
            t->status = status;
            t->progress = 1.f;
            t->done = true;
        });
    }

    // Decides whether a finished transfer counts as a success. It must run before Release, since
    // the status is read from the curl handle.
    void Complete(Active& a, CURLcode code) {
        long status = 0;
        curl_easy_getinfo(a.easy, CURLINFO_RESPONSE_CODE, &status);
        const WebTransfer& t = *a.transfer;
        std::optional<std::string> error;
        if (a.overCap || code == CURLE_FILESIZE_EXCEEDED) {
            error = "The answer is larger than the limit of " + std::to_string(t.settings.maxBodyBytes) +
                    " bytes";
            // The partial body is dropped here; other failures deliver what had arrived along with
            // the error.
            a.body.clear();
            a.body.shrink_to_fit();
        } else if (code != CURLE_OK) {
            error = a.errorText[0] ? std::string(a.errorText) : std::string(curl_easy_strerror(code));
        } else if (!t.appFile && status >= 400) {
            // libcurl calls any answer a success; the status decides.
            error = a.statusLine.empty() ? "HTTP " + std::to_string(status) : a.statusLine;
        }
        if (t.appFile) status = 0;
        Deliver(a, std::move(error), status);
    }

    void Run() {
        while (true) {
            std::vector<std::shared_ptr<WebTransfer>> fresh;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) break;
                // Swapping empties the queue in a moment, so Begin can read files without holding
                // the lock that Start needs.
                fresh.swap(incoming_);
            }
            for (auto& t : fresh) {
                if (!t->cancelled) Begin(std::move(t));
            }
            // Cancelled transfers are dropped at once, without waiting for their next callback.
            for (auto it = active_.begin(); it != active_.end();) {
                if ((*it)->transfer->cancelled) {
                    Release(**it);
                    it = active_.erase(it);
                } else {
                    ++it;
                }
            }
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Active* a = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &a);
                // Copied out now, because the message is no longer valid once Release has removed
                // the handle.
                CURLcode code = msg->data.result;
                auto it = std::find_if(active_.begin(), active_.end(), [a](auto& p) { return p.get() == a; });
                if (it == active_.end()) continue;
                Complete(**it, code);
                Release(**it);
                active_.erase(it);
            }
            // Woken early by a new transfer, a cancellation or Stop.
            curl_multi_poll(multi_, nullptr, 0, 250, nullptr);
        }
        // Transfers still running at the stop are freed without a result.
        for (auto& a : active_) Release(*a);
        active_.clear();
    }

    std::mutex mutex_;
    std::vector<std::shared_ptr<WebTransfer>> incoming_;
    bool stopping_ = false;
    CURLM* multi_ = nullptr;
    std::list<std::unique_ptr<Active>> active_;  // worker thread only
    std::thread thread_;
};

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace

// --- WebRequest

WebRequest::WebRequest(std::shared_ptr<detail::WebTransfer> transfer) : transfer_(std::move(transfer)) {}
// The source is left without a transfer; its accessors then report it as done, with no error and
// an empty body.
WebRequest::WebRequest(WebRequest&&) noexcept = default;

// Cancels the transfer this request held, as the destructor would, before taking the other one.
// Without the self-assignment check, a request moved onto itself would cancel its own transfer.
WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
    if (this != &other) {
        if (transfer_ && !transfer_->done) {
            transfer_->cancelled = true;
            if (transfer_->sent) WebWorker::Instance().Wake();
        }
        transfer_ = std::move(other.transfer_);
    }
    return *this;
}

WebRequest::~WebRequest() {
    if (transfer_ && !transfer_->done) {
        transfer_->cancelled = true;
        // Wakes only after Send, so that dropping an unsent request does not create the worker.
        if (transfer_->sent) WebWorker::Instance().Wake();
    }
}

const WebSettings& WebRequest::defaults() {
    return Defaults();
}
void WebRequest::SetDefaults(WebSettings settings) {
    Defaults() = std::move(settings);
}

WebRequest WebRequest::Get(std::string url) {
    auto t = std::make_shared<WebTransfer>();
    t->url = std::move(url);
    t->settings = Defaults();
    return WebRequest(std::move(t));
}

WebRequest WebRequest::Post(std::string url, const WebForm& form) {
    auto t = std::make_shared<WebTransfer>();
    t->url = std::move(url);
    t->method = Method::Post;
    // Encoded now, so later changes to the form have no effect on this request.
    t->postBody = form.Encode();
    t->settings = Defaults();
    return WebRequest(std::move(t));
}

WebRequest WebRequest::GetAppFile(std::string fileUrl) {
    auto t = std::make_shared<WebTransfer>();
    t->url = std::move(fileUrl);
    t->appFile = true;
    t->settings = Defaults();
    return WebRequest(std::move(t));
}

std::string WebRequest::FileUrl(const std::string& absolutePath) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    if (absolutePath.empty() || absolutePath.front() != '/') out += '/';
    for (unsigned char c : absolutePath) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void WebRequest::SetTimeout(double seconds) {
    // Ignored after Send, when the worker may be reading the settings.
    if (transfer_ && !transfer_->sent) transfer_->settings.timeoutSeconds = seconds;
}

void WebRequest::SetMaxBodyBytes(std::size_t bytes) {
    if (transfer_ && !transfer_->sent) transfer_->settings.maxBodyBytes = bytes;
}

// A refused address ends the request right here, without the worker, so isDone() can already be
// true on return.
void WebRequest::Send() {
    if (!transfer_ || transfer_->sent) return;
    transfer_->sent = true;
    if (std::string why = AddressRejection(transfer_->url, transfer_->appFile); !why.empty()) {
        transfer_->Finish(why);
        return;
    }
    WebWorker::Instance().Start(transfer_);
}

detail::WaitAwaiter WebRequest::SendWebRequest() {
    Send();
    std::shared_ptr<detail::WebTransfer> t = transfer_;
    // The wait holds the shared state and not the WebRequest, so it still works when the request
    // object is moved meanwhile.
    return {[t] { return !t || t->done; }};
}

// The request is done at once, without waiting for the worker; a result already posted finds the
// cancelled flag set and is dropped.
void WebRequest::Abort() {
    if (!transfer_ || transfer_->done) return;
    transfer_->cancelled = true;
    if (transfer_->sent) WebWorker::Instance().Wake();
    transfer_->body = std::make_shared<const std::string>();
    transfer_->Finish("Request aborted");
}

const std::string& WebRequest::url() const {
    return transfer_ ? transfer_->url : EmptyText();
}
WebRequest::Method WebRequest::method() const {
    return transfer_ ? transfer_->method : Method::Get;
}
bool WebRequest::isDone() const {
    return !transfer_ || transfer_->done;
}
float WebRequest::progress() const {
    return transfer_ ? transfer_->progress.load() : 1.f;
}
// Take the reference after isDone() turns true: the handover and Abort put a new string in place,
// and the old one may be freed.
const std::string& WebRequest::text() const {
    return transfer_ ? *transfer_->body : EmptyText();
}

std::shared_ptr<const std::string> WebRequest::sharedText() const {
    return transfer_ ? transfer_->body : std::make_shared<const std::string>();
}

std::span<const std::uint8_t> WebRequest::bytes() const {
    const std::string& b = text();
    return {reinterpret_cast<const std::uint8_t*>(b.data()), b.size()};
}

const std::optional<std::string>& WebRequest::error() const {
    static const std::optional<std::string> none;
    return transfer_ ? transfer_->error : none;
}

long WebRequest::responseCode() const {
    return transfer_ ? transfer_->status : 0;
}

}  // namespace engine
