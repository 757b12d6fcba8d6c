// promo-server: the promotion back end on this machine, for development and for `make promo`.
//
//   promo-server [--content DIR] [--bundles DIR] [--videos DIR] [--out DIR] [--http-port N]
//                [--https-port N] [--no-https] [--fault FAULT] [--settings FILE]
//
// Serves DIR (default resources/promo), the bundles of --bundles under /bundles/ and the clips of
// --videos under /videos/, on 127.0.0.1 over HTTP and HTTPS with a certificate it makes for itself,
// writes uploads under --out (default promo-out), and with --settings writes a settings file that
// points the game at it (addresses and the extra trusted authority). Runs until
// interrupted (Ctrl-C, SIGTERM) or until its standard input closes when --until-stdin-closes is given.
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "engine/FileUtil.h"
#include "tools/promo-server/PromoServer.h"

namespace {

// A signal handler can do little more than store to a flag of this kind, so OnSignal only sets it;
// the wait loop in main looks at it every 100 ms and does the real stopping.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

// With a reason, the text goes to stderr and the exit code is 2; asked for with --help, it goes to
// stdout with 0. Failures after the arguments are read exit with 1 instead.
int Usage(const char* why) {
    if (why) std::fprintf(stderr, "promo-server: %s\n", why);
    std::fputs(
        "usage: promo-server [--content DIR] [--bundles DIR] [--videos DIR] [--out DIR] [--http-port N]\n"
        "                    [--https-port N] [--no-https] [--fault FAULT] [--settings FILE]\n"
        "                    [--until-stdin-closes]\n"
        "  --videos DIR: generated promo clips, served under /videos/\n"
        "  FAULT: none, slow:MS, status:CODE, garbage, big:BYTES, bigchunked:BYTES, drop\n",
        why ? stderr : stdout);
    return why ? 2 : 0;
}

// Accepts 0 to 65535, where 0 asks for a free port. Trailing text is refused: for "80a" the parse
// stops at the "a", so *end is not zero. The port is left alone on failure.
bool ParsePort(const char* text, int& port) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || *end || v < 0 || v > 65535) return false;
    port = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    promo::PromoServerOptions options;
    options.contentDir = "resources/promo";
    options.outputDir = "promo-out";
    std::string settingsFile;
    std::optional<promo::Fault> fault;
    bool untilStdinCloses = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i onto the value, so the loop does not take it for an option; null when the option
        // came last.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--help" || a == "-h") return Usage(nullptr);
        if (a == "--no-https") {
            options.https = false;
        } else if (a == "--until-stdin-closes") {
            untilStdinCloses = true;
        } else if (a == "--content" || a == "--bundles" || a == "--videos" || a == "--out" ||
                   a == "--settings" || a == "--fault" || a == "--http-port" || a == "--https-port") {
            const char* v = next();
            if (!v) return Usage((a + " needs a value").c_str());
            if (a == "--content") options.contentDir = v;
            if (a == "--bundles") options.bundlesDir = v;
            if (a == "--videos") options.videoDir = v;
            if (a == "--out") options.outputDir = v;
            if (a == "--settings") settingsFile = v;
            // The assignment inside the test keeps the parsed fault until there is a server to
            // give it to.
            if (a == "--fault" && !(fault = promo::Fault::Parse(v))) return Usage("unknown fault");
            if (a == "--http-port" && !ParsePort(v, options.httpPort)) return Usage("bad port");
            if (a == "--https-port" && !ParsePort(v, options.httpsPort)) return Usage("bad port");
        } else {
            return Usage(("unknown option " + a).c_str());
        }
    }
    std::error_code ec;
    // The error_code overload makes a missing path plain false instead of an exception.
    if (!std::filesystem::is_directory(options.contentDir, ec))
        return std::fprintf(stderr, "promo-server: no content folder '%s'\n", options.contentDir.c_str()), 1;
    // An empty name means the route was not asked for, so only a folder that was given is checked.
    if (!options.bundlesDir.empty() && !std::filesystem::is_directory(options.bundlesDir, ec))
        return std::fprintf(stderr, "promo-server: no bundles folder '%s'\n", options.bundlesDir.c_str()), 1;
    if (!options.videoDir.empty() && !std::filesystem::is_directory(options.videoDir, ec))
        return std::fprintf(stderr, "promo-server: no video folder '%s'\n", options.videoDir.c_str()), 1;
    // Created only after the input folders pass, so a mistyped one leaves no new output folder
    // behind.
    if (!engine::EnsureDirectory(options.outputDir))
        return std::fprintf(stderr, "promo-server: cannot create '%s'\n", options.outputDir.c_str()), 1;

    promo::PromoServer server(options);
    std::string why;
    // The addresses are read only after this, since a port of 0 becomes a real number when the
    // server binds. A failed start also leaves before the settings file is written.
    if (!server.Start(&why)) return std::fprintf(stderr, "promo-server: %s\n", why.c_str()), 1;
    // Set before the settings file and the printed addresses appear, so whoever waits for either
    // meets the fault from the first request.
    if (fault) server.SetFault(*fault);

    std::string base = options.https ? server.httpsUrl() : server.httpUrl();
    if (!settingsFile.empty()) {
        nlohmann::ordered_json s;
        s["SERVER_URL"] = base;
        s["XML_URL"] = base + "/xmlForThumbs/Kestrun_Android.xml";
        s["VERSION_URL"] = base + "/versionInfo/Kestrun_Android.txt";
        s["VIDEO_XML_URL"] = base + "/xmlForThumbs/Kestrun_AndroidVideo.xml";
        s["FEEDBACK_URL"] = base + "/feedback/pp_feedback.php";
        s["ANALYTICS_COLLECTOR_URL"] = base + "/collect";
        // Made absolute because the reader of the settings may run in another working directory.
        if (options.https)
            s["WEB_EXTRA_CA_FILE"] = std::filesystem::absolute(server.authorityFile()).string();
        if (!engine::WriteFileDurably(settingsFile, s.dump(2) + "\n"))
            return std::fprintf(stderr, "promo-server: cannot write '%s'\n", settingsFile.c_str()), 1;
    }
    std::printf("promo-server: serving %s\n  http:  %s\n", options.contentDir.c_str(),
                server.httpUrl().c_str());
    if (options.https)
        std::printf("  https: %s (authority %s)\n", server.httpsUrl().c_str(),
                    server.authorityFile().c_str());
    std::printf("  uploads under %s\n", options.outputDir.c_str());
    if (!settingsFile.empty()) std::printf("  settings for the game: %s\n", settingsFile.c_str());
    // Output to a pipe is buffered in full, so without this a parent process would not see the
    // addresses while the program waits.
    std::fflush(stdout);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (untilStdinCloses) {
        // The read blocks, so it needs its own thread. It is detached because it may still be
        // blocked when a signal ends main, and a join would then hang.
        std::thread([] {
            char buf[256];
            // The input itself is thrown away; end of file (0) and an error (negative) both end
            // the loop and ask for the stop.
            while (::read(0, buf, sizeof buf) > 0) {
            }
            g_stop = 1;
        }).detach();
    }
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
    return 0;
}
