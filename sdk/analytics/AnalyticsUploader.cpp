/*
 * Sends a JSON body with one blocking libcurl transfer per Post call and sorts the outcome into
 * ok, cancelled or failed with a text. The easy handle is created on the first Post, reset and
 * reused by later ones, and freed by the destructor. Because calls on one object share that
 * handle, they must not overlap. GlobalInit belongs before the first Post, since curl_easy_init
 * would otherwise do that set-up itself on whatever thread it runs.
 */
#include "sdk/analytics/AnalyticsUploader.h"

#include <curl/curl.h>

#include "engine/Debug.h"
#include "engine/FileUtil.h"
#include "engine/net/ExtraAuthorities.h"

#include <cctype>
#include <mutex>

namespace sdk::analytics {

namespace {

// The answer's body is unused, but the full byte count must be returned: libcurl takes a different
// number as a write error and fails the transfer.
size_t DiscardBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

// A non-zero return makes curl_easy_perform stop with CURLE_ABORTED_BY_CALLBACK, which Post
// reports as cancelled.
int CheckCancel(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    // Only text is lowered, so prefix must already be lower case; the cast keeps negative char
    // values out of std::tolower, where they are undefined.
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

AnalyticsUploader::AnalyticsUploader(std::string url, std::chrono::milliseconds connectTimeout,
                                     std::chrono::milliseconds totalTimeout,
                                     const std::string& extraAuthorityFile)
    : url_(std::move(url)), connectTimeout_(connectTimeout), totalTimeout_(totalTimeout) {
    if (!extraAuthorityFile.empty() && !engine::ReadFile(extraAuthorityFile, extraAuthorities_))
        engine::Debug::LogWarning("Analytics: cannot read the extra authority file '" + extraAuthorityFile +
                                  "'; only the system's authorities are trusted");
}

AnalyticsUploader::~AnalyticsUploader() {
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

void AnalyticsUploader::GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool AnalyticsUploader::IsAcceptedUrl(std::string_view url) {
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (StartsWithNoCase(url, scheme)) return url.size() > scheme.size();
    }
    return false;
}

AnalyticsUploader::Result AnalyticsUploader::Post(const std::string& jsonBody,
                                                  const std::atomic<bool>& cancel) {
    Result result;
    if (!curl_) curl_ = curl_easy_init();
    CURL* curl = static_cast<CURL*>(curl_);
    if (!curl) {
        result.error = "cannot create a transfer";
        return result;
    }
    // Clears the options of the previous Post but keeps open connections for reuse.
    curl_easy_reset(curl);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    // No "Expect: 100-continue" round trip before every larger batch.
    headers = curl_slist_append(headers, "Expect:");
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A 302 is therefore not followed and ends below as the error "HTTP 302".
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    engine::TrustExtraAuthorities(curl, &extraAuthorities_);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout_.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(totalTimeout_.count()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl does not copy the body, so jsonBody must stay unchanged until the transfer ends.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, jsonBody.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(jsonBody.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardBody);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Lets Shutdown cut a slow transfer short instead of waiting for the timeout.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckCancel);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&cancel));

    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    // The handle outlives this call while the header list and errorText do not, so it must not
    // keep pointers to them.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(headers);

    if (code == CURLE_ABORTED_BY_CALLBACK) {
        result.cancelled = true;
        result.error = "cancelled";
    } else if (code != CURLE_OK) {
        // libcurl may leave errorText empty, in which case the general text for the code is used.
        result.error = errorText[0] ? errorText : curl_easy_strerror(code);
    } else if (result.status < 200 || result.status > 299) {
        // libcurl calls any answer a success; the collector's status decides.
        result.error = "HTTP " + std::to_string(result.status);
    } else {
        result.ok = true;
    }
    return result;
}

}  // namespace sdk::analytics
