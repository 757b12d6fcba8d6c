// Device facts: reachability from the network interfaces and the forced answer, and the
// app-specific device identifier.
#include "engine/platform/SystemInfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "support/TempDir.h"

using namespace engine;
using Interface = SystemInfo::Interface;

// The flags after each interface name read, from the rows below, as up, loopback and has an
// address. An interface counts only when it is up, is not loopback and has an address. Among those
// that count, a local network wins over a modem even if the modem is listed first, as ppp0 is
// before wlan0.
TEST(SystemInfo, ReachabilityFollowsTheInterfacesThatAreUpWithAnAddress) {
    struct Case {
        const char* name;
        std::vector<Interface> interfaces;
        NetworkReachability expected;
    };
    std::vector<Case> cases = {
        {"nothing", {}, NetworkReachability::NotReachable},
        {"loopback only", {{"lo", true, true, true}}, NetworkReachability::NotReachable},
        {"ethernet down",
         {{"lo", true, true, true}, {"eth0", false, false, true}},
         NetworkReachability::NotReachable},
        {"ethernet without address", {{"eth0", true, false, false}}, NetworkReachability::NotReachable},
        {"ethernet",
         {{"lo", true, true, true}, {"eth0", true, false, true}},
         NetworkReachability::ReachableViaLocalAreaNetwork},
        {"modem only", {{"wwan0", true, false, true}}, NetworkReachability::ReachableViaCarrierDataNetwork},
        {"modem and wifi",
         {{"ppp0", true, false, true}, {"wlan0", true, false, true}},
         NetworkReachability::ReachableViaLocalAreaNetwork},
    };
    for (auto& c : cases) EXPECT_EQ(SystemInfo::ReachabilityOf(c.interfaces), c.expected) << c.name;
}

TEST(SystemInfo, ForcedReachabilityHoldsUntilTheNextAppStart) {
    {
        // The inner scope ends this engine before the next one is built, which is what stands in
        // for an app restart.
        Engine engine;
        SystemInfo::ForceInternetReachability(NetworkReachability::NotReachable);
        EXPECT_EQ(SystemInfo::internetReachability(), NetworkReachability::NotReachable);
        // The carrier answer is forced last because it is the one value the check after the
        // restart can tell from this machine's real state.
        SystemInfo::ForceInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
        EXPECT_EQ(SystemInfo::internetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    }
    Engine next;  // a new app start asks the system again (this machine has no modem)
    EXPECT_NE(SystemInfo::internetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
}

TEST(SystemInfo, DeviceIdentifierIsAppSpecificAndHidesTheMachineId) {
    const std::string machine = "4c4c4544003510808052b4c04f4d4d32";
    // The newline stands for the one a machine id file ends with; the bare id must give the same
    // result below.
    std::string id = SystemInfo::AppSpecificId(machine + "\n", "io.kestrun.game");
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    EXPECT_NE(id, machine);
    EXPECT_EQ(id, SystemInfo::AppSpecificId(machine, "io.kestrun.game"));  // stable, blanks ignored
    EXPECT_NE(id, SystemInfo::AppSpecificId(machine, "io.kestrun.other"));
    EXPECT_NE(id, SystemInfo::AppSpecificId("5c4c4544003510808052b4c04f4d4d32", "io.kestrun.game"));
    // An id that is blank after trimming gives "n/a" and not an identifier made from nothing,
    // which devices without an id would share.
    EXPECT_EQ(SystemInfo::AppSpecificId(" \n", "io.kestrun.game"), "n/a");

    testsupport::TempDir dir;
    // The unnamed stream closes at the end of this statement, so the content is on disk before the
    // identifier is read.
    std::ofstream(dir.file("machine-id")) << machine << "\n";
    SystemInfo::SetMachineIdPath(dir.file("machine-id"));
    // Keyed with the package identifier of the running app.
    const ProductInfo before = Application::product();
    ProductInfo app;
    app.identifier = "io.kestrun.game";
    Application::SetProduct(app);
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);
    // A changed product must show in the next read, so an identifier kept from the first read
    // would fail here.
    app.identifier = "io.kestrun.other";
    Application::SetProduct(app);
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), SystemInfo::AppSpecificId(machine, "io.kestrun.other"));
    // The product is set through a static call and would outlast this test, so the saved one goes
    // back.
    Application::SetProduct(before);
    SystemInfo::SetMachineIdPath(dir.file("missing"));
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), "n/a");
    SystemInfo::SetMachineIdPath("");
}
