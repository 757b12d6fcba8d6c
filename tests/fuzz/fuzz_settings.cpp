// A settings file of any content: applied or refused, never thrown out of.
#include <cstddef>
#include <cstdint>

#include "plugin/OrvoPluginConfig.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLogs();
    OrvoPlugin::OrvoPluginConfig::ApplySettings(fuzz::Text(data, size), "fuzz");
    // Whatever was taken is a usable address.
    const std::string& server = OrvoPlugin::OrvoPluginConfig::SERVER_URL();
    fuzz::Require(server.rfind("http://", 0) == 0 || server.rfind("https://", 0) == 0,
                  "the server is a web address");
    OrvoPlugin::OrvoPluginConfig::ResetToDefaults();
    return 0;
}
