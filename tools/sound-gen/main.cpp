// sound-gen: writes every sound effect and the music loop of the game as WAV files.
//   sound-gen OUTPUT_DIR [--verbose]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/sound-gen/SoundGenerator.h"

namespace {

double ToDb(double v) {
    // Zero has no finite logarithm, so silence is shown as -120; 1.0 gives 0 dB and 0.5 about
    // -6.02.
    return v > 0.0 ? 20.0 * std::log10(v) : -120.0;
}

// Peak and RMS are taken over the samples of all channels together, giving one figure of each per
// clip.
void PrintStats(const std::vector<soundgen::AudioClip>& clips, double seconds) {
    for (const soundgen::AudioClip& c : clips) {
        double peak = 0.0;
        double sum = 0.0;
        for (float s : c.samples) {
            peak = std::max(peak, static_cast<double>(std::fabs(s)));
            sum += static_cast<double>(s) * s;
        }
        // An empty clip would otherwise divide zero by zero and print NaN.
        const double rms = c.samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(c.samples.size()));
        std::printf("%-14s %d ch %8.3f s  peak %6.2f dBFS  rms %6.2f dBFS\n", c.name.c_str(), c.channels,
                    c.Seconds(), ToDb(peak), ToDb(rms));
    }
    std::printf("generated in %.2f s\n", seconds);
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--verbose") {
            verbose = true;
        } else if (outDir.empty() && !arg.empty() && arg[0] != '-') {
            // Only the first plain argument is taken as the directory; a second one, an unknown
            // option or an empty string ends in the error below.
            outDir = arg;
        } else {
            std::fprintf(stderr, "sound-gen: unexpected argument '%s'\n", arg.c_str());
            // Exit status 2 means bad arguments, while 1 means that generating or writing the
            // files failed.
            return 2;
        }
    }
    if (outDir.empty()) {
        std::fprintf(stderr, "usage: sound-gen OUTPUT_DIR [--verbose]\n");
        return 2;
    }
    // A steady clock cannot jump when the system time is changed.
    const auto begin = std::chrono::steady_clock::now();
    std::string error;
    std::vector<soundgen::AudioClip> clips;
    if (!soundgen::SoundGenerator::WriteAll(outDir, error, &clips)) {
        std::fprintf(stderr, "sound-gen: %s\n", error.c_str());
        return 1;
    }
    if (verbose) {
        // Taken before the statistics are worked out, so the time covers WriteAll and not the
        // printing.
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        PrintStats(clips, took.count());
    }
    return 0;
}
