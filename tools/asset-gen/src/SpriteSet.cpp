/*
 * Collects painted sprites with their metadata and exports them as a folder of PNGs plus a JSON
 * manifest. Add appends to one list, and its order is also the order of the manifest entries.
 * WriteTo saves the pictures, clears out stale ones, then puts the text from ManifestJson in
 * place, so a picture that fails to save leaves the previous manifest untouched.
 */
#include "SpriteSet.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace assetgen {

namespace {

// %g keeps six significant digits and drops trailing zeros, so a float 0.6, stored as about
// 0.60000002, prints as 0.6.
std::string Number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

template <class T, size_t N>
std::string List(const std::array<T, N>& v) {
    std::string out = "[";
    for (size_t i = 0; i < N; ++i) {
        if (i) out += ",";
        // std::to_string would pad a float to six decimals (0.500000), so floats go through
        // Number.
        if constexpr (std::is_floating_point_v<T>) {
            out += Number(v[i]);
        } else {
            out += std::to_string(v[i]);
        }
    }
    return out + "]";
}

}  // namespace

void SpriteSet::Add(SpriteInfo info, Canvas image) {
    sprites_.push_back({std::move(info), std::move(image)});
}

// The pointer refers into the vector, so a later Add may invalidate it. With duplicate names the
// first one added wins.
const Sprite* SpriteSet::Find(const std::string& name) const {
    for (const Sprite& s : sprites_) {
        if (s.info.name == name) return &s;
    }
    return nullptr;
}

std::optional<int> SpriteSet::PriceFromName(const std::string& name) {
    const size_t us = name.find('_');
    if (us == std::string::npos || name.find('_', us + 1) != std::string::npos) return std::nullopt;
    const std::string tail = name.substr(us + 1);
    if (tail == "Free") return 0;
    // Nine digits reach at most 999999999, which fits a 32-bit int; ten could overflow the sum
    // below.
    if (tail.empty() || tail.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : tail) {
        if (c < '0' || c > '9') return std::nullopt;
        // For "200" the value goes 0, 2, 20, 200.
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string SpriteSet::ManifestJson() const {
    std::ostringstream out;
    out << "{\"sprites\":[\n";
    for (size_t i = 0; i < sprites_.size(); ++i) {
        const SpriteInfo& s = sprites_[i].info;
        out << "  {\"name\":" << Quoted(s.name) << ",\"kind\":" << Quoted(s.kind)
            << ",\"w\":" << sprites_[i].image.Width() << ",\"h\":" << sprites_[i].image.Height()
            << ",\"ppu\":" << s.ppu << ",\"pivot\":" << List(s.pivot);
        // Unset fields leave their key out. The test is on the optional, not its value, so a free
        // item still gets "price":0.
        if (s.collider) out << ",\"collider\":" << Quoted(*s.collider);
        if (s.border) out << ",\"border\":" << List(*s.border);
        if (s.price) out << ",\"price\":" << *s.price;
        if (s.colorStart) out << ",\"colorStart\":" << List(*s.colorStart);
        if (s.colorEnd) out << ",\"colorEnd\":" << List(*s.colorEnd);
        if (s.item) out << ",\"item\":" << Quoted(*s.item);
        if (s.body) out << ",\"body\":" << List(*s.body);
        out << "}" << (i + 1 < sprites_.size() ? "," : "") << "\n";
    }
    out << "]}\n";
    return out.str();
}

bool SpriteSet::WriteTo(const std::string& dir, std::string& error) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot create " + dir + ": " + ec.message();
        return false;
    }
    std::set<std::string> made;
    for (const Sprite& s : sprites_) {
        const std::string file = s.info.name + ".png";
        if (!s.image.SavePng((fs::path(dir) / file).string(), error)) return false;
        made.insert(file);
    }
    // The folder belongs to this tool: a picture of a sprite that is no longer made would linger.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const fs::path& p = entry.path();
        // Only files directly in the folder are considered; subfolders and other extensions stay.
        if (entry.is_regular_file() && p.extension() == ".png" && !made.count(p.filename().string())) {
            fs::remove(p, ec);
        }
    }
    const fs::path manifest = fs::path(dir) / "manifest.json";
    // The temporary file sits in the same folder, so the rename stays within one filesystem.
    const fs::path temp = fs::path(dir) / "manifest.json.tmp";
    {
        // The inner block closes the stream before the rename, which Windows can refuse on an open
        // file.
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f << ManifestJson();
        if (!f) {
            error = "cannot write " + temp.string();
            return false;
        }
    }
    fs::rename(temp, manifest, ec);
    if (ec) {
        error = "cannot replace " + manifest.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace assetgen
