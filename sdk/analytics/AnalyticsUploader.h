#pragma once
// Posts one JSON batch to the collector with libcurl. Used from the client's worker thread only.
//
// Certificate checks stay on (against the system's authorities and the optional extra authority
// file), only http and https are spoken (also on redirects, which are not followed), and a non-2xx
// answer is a failure: the caller keeps the batch and retries later.
#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

namespace sdk::analytics {

class AnalyticsUploader {
  public:
    struct Result {
        bool ok = false;
        bool cancelled = false;
        long status = 0;    ///< HTTP status, 0 when no answer came
        std::string error;  ///< why it failed; never holds the request body
    };

    /// extraAuthorityFile: a PEM file of authorities trusted besides the system's ("" for none);
    /// it is read once, here.
    AnalyticsUploader(std::string url, std::chrono::milliseconds connectTimeout,
                      std::chrono::milliseconds totalTimeout, const std::string& extraAuthorityFile = "");
    ~AnalyticsUploader();
    AnalyticsUploader(const AnalyticsUploader&) = delete;
    AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

    /// Blocks until the collector answers, the timeouts pass or `cancel` becomes true.
    Result Post(const std::string& jsonBody, const std::atomic<bool>& cancel);

    /// True for "http://..." and "https://..." (scheme in any case) with something after it.
    static bool IsAcceptedUrl(std::string_view url);
    /// libcurl's global set-up; call once on the main thread before any worker starts.
    static void GlobalInit();

  private:
    std::string url_;
    std::chrono::milliseconds connectTimeout_;
    std::chrono::milliseconds totalTimeout_;
    void* curl_ = nullptr;          // CURL*, kept for connection reuse between batches
    std::string extraAuthorities_;  // PEM text
};

}  // namespace sdk::analytics
