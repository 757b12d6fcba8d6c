#include "engine/JsonRecordFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "engine/Resources.h"

namespace engine {

namespace {

struct Span {
    size_t offset = 0, length = 0;
};

struct Index {
    // The file's identity when it was indexed.
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    long long mtimeNs = 0;
    bool object = false;  // the document parsed and its root is an object
    std::unordered_map<std::string, Span> members;
};

std::map<std::string, Index>& Indexes() {
    static std::map<std::string, Index> indexes;
    return indexes;
}

bool Identity(const std::string& path, struct stat* st) {
    return ::stat(path.c_str(), st) == 0 && S_ISREG(st->st_mode);
}

bool SameFile(const Index& ix, const struct stat& st) {
    return ix.device == st.st_dev && ix.inode == st.st_ino && ix.size == st.st_size &&
           ix.mtimeNs == static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// --- A scan over text already known to be valid JSON: it only has to find where things end.

size_t SkipSpace(const std::string& t, size_t i) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
    return i;
}

// t[i] is the opening quote; returns the index after the closing one.
size_t SkipString(const std::string& t, size_t i) {
    for (++i; i < t.size(); ++i) {
        if (t[i] == '\\')
            ++i;
        else if (t[i] == '"')
            return i + 1;
    }
    return t.size();
}

// Returns the index after the value that starts at t[i].
size_t SkipValue(const std::string& t, size_t i) {
    if (i >= t.size()) return i;
    if (t[i] == '"') return SkipString(t, i);
    if (t[i] == '{' || t[i] == '[') {
        int depth = 0;
        while (i < t.size()) {
            char c = t[i];
            if (c == '"') {
                i = SkipString(t, i);
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            if (c == '}' || c == ']') {
                if (--depth == 0) return i + 1;
            }
            ++i;
        }
        return i;
    }
    // Numbers, true, false, null.
    while (i < t.size() && t[i] != ',' && t[i] != '}' && t[i] != ']' && t[i] != ' ' && t[i] != '\t' &&
           t[i] != '\n' && t[i] != '\r')
        ++i;
    return i;
}

void Build(Index& ix, const std::string& text) {
    using Json = nlohmann::ordered_json;
    ix.members.clear();
    ix.object = false;
    // One check of the whole document without building it.
    if (!Json::accept(text)) return;
    size_t i = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;  // the parser skips a byte-order mark too
    i = SkipSpace(text, i);
    if (i >= text.size() || text[i] != '{') return;
    ix.object = true;
    i = SkipSpace(text, i + 1);
    while (i < text.size() && text[i] == '"') {
        size_t keyEnd = SkipString(text, i);
        std::string key = text.substr(i + 1, keyEnd - i - 2);
        if (key.find('\\') != std::string::npos)
            key = Json::parse(text.substr(i, keyEnd - i)).get<std::string>();
        i = SkipSpace(text, keyEnd);
        i = SkipSpace(text, i + 1);  // the colon
        size_t valueEnd = SkipValue(text, i);
        ix.members[key] = {i, valueEnd - i};  // a later duplicate replaces an earlier one
        i = SkipSpace(text, valueEnd);
        if (i < text.size() && text[i] == ',') i = SkipSpace(text, i + 1);
    }
}

}  // namespace

JsonRecordFile::Record JsonRecordFile::Read(const std::string& resourcePath, const std::string& key) {
    std::string file = Resources::Locate(resourcePath, {".json", ".txt", ".csv", ".xml", ".bytes", ""});
    if (file.empty()) return {};
    return ReadFile(file, key);
}

JsonRecordFile::Record JsonRecordFile::ReadFile(const std::string& path, const std::string& key) {
    Record out;
    struct stat st {};
    if (!Identity(path, &st)) return out;
    Index& ix = Indexes()[path];
    if (!SameFile(ix, st)) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return out;
        std::ostringstream ss;
        ss << in.rdbuf();
        Build(ix, ss.str());
        ix.device = st.st_dev;
        ix.inode = st.st_ino;
        ix.size = st.st_size;
        ix.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    }
    if (!ix.object) {
        out.status = Status::NotAnObject;
        return out;
    }
    auto it = ix.members.find(key);
    if (it == ix.members.end()) {
        out.status = Status::NoMember;
        return out;
    }
    std::ifstream in(path, std::ios::binary);
    out.text.resize(it->second.length);
    if (!in || !in.seekg(static_cast<std::streamoff>(it->second.offset)) ||
        !in.read(out.text.data(), static_cast<std::streamsize>(out.text.size()))) {
        // Gone or cut short since it was indexed: index it again on the next read.
        Indexes().erase(path);
        out.text.clear();
        out.status = Status::NoFile;
        return out;
    }
    out.status = Status::Found;
    return out;
}

void JsonRecordFile::Forget() {
    Indexes().clear();
}

}  // namespace engine
