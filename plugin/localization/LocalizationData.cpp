#include "plugin/localization/LocalizationData.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>

#include "engine/render/SpriteLibrary.h"

namespace OrvoPlugin::Localization::CSV {

namespace {
std::string Lower(std::string s) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes above 127 give where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool IsTrimmed(unsigned char c) {
    return std::isspace(c) != 0;
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsTrimmed(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && IsTrimmed(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// The kind count: a decimal integer, the whole cell.
int ParseCount(const std::string& cell) {
    int n = -1;
    auto [ptr, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), n);
    // from_chars takes no leading blank or plus sign, and the ptr test refuses whatever follows
    // the digits: "3" gives 3, while " 3", "3 " and "3x" throw.
    if (cell.empty() || ec != std::errc() || ptr != cell.data() + cell.size() || n < 0)
        throw LocalizationError("the kind line must start with the number of cells per language, not '" +
                                cell + "'");
    return n;
}

std::string Shown(const std::string& id) {
    return id.size() > 60 ? id.substr(0, 60) + "..." : id;
}
}  // namespace

std::vector<std::string> LocalizationData::SplitCells(const std::string& line) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (;;) {
        size_t at = line.find(';', start);
        // The rest of the line is a cell even when empty, so "a;b;" gives "a", "b" and "", and the
        // result has at least one cell.
        if (at == std::string::npos) {
            cells.push_back(line.substr(start));
            return cells;
        }
        cells.push_back(line.substr(start, at - start));
        start = at + 1;
    }
}

int LocalizationData::IndexOf(const std::vector<std::string>& arr, const std::string& lang) {
    const std::string wanted = Lower(lang);
    int count = 0;
    for (const std::string& cell : arr) {
        // Empty cells do not count: in "Key;English;;French" English is 1 and French is 2, however
        // wide the blocks are.
        if (cell.empty()) continue;
        if (Lower(cell) == wanted) return count;
        ++count;
    }
    return -1;
}

LocalizationData::LocalizationData(const std::vector<std::string>& textLines, const std::string& language) {
    if (textLines.size() < 2) throw LocalizationError("the table needs a language line and a kind line");
    const int a = IndexOf(SplitCells(textLines[0]), language);

    const std::vector<std::string> kindCells = SplitCells(textLines[1]);
    const int n = ParseCount(kindCells[0]);
    if (static_cast<int>(kindCells.size()) - 1 < n)
        throw LocalizationError("the kind line announces " + std::to_string(n) + " kinds but names " +
                                std::to_string(kindCells.size() - 1));
    std::vector<std::string> kinds(kindCells.begin() + 1, kindCells.begin() + 1 + n);
    for (const std::string& kind : kinds) {
        if (data.count(kind)) throw LocalizationError("the kind '" + kind + "' is named twice");
        // Indexing creates an empty map, which the check above relies on and which keeps a kind
        // present even when no row fills it.
        data[kind];
    }

    // The label has position 0, so the first language is 1. With n = 3, language 2 starts at cell
    // 1 + 3 * 1 = 4; a missing language (-1) starts at 1.
    const size_t blockStart = 1 + static_cast<size_t>(n) * static_cast<size_t>(std::max(a - 1, 0));
    std::set<std::string> seen;
    for (size_t i = 2; i < textLines.size(); ++i) {
        std::vector<std::string> cells = SplitCells(textLines[i]);
        const std::string id = Trim(cells[0]);
        if (id.empty()) continue;
        // A set of its own is needed, since a row whose cells are all empty leaves no trace in
        // data yet still uses up its identifier.
        if (!seen.insert(id).second)
            throw LocalizationError("the identifier '" + Shown(id) + "' appears twice");
        if (cells.size() < blockStart + static_cast<size_t>(n))
            throw LocalizationError("line " + std::to_string(i + 1) + " ('" + Shown(id) + "') has " +
                                    std::to_string(cells.size()) + " cells, its block needs " +
                                    std::to_string(blockStart + n));
        for (int j = 0; j < n; ++j) {
            const std::string& cell = cells[blockStart + j];
            if (cell.empty()) continue;
            const std::string& kind = kinds[j];
            LocalizedValue value;
            if (kind == "Font") {
                if (auto font = engine::Font::Load(cell)) value = font;
            } else if (kind == "Sprite") {
                if (auto sprite = engine::SpriteLibrary::Find(cell)) value = sprite;
            } else {
                value = cell;
            }
            // A font or sprite that was not found is stored too, as monostate, which no typed
            // lookup matches.
            data[kind][id] = std::move(value);
        }
    }
}

}  // namespace OrvoPlugin::Localization::CSV
