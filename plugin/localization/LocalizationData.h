#pragma once
// One language's slice of the localization table.
//
// The table is CSV text: lines split at line feeds only, cells at ";", no quoting. A carriage
// return before a line feed stays part of the line's last cell.
//   line 0: a non-empty label, then each language's name in the first cell of its block;
//   line 1: N (cells per language block), then the N column kinds ("Text", "Font", "Sprite");
//   lines 2..: an identifier (trimmed; blank rows are skipped), then one block of N cells per
//              language, in the order of line 0.
// A language missing from line 0 reads the first block. "Font" and "Sprite" cells are resource
// paths, loaded here; any other kind is kept as text. Empty cells have no entry.
//
// A table that breaks the format throws LocalizationError: a kind count that is not a whole
// number, fewer kinds than it announces, two kinds of one name, a row shorter than the block it
// is read for, two rows with one identifier.
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/Font.h"
#include "engine/render/Sprite.h"

namespace OrvoPlugin::Localization::CSV {

/// A cell's value: text, a loaded font or sprite, or nothing (a resource that did not load).
using LocalizedValue = std::variant<std::monostate, std::string, engine::FontPtr, engine::SpritePtr>;

class LocalizationError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class LocalizationData {
  public:
    /// Parses the slice of `language` (compared without regard to case); throws LocalizationError.
    LocalizationData(const std::vector<std::string>& textLines, const std::string& language);

    /// Position of `lang` among the non-empty cells of arr (case-insensitive), or -1.
    static int IndexOf(const std::vector<std::string>& arr, const std::string& lang);
    /// Cells of one line, split at ";" (an empty line is one empty cell).
    static std::vector<std::string> SplitCells(const std::string& line);

    /// Column kind -> identifier -> value.
    std::map<std::string, std::map<std::string, LocalizedValue>> data;
};

}  // namespace OrvoPlugin::Localization::CSV
