/*
 * Builds one record per run from the preference store and hands the same object to each caller.
 * GetPlayerInfo triggers Build on first use; Build reads the stored identifier, times and
 * versions, fills gaps with fresh values, moves the launch keys on by one launch and saves. Times
 * pass through FormatDateTime and ParseDateTime on their way to and from the store, so the two
 * must agree on the form. The record and the replaceable clock are file-level state, so a clock
 * has to be set before the first GetPlayerInfo to affect the record.
 */
#include "plugin/PlayerInfo.h"

#include <sys/random.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <random>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/StaticResets.h"
#include "engine/input/Screen.h"
#include "engine/platform/SystemInfo.h"

namespace OrvoPlugin {

namespace {

// These strings are the stored format: renaming one makes existing installs read it as missing,
// which for this key means a new user identifier.
const std::string pref_userID = "userID";
const std::string pref_firstLaunchTime = "firstLaunchTime";
const std::string pref_lastLaunchTime = "lastLaunchTime";
const std::string pref_currentLaunchTime = "currentLaunchTime";
const std::string pref_firstLaunchVersion = "firstLaunchVersion";
const std::string pref_lastLaunchVersion = "lastLaunchVersion";
const std::string pref_currentLaunchVersion = "currentLaunchVersion";

std::unique_ptr<PlayerInfo> instance;
std::function<PlayerInfo::Clock::time_point()> g_clock;

// After this runs, pointers from GetPlayerInfo dangle, and the next call reads the store again as
// a new launch.
KESTRUN_STATIC_RESET(PlayerInfo, [] {
    instance.reset();
    g_clock = nullptr;
});

// Cut to whole seconds, the precision of the stored text, so a time survives being written and
// read back.
PlayerInfo::DateTime Now() {
    auto now = g_clock ? g_clock() : PlayerInfo::Clock::now();
    return std::chrono::floor<std::chrono::seconds>(now);
}

}  // namespace

// A mutable carrier for Build's results, needed because PlayerInfo's own fields are const and can
// be set only in its initializer list.
struct PlayerInfo::Stored {
    std::string bundleIdentifier, userID;
    DateTime firstLaunchTime, lastLaunchTime, currentLaunchTime;
    std::string firstLaunchVersion, lastLaunchVersion, currentLaunchVersion;
};

std::string PlayerInfo::FormatDateTime(DateTime time) {
    std::time_t t = Clock::to_time_t(time);
    std::tm local{};
    localtime_r(&t, &local);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// The shape check comes first, so the number conversions below see only digits and cannot throw.
std::optional<PlayerInfo::DateTime> PlayerInfo::ParseDateTime(const std::string& text) {
    // Exactly "YYYY-MM-DD HH:MM:SS".
    static const char* shape = "dddd-dd-dd dd:dd:dd";
    if (text.size() != 19) return std::nullopt;
    for (size_t i = 0; i < 19; ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return std::nullopt;
    }
    auto num = [&](size_t at, size_t n) { return std::stoi(text.substr(at, n)); };
    std::tm local{};
    local.tm_year = num(0, 4) - 1900;
    local.tm_mon = num(5, 2) - 1;
    local.tm_mday = num(8, 2);
    local.tm_hour = num(11, 2);
    local.tm_min = num(14, 2);
    local.tm_sec = num(17, 2);
    // Lets mktime decide whether summer time applies; a fixed 0 would shift summer times by an
    // hour where clocks change.
    local.tm_isdst = -1;
    // Month "00" gives -1 and passes here, but mktime turns it into December, so the month
    // comparison below refuses it.
    if (local.tm_mon > 11 || local.tm_mday < 1 || local.tm_mday > 31 || local.tm_hour > 23 ||
        local.tm_min > 59 || local.tm_sec > 60)
        return std::nullopt;
    std::tm check = local;
    std::time_t t = std::mktime(&check);
    // mktime moves 31 April to 1 May: such dates are not real ones.
    if (t == static_cast<std::time_t>(-1) || check.tm_mday != local.tm_mday || check.tm_mon != local.tm_mon)
        return std::nullopt;
    return std::chrono::floor<std::chrono::seconds>(Clock::from_time_t(t));
}

std::string PlayerInfo::NewUserID() {
    unsigned char b[16];
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked, so the loop continues from where the last call
    // stopped.
    while (got < sizeof b) {
        ssize_t n = getrandom(b + got, sizeof b - got, 0);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    if (got < sizeof b) {
        std::random_device rd;  // the system's source too, through another door
        for (auto& byte : b) byte = static_cast<unsigned char>(rd());
    }
    // Only the top four bits change: 0xAB becomes 0x4B.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    // Sets the top two bits to 10, so 0xFF becomes 0xBF and this byte's first digit is 8, 9, a or
    // b.
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += hex[b[i] >> 4];
        out += hex[b[i] & 15];
    }
    return out;
}

void PlayerInfo::SetClock(std::function<Clock::time_point()> now) {
    g_clock = std::move(now);
}

PlayerInfo::Stored PlayerInfo::Build() {
    using engine::PlayerPrefs;
    Stored s;
    // Read once, so on a first launch every time in the record is equal.
    DateTime now = Now();
    std::string running = engine::Application::version();
    s.bundleIdentifier = engine::Application::identifier();
    s.userID = PlayerPrefs::HasKey(pref_userID) ? PlayerPrefs::GetString(pref_userID) : NewUserID();

    // A missing key is normal and silent; only unreadable text is logged.
    auto storedTime = [&](const std::string& key) {
        if (!PlayerPrefs::HasKey(key)) return now;
        std::string text = PlayerPrefs::GetString(key);
        if (auto t = ParseDateTime(text)) return *t;
        engine::Debug::LogWarning("PlayerInfo: the stored " + key + " '" + text +
                                  "' is not a time of the form YYYY-MM-DD HH:MM:SS; taking the current time");
        return now;
    };
    auto storedVersion = [&](const std::string& key) {
        return PlayerPrefs::HasKey(key) ? PlayerPrefs::GetString(key) : running;
    };
    s.firstLaunchTime = storedTime(pref_firstLaunchTime);
    s.lastLaunchTime = storedTime(pref_lastLaunchTime);
    // All old values are read before any key is written. With launches on days 1, 2 and 3, the
    // third finds last = 1 and current = 2; the record's lastLaunchTime is 1, and the store ends
    // with last = 2 and current = 3.
    DateTime previousLaunchTime = storedTime(pref_currentLaunchTime);
    s.firstLaunchVersion = storedVersion(pref_firstLaunchVersion);
    s.lastLaunchVersion = storedVersion(pref_lastLaunchVersion);
    std::string previousLaunchVersion = storedVersion(pref_currentLaunchVersion);

    PlayerPrefs::SetString(pref_userID, s.userID);
    PlayerPrefs::SetString(pref_firstLaunchTime, FormatDateTime(s.firstLaunchTime));
    PlayerPrefs::SetString(pref_firstLaunchVersion, s.firstLaunchVersion);
    PlayerPrefs::SetString(pref_lastLaunchTime, FormatDateTime(previousLaunchTime));
    PlayerPrefs::SetString(pref_lastLaunchVersion, previousLaunchVersion);

    s.currentLaunchTime = now;
    s.currentLaunchVersion = running;
    PlayerPrefs::SetString(pref_currentLaunchTime, FormatDateTime(s.currentLaunchTime));
    PlayerPrefs::SetString(pref_currentLaunchVersion, s.currentLaunchVersion);
    PlayerPrefs::Save();
    return s;
}

PlayerInfo::PlayerInfo(const Stored& s)
    : bundleIdentifier(s.bundleIdentifier),
      userID(s.userID),
      firstLaunchTime(s.firstLaunchTime),
      lastLaunchTime(s.lastLaunchTime),
      currentLaunchTime(s.currentLaunchTime),
      firstLaunchVersion(s.firstLaunchVersion),
      lastLaunchVersion(s.lastLaunchVersion),
      currentLaunchVersion(s.currentLaunchVersion) {}

PlayerInfo* PlayerInfo::GetPlayerInfo() {
    // The constructor is private, so make_unique could not call it.
    if (!instance) instance.reset(new PlayerInfo(Build()));
    return instance.get();
}

// Identifier and version come from the record, while device and screen facts are queried anew on
// each call.
engine::WebForm PlayerInfo::GetPlayerData() const {
    engine::WebForm form;
    form.AddField("userID", userID);
    form.AddField("bundleIdentifier", bundleIdentifier);
    form.AddField("appVersion", currentLaunchVersion);
    form.AddField("localization", engine::Application::systemLanguage());
    form.AddField("deviceModel", engine::SystemInfo::deviceModel());
    form.AddField("deviceUniqueIdentifier", engine::SystemInfo::deviceUniqueIdentifier());
    form.AddField("operatingSystem", engine::SystemInfo::operatingSystem());
    form.AddField("orientation", engine::SystemInfo::screenOrientation());
    form.AddField("screenWidthInPixels", std::to_string(engine::Screen::width()));
    form.AddField("screenHeightInPixels", std::to_string(engine::Screen::height()));
    form.AddField("os", "android");
    return form;
}

}  // namespace OrvoPlugin
