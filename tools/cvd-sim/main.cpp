// cvd-sim [--out DIR] FILE.png...
// Writes FILE.protanopia.png, FILE.deuteranopia.png and FILE.tritanopia.png (into DIR when given,
// else beside FILE), each pixel passed through engine::ColourVision::Simulate, and one strip
// FILE.cvd.png with the original and the three side by side. Exit status 1 when a file cannot be
// read or written.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/ColourVision.h"

namespace fs = std::filesystem;
using engine::ColourDeficiency;
using engine::ColourVision;

namespace {

// A lookup per 8-bit channel triple would be 16 M entries; screenshots are small enough to map
// pixel by pixel, with a cache of the last colour (large flat areas).
SDL_Surface* Simulated(SDL_Surface* src, ColourDeficiency d) {
    // The source must already hold four bytes per pixel in RGBA order, as main arranges. The
    // caller owns the returned surface and must free it.
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, src->w, src->h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    Uint32 lastIn = 0, lastOut = 0;
    // Needed because 0 is also the key of a fully transparent black pixel, so lastIn alone cannot
    // show that the cache is still empty.
    bool have = false;
    for (int y = 0; y < src->h; ++y) {
        // Rows are found by pitch, since a surface may pad its rows beyond 4 * w bytes.
        const auto* in = reinterpret_cast<const Uint8*>(src->pixels) + y * src->pitch;
        auto* to = reinterpret_cast<Uint8*>(out->pixels) + y * out->pitch;
        for (int x = 0; x < src->w; ++x) {
            Uint32 key;
            // The key includes alpha, so a cached result can be copied whole, alpha included.
            std::memcpy(&key, in + 4 * x, 4);
            if (!have || key != lastIn) {
                engine::Color c{in[4 * x] / 255.f, in[4 * x + 1] / 255.f, in[4 * x + 2] / 255.f, 1};
                engine::Color s = ColourVision::Simulate(c, d);
                // Adding 0.5 rounds to the nearest step instead of cutting off: 0.5 * 255 + 0.5
                // gives 128. Alpha is taken from the input unchanged.
                Uint8 px[4] = {static_cast<Uint8>(s.r * 255 + 0.5f), static_cast<Uint8>(s.g * 255 + 0.5f),
                               static_cast<Uint8>(s.b * 255 + 0.5f), in[4 * x + 3]};
                std::memcpy(&lastOut, px, 4);
                lastIn = key;
                have = true;
            }
            std::memcpy(to + 4 * x, &lastOut, 4);
        }
    }
    return out;
}

// Prints its own error, so callers only have to record the failed status.
bool Save(SDL_Surface* s, const fs::path& path) {
    if (IMG_SavePNG(s, path.string().c_str()) == 0) return true;
    std::fprintf(stderr, "cvd-sim: cannot write %s: %s\n", path.string().c_str(), IMG_GetError());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    std::string outDir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            outDir = argv[++i];
        } else if (a == "--help" || a == "-h") {
            std::puts("usage: cvd-sim [--out DIR] FILE.png...");
            return 0;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        std::fputs("usage: cvd-sim [--out DIR] FILE.png...\n", stderr);
        return 2;
    }
    if (!outDir.empty()) fs::create_directories(outDir);
    int status = 0;
    for (const std::string& file : files) {
        SDL_Surface* loaded = IMG_Load(file.c_str());
        if (!loaded) {
            // A file that cannot be read sets the exit status, but the remaining files are still
            // processed.
            std::fprintf(stderr, "cvd-sim: cannot read %s: %s\n", file.c_str(), IMG_GetError());
            status = 1;
            continue;
        }
        // Gives Simulated its fixed pixel layout whatever the PNG's format was. The result is a
        // separate surface, so the loaded one can be freed at once.
        SDL_Surface* src = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        // Without an output folder, "a/b.png" gives base "a" and stem "b", so a result is named
        // "a/b.cvd.png". A bare file name has an empty parent, which leaves the results in the
        // current folder.
        fs::path base = outDir.empty() ? fs::path(file).parent_path() : fs::path(outDir);
        std::string stem = fs::path(file).stem().string();
        SDL_Surface* strip =
            SDL_CreateRGBSurfaceWithFormat(0, src->w * 4, src->h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Rect at{0, 0, src->w, src->h};
        // Blending is turned off so that the blit copies alpha as it is instead of mixing
        // translucent pixels with the empty strip.
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(src, nullptr, strip, &at);
        for (ColourDeficiency d : ColourVision::kDeficiencies) {
            SDL_Surface* sim = Simulated(src, d);
            if (!sim) {
                status = 1;
                continue;
            }
            if (!Save(sim, base / (stem + "." + ColourVision::Name(d) + ".png"))) status = 1;
            // Moves one image width to the right: for a 300 px wide source the columns start at 0,
            // 300, 600 and 900.
            at.x += src->w;
            SDL_SetSurfaceBlendMode(sim, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(sim, nullptr, strip, &at);
            SDL_FreeSurface(sim);
        }
        if (!Save(strip, base / (stem + ".cvd.png"))) status = 1;
        SDL_FreeSurface(strip);
        SDL_FreeSurface(src);
    }
    return status;
}
