#pragma once
// Facts about the running app and the platform, and a few platform services.
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer };

/// What the app tells the engine about itself before it creates the Engine
/// (Application::SetProduct). The engine uses these facts and names no product of its own; the
/// defaults serve engine-only runs (tests, small tools).
struct ProductInfo {
    /// Shown to players (dialog titles, the feedback form) and sent in the web user agent.
    std::string name = "Game";
    /// The package identifier: store pages, the app-specific device identifier.
    std::string identifier = "org.example.game";
    /// The folder name of the app's data: $XDG_DATA_HOME/<name> for saves, <prefix>/share/<name>
    /// for the installed packaged data.
    std::string dataFolderName = "game";
    /// The title of the window the frame loop opens.
    std::string windowTitle = "Game";
    /// A file, relative to the packaged data folder, that tells that folder from other candidates;
    /// "" takes the first candidate folder that exists.
    std::string dataMarker;
};

class Application {
  public:
    /// The product facts the app set (defaults until it does). Kept across ResetRunState: the
    /// app sets them at every start.
    static const ProductInfo& product();
    static void SetProduct(ProductInfo info);

    /// The folder for saved data: the one set (the app's --data-dir), else
    /// $XDG_DATA_HOME/<dataFolderName>, else ~/.local/share/<dataFolderName>.
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    /// Read-only packaged data (the resources folder): the first that holds the product's
    /// dataMarker of resources/ beside the binary, <prefix>/share/<dataFolderName> for a binary in
    /// <prefix>/bin, the source tree of the build, and the install prefix's share/<dataFolderName>.
    static const std::string& dataPath();
    static void SetDataPath(std::string path);
    /// Build-time generated art and sound, looked for the same way (generated/ beside the binary,
    /// share/<dataFolderName>/generated, the build's folder, the install prefix's).
    static const std::string& generatedPath();
    /// The folder of the running binary ("" when unknown).
    static std::string ExecutableFolder();
    /// The first candidate folder that holds `marker` (a relative file path; "" any folder that
    /// exists); the last candidate when none does, so messages name a place.
    static std::string FindDataFolder(const std::vector<std::string>& candidates, const std::string& marker);
    static void SetGeneratedPath(std::string path);

    /// On in the Debug configuration; tests may switch it.
    static bool isDebugBuild();
    static void SetDebugBuild(bool value);

    static std::string productName() { return product().name; }
    static std::string identifier() { return product().identifier; }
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
