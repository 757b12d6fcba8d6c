#pragma once
// Fonts and rendered text for the UI pass.
//
// Text is DejaVu Sans through SDL_ttf, looked up in <data>/fonts/ first and then in
// /usr/share/fonts/truetype/dejavu/ (Debian's fonts-dejavu-core). A run of text becomes one
// texture, kept while it is drawn and keyed by text, pixel size, style, colour, outline, wrap
// width and alignment; textures not drawn for two seconds of frames are freed, so a counting
// label does not pile them up. Without a font file text is not drawn (logged once).
#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "engine/ui/FontStyle.h"

namespace engine {

class TextCache {
  public:
    struct Request {
        std::string text;
        int pixelSize = 16;
        FontStyle style = FontStyle::Normal;
        SDL_Color color{255, 255, 255, 255};
        int outlinePixels = 0;
        SDL_Color outlineColor{0, 0, 0, 255};
        /// Lines wrap at this width in pixels; 0 wraps only at line breaks.
        int wrapWidth = 0;
        /// Lines of a wrapped text: 0 left, 1 centred, 2 right.
        int align = 0;
    };
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        long lastUsed = 0;
    };

    TextCache() = default;
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// The texture for a request on this renderer, rendered on first use; nullptr for empty
    /// text or without a font.
    const Entry* Get(SDL_Renderer* renderer, const Request& request, long frame);
    /// Pixel size of a single run of text; false without a font.
    bool Measure(const std::string& text, int pixelSize, FontStyle style, int* width, int* height);
    /// Frees the textures last drawn before frame - maxAge.
    void Evict(long frame, long maxAge = 120);
    /// Frees every texture (the renderer must still exist) and closes the fonts.
    void Clear();
    int textureCount() const { return static_cast<int>(entries_.size()); }

    /// The font file of a style, or "" when none is installed.
    static std::string FontPath(FontStyle style);
    /// `text` with a line break wherever the next word would pass `width` (as `widthOf` measures
    /// a run), the spaces at each break dropped, so no line starts or ends with the space it was
    /// broken at (SDL_ttf keeps it, which pushes a centred line aside). Existing line breaks
    /// stay; a word wider than the line stands alone on its line (and overflows it).
    static std::string BreakLines(const std::string& text, int width,
                                  const std::function<int(const std::string&)>& widthOf);

  private:
    TTF_Font* Font(int pixelSize, FontStyle style, int outline);

    std::unordered_map<std::string, Entry> entries_;
    std::map<std::tuple<int, int, int>, TTF_Font*> fonts_;
    SDL_Renderer* renderer_ = nullptr;
    bool ttfStarted_ = false;
    bool ttfFailed_ = false;
    bool reportedMissingFont_ = false;
};

}  // namespace engine
