/*
 * Turns level numbers into source file names and back, scans a folder for such files, and reads a
 * level's name out of its source. A number of 0 stands for "not a level source", so the scan keeps
 * only positive numbers. The name lookup builds its path from the number, so it opens only names
 * as the formatter writes them.
 */
#include "tools/level-common/LevelSources.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace leveltools {

namespace fs = std::filesystem;

int LevelSourceNumber(const std::string& name) {
    const std::string prefix = "level", suffix = ".txt";
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // At most six digits keep the value well within an int, so stoi cannot throw.
    if (digits.size() > 6 ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        return 0;
    return std::stoi(digits);
}

std::string LevelSourceFileName(int level) {
    char file[32];
    std::snprintf(file, sizeof file, "level%02d.txt", level);
    return file;
}

std::vector<int> LevelSourceNumbers(const std::string& folder) {
    std::vector<int> out;
    // With an error code, a folder that cannot be opened gives an empty range instead of an
    // exception.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (int n = LevelSourceNumber(e.path().filename().string()); n > 0) out.push_back(n);
    std::sort(out.begin(), out.end());
    return out;
}

std::string LevelSourceName(const std::string& folder, int level) {
    std::ifstream in(fs::path(folder) / LevelSourceFileName(level));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("name:", 0) == 0) {
            std::string v = line.substr(5);
            v.erase(0, v.find_first_not_of(" \t"));
            // If only a carriage return is left, the search gives npos, and npos + 1 wraps to 0,
            // so the whole text goes.
            v.erase(v.find_last_not_of(" \t\r") + 1);
            return v;
        }
    }
    return "";
}

std::string SharePercent(double share) {
    if (share <= 0) return "0%";
    double p = 100 * share;
    std::ostringstream o;
    // A share of 0.042 gives p = 4.2 and one decimal; 0.00031 gives p = 0.031 and three.
    o << std::fixed << std::setprecision(p >= 10 ? 0 : p >= 1 ? 1 : p >= 0.1 ? 2 : 3) << p << "%";
    return o.str();
}

}  // namespace leveltools
