/*
 * Loads sprite descriptions from a JSON manifest into one shared library and answers lookups by
 * name. Lookups go through Loaded, which reads the manifest when nothing is loaded yet or the
 * generated folder has changed, and otherwise returns the cached library. Parse fills a vector
 * that keeps manifest order and a map that finds an entry by name. Reset empties this state, so
 * the next lookup reads the file again.
 */
#include "engine/render/SpriteLibrary.h"

#include <filesystem>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/FileUtil.h"
#include "engine/JsonLimits.h"
#include "engine/StaticResets.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// The material is set only for sprites of kind "trail". It stays null for other kinds, and
// GetMaterial treats that as unknown.
struct Entry {
    SpritePtr sprite;
    MaterialPtr material;
};

// Parse adds a name to both order and entries or to neither, so NamesOfKind can call at() without
// it throwing. Material misses enter warned with the prefix "material:", so a sprite and a
// material of the same name each get their own warning.
struct Library {
    bool loaded = false;
    std::string folder;  // generated folder the library was read from
    std::vector<std::string> order;
    std::map<std::string, Entry> entries;
    std::set<std::string> warned;
};

// The library is built on the first call, so its use does not depend on the initialisation order
// of other source files.
Library& Lib() {
    static Library lib;
    return lib;
}

KESTRUN_STATIC_RESET(SpriteLibrary, [] { SpriteLibrary::Reset(); });

float Number(const Json& j, const char* key, float fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

// Reads [a, b, ...] of numbers into out; false (out untouched) when the shape is wrong.
template <size_t N>
bool Numbers(const Json& j, const char* key, float (&out)[N]) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() != N) return false;
    // Values collect here first, because a wrong type can turn up after earlier elements have
    // already been converted.
    float tmp[N];
    for (size_t i = 0; i < N; ++i) {
        if (!(*it)[i].is_number()) return false;
        tmp[i] = (*it)[i].get<float>();
    }
    std::copy(tmp, tmp + N, out);
    return true;
}

// Maps 0-255 channels to 0-1 and clamps first: 51 becomes 0.2, 300 becomes 1 and -5 becomes 0.
Color Color255(const float (&c)[4]) {
    auto f = [](float v) { return std::clamp(v, 0.f, 255.f) / 255.f; };
    return {f(c[0]), f(c[1]), f(c[2]), f(c[3])};
}

// A name becomes a file name: it must not leave the sprites folder.
bool UsableName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

void Parse(Library& lib, const std::string& manifestPath, const std::string& text) {
    Json root;
    std::string why;
    // A failed parse becomes a discarded value, so the test below reports it and a wrong shape
    // with the same message.
    if (!ParseJsonBounded(text, root, why)) root = Json::value_t::discarded;
    if (root.is_discarded() || !root.is_object() || !root.contains("sprites") ||
        !root["sprites"].is_array()) {
        Debug::LogError("Sprite manifest '" + manifestPath +
                        "' is not a {\"sprites\":[...]} document; no sprites");
        return;
    }
    std::filesystem::path dir = std::filesystem::path(manifestPath).parent_path();
    int index = 0;
    for (const Json& j : root["sprites"]) {
        // Counted before any check, so the number in a warning is the entry's 1-based place in the
        // array, skipped entries included.
        ++index;
        // Anything but an object with a string name gives an empty name, which UsableName refuses.
        // The reads further down can therefore rely on j being an object.
        std::string name =
            j.is_object() && j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
        if (!UsableName(name)) {
            Debug::LogWarning("Sprite manifest entry " + std::to_string(index) +
                              " has no usable name; skipped");
            continue;
        }
        if (lib.entries.count(name)) {
            Debug::LogWarning("Sprite '" + name + "' appears twice in the manifest; the first one is kept");
            continue;
        }
        auto s = std::make_shared<Sprite>();
        s->name = name;
        s->path = (dir / (name + ".png")).string();
        s->kind = j.contains("kind") && j["kind"].is_string() ? j["kind"].get<std::string>() : "";
        // Negative sizes become 0 and fractions are cut off, so 63.9 gives 63.
        s->width = static_cast<int>(std::max(0.f, Number(j, "w", 0)));
        s->height = static_cast<int>(std::max(0.f, Number(j, "h", 0)));
        float ppu = Number(j, "ppu", 100);
        // Zero and negative values fall back to 100 just like a missing key, which keeps
        // pixelsPerUnit above zero.
        s->pixelsPerUnit = ppu > 0 ? ppu : 100;
        float pivot[2];
        if (Numbers(j, "pivot", pivot)) s->pivot = {pivot[0], pivot[1]};
        float border[4];
        if (Numbers(j, "border", border))
            for (int i = 0; i < 4; ++i) s->border[i] = std::max(0.f, border[i]);
        float body[2];
        if (Numbers(j, "body", body)) s->body = {std::max(0.f, body[0]), std::max(0.f, body[1])};
        s->solid = j.contains("collider") && j["collider"] == "solid";

        Entry e;
        e.sprite = s;
        if (s->kind == "trail") {
            auto m = std::make_shared<Material>();
            m->name = name;
            m->mainTexture = s;
            // Both colours share this buffer. Each use follows its own successful read, so a
            // missing colorEnd does not pick up the values of colorStart.
            float c[4];
            if (Numbers(j, "colorStart", c)) m->colorStart = Color255(c);
            if (Numbers(j, "colorEnd", c)) m->colorEnd = Color255(c);
            e.material = m;
        }
        lib.order.push_back(name);
        lib.entries.emplace(name, std::move(e));
    }
}

Library& Loaded() {
    Library& lib = Lib();
    const std::string& folder = Application::generatedPath();
    if (lib.loaded && lib.folder == folder) return lib;
    // Replacing the whole state also clears the warned names, so an unknown name is reported again
    // after a folder change.
    lib = Library{};
    // Set before the file is read, so a failed read is not repeated, or logged again, on every
    // lookup.
    lib.loaded = true;
    lib.folder = folder;
    std::string manifest = (std::filesystem::path(folder) / "sprites" / "manifest.json").string();
    std::string text;
    if (!ReadFile(manifest, text)) {
        Debug::LogError("Sprite manifest '" + manifest + "' cannot be read; no sprites");
        return lib;
    }
    Parse(lib, manifest, text);
    Debug::LogDebug("Sprite library: " + std::to_string(lib.order.size()) + " sprites from " + manifest);
    return lib;
}

// The result points into the map and is valid only until the library is replaced by Reset or a
// folder change. The callers copy the shared pointer out at once.
const Entry* Lookup(const std::string& name, bool warn) {
    Library& lib = Loaded();
    auto it = lib.entries.find(name);
    if (it != lib.entries.end()) return &it->second;
    // warn is tested first, so a quiet lookup does not record the name and silence a later warning
    // from Get.
    if (warn && lib.warned.insert(name).second) Debug::LogWarning("Unknown sprite '" + name + "'");
    return nullptr;
}

}  // namespace

SpritePtr SpriteLibrary::Get(const std::string& name) {
    const Entry* e = Lookup(name, true);
    return e ? e->sprite : nullptr;
}

SpritePtr SpriteLibrary::Find(const std::string& name) {
    const Entry* e = Lookup(name, false);
    return e ? e->sprite : nullptr;
}

MaterialPtr SpriteLibrary::GetMaterial(const std::string& name) {
    // Quiet, because this method logs its own message, which also covers a sprite that exists but
    // has no material.
    const Entry* e = Lookup(name, false);
    if (e && e->material) return e->material;
    Library& lib = Lib();
    if (lib.warned.insert("material:" + name).second)
        Debug::LogWarning("Unknown trail material '" + name + "'");
    return nullptr;
}

std::vector<std::string> SpriteLibrary::Names() {
    return Loaded().order;
}

std::vector<std::string> SpriteLibrary::NamesOfKind(const std::string& kind) {
    Library& lib = Loaded();
    std::vector<std::string> out;
    for (const auto& n : lib.order)
        if (lib.entries.at(n).sprite->kind == kind) out.push_back(n);
    return out;
}

void SpriteLibrary::Reset() {
    Lib() = Library{};
}

}  // namespace engine
