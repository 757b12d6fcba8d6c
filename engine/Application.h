#pragma once
// Facts about the running app and the platform, and a few platform services.
#include <functional>
#include <string>
#include <vector>
#include <vector>

namespace engine {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer };

class Application {
public:
    /// The folder for saved data: --data-dir, else $XDG_DATA_HOME/kestrun, else ~/.local/share/kestrun.
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    /// Read-only packaged data (the resources folder): the first that holds the level file of
    /// resources/ beside the binary, <prefix>/share/kestrun for a binary in <prefix>/bin, the
    /// source tree of the build, and the install prefix's share/kestrun.
    static const std::string& dataPath();
    static void SetDataPath(std::string path);
    /// Build-time generated art and sound, looked for the same way (generated/ beside the binary,
    /// share/kestrun/generated, the build's folder, the install prefix's).
    static const std::string& generatedPath();
    /// The folder of the running binary ("" when unknown).
    static std::string ExecutableFolder();
    /// The first candidate folder that holds `marker` (a relative file path); the last candidate
    /// when none does, so messages name a place.
    static std::string FindDataFolder(const std::vector<std::string>& candidates, const std::string& marker);
    static void SetGeneratedPath(std::string path);

    /// On in the Debug configuration; tests may switch it.
    static bool isDebugBuild();
    static void SetDebugBuild(bool value);

    static std::string productName() { return "Kestrun"; }
    static std::string identifier() { return "io.kestrun.game"; }
    static std::string version();
    /// Replaces the running version for this run (tests of an app update); "" restores the real one.
    static void SetVersion(std::string version);
    /// The system language as an English name ("English", "French", ...): the override when one
    /// is set, else from the locale (LC_ALL, LC_MESSAGES, LANG; the first one set decides).
    static std::string systemLanguage();
    /// Overrides the system language for this run ("" goes back to the locale).
    static void SetSystemLanguage(std::string name);
    /// The platform's language names, as systemLanguage spells them.
    static const std::vector<std::string>& SystemLanguageNames();
    /// Maps a locale text such as "fr_FR.UTF-8" to its language name; "Unknown" when unknown.
    static std::string LanguageFromLocale(const std::string& locale);
    static RuntimePlatform platform();
    static bool isMobilePlatform();

    /// Asks the frame loop to end after the current frame.
    static void Quit();

    /// Opens an address with the system. Only addresses that pass IsOpenableUrl
    /// (engine/net/UrlGuard.h) reach the handler; the others are refused with a warning. The
    /// platform layer installs the handler; without one the request is only logged.
    static void OpenURL(const std::string& url);
    static void SetOpenURLHandler(std::function<void(const std::string&)> handler);

    /// Back to start-of-run values (paths are kept: the app sets them before every start; the
    /// version set by SetVersion is kept too, so a test can start the "updated" app).
    static void ResetRunState();
};

}  // namespace engine
