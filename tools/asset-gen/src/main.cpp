// asset-gen: paints every sprite of the game from code and writes them with their manifest.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "AppIcon.h"
#include "ContactSheet.h"
#include "Generator.h"
#include "PromoArt.h"

namespace {

void Usage() {
    std::fprintf(
        stderr,
        "usage: asset-gen --out DIR [--sheet FILE.png] [--preview FILE.png] [--icons DIR] [--promo DIR]\n"
        "  --out DIR        write DIR/<name>.png for every sprite and DIR/manifest.json\n"
        "  --sheet FILE     also write a contact sheet of all sprites\n"
        "  --preview FILE   also write a mock play screen built from the sprites\n"
        "  --icons DIR      also write the app icon as DIR/<n>x<n>/apps/io.kestrun.game.png\n"
        "  --promo DIR      also write the promotion server's thumbnails and icons into DIR\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, sheet, preview, icons, promo;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument whatever it looks like and advances i, so the loop does not read
        // the value as an option. For example, "--out --sheet" stores "--sheet" as the folder. A
        // false return makes the caller exit with status 2, the code for wrong usage.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "asset-gen: %s needs a value\n", arg.c_str());
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (arg == "--out") {
            if (!value(out)) return 2;
        } else if (arg == "--sheet") {
            if (!value(sheet)) return 2;
        } else if (arg == "--preview") {
            if (!value(preview)) return 2;
        } else if (arg == "--icons") {
            if (!value(icons)) return 2;
        } else if (arg == "--promo") {
            if (!value(promo)) return 2;
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "asset-gen: unknown argument '%s'\n", arg.c_str());
            Usage();
            return 2;
        }
    }
    // An explicitly empty value counts as missing too.
    if (out.empty()) {
        std::fprintf(stderr, "asset-gen: --out is required\n");
        Usage();
        return 2;
    }
    // SDL_MAIN_HANDLED keeps SDL from replacing main, so the program itself has to tell SDL that
    // startup is done.
    SDL_SetMainReady();
    IMG_Init(IMG_INIT_PNG);
    const assetgen::SpriteSet set = assetgen::BuildAll();
    std::string error;
    // From here on, each step runs only if the previous ones succeeded, so error holds the message
    // of the first failure. Files written before that point stay on disk. The optional outputs are
    // drawn from the set in memory, not from the files just written.
    bool ok = set.WriteTo(out, error);
    if (ok && !sheet.empty()) ok = assetgen::ContactSheet(set).SavePng(sheet, error);
    if (ok && !preview.empty()) ok = assetgen::BoardPreview(set).SavePng(preview, error);
    if (ok && !icons.empty()) ok = assetgen::WriteAppIcons(set, icons, "io.kestrun.game", error);
    if (ok && !promo.empty()) ok = assetgen::WritePromoPictures(promo, error);
    IMG_Quit();
    // Status 1 means that an output could not be produced, as distinct from 2 for a wrong command
    // line.
    if (!ok) {
        std::fprintf(stderr, "asset-gen: error: %s\n", error.c_str());
        return 1;
    }
    std::printf("asset-gen: wrote %zu sprites to %s\n", set.All().size(), out.c_str());
    return 0;
}
