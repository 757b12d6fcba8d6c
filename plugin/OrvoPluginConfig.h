#pragma once
// The plug-in's configuration: service addresses, names and the analytics keys.
//
// Every value has a compiled default. Keys, hosts and addresses are settings as well: a settings
// file (a JSON object, members named after the constants) overrides them for one run, e.g.
//   {"ANALYTICS_KEY_ANDROID": "ABCDEFGHIJ0123456789", "XML_URL": "http://127.0.0.1:8080/feed.xml"}
// The default hosts live under ".example", which never resolves: out of the box the app behaves
// as it does offline. REFERRER_NAME and LOCALIZATION_FILE are fixed.
//
// A value read from a settings file is checked: addresses must be http(s) with a host, keys 20
// upper-case letters or digits (or empty, which leaves the analytics SDK unstarted), the mailbox
// an e-mail address, the ad settings their own forms (numbers may be JSON numbers). A bad value keeps the default with a warning. Keys never appear in the log,
// not even masked ones that were accepted; a rejected key is shown masked only.
#include <cstddef>
#include <string>

#include "engine/net/WebRequest.h"

namespace OrvoPlugin {

class OrvoPluginConfig {
  public:
    /// Analytics vendor's application keys (20 upper-case letters or digits).
    static const std::string& ANALYTICS_KEY_ANDROID();
    static const std::string& ANALYTICS_KEY_IOS();
    /// Base address of the publisher's web server: scheme and host, no path.
    static const std::string& SERVER_URL();
    /// More-apps feed and its version file on the promotion server.
    static const std::string& XML_URL();
    static const std::string& VERSION_URL();
    /// This app's details page on the web store.
    static const std::string& APP_STORE_URL();
    /// Promo-video feed on a regional endpoint of the promotion server.
    static const std::string& VIDEO_XML_URL();
    static const std::string& PRIVACY_POLICY_URL();
    static const std::string& TERMS_OF_SERVICE_URL();
    /// Referrer name in the referrer tag of the bottom more-apps links.
    static const std::string& REFERRER_NAME();
    /// Name of the localization text resource.
    static const std::string& LOCALIZATION_FILE();
    /// Form handler of the feedback form, on the host of SERVER_URL.
    static const std::string& FEEDBACK_URL();
    /// Support mailbox sent with every feedback.
    static const std::string& FEEDBACK_MAIL();
    /// Where the analytics SDK uploads its records; empty (the default) records locally only.
    static const std::string& ANALYTICS_COLLECTOR_URL();
    /// The advertising package: the network that serves ("house" or "ironsource"), its fill
    /// ("always", "never" or a probability from 0 to 1), the seconds an ad takes to load and
    /// the seconds a full-screen ad plays. Defaults: "house", "always", "1", "5".
    static const std::string& ADS_NETWORK();
    static const std::string& ADS_FILL();
    static const std::string& ADS_LOAD_DELAY();
    static const std::string& ADS_AD_LENGTH();
    /// Web requests: seconds to connect (default "15") and for a whole transfer ("60"), the
    /// largest body accepted in bytes ("33554432"), redirects followed ("5"), and a PEM file of
    /// one extra trusted authority ("" for none). Numbers may be JSON numbers.
    static const std::string& WEB_CONNECT_TIMEOUT();
    static const std::string& WEB_TIMEOUT();
    static const std::string& WEB_MAX_BODY_BYTES();
    static const std::string& WEB_MAX_REDIRECTS();
    static const std::string& WEB_EXTRA_CA_FILE();
    /// "true" makes the device count as not reachable for the whole run (as --offline); "false"
    /// by default. May be a JSON boolean.
    static const std::string& OFFLINE();
    /// The connectivity probe's three addresses, plain-HTTP home pages of large public sites.
    static const std::string& PROBE_URL_1();
    static const std::string& PROBE_URL_2();
    static const std::string& PROBE_URL_3();
    /// Web host names of the Google Play, iTunes and Amazon stores ("play.google.com",
    /// "itunes.apple.com", "amazon.com"): an address of the in-app browser that contains one of
    /// them is a store link for the system. None may occur in the promotional pages' own addresses.
    static const std::string& GOOGLE_PLAY_HOST();
    static const std::string& ITUNES_HOST();
    static const std::string& AMAZON_STORE_HOST();
    /// The promotion server host's first label ("promo"); "promo." is taken out of store links.
    static const std::string& PROMO_HOST_LABEL();
    /// The web settings above as the engine takes them.
    static engine::WebSettings WebRequestSettings();

    /// A settings file longer than this is not read.
    static constexpr std::size_t kMaxSettingsBytes = 1u << 20;

    /// Applies the settings file at path over the defaults. A missing file is normal unless
    /// required (a file named on the command line), then it is a warning. A file that cannot be
    /// used (not a regular file, too long, not JSON, nested too deep, a number out of range, not
    /// an object) is a warning and changes nothing. Returns how many values it set.
    static int LoadSettings(const std::string& path, bool required);
    /// Same for settings text; origin names it in log lines.
    static int ApplySettings(const std::string& jsonText, const std::string& origin);
    /// Back to the compiled defaults (every app start does this).
    static void ResetToDefaults();
};

}  // namespace OrvoPlugin
