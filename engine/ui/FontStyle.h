#pragma once

namespace engine {

/// Face of a text label's font.
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

}  // namespace engine
