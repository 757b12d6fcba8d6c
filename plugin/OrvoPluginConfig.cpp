/*
 * Holds the app's settings in one static table whose rows pair a name and a kind of check with a
 * built-in fallback and the current value. LoadSettings reads a file and passes its text to
 * ApplySettings, which overwrites the current value of each row it names, provided Rejection finds
 * nothing against the new text. The accessors return those current values by reference, and
 * WebRequestSettings converts some of them to numbers. ResetToDefaults puts the fallbacks back, so
 * a settings file has to be applied after it. The table has no lock of its own.
 */
#include "plugin/OrvoPluginConfig.h"

#include <array>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/FileUtil.h"
#include "engine/JsonLimits.h"
#include "engine/StaticResets.h"
#include "sdk/ads/AdFill.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/AdsSettings.h"
#include "sdk/analytics/AnalyticsClient.h"

namespace OrvoPlugin {

namespace {

// How a value from a settings file is checked.
enum class Kind {
    // Refuses whatever a settings file gives, so such a row keeps its built-in text.
    Fixed,
    // May also be empty, which leaves analytics unstarted.
    Key,
    Url,
    OptionalUrl,
    Mail,
    AdNetwork,
    AdFill,
    // Checked by the ads package's own parser, unlike WebSeconds, which takes whole numbers only.
    Seconds,
    WebSeconds,
    Bytes,
    Redirects,
    OptionalFile,
    Flag,
    Host,
    Label
};

// One row of the table. The name is also the key looked up in the settings file, compared exactly
// and with case.
struct Setting {
    const char* name;
    Kind kind;
    // The value a reset returns to. ResetToDefaults rebuilds it for the store page; the other rows
    // keep what the table was built with.
    std::string fallback;
    std::string value;
};

// Publisher hosts under ".example" (reserved, never resolves); the store page is the real one,
// opened with the system browser only when the player asks for it.
constexpr const char* kPublisherServer = "https://api.orvogames.example";
constexpr const char* kPublisherSite = "https://www.orvogames.example";
constexpr const char* kPromoServer = "https://promo.orvogames.example";
constexpr const char* kPromoRegional = "https://eu-west.promo.orvogames.example";

// The positions of the rows in Table(), so both lists must have the same order. A swap still
// compiles and makes an accessor return another setting's text. A missing row also compiles, and
// leaves a last row with a null name that the lookup in ApplySettings would then compare against.
// A new setting therefore needs an entry at the same place in both, before kSettingCount, which
// gives the array its size.
enum Index {
    kAnalyticsKeyAndroid,
    kAnalyticsKeyIos,
    kServerUrl,
    kXmlUrl,
    kVersionUrl,
    kAppStoreUrl,
    kVideoXmlUrl,
    kPrivacyPolicyUrl,
    kTermsOfServiceUrl,
    kReferrerName,
    kLocalizationFile,
    kFeedbackUrl,
    kFeedbackMail,
    kAnalyticsCollectorUrl,
    kAdsNetwork,
    kAdsFill,
    kAdsLoadDelay,
    kAdsAdLength,
    kWebConnectTimeout,
    kWebTimeout,
    kWebMaxBodyBytes,
    kWebMaxRedirects,
    kWebExtraCaFile,
    kOffline,
    kProbeUrl1,
    kProbeUrl2,
    kProbeUrl3,
    kGooglePlayHost,
    kItunesHost,
    kAmazonStoreHost,
    kPromoHostLabel,
    kSettingCount
};

// Reads the identifier at each call, so the result follows a later change of it; the table stores
// only the text of one such call.
std::string StorePageUrl() {
    return "https://play.google.com/store/apps/details?id=" + engine::Application::identifier();
}

// Built on the first call rather than at program start, so it can be used from other static
// initialisers whatever their order.
std::array<Setting, kSettingCount>& Table() {
    static std::array<Setting, kSettingCount> table = {{
        {"ANALYTICS_KEY_ANDROID", Kind::Key, "KESTRUNANDROID0KEY01", {}},
        {"ANALYTICS_KEY_IOS", Kind::Key, "KESTRUNIOS00000KEY01", {}},
        {"SERVER_URL", Kind::Url, kPublisherServer, {}},
        {"XML_URL", Kind::Url, std::string(kPromoServer) + "/xmlForThumbs/Kestrun_Android.xml", {}},
        {"VERSION_URL", Kind::Url, std::string(kPromoServer) + "/versionInfo/Kestrun_Android.txt", {}},
        {"APP_STORE_URL", Kind::Url, StorePageUrl(), {}},
        {"VIDEO_XML_URL",
         Kind::Url,
         std::string(kPromoRegional) + "/xmlForThumbs/Kestrun_AndroidVideo.xml",
         {}},
        {"PRIVACY_POLICY_URL", Kind::Url, std::string(kPublisherSite) + "/privacypolicy.php", {}},
        {"TERMS_OF_SERVICE_URL", Kind::Url, std::string(kPublisherSite) + "/terms_of_service.php", {}},
        {"REFERRER_NAME", Kind::Fixed, "Quillo_Harbor", {}},
        {"LOCALIZATION_FILE", Kind::Fixed, "localization", {}},
        {"FEEDBACK_URL", Kind::Url, std::string(kPublisherServer) + "/feedback/pp_feedback.php", {}},
        {"FEEDBACK_MAIL", Kind::Mail, "support@orvogames.example", {}},
        {"ANALYTICS_COLLECTOR_URL", Kind::OptionalUrl, "", {}},
        // The advertising package stand-in: which network serves, how often it fills, and its
        // load and play times in seconds.
        {"ADS_NETWORK", Kind::AdNetwork, "house", {}},
        {"ADS_FILL", Kind::AdFill, "always", {}},
        {"ADS_LOAD_DELAY", Kind::Seconds, "1", {}},
        {"ADS_AD_LENGTH", Kind::Seconds, "5", {}},
        // Web requests: time-outs in seconds, the body cap, redirects followed, and one extra
        // trusted authority (a PEM file; the local promotion server writes one).
        {"WEB_CONNECT_TIMEOUT", Kind::WebSeconds, "15", {}},
        {"WEB_TIMEOUT", Kind::WebSeconds, "60", {}},
        {"WEB_MAX_BODY_BYTES", Kind::Bytes, "33554432", {}},
        {"WEB_MAX_REDIRECTS", Kind::Redirects, "5", {}},
        {"WEB_EXTRA_CA_FILE", Kind::OptionalFile, "", {}},
        // "true": the device counts as offline for the whole run (as --offline).
        {"OFFLINE", Kind::Flag, "false", {}},
        // The connectivity probe's addresses, tried one after the other.
        {"PROBE_URL_1", Kind::Url, "http://www.wikipedia.org", {}},
        {"PROBE_URL_2", Kind::Url, "http://www.debian.org", {}},
        {"PROBE_URL_3", Kind::Url, "http://www.kernel.org", {}},
        // The app stores' web hosts: a page of the in-app browser that leads to one of them hands
        // the address to the system. The promotion host's first label is taken out of such an
        // address first.
        {"GOOGLE_PLAY_HOST", Kind::Host, "play.google.com", {}},
        {"ITUNES_HOST", Kind::Host, "itunes.apple.com", {}},
        {"AMAZON_STORE_HOST", Kind::Host, "amazon.com", {}},
        {"PROMO_HOST_LABEL", Kind::Label, "promo", {}},
    }};
    // Runs once, with the first call, and copies each fallback into its value. As a static it does
    // not run again, which would wipe the values loaded from a file.
    static const bool filled = [] {
        for (auto& s : table) s.value = s.fallback;
        return true;
    }();
    (void)filled;
    return table;
}

const std::string& Value(Index i) {
    return Table()[i].value;
}

bool IsHttpUrl(const std::string& v) {
    for (const char* scheme : {"https://", "http://"}) {
        std::string s = scheme;
        if (v.compare(0, s.size(), s) == 0) {
            // A host must follow, and addresses carry no blanks.
            return v.size() > s.size() && v[s.size()] != '/' &&
                   v.find_first_of(" \t\r\n") == std::string::npos;
        }
    }
    return false;
}

// A DNS name: labels of letters, digits and "-" joined by single dots.
bool IsHostName(const std::string& v) {
    // 253 characters is the longest name DNS allows in text form. A dot at either end or two in a
    // row would mean an empty label: "a..b" and ".a" are refused, "a-b.c" passes. The length of a
    // single label is not checked here; the Label kind adds that.
    if (v.empty() || v.size() > 253 || v.front() == '.' || v.back() == '.' ||
        v.find("..") != std::string::npos)
        return false;
    return v.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.") ==
           std::string::npos;
}

// Wants exactly one "@" with text on both sides and no blanks: "a@b" passes, while "@b", "a@" and
// "a@b@c" do not. A dot in the domain is not asked for.
bool IsMailAddress(const std::string& v) {
    size_t at = v.find('@');
    return at != std::string::npos && at > 0 && at + 1 < v.size() &&
           v.find('@', at + 1) == std::string::npos && v.find_first_of(" \t\r\n") == std::string::npos;
}

// A whole number from lo to hi written in decimal digits (JSON numbers arrive as their text).
bool IsWholeNumber(const std::string& v, long long lo, long long hi) {
    // These tests must come before std::stoll, which throws on an empty text and on a number too
    // large for it; twelve digits fit. Signs and points are refused too, so "-1" and "5.0" fail,
    // while "007" counts as 7.
    if (v.empty() || v.size() > 12 || v.find_first_not_of("0123456789") != std::string::npos) return false;
    long long n = std::stoll(v);
    return n >= lo && n <= hi;
}

// Why a value cannot be taken, or "" when it can.
std::string Rejection(const Setting& s, const std::string& v) {
    // Each reason starts with a verb, because ApplySettings puts it straight after the setting's
    // name and origin: "... is not a host name; keeping the built-in value".
    switch (s.kind) {
        case Kind::Fixed:
            return "is fixed and cannot be set";
        case Kind::Key:
            if (v.empty() || sdk::analytics::AnalyticsClient::IsValidKey(v)) return "";
            // The refused text goes into the log through MaskKey, not as it was written, since it
            // may be a real key with a typing error.
            return "is not 20 upper-case letters or digits (" + sdk::analytics::AnalyticsClient::MaskKey(v) +
                   ")";
        case Kind::Url:
            return IsHttpUrl(v) ? "" : "is not an http or https address";
        case Kind::OptionalUrl:
            return v.empty() || IsHttpUrl(v) ? "" : "is not an http or https address";
        case Kind::Mail:
            return IsMailAddress(v) ? "" : "is not an e-mail address";
        case Kind::AdNetwork:
            return sdk::ads::AdNetwork::Parse(v) ? "" : "is not an ad network (house or ironsource)";
        case Kind::AdFill:
            return sdk::ads::AdFill::Parse(v) ? "" : "is not always, never or a number from 0 to 1";
        case Kind::Seconds:
            // The bound in the message comes from the parser's own limit, so the two stay in step
            // when that limit changes.
            return sdk::ads::AdsSettings::ParseSeconds(v)
                       ? ""
                       : "is not a number of seconds from 0 to " +
                             std::to_string(static_cast<int>(sdk::ads::AdsSettings::kMaxSeconds));
        case Kind::WebSeconds:
            return IsWholeNumber(v, 1, 3600) ? "" : "is not a whole number of seconds from 1 to 3600";
        case Kind::Bytes:
            // 1LL << 30 is the 1073741824 named in the message; the built-in 33554432 is 32 MiB.
            return IsWholeNumber(v, 1024, 1LL << 30) ? "" : "is not a byte count from 1024 to 1073741824";
        case Kind::Redirects:
            return IsWholeNumber(v, 0, 20) ? "" : "is not a whole number from 0 to 20";
        case Kind::OptionalFile:
            // An empty text passes and means no file. Whether the file exists is not looked at
            // here.
            return v.find_first_of("\r\n") == std::string::npos ? "" : "is not a file path";
        case Kind::Flag:
            // Compared exactly, so "True" and "1" are refused.
            return v == "true" || v == "false" ? "" : "is not true or false";
        case Kind::Host:
            return IsHostName(v) ? "" : "is not a host name";
        case Kind::Label:
            // 63 characters is the DNS limit for one label. "promo" passes, "promo.a" does not
            // because of its dot.
            return IsHostName(v) && v.find('.') == std::string::npos && v.size() <= 63
                       ? ""
                       : "is not one label of a host name";
    }
    // Reached only by a kind without a case above, so a new kind refuses its values until it gets
    // a check.
    return "cannot be set";
}

// Static resets run at every app start, so values from a settings file last for one run and have
// to be loaded again after the reset.
KESTRUN_STATIC_RESET(OrvoPluginConfig, [] { OrvoPluginConfig::ResetToDefaults(); });

}  // namespace

// Like the accessors after it, returns a reference to the text in the table. A reference kept
// across ApplySettings or ResetToDefaults shows the new text, so copy it where the old one is
// needed.
const std::string& OrvoPluginConfig::ANALYTICS_KEY_ANDROID() {
    return Value(kAnalyticsKeyAndroid);
}
const std::string& OrvoPluginConfig::ANALYTICS_KEY_IOS() {
    return Value(kAnalyticsKeyIos);
}
const std::string& OrvoPluginConfig::SERVER_URL() {
    return Value(kServerUrl);
}
const std::string& OrvoPluginConfig::XML_URL() {
    return Value(kXmlUrl);
}
const std::string& OrvoPluginConfig::VERSION_URL() {
    return Value(kVersionUrl);
}
const std::string& OrvoPluginConfig::APP_STORE_URL() {
    return Value(kAppStoreUrl);
}
const std::string& OrvoPluginConfig::VIDEO_XML_URL() {
    return Value(kVideoXmlUrl);
}
const std::string& OrvoPluginConfig::PRIVACY_POLICY_URL() {
    return Value(kPrivacyPolicyUrl);
}
const std::string& OrvoPluginConfig::TERMS_OF_SERVICE_URL() {
    return Value(kTermsOfServiceUrl);
}
const std::string& OrvoPluginConfig::REFERRER_NAME() {
    return Value(kReferrerName);
}
const std::string& OrvoPluginConfig::LOCALIZATION_FILE() {
    return Value(kLocalizationFile);
}
const std::string& OrvoPluginConfig::FEEDBACK_URL() {
    return Value(kFeedbackUrl);
}
const std::string& OrvoPluginConfig::FEEDBACK_MAIL() {
    return Value(kFeedbackMail);
}
// Empty unless a settings file gives an address, so callers have to allow for an empty text.
const std::string& OrvoPluginConfig::ANALYTICS_COLLECTOR_URL() {
    return Value(kAnalyticsCollectorUrl);
}
const std::string& OrvoPluginConfig::ADS_NETWORK() {
    return Value(kAdsNetwork);
}
const std::string& OrvoPluginConfig::ADS_FILL() {
    return Value(kAdsFill);
}
// A text even when the file gave a number; whoever uses it has to parse it.
const std::string& OrvoPluginConfig::ADS_LOAD_DELAY() {
    return Value(kAdsLoadDelay);
}
const std::string& OrvoPluginConfig::ADS_AD_LENGTH() {
    return Value(kAdsAdLength);
}

const std::string& OrvoPluginConfig::WEB_CONNECT_TIMEOUT() {
    return Value(kWebConnectTimeout);
}
const std::string& OrvoPluginConfig::WEB_TIMEOUT() {
    return Value(kWebTimeout);
}
const std::string& OrvoPluginConfig::WEB_MAX_BODY_BYTES() {
    return Value(kWebMaxBodyBytes);
}
const std::string& OrvoPluginConfig::WEB_MAX_REDIRECTS() {
    return Value(kWebMaxRedirects);
}
const std::string& OrvoPluginConfig::WEB_EXTRA_CA_FILE() {
    return Value(kWebExtraCaFile);
}
// The text "true" or "false", not a bool: testing it for being empty tells nothing.
const std::string& OrvoPluginConfig::OFFLINE() {
    return Value(kOffline);
}
const std::string& OrvoPluginConfig::PROBE_URL_1() {
    return Value(kProbeUrl1);
}
const std::string& OrvoPluginConfig::PROBE_URL_2() {
    return Value(kProbeUrl2);
}
const std::string& OrvoPluginConfig::PROBE_URL_3() {
    return Value(kProbeUrl3);
}
const std::string& OrvoPluginConfig::GOOGLE_PLAY_HOST() {
    return Value(kGooglePlayHost);
}
const std::string& OrvoPluginConfig::ITUNES_HOST() {
    return Value(kItunesHost);
}
const std::string& OrvoPluginConfig::AMAZON_STORE_HOST() {
    return Value(kAmazonStoreHost);
}
const std::string& OrvoPluginConfig::PROMO_HOST_LABEL() {
    return Value(kPromoHostLabel);
}

// The conversions need no error handling, because Rejection let only digits within range into
// these rows and the built-in values fit the same ranges: at most 3600 seconds, 1073741824 bytes
// and 20 redirects. The result is a copy, so settings applied later do not reach it.
engine::WebSettings OrvoPluginConfig::WebRequestSettings() {
    engine::WebSettings s;
    s.connectTimeoutSeconds = std::stod(WEB_CONNECT_TIMEOUT());
    s.timeoutSeconds = std::stod(WEB_TIMEOUT());
    s.maxBodyBytes = static_cast<std::size_t>(std::stoll(WEB_MAX_BODY_BYTES()));
    s.maxRedirects = std::stoi(WEB_MAX_REDIRECTS());
    s.extraAuthorityFile = WEB_EXTRA_CA_FILE();
    return s;
}

// Drops everything a settings file has set. The store page's fallback is rebuilt first, because
// the loop copies fallbacks into values and would otherwise bring back the address made when the
// table was built.
void OrvoPluginConfig::ResetToDefaults() {
    // The store page follows the product the app has set for this start.
    Table()[kAppStoreUrl].fallback = StorePageUrl();
    for (auto& s : Table()) s.value = s.fallback;
}

// Returns how many settings were taken. 0 can mean an unreadable file as well as one with nothing
// usable, and only the log tells these apart. A file larger than kMaxSettingsBytes is not used.
int OrvoPluginConfig::LoadSettings(const std::string& path, bool required) {
    std::string text, why;
    if (!engine::ReadFile(path, text, kMaxSettingsBytes, &why)) {
        std::error_code ec;
        // An optional file that is simply absent gets a debug line only. symlink_status does not
        // follow links, so a link to a missing file counts as present and is warned about, as is a
        // file that exists but cannot be read.
        if (required ||
            std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found) {
            engine::Debug::LogWarning("Settings: cannot read '" + path + "' (" + why +
                                      "); using the built-in settings");
        } else {
            engine::Debug::LogDebug("Settings: no '" + path + "'; using the built-in settings");
        }
        return 0;
    }
    return ApplySettings(text, path);
}

// Each entry is judged on its own: a bad one is logged and skipped, and the good ones around it
// still apply. Values add to what is already in the table, so a second call overrides only the
// settings it names.
int OrvoPluginConfig::ApplySettings(const std::string& jsonText, const std::string& origin) {
    nlohmann::json doc;
    // The parser's own message quotes the text near the fault, which may be a key: the reason
    // gives the position only.
    if (std::string why; !engine::ParseJsonBounded(jsonText, doc, why)) {
        engine::Debug::LogWarning("Settings: '" + origin + "' cannot be used: " + why +
                                  "; using the built-in settings");
        return 0;
    }
    if (!doc.is_object()) {
        engine::Debug::LogWarning("Settings: '" + origin +
                                  "' must hold a JSON object; using the built-in settings");
        return 0;
    }
    std::string applied;
    int count = 0;
    for (auto& [name, value] : doc.items()) {
        Setting* setting = nullptr;
        for (auto& s : Table())
            if (name == s.name) setting = &s;
        if (!setting) {
            engine::Debug::LogWarning("Settings: unknown setting '" + name + "' in '" + origin + "' ignored");
            continue;
        }
        // Numeric settings may also be written as JSON numbers: {"ADS_LOAD_DELAY": 0}.
        bool numeric = setting->kind == Kind::Seconds || setting->kind == Kind::AdFill ||
                       setting->kind == Kind::WebSeconds || setting->kind == Kind::Bytes ||
                       setting->kind == Kind::Redirects;
        bool flag = setting->kind == Kind::Flag;
        // A text is taken for each kind, a JSON number for the numeric kinds only and true or
        // false for Flag only. null, lists and objects are refused.
        if (!value.is_string() && !(numeric && value.is_number()) && !(flag && value.is_boolean())) {
            engine::Debug::LogWarning("Settings: " + name + " in '" + origin +
                                      "' must be a text; keeping the built-in value");
            continue;
        }
        // dump() gives a number or boolean as its JSON text, 0.5 as "0.5" and true as "true", so
        // one check serves both spellings. A string is read with get instead, because dump() would
        // keep its quotes.
        std::string v = value.is_string() ? value.get<std::string>() : value.dump();
        if (std::string why = Rejection(*setting, v); !why.empty()) {
            engine::Debug::LogWarning("Settings: " + name + " in '" + origin + "' " + why +
                                      "; keeping the built-in value");
            continue;
        }
        // Stored only after the check, which is what lets WebRequestSettings convert without
        // testing.
        setting->value = std::move(v);
        // Collects names only, so that keys do not reach the log line below.
        applied += (applied.empty() ? "" : ", ") + name;
        ++count;
    }
    if (count > 0) engine::Debug::Log("Settings: '" + origin + "' sets " + applied);
    return count;
}

}  // namespace OrvoPlugin
