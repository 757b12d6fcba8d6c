#pragma once
// The plug-in's record of who plays and on what: a user identifier that stays the same across
// runs, the times and app versions of the first, the previous and the current launch, and the
// device facts packed as a web form (GetPlayerData) for a server. Built by the first
// GetPlayerInfo() of a run (a "launch"), which also rewrites the launch keys of the preference
// store and saves it.
//
// Launch times are stored as local date and time to the second, "YYYY-MM-DD HH:MM:SS"
// (e.g. "2026-03-14 09:26:53"), whatever the device's language. A stored time that does not parse
// in that form counts as missing (the current time), with a warning; the record is still built.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "engine/net/WebForm.h"

namespace OrvoPlugin {

class PlayerInfo {
  public:
    using Clock = std::chrono::system_clock;
    using DateTime = std::chrono::time_point<Clock, std::chrono::seconds>;

    /// The single record of the run; built on the first call.
    static PlayerInfo* GetPlayerInfo();
    /// The player data form, ready to be posted; nothing is sent.
    engine::WebForm GetPlayerData() const;

    const std::string bundleIdentifier;
    const std::string userID;
    const DateTime firstLaunchTime;
    /// The value stored under "lastLaunchTime" when the record was built (or now).
    const DateTime lastLaunchTime;
    const DateTime currentLaunchTime;
    const std::string firstLaunchVersion;
    /// The value stored under "lastLaunchVersion" when the record was built (or the running version).
    const std::string lastLaunchVersion;
    const std::string currentLaunchVersion;

    /// The stored text form of a time, in local time.
    static std::string FormatDateTime(DateTime time);
    /// Reads FormatDateTime's form back; nullopt for anything else.
    static std::optional<DateTime> ParseDateTime(const std::string& text);
    /// A new version 4 UUID from the system's random source, 8-4-4-4-12 lower-case hex digits.
    static std::string NewUserID();
    /// Replaces the clock for this run (tests); an empty one restores the system's.
    static void SetClock(std::function<Clock::time_point()> now);

  private:
    struct Stored;
    explicit PlayerInfo(const Stored& s);
    static Stored Build();
};

}  // namespace OrvoPlugin
