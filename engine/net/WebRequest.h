#pragma once
// Web requests: GET and URL-encoded form POST over http and https, and reads of the app's own
// files through file:// addresses.
//
//   Routine Fetch() {
//       WebRequest request = WebRequest::Get(url);
//       co_await request.SendWebRequest();
//       if (request.error()) Debug::Log(*request.error()); else Use(request.text());
//   }
//
// Transfers run on one worker thread (libcurl's multi interface), never on the main thread; the
// result is handed over with MainThread::Post, so text(), bytes(), error(), responseCode() and
// isDone() change only on the main thread, at the start of a frame. Waiting never blocks a frame.
//
// The rules a caller can rely on:
// - Get and Post speak http and https only, also after a redirect. file:// is read only through
//   GetAppFile, for addresses the app builds itself (its cache, its packaged data); an address that
//   came from outside (a feed, a setting, a server) must never reach GetAppFile.
// - TLS certificates and host names are always verified against the system's authorities, plus
//   one extra authority file when WebSettings::extraAuthorityFile names one. A self-signed,
//   expired or wrong-host certificate is an error.
// - An HTTP status of 400 or more is an error ("HTTP/1.1 404 Not Found"); the body is still kept.
// - Connecting and the whole transfer have time-outs; a body over maxBodyBytes is an error and
//   the transfer stops there, so memory stays bounded; redirects are followed up to maxRedirects.
// - progress() runs from 0 to 1 while the body arrives (1 once done).
// - Destroying a request (or calling Abort) cancels its transfer: nothing is called back and no
//   result arrives later.
// error() is empty exactly when the request succeeded.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/Routine.h"
#include "engine/net/WebForm.h"

namespace engine {

/// Limits and trust for web requests. Settings files can change them (see the app's settings).
struct WebSettings {
    /// Seconds to establish a connection (including the TLS handshake).
    double connectTimeoutSeconds = 15;
    /// Seconds for the whole transfer, connection included.
    double timeoutSeconds = 60;
    /// Largest body accepted; a larger one is an error.
    std::size_t maxBodyBytes = 32u * 1024u * 1024u;
    /// Redirects followed before giving up.
    int maxRedirects = 5;
    /// A PEM file with one or more authorities trusted in addition to the system's; empty for none.
    std::string extraAuthorityFile;
};

namespace detail {
struct WebTransfer;
}

class WebRequest {
  public:
    enum class Method { Get, Post };

    /// A GET of an http or https address.
    static WebRequest Get(std::string url);
    /// A POST of the form, URL-encoded, to an http or https address.
    static WebRequest Post(std::string url, const WebForm& form);
    /// A read of "file://" + an absolute path that the app built itself (see FileUrl).
    static WebRequest GetAppFile(std::string fileUrl);
    /// "file://" followed by the absolute path, its bytes percent-encoded where an address needs it.
    static std::string FileUrl(const std::string& absolutePath);

    /// The settings new requests start with (each request copies them when created).
    static const WebSettings& defaults();
    static void SetDefaults(WebSettings settings);

    WebRequest(WebRequest&&) noexcept;
    WebRequest& operator=(WebRequest&&) noexcept;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    /// Cancels the transfer if it still runs.
    ~WebRequest();

    /// This request's own limits (before it is sent).
    void SetTimeout(double seconds);
    void SetMaxBodyBytes(std::size_t bytes);

    /// Starts the transfer (once) and returns an awaitable that resumes the routine when done.
    detail::WaitAwaiter SendWebRequest();
    /// Starts the transfer without waiting; poll isDone().
    void Send();
    /// Cancels the transfer; the request then reads as done with the error "Request aborted".
    void Abort();

    const std::string& url() const;
    Method method() const;
    bool isDone() const;
    /// 0 to 1 while the body arrives; 1 when done. Any thread may read it.
    float progress() const;
    /// The body as received (also after an HTTP error).
    const std::string& text() const;
    /// The same body, shared: hand it to another thread (a file write, a decoder) without a copy.
    std::shared_ptr<const std::string> sharedText() const;
    std::span<const std::uint8_t> bytes() const;
    /// Why the request failed; empty on success.
    const std::optional<std::string>& error() const;
    /// The HTTP status of the last answer, 0 when none came (and for files).
    long responseCode() const;

  private:
    explicit WebRequest(std::shared_ptr<detail::WebTransfer> transfer);
    std::shared_ptr<detail::WebTransfer> transfer_;
};

}  // namespace engine
