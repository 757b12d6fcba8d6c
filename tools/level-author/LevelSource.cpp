/*
 * Reads the text of one level source and returns a complete level, or nothing plus a list of
 * errors. Parsing has two stages: each line is first sorted into settings, which are stored at
 * once, or board rows, which stay text; then, if no line was faulty, Resolve turns the rows into
 * tiles and pieces. The rows have to wait because a theme or legend line may follow them and
 * because the tallest layer decides each row's height. Checks of the piece positions come next,
 * and a flood fill from the striker runs last, on a level without errors so far.
 */
#include "tools/level-author/LevelSource.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "tools/level-common/LevelSources.h"

namespace levelauthor {

namespace {

// Maps a theme as written in a source to the ending of its tile names: "cyan" gives "Wall_Cyan"
// and "Floor_Cyan".
const std::map<std::string, std::string> kThemes = {
    {"cyan", "Cyan"}, {"magenta", "Magenta"}, {"amber", "Amber"}, {"lime", "Lime"}};

// Cells that also place a piece; the floor of the layer's theme goes under them.
constexpr const char* kMarkers = "STRL";

// A layer as written. Its cells are looked up only in Resolve, when the level's theme and the
// layer's whole legend are known.
struct RawLayer {
    int line = 0;
    std::string theme;  // empty: the level's theme
    std::map<char, std::string> legend;
    std::vector<std::pair<int, std::string>> rows;  // line number, cells
};

// Strips spaces and tabs only; a blank string gives an empty one.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// No number in a source is larger than this (the game's loader drops cells beyond it too).
constexpr float kMaxMagnitude = 100000;

// The whole word must be a number, so "1.5x" fails. strtof also accepts "inf" and "nan" and turns
// an overflow into infinity, which isfinite refuses. `out` is left alone on failure.
bool ParseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Holds the state of one parse. Use an object for one Run only: the result is moved out of it and
// nothing is reset. The error list is the caller's and must outlive it.
class Parser {
  public:
    Parser(const std::string& file, const std::vector<engine::TilePtr>& palette,
           std::vector<std::string>& errors)
        : file_(file), errors_(errors) {
        // Null entries are skipped. A solid tile's name goes into both sets: known_ checks
        // legends, solid_ decides what is a wall.
        for (const auto& t : palette)
            if (t) {
                known_.insert(t->name);
                if (t->solid()) solid_.insert(t->name);
            }
    }

    std::optional<LevelSource> Run(const std::string& text) {
        std::istringstream in(text);
        std::string raw;
        int lineNo = 0;
        while (std::getline(in, raw)) {
            ++lineNo;
            // Files with CRLF line ends leave a '\r' here. In a board row it would hide the
            // closing '|' and be read as a cell.
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();
            Line(raw, lineNo);
        }
        // Skipped after a faulty line, since a missing row or theme would cause a trail of
        // follow-on errors.
        if (errorCount_ == 0) Resolve();
        if (errorCount_ > 0) return std::nullopt;
        return std::move(out_);
    }

  private:
    void Error(int line, const std::string& message) {
        errors_.push_back(file_ + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + message);
        ++errorCount_;
    }

    // Reads the words from index `from` on and appends them to `out`; `counts` lists how many
    // there may be. `from` must not exceed the word count, or the unsigned subtraction wraps. For
    // "obstacle: right 3 4 45" it is 1, leaving three numbers. After a failure `out` may hold the
    // first few values, so use it only on true.
    bool Numbers(int line, const std::string& what, const std::vector<std::string>& words, size_t from,
                 std::vector<float>& out, std::initializer_list<size_t> counts) {
        size_t n = words.size() - from;
        if (std::find(counts.begin(), counts.end(), n) == counts.end()) {
            std::string allowed;
            for (size_t c : counts) allowed += (allowed.empty() ? "" : " or ") + std::to_string(c);
            Error(line, what + " takes " + allowed + " numbers");
            return false;
        }
        for (size_t i = from; i < words.size(); ++i) {
            float v;
            if (!ParseFloat(words[i], v)) {
                Error(line, what + ": '" + words[i] + "' is not a number");
                return false;
            }
            // Positions become cell numbers (ints): a value this far out is a typo, and beyond
            // the int range it could not be converted at all.
            if (std::fabs(v) > kMaxMagnitude) {
                Error(line, what + ": '" + words[i] + "' is beyond " +
                                std::to_string(static_cast<int>(kMaxMagnitude)));
                return false;
            }
            out.push_back(v);
        }
        return true;
    }

    void Line(const std::string& raw, int line) {
        std::string text = Trim(raw);
        if (text.empty() || text[0] == '#') return;
        // Tested before the search for a colon, because ':' is also a cell and may stand in a row.
        if (text[0] == '|') {
            if (layers_.empty()) {
                Error(line, "board row before the first 'layer:'");
                return;
            }
            // Cut from the untrimmed line, so blanks after the first '|' remain as empty columns.
            // Blanks at the end go, then one closing '|': "| ##.|  " becomes " ##.", with its
            // first wall in column 1, counting from 0.
            std::string cells = raw.substr(raw.find('|') + 1);
            while (!cells.empty() && (cells.back() == ' ' || cells.back() == '\t')) cells.pop_back();
            if (!cells.empty() && cells.back() == '|') cells.pop_back();
            // An empty row is kept too, since a row's place in the layer decides its y.
            layers_.back().rows.emplace_back(line, cells);
            return;
        }
        // Only the first colon splits the line, so the value may contain more, as in "legend:
        // :=Deco_Star".
        size_t colon = text.find(':');
        if (colon == std::string::npos) {
            Error(line, "expected 'key: value', a board row starting with '|' or a '#' comment");
            return;
        }
        std::string key = Trim(text.substr(0, colon));
        std::string value = Trim(text.substr(colon + 1));
        std::vector<std::string> words = Words(value);
        std::vector<float> v;
        if (key == "name") {
            out_.name = value;
        } else if (key == "theme") {
            if (Theme(line, value)) out_.theme = value;
        } else if (key == "camera") {
            if (value == "auto") {
                // No size means that the scene builder takes the fitted one.
                out_.cameraSize.reset();
            } else if (Numbers(line, "camera", words, 0, v, {1})) {
                if (v[0] <= 0) {
                    Error(line, "camera size must be above 0");
                } else {
                    out_.cameraSize = v[0];
                }
            }
        } else if (key == "grid-position") {
            if (Numbers(line, key, words, 0, v, {2, 3}))
                out_.gridPosition = {v[0], v[1], v.size() > 2 ? v[2] : 0};
        } else if (key == "grid-rotation") {
            // A single number is a turn about z, in the plane of the board.
            if (Numbers(line, key, words, 0, v, {1, 3}))
                out_.gridRotation = v.size() == 1 ? engine::Vec3{0, 0, v[0]} : engine::Vec3{v[0], v[1], v[2]};
        } else if (key == "grid-scale") {
            if (Numbers(line, key, words, 0, v, {1, 2, 3})) {
                // One number scales x and y alike; z stays 1 unless given.
                if (v.size() == 1) out_.gridScale = {v[0], v[0], 1};
                if (v.size() == 2) out_.gridScale = {v[0], v[1], 1};
                if (v.size() == 3) out_.gridScale = {v[0], v[1], v[2]};
            }
        } else if (key == "striker" || key == "target") {
            if (Numbers(line, key, words, 0, v, {2})) Place(line, key, {v[0], v[1]});
        } else if (key == "obstacle") {
            if (words.empty() || (words[0] != "right" && words[0] != "left")) {
                Error(line, "obstacle: expected 'right' or 'left', then X Y and an optional angle");
            } else if (Numbers(line, "obstacle", words, 1, v, {2, 3})) {
                out_.obstacles.push_back({words[0] == "right", {v[0], v[1]}, v.size() > 2 ? v[2] : 0.f});
                // Added together with the obstacle, so both lists share their indices.
                obstacleLines_.push_back(line);
            }
        } else if (key == "layer") {
            RawLayer layer;
            layer.line = line;
            // With an unknown theme the layer is still added; otherwise each of its rows would be
            // reported as standing before the first layer.
            if (!value.empty() && Theme(line, value)) layer.theme = value;
            layers_.push_back(std::move(layer));
        } else if (key == "legend") {
            Legend(line, words);
        } else {
            Error(line, "unknown key '" + key + "'");
        }
    }

    bool Theme(int line, const std::string& value) {
        if (kThemes.count(value)) return true;
        Error(line, "unknown theme '" + value + "' (cyan, magenta, amber or lime)");
        return false;
    }

    // Adds to the latest layer. The entries hold for all its rows, also those above the legend
    // line, and a later entry for the same character replaces the earlier one.
    void Legend(int line, const std::vector<std::string>& words) {
        if (layers_.empty()) {
            Error(line, "'legend:' belongs to a layer; put it after 'layer:'");
            return;
        }
        for (const auto& w : words) {
            // One character, '=' and a name of at least one character. "==SpeedPad" is valid: it
            // gives '=' a tile.
            if (w.size() < 3 || w[1] != '=') {
                Error(line, "legend entries look like '%=Wall_Magenta', not '" + w + "'");
                continue;
            }
            char c = w[0];
            std::string tile = w.substr(2);
            // '|' borders the rows, and the marker letters place pieces, so neither can stand for
            // a tile.
            if (c == '|' || std::string(kMarkers).find(c) != std::string::npos) {
                Error(line, std::string("'") + c + "' cannot be given a tile");
            } else if (!known_.count(tile)) {
                Error(line, "no tile named '" + tile + "' in the palette");
            } else {
                layers_.back().legend[c] = tile;
            }
        }
    }

    // Both the key lines and the 'S' and 'T' cells come through here, so a piece can be placed
    // once in either way but not in both. The first position stays.
    void Place(int line, const std::string& what, engine::Vec2 at) {
        bool isStriker = what == "striker";
        std::optional<engine::Vec2>& slot = isStriker ? striker_ : target_;
        int& slotLine = isStriker ? strikerLine_ : targetLine_;
        if (slot) {
            Error(line, what + " placed twice (first on line " + std::to_string(slotLine) + ")");
            return;
        }
        slot = at;
        slotLine = line;
    }

    // The layer's legend comes first and can thus replace a built-in character such as '#'. Then
    // the layer's theme applies, or the level's if it has none. The theme lookup throws on an
    // unknown name, which is why Theme checks names before they are stored. An empty result means
    // an unknown character.
    std::string TileOf(char c, const RawLayer& layer) const {
        if (auto it = layer.legend.find(c); it != layer.legend.end()) return it->second;
        const std::string& theme = kThemes.at(layer.theme.empty() ? out_.theme : layer.theme);
        switch (c) {
            case '#':
                return "Wall_" + theme;
            case '.':
            case 'S':
            case 'T':
            case 'R':
            case 'L':
                return "Floor_" + theme;
            case ':':
                return "Deco_Dots";
            case '+':
                return "Deco_Grid";
            case '*':
                return "Deco_Star";
            case '^':
                return "Deco_Arrow";
            case '=':
                return "SpeedPad";
            default:
                return "";
        }
    }

    void Resolve() {
        // The tallest layer sets the height for all of them.
        int height = 0;
        for (const auto& l : layers_) height = std::max(height, static_cast<int>(l.rows.size()));
        for (const auto& layer : layers_) {
            std::vector<LevelSource::Cell> cells;
            for (size_t r = 0; r < layer.rows.size(); ++r) {
                const auto& [line, row] = layer.rows[r];
                // Rows are written top down while y grows upwards: at height 5 the first row is y
                // = 4, and a layer of three rows fills y = 4, 3 and 2.
                int y = height - 1 - static_cast<int>(r);  // layers line up at their top rows
                for (size_t x = 0; x < row.size(); ++x) {
                    char c = row[x];
                    // A blank draws nothing but still uses up its column.
                    if (c == ' ') continue;
                    std::string tile = TileOf(c, layer);
                    if (tile.empty()) {
                        Error(line,
                              std::string("unknown cell '") + c + "' in column " + std::to_string(x + 1));
                        continue;
                    }
                    // Cell (3, 2) covers 3 to 4 and 2 to 3, so its piece sits at (3.5, 2.5).
                    engine::Vec2 centre{x + 0.5f, y + 0.5f};
                    if (c == 'S') Place(line, "striker", centre);
                    if (c == 'T') Place(line, "target", centre);
                    if (c == 'R' || c == 'L') {
                        out_.obstacles.push_back({c == 'R', centre, 0});
                        obstacleLines_.push_back(line);
                    }
                    cells.push_back({static_cast<int>(x), y, tile});
                }
            }
            // A layer without cells is added as well, so the layers keep their count and order.
            out_.layers.push_back(std::move(cells));
        }
        if (!striker_) Error(0, "no striker: put an 'S' on the board or a 'striker: X Y' line");
        if (!target_) Error(0, "no target: put a 'T' on the board or a 'target: X Y' line");
        // Both missing pieces are reported before giving up; the checks below need the two
        // positions.
        if (!striker_ || !target_) return;
        out_.striker = *striker_;
        out_.target = *target_;
        // Compares cells, not points: x = 2.2 and x = 2.8 both lie in column 2.
        if (std::floor(out_.striker.x) == std::floor(out_.target.x) &&
            std::floor(out_.striker.y) == std::floor(out_.target.y))
            Error(targetLine_, "striker and target share a cell");
        OpenFloor(strikerLine_, "striker", out_.striker);
        OpenFloor(targetLine_, "target", out_.target);
        for (size_t i = 0; i < out_.obstacles.size(); ++i)
            OpenFloor(obstacleLines_[i], "obstacle", out_.obstacles[i].at);
        // The fill has to start on open floor, which the checks above have just established.
        // Without layers there is no board to close.
        if (errorCount_ == 0 && !out_.layers.empty()) Enclosed();
    }

    // Walls must close the striker in, with the target inside: every cell the ball can roll to
    // from its start (through sides, not corners) must be drawn.
    void Enclosed() {
        // Layers are merged: a cell counts as drawn if some layer draws it, and a wall in one
        // layer blocks it even with floor in another.
        std::set<std::pair<int, int>> drawn, walls;
        for (const auto& layer : out_.layers)
            for (const auto& cell : layer) {
                drawn.insert({cell.x, cell.y});
                if (solid_.count(cell.tile)) walls.insert({cell.x, cell.y});
            }
        // floor before the cast, since the cast alone rounds towards zero and would put -0.5 into
        // cell 0 instead of -1.
        auto cellOf = [](engine::Vec2 p) {
            return std::pair<int, int>{static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))};
        };
        std::set<std::pair<int, int>> seen{cellOf(out_.striker)};
        std::vector<std::pair<int, int>> todo{cellOf(out_.striker)};
        while (!todo.empty()) {
            auto [x, y] = todo.back();
            todo.pop_back();
            // An undrawn cell ends the fill at once, so it cannot run off without limit: it only
            // ever spreads from drawn cells, and those are finite.
            if (!drawn.count({x, y})) {
                std::ostringstream msg;
                msg << "the walls leave the board open: the ball can reach the empty cell (" << x << ", " << y
                    << ")";
                Error(0, msg.str());
                return;
            }
            for (auto next :
                 {std::pair{x + 1, y}, std::pair{x - 1, y}, std::pair{x, y + 1}, std::pair{x, y - 1}})
                if (!walls.count(next) && seen.insert(next).second) todo.push_back(next);
        }
        // Here the fill has ended inside the walls, and `seen` holds each cell the ball can reach.
        // A target outside it is walled off.
        if (!seen.count(cellOf(out_.target)))
            Error(targetLine_, "the target cannot be reached from the striker");
    }

    // A piece must sit over a drawn cell that is not a wall.
    void OpenFloor(int line, const std::string& what, engine::Vec2 at) {
        int x = static_cast<int>(std::floor(at.x)), y = static_cast<int>(std::floor(at.y));
        // Looks through all layers, since a wall in one of them outweighs floor in another.
        bool drawn = false, solid = false;
        for (const auto& layer : out_.layers)
            for (const auto& cell : layer)
                if (cell.x == x && cell.y == y) {
                    drawn = true;
                    solid = solid || solid_.count(cell.tile) > 0;
                }
        std::ostringstream where;
        where << what << " at (" << at.x << ", " << at.y << ")";
        // A level without layers has no board to be off, so its pieces pass.
        if (solid)
            Error(line, where.str() + " is inside a wall");
        else if (!drawn && !out_.layers.empty())
            Error(line, where.str() + " is off the board");
    }

    std::string file_;
    std::vector<std::string>& errors_;
    // Counts this parse's errors alone; the shared list may already hold messages about other
    // files.
    int errorCount_ = 0;
    std::set<std::string> known_, solid_;
    std::vector<RawLayer> layers_;
    // Unset means not placed yet, which a plain (0, 0) could not tell from a real position.
    std::optional<engine::Vec2> striker_, target_;
    int strikerLine_ = 0, targetLine_ = 0;
    // Entry i is the source line of out_.obstacles[i], for messages from the later checks.
    std::vector<int> obstacleLines_;
    LevelSource out_;
};

}  // namespace

std::optional<LevelSource> LevelSource::Parse(const std::string& text, const std::string& file,
                                              const std::vector<engine::TilePtr>& palette,
                                              std::vector<std::string>& errors) {
    auto level = Parser(file, palette, errors).Run(text);
    if (level) {
        level->file = file;
        // The level number comes from the file name; no key in the text sets it.
        level->number = leveltools::LevelSourceNumber(std::filesystem::path(file).filename().string());
    }
    return level;
}

}  // namespace levelauthor
