// bundle-pack FOLDER OUT [--name NAME] [--kind assets|scenes]
// Packs the folder into a bundle (see engine/bundle/BundlePack.h) and checks it reads back.
#include <cstdio>
#include <string>

#include "engine/bundle/BundlePack.h"

int main(int argc, char** argv) {
    std::string folder, out;
    engine::BundlePackOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--name" || a == "--kind") && i + 1 < argc) {
            (a == "--name" ? options.name : options.kind) = argv[++i];
        } else if (a == "--help" || a == "-h") {
            std::puts("usage: bundle-pack FOLDER OUT [--name NAME] [--kind assets|scenes]");
            // Arguments that are not options fill the source folder first and the output second,
            // wherever the options stand between them; a third one ends the run with status 2.
            return 0;
        } else if (folder.empty()) {
            folder = a;
        } else if (out.empty()) {
            out = a;
        } else {
            std::fprintf(stderr, "bundle-pack: unexpected argument %s\n", a.c_str());
            return 2;
        }
    }
    if (folder.empty() || out.empty()) {
        std::fputs("usage: bundle-pack FOLDER OUT [--name NAME] [--kind assets|scenes]\n", stderr);
        return 2;
    }
    // Checked after parsing, so the default kind goes through the same test as one given on the
    // command line.
    if (options.kind != "assets" && options.kind != "scenes") {
        std::fputs("bundle-pack: --kind is assets or scenes\n", stderr);
        return 2;
    }
    std::string why;
    // On failure the reason comes back through why and the status is 1, which scripts can tell
    // from the 2 for wrong usage.
    if (!engine::PackBundleFolder(folder, out, options, &why)) {
        std::fprintf(stderr, "bundle-pack: %s\n", why.c_str());
        return 1;
    }
    std::printf("wrote %s\n", out.c_str());
    return 0;
}
