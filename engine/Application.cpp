/*
 * Keeps process-wide facts about the app in file-level variables and answers from them: product,
 * folders, version, language and build kind. A folder is worked out on the first request and
 * cached, where an empty string means not yet known. A flag beside each folder records that the
 * app chose it, so SetProduct drops only the ones found here. Nothing is locked, and the folder
 * getters return references to these variables, so a later setter changes what an earlier caller
 * still holds.
 */
#include "engine/Application.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <map>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/net/UrlGuard.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
ProductInfo g_product;
// A path set by the app stays; one found from the product's facts is found again after SetProduct.
std::string g_dataDir;
std::string g_resources;
std::string g_generated;
bool g_dataDirSet = false;
bool g_resourcesSet = false;
bool g_generatedSet = false;
#ifdef KESTRUN_DEVELOPMENT_BUILD
bool g_debugBuild = true;
#else
bool g_debugBuild = false;
#endif
std::function<void(const std::string&)> g_openUrl;
std::string g_version;
std::string g_language;

// Several codes may share one name (nb and no, sr and hr), so a name does not lead back to a
// single code.
const std::map<std::string, std::string>& LanguageCodes() {
    static const std::map<std::string, std::string> names = {
        {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},    {"be", "Belarusian"},
        {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"zh", "Chinese"},   {"cs", "Czech"},
        {"da", "Danish"},        {"nl", "Dutch"},         {"en", "English"},   {"et", "Estonian"},
        {"fo", "Faroese"},       {"fi", "Finnish"},       {"fr", "French"},    {"de", "German"},
        {"el", "Greek"},         {"he", "Hebrew"},        {"hu", "Hungarian"}, {"is", "Icelandic"},
        {"id", "Indonesian"},    {"it", "Italian"},       {"ja", "Japanese"},  {"ko", "Korean"},
        {"lv", "Latvian"},       {"lt", "Lithuanian"},    {"nb", "Norwegian"}, {"no", "Norwegian"},
        {"pl", "Polish"},        {"pt", "Portuguese"},    {"ro", "Romanian"},  {"ru", "Russian"},
        {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"sk", "Slovak"},    {"sl", "Slovenian"},
        {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},      {"tr", "Turkish"},
        {"uk", "Ukrainian"},     {"vi", "Vietnamese"},    {"hi", "Hindi"}};
    return names;
}

// A variable that is set but empty counts as unset. With HOME=/home/u and the folder name "game"
// the result is /home/u/.local/share/game; with neither variable it is ./game-data, relative to
// the working directory.
std::string DefaultDataDir() {
    const std::string& name = g_product.dataFolderName;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/" + name;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/" + name;
    return "./" + name + "-data";
}
}  // namespace

const ProductInfo& Application::product() {
    return g_product;
}
void Application::SetProduct(ProductInfo info) {
    g_product = std::move(info);
    // The folder name and the marker feed the search, so results found with the old facts would be
    // stale. The next getter call searches again.
    if (!g_dataDirSet) g_dataDir.clear();
    if (!g_resourcesSet) g_resources.clear();
    if (!g_generatedSet) g_generated.clear();
}

const std::string& Application::persistentDataPath() {
    if (g_dataDir.empty()) g_dataDir = DefaultDataDir();
    return g_dataDir;
}
void Application::SetPersistentDataPath(std::string path) {
    g_dataDir = std::move(path);
    // An empty path withdraws the app's choice, and the next persistentDataPath call derives the
    // default.
    g_dataDirSet = !g_dataDir.empty();
}

std::string Application::ExecutableFolder() {
    std::error_code ec;
    // Where /proc is absent the link cannot be read; the error code form then gives "" instead of
    // throwing, and Candidates leaves out the folders relative to the binary.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string Application::FindDataFolder(const std::vector<std::string>& candidates,
                                        const std::string& marker) {
    for (const std::string& c : candidates) {
        // An empty candidate joined with the marker would be looked up in the working directory
        // and could match by accident.
        if (c.empty()) continue;
        std::error_code ec;
        if (marker.empty() ? fs::is_directory(c, ec) : fs::is_regular_file(fs::path(c) / marker, ec))
            return c;
    }
    return candidates.empty() ? std::string() : candidates.back();
}

namespace {
std::string Join(const fs::path& folder, const char* sub) {
    // Appending an empty part would leave a trailing slash, hence the test. The path is tidied as
    // text only: /opt/x/bin/../share/game becomes /opt/x/share/game without touching the disk.
    return (*sub ? folder / sub : folder).lexically_normal().string();
}

// Packaged data is looked for beside the binary (a moved or unpacked build), in the install
// layout relative to the binary (<prefix>/bin/<binary> with <prefix>/share/<dataFolderName>), in
// the source tree of a development build, and in the prefix the build was configured to install to.
std::vector<std::string> Candidates(const char* beside, const char* inShare, const std::string& built) {
    std::vector<std::string> out;
    const std::string exe = Application::ExecutableFolder();
    const std::string& name = g_product.dataFolderName;
    if (!exe.empty()) {
        out.push_back((fs::path(exe) / beside).string());
        out.push_back(Join(fs::path(exe) / ".." / KESTRUN_INSTALL_DATADIR_NAME / name, inShare));
    }
    out.push_back(built);
    // The order is the priority, and this last entry is also what FindDataFolder returns when no
    // candidate matches.
    out.push_back(Join(fs::path(KESTRUN_INSTALL_DATADIR) / name, inShare));
    return out;
}
}  // namespace

const std::string& Application::dataPath() {
    // The last-resort folder is cached like a real find, so data that appears there or elsewhere
    // later is not searched for again until the cached path is cleared.
    if (g_resources.empty())
        g_resources = FindDataFolder(Candidates("resources", "", KESTRUN_RESOURCE_DIR), g_product.dataMarker);
    return g_resources;
}
void Application::SetDataPath(std::string path) {
    g_resources = std::move(path);
    g_resourcesSet = !g_resources.empty();
}

const std::string& Application::generatedPath() {
    // The marker is fixed here, unlike the product's dataMarker: a generated folder without this
    // manifest is passed over.
    if (g_generated.empty())
        g_generated = FindDataFolder(Candidates("generated", "generated", KESTRUN_GENERATED_DIR),
                                     "sprites/manifest.json");
    return g_generated;
}
void Application::SetGeneratedPath(std::string path) {
    g_generated = std::move(path);
    g_generatedSet = !g_generated.empty();
}

bool Application::isDebugBuild() {
    return g_debugBuild;
}
void Application::SetDebugBuild(bool value) {
    g_debugBuild = value;
}

std::string Application::version() {
    return g_version.empty() ? std::string(KESTRUN_VERSION) : g_version;
}
void Application::SetVersion(std::string version) {
    g_version = std::move(version);
}

// Only the part before the first separator counts, in lower case: "pt_BR.UTF-8" gives "pt" and so
// "Portuguese". An empty text matches no code and gives "Unknown".
std::string Application::LanguageFromLocale(const std::string& locale) {
    const auto& names = LanguageCodes();
    std::string code;
    for (char ch : locale) {
        if (ch == '_' || ch == '.' || ch == '@' || ch == '-') break;
        // The cast to unsigned char matters because tolower is undefined for negative values other
        // than EOF, which bytes above 127 can be.
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    // "C.UTF-8" and "POSIX" name no language, so they count as English and not as unknown.
    if (code == "c" || code == "posix") return "English";
    auto it = names.find(code);
    return it == names.end() ? "Unknown" : it->second;
}

std::string Application::systemLanguage() {
    if (!g_language.empty()) return g_language;
    // The first non-empty variable decides even when its language is unknown: LC_ALL=xx with
    // LANG=fr_FR gives "Unknown", not "French".
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return LanguageFromLocale(v);
    return "English";
}

void Application::SetSystemLanguage(std::string name) {
    g_language = std::move(name);
}

const std::vector<std::string>& Application::SystemLanguageNames() {
    // Built once, on the first call. The map is ordered by code, so equal names need not be
    // neighbours; each name is looked up before it is added, and the list is sorted afterwards.
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        for (const auto& [code, name] : LanguageCodes())
            if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
        std::sort(out.begin(), out.end());
        return out;
    }();
    return list;
}

// Decided when compiling; a target that is not Android, Windows or Apple counts as Linux.
RuntimePlatform Application::platform() {
#if defined(__ANDROID__)
    return RuntimePlatform::Android;
#elif defined(_WIN32)
    return RuntimePlatform::WindowsPlayer;
#elif defined(__APPLE__)
    return RuntimePlatform::OSXPlayer;
#else
    return RuntimePlatform::LinuxPlayer;
#endif
}

bool Application::isMobilePlatform() {
    auto p = platform();
    return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}

void Application::Quit() {
    // Without a current engine there is nothing to end, and the call does nothing.
    if (Engine* e = Engine::CurrentOrNull()) e->RequestQuit();
}

void Application::OpenURL(const std::string& url) {
    // The guard sits here rather than in a handler, so no handler (the platform's, a test's) ever
    // sees an address that must not reach the system.
    if (!IsOpenableUrl(url)) {
        Debug::LogWarning("OpenURL refused '" + UrlForLog(url) +
                          "': only http, https and market addresses are opened");
        return;
    }
    if (g_openUrl) {
        g_openUrl(url);
    } else {
        Debug::Log("OpenURL (no handler): " + url);
    }
}

// An empty function removes the handler, after which accepted addresses are only logged.
void Application::SetOpenURLHandler(std::function<void(const std::string&)> handler) {
    g_openUrl = std::move(handler);
}

// The address handler and the product facts also survive; only the language override and the debug
// switch go back.
void Application::ResetRunState() {
    g_language.clear();
#ifdef KESTRUN_DEVELOPMENT_BUILD
    g_debugBuild = true;
#else
    g_debugBuild = false;
#endif
}

}  // namespace engine
