#pragma once
// Facts about the device the app runs on: model, operating system, an app-specific device
// identifier, the screen's orientation and whether the internet can be reached.
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

/// "NotReachable", "ReachableViaCarrierDataNetwork", "ReachableViaLocalAreaNetwork".
const char* ToString(NetworkReachability reachability);

class SystemInfo {
  public:
    /// How the device reaches the internet right now. On the desktop: an interface that is up,
    /// is not the loopback and has an address counts as local area network, unless every such
    /// interface is a mobile modem (wwan*, ppp*, rmnet*, wwp*), which counts as carrier. The
    /// forced value (--offline, a setting, tests) wins for the whole run.
    static NetworkReachability internetReachability();
    /// Forces the answer; nullopt goes back to asking the system. Every app start clears it.
    static void ForceInternetReachability(std::optional<NetworkReachability> value);

    /// One network interface as the system lists it.
    struct Interface {
        std::string name;
        bool up = false;
        bool loopback = false;
        bool hasAddress = false;  // an IPv4 or IPv6 address
    };
    /// The reachability a set of interfaces gives (the rule above).
    static NetworkReachability ReachabilityOf(const std::vector<Interface>& interfaces);

    /// The device model, e.g. "LENOVO 20XW" (the firmware's vendor and product), "PC" when unknown.
    static std::string deviceModel();
    /// Operating system name and version, e.g. "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-18-amd64)".
    static std::string operatingSystem();
    /// A device identifier of this app only: the first 128 bits of HMAC-SHA256 keyed with the
    /// machine's identifier (/etc/machine-id) over the package identifier, as 32 lower-case hex
    /// digits. Other apps on the same machine get other values and the machine's own identifier
    /// cannot be recovered from it. "n/a" when the machine has no identifier.
    static std::string deviceUniqueIdentifier();
    /// The same derivation for a given machine identifier (its text, surrounding blanks ignored).
    static std::string AppSpecificId(const std::string& machineId, const std::string& appId);
    /// Where the machine identifier is read (tests point it elsewhere); empty restores the default.
    static void SetMachineIdPath(std::string path);

    /// "Portrait" when the screen is at least as tall as it is wide, else "LandscapeLeft".
    static std::string screenOrientation();

    /// The platform's name for the kind of device: "Handheld" on phones and tablets, else "Desktop".
    static std::string deviceType();
    /// The system memory in megabytes (0 when unknown).
    static int systemMemorySize();
    /// The processor as the system names it ("AMD Ryzen 7 5800U with Radeon Graphics"), with the
    /// core count when no name is known.
    static std::string processorType();
    /// The graphics device the app draws with (the renderer's name once a display has opened;
    /// "Unknown" before) and its memory in megabytes (0 where the platform does not tell).
    static std::string graphicsDeviceName();
    static int graphicsMemorySize();
    /// Set by the display when it opens its renderer.
    static void SetGraphicsDevice(std::string name, int memoryMegabytes);

    /// Back to start-of-run values (clears the forced reachability).
    static void ResetRunState();
};

}  // namespace engine
