#pragma once
// Small web and storage services of the plug-in: a plain GET, a three-level fetch of a data file
// (the device's cache, then the server, then the copy packaged with the app), saves into the
// persistent data folder and a connectivity probe.
//
// Every routine runs on the service hub's component, so it survives scene loads; callbacks come on
// the main thread. A request handed to a callback lives only for the duration of the call.
//
// Paths "in storage" are relative to the persistent data folder (and, for the packaged copy, to
// the packaged data folder). A path that is empty, absolute or climbs out with ".." is refused
// with a log line: a save writes nothing and a fetch calls back with nothing. Saves create missing
// folders inside the data folder and replace files durably (temporary file, flush, rename).
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/Routine.h"
#include "engine/net/WebRequest.h"

namespace OrvoPlugin {

class Utilities {
  public:
    /// Receives the finished request, or nullptr for "nothing" (a fetch in which every level failed).
    using RequestAction = std::function<void(engine::WebRequest*)>;

    /// Runs the routine on the hub's component. Without a live hub nothing runs (logged) and the
    /// handle is empty.
    static engine::RoutineHandle StartRoutine(engine::Routine routine);

    /// Starts the three-level fetch of path on the hub.
    static engine::RoutineHandle GetDataFromCacheOrInternetOrAssets(std::string server, std::string path,
                                                                    RequestAction action);
    /// The three-level fetch, not started: the cached file in the persistent data folder if it
    /// can be read (whatever its age); else, when the internet is reachable, server + "/" + path,
    /// saved under path for the next time; else (or after a failed download) the packaged copy.
    /// action is called exactly once, with nothing when all three failed. A download whose save
    /// fails is still handed to action.
    static engine::Routine GetDataFromCacheOrInternetOrAssetsRoutine(std::string server, std::string path,
                                                                     RequestAction action);

    /// Requests url and calls back with the finished request, success or failure. Not started.
    static engine::Routine GET(std::string url, RequestAction action);
    /// Starts GET(url, action) on the hub.
    static void SendGetRequest(std::string url, RequestAction action);

    /// Writes the bytes (or text) to the file under the persistent data folder, creating or
    /// replacing it.
    static void SaveDataInPersistantStorage(const std::string& pathInStorage,
                                            std::span<const std::uint8_t> data);
    static void SaveTextInPersistantStorage(const std::string& pathInStorage, const std::string& content);

    /// Starts checkInternetConnection(action) on the hub.
    static void CheckInternetConnection(std::function<void(bool)> action);
    /// The probe, not started: requests the three probe addresses of the configuration one after
    /// the other and calls back true at the first that succeeds, false when all three failed.
    static engine::Routine checkInternetConnection(std::function<void(bool)> action);

    /// True for a relative path that stays inside its folder (not empty, not absolute, no "..").
    static bool IsSafeRelativePath(const std::string& path);

  private:
    static bool Save(const std::string& pathInStorage, const std::string& bytes);
};

}  // namespace OrvoPlugin
