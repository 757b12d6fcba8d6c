/*
 * Answers questions about the device from system files, the interface list, SDL and the engine's
 * own settings. The graphics name and memory are stored values instead, handed in through
 * SetGraphicsDevice. The forced reachability and the machine identifier's path sit behind one
 * mutex and are copied out under it, so the slower system calls run without the lock. Where a
 * source is missing, the text queries fall back to words such as "PC" or "n/a" and report no
 * error.
 */
#include "engine/platform/SystemInfo.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/socket.h>
#include <sys/utsname.h>

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>

#include "engine/Application.h"
#include "engine/FileUtil.h"
#include "engine/StaticResets.h"
#include "engine/input/Screen.h"

namespace engine {

namespace {
std::mutex g_mutex;
std::optional<NetworkReachability> g_forced;
std::string g_machineIdPath;

std::string Trim(std::string s) {
    // The two ends move inwards until they meet, so a text of blanks gives "".
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// A file that is missing or cannot be read gives "", which callers treat as unknown.
std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    return Trim(line);
}

bool IsModem(const std::string& name) {
    // rfind with position 0 tests only the start of the name: "wwan0" matches, "xwwan0" does not.
    for (const char* prefix : {"wwan", "ppp", "rmnet", "wwp"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

KESTRUN_STATIC_RESET(SystemInfo, [] { SystemInfo::ResetRunState(); });
}  // namespace

const char* ToString(NetworkReachability reachability) {
    switch (reachability) {
        case NetworkReachability::NotReachable:
            return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork:
            return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork:
            return "ReachableViaLocalAreaNetwork";
    }
    // Reached only by a value outside the enumerators; leaving out a default case lets the
    // compiler warn when a new one is not handled.
    return "NotReachable";
}

NetworkReachability SystemInfo::ReachabilityOf(const std::vector<Interface>& interfaces) {
    bool modem = false;
    for (const Interface& i : interfaces) {
        if (!i.up || i.loopback || !i.hasAddress) continue;
        // A usable interface that is no modem decides at once, while a modem is only remembered,
        // so wwan0 and eth0 together give local area network in either order.
        if (!IsModem(i.name)) return NetworkReachability::ReachableViaLocalAreaNetwork;
        modem = true;
    }
    return modem ? NetworkReachability::ReachableViaCarrierDataNetwork : NetworkReachability::NotReachable;
}

NetworkReachability SystemInfo::internetReachability() {
    {
        std::lock_guard lock(g_mutex);
        if (g_forced) return *g_forced;
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    std::vector<Interface> interfaces;
    // The system lists an interface once per address, so one name can occur several times. The
    // entries need no merging, because a single usable one is enough for ReachabilityOf.
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        Interface i;
        i.name = a->ifa_name ? a->ifa_name : "";
        // UP only says the interface is switched on; RUNNING also asks for a working link, which
        // an unplugged cable lacks.
        i.up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
        i.loopback = a->ifa_flags & IFF_LOOPBACK;
        i.hasAddress =
            a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6);
        interfaces.push_back(std::move(i));
    }
    // The names were copied into strings above, so nothing points into the list any more.
    freeifaddrs(list);
    return ReachabilityOf(interfaces);
}

void SystemInfo::ForceInternetReachability(std::optional<NetworkReachability> value) {
    std::lock_guard lock(g_mutex);
    g_forced = value;
}

std::string SystemInfo::deviceModel() {
    std::string vendor = FirstLine("/sys/devices/virtual/dmi/id/sys_vendor");
    std::string product = FirstLine("/sys/devices/virtual/dmi/id/product_name");
    // The outer Trim removes the joining space when either half is empty, so two unknown halves
    // give "" and then "PC".
    std::string model = Trim(vendor + " " + product);
    return model.empty() ? "PC" : model;
}

std::string SystemInfo::operatingSystem() {
    std::string pretty;
    std::ifstream in("/etc/os-release");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            // 12 is the length of "PRETTY_NAME=". The quotes around the value are optional and
            // come off only as a pair.
            pretty = line.substr(12);
            if (pretty.size() >= 2 && pretty.front() == '"' && pretty.back() == '"')
                pretty = pretty.substr(1, pretty.size() - 2);
        }
    }
    utsname u{};
    std::string kernel = uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : "Linux";
    return pretty.empty() ? kernel : pretty + " (" + kernel + ")";
}

std::string SystemInfo::AppSpecificId(const std::string& machineId, const std::string& appId) {
    // The file usually ends in a newline, which would otherwise become part of the key and change
    // the identifier.
    std::string key = Trim(machineId);
    // An empty key would give all machines without an identifier the same value for this app.
    if (key.empty()) return "n/a";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // HMAC returns null on failure, and the length test makes sure that the 16 bytes read below
    // were written.
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(appId.data()), appId.size(), digest, &length) ||
        length < 16)
        return "n/a";
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < 16; ++i) {
        // High half first, with leading zeros kept: byte 0x0a gives "0a", so 16 bytes always make
        // 32 digits.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

void SystemInfo::SetMachineIdPath(std::string path) {
    std::lock_guard lock(g_mutex);
    g_machineIdPath = std::move(path);
}

std::string SystemInfo::deviceUniqueIdentifier() {
    std::string path;
    {
        std::lock_guard lock(g_mutex);
        path = g_machineIdPath;
    }
    std::string id;
    // With the default paths the first file that has more than blanks wins; a path that was set is
    // read alone, without falling back to them.
    if (path.empty()) {
        for (const char* p : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
            if (ReadFile(p, id) && !Trim(id).empty()) break;
    } else {
        ReadFile(path, id);
    }
    return AppSpecificId(id, Application::identifier());
}

std::string SystemInfo::screenOrientation() {
    return Screen::height() >= Screen::width() ? "Portrait" : "LandscapeLeft";
}

std::string SystemInfo::deviceType() {
    return Application::isMobilePlatform() ? "Handheld" : "Desktop";
}

int SystemInfo::systemMemorySize() {
    return std::max(0, SDL_GetSystemRAM());
}

std::string SystemInfo::processorType() {
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);) {
        // The file repeats this line for each logical processor; the first one with a name answers
        // for all.
        if (line.rfind("model name", 0) != 0) continue;
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = Trim(line.substr(colon + 1));
        if (!name.empty()) return name;
    }
    // Reached where the file is missing or names no model; a count of 8 gives "8-core processor".
    return std::to_string(SDL_GetCPUCount()) + "-core processor";
}

namespace {
std::string g_graphicsName = "Unknown";
int g_graphicsMemory = 0;
}  // namespace

std::string SystemInfo::graphicsDeviceName() {
    return g_graphicsName;
}

int SystemInfo::graphicsMemorySize() {
    return g_graphicsMemory;
}

void SystemInfo::SetGraphicsDevice(std::string name, int memoryMegabytes) {
    // An empty name, which Display passes when SDL tells none, goes back to "Unknown".
    g_graphicsName = name.empty() ? "Unknown" : std::move(name);
    g_graphicsMemory = std::max(0, memoryMegabytes);
}

void SystemInfo::ResetRunState() {
    std::lock_guard lock(g_mutex);
    // Only the forced answer is cleared; the machine identifier's path and the graphics values
    // outlast a reset.
    g_forced.reset();
}

}  // namespace engine
