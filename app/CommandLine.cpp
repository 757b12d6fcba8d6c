/*
 * Turns the program's arguments into an Options value, or into one error message that names the
 * bad option. ParseCommandLine walks the arguments once from left to right and hands typed values
 * to the small parsers above it, which check the range and leave their outputs untouched on
 * failure. Nothing here prints, exits or opens a file: Main prints the error or the usage text and
 * picks the exit code, and AppSession finds out later whether a scene or file can be used.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/Application.h"
#include "game/LevelSelector.h"

namespace app {

namespace {
// The whole text must be one decimal number within lo to hi, both included. std::from_chars skips
// no spaces and takes no plus sign, and the pointer check refuses leftovers, so "12", "-3" and
// "007" parse while "", " 12", "+12" and "12x" fail. A number too large for long comes back as an
// error code, not as a wrapped value.
bool ParseInt(const std::string& text, long lo, long hi, long& out) {
    long v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Splits at the first lowercase x: "540x960" gives 540 and 960. In "540x960x2" the second part is
// "960x2", which ParseInt refuses. Both halves are checked before either output is written, so a
// bad height never leaves a new width behind.
bool ParseSize(const std::string& text, int& w, int& h) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    long a, b;
    if (!ParseInt(text.substr(0, x), 64, 8192, a) || !ParseInt(text.substr(x + 1), 64, 8192, b)) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}
// The platform's spelling of a language name given in any case; "" when it is not one.
std::string LanguageName(const std::string& text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for bytes outside ASCII.
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    for (const std::string& name : engine::Application::SystemLanguageNames())
        if (lower(name) == lower(text)) return name;
    return "";
}
}  // namespace

// Built on the first call and kept for the whole run, so callers may hold the reference. The usage
// text and the --dialog error spell these names out again; a new name has to be added in all three
// places.
const std::vector<std::string>& DialogNames() {
    static const std::vector<std::string> names = {"rate-us", "star-rating", "feedback", "parental-gate"};
    return names;
}

// One literal, joined from the adjacent pieces. The defaults shown here are plain text, not read
// from Options, so changing a default such as 540x960 means editing both.
std::string UsageText() {
    return "Usage: kestrun [options]\n"
           "\n"
           "  --data-dir DIR        folder for saved progress and logs\n"
           "                        (default $XDG_DATA_HOME/kestrun or ~/.local/share/kestrun)\n"
           "  --config FILE         settings file (default settings.json in the data folder)\n"
           "  --size WxH            window size in pixels (default 540x960)\n"
           "  --headless            no window and no sound; fixed 1/60 s frames\n"
           "  --offline             behave as a device without internet (no web request is made\n"
           "                        where the game checks the connection first)\n"
           "  --frames N            quit after N frames\n"
           "  --scene NAME          start in this scene instead of the home screen\n"
           "  --level N             the level to open (with --scene PlayScene)\n"
           "  --level-pack FILE     play the first level of a level pack (a bundle of scenes)\n"
           "  --script FILE         replay an input script\n"
           "  --record FILE         record the session's input as a script\n"
           "  --screenshot FILE     save the last frame as PNG before quitting\n"
           "  --overlay             show the diagnostics overlay (F3 switches it)\n"
           "  --log-level LEVEL     debug, info, warning or error (default info)\n"
           "  --language NAME       play in this language (English, French, German, ...)\n"
           "                        instead of the system locale's\n"
           "  --dialog NAME         open a dialog over the home screen: rate-us, star-rating,\n"
           "                        feedback or parental-gate\n"
           "  --more-apps-strip     show the more-apps strip of three icons on the home screen\n"
           "                        (once the feed has loaded; no screen of the game shows it)\n"
           "  --seed N              seed the random generator (bursts, shakes, ad fill); headless\n"
           "                        runs use a fixed seed unless given, so replays repeat exactly\n"
           "  --version             print the version and exit\n"
           "  --help                print this text and exit\n";
}

// Expects the arguments without the program name. The first error ends the parse, and the options
// read up to then stay in the result beside it. A repeated option overwrites the earlier one:
// "--level 2 --level 5" gives 5.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves i onto it, so the loop's own step then
        // goes past it. Empty values are refused because an empty string in Options means the
        // option was not given.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                r.error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        // Parsing goes on after --help and --version, so a bad option further along still yields
        // an error, which Main checks before either flag.
        if (a == "--help" || a == "-h") {
            o.showHelp = true;
        } else if (a == "--version") {
            o.showVersion = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--overlay") {
            o.overlay = true;
        } else if (a == "--more-apps-strip") {
            o.moreAppsStrip = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return r;
        } else if (a == "--config") {
            if (!value(o.configFile)) return r;
        } else if (a == "--scene") {
            if (!value(o.scene)) return r;
        } else if (a == "--level-pack") {
            if (!value(o.levelPack)) return r;
        } else if (a == "--script") {
            if (!value(o.scriptFile)) return r;
        } else if (a == "--record") {
            if (!value(o.recordFile)) return r;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return r;
        } else if (a == "--size") {
            if (!value(v)) return r;
            if (!ParseSize(v, o.width, o.height)) {
                r.error = "bad --size '" + v + "': expected WxH, e.g. 540x960 (64 to 8192 each)";
                return r;
            }
        } else if (a == "--frames") {
            if (!value(v)) return r;
            // The lower bound of 0 keeps the default of -1, meaning no --frames was given, from
            // being typed in.
            if (!ParseInt(v, 0, 100000000, o.frames)) {
                r.error = "bad --frames '" + v + "': expected a whole number of frames";
                return r;
            }
        } else if (a == "--seed") {
            if (!value(v)) return r;
            long n;
            if (!ParseInt(v, 0, 4294967295L, n)) {
                r.error = "bad --seed '" + v + "': expected a whole number from 0 to 4294967295";
                return r;
            }
            // The range check makes this cast lossless where unsigned has 32 bits. A seed of 0
            // still counts as given, since AppSession tests whether the optional holds a value,
            // not whether it is nonzero.
            o.seed = static_cast<unsigned>(n);
        } else if (a == "--level") {
            if (!value(v)) return r;
            long n;
            // Starts at 1 because 0 in Options stands for no level given.
            if (!ParseInt(v, 1, LevelSelector::numberOfLevels, n)) {
                r.error = "bad --level '" + v + "': expected a level number from 1 to " +
                          std::to_string(LevelSelector::numberOfLevels);
                return r;
            }
            o.level = static_cast<int>(n);
        } else if (a == "--language") {
            if (!value(v)) return r;
            o.language = LanguageName(v);
            if (o.language.empty()) {
                r.error =
                    "bad --language '" + v + "': expected a language name such as English, French or German";
                return r;
            }
        } else if (a == "--dialog") {
            if (!value(v)) return r;
            // Compared exactly, unlike --language: "Rate-Us" is refused.
            if (std::find(DialogNames().begin(), DialogNames().end(), v) == DialogNames().end()) {
                r.error =
                    "bad --dialog '" + v + "': expected rate-us, star-rating, feedback or parental-gate";
                return r;
            }
            o.dialog = v;
        } else if (a == "--log-level") {
            if (!value(v)) return r;
            if (!engine::ParseLogLevel(v, o.logLevel)) {
                r.error = "bad --log-level '" + v + "': expected debug, info, warning or error";
                return r;
            }
        } else {
            // Words without dashes end up here too, as does "--size=540x960", since a value has to
            // be an argument of its own.
            r.error = "unknown option '" + a + "' (see --help)";
            return r;
        }
    }
    return r;
}

}  // namespace app
