/*
 * Turns text requests into SDL textures and keeps them for reuse. Get looks a request up by the
 * key built from it; on a miss it fetches the font, breaks the lines, renders the fill and any
 * outline into one surface and uploads that as a texture. Fonts are opened on demand and shared by
 * Get and Measure. Each hit stamps the entry with the frame number, which Evict compares to drop
 * old textures. Clear has to run while the renderer still exists, because it destroys the textures
 * itself, whereas the destructor leaves them alone.
 */
#include "engine/ui/TextCache.h"

#include <filesystem>

#include "engine/Application.h"
#include "engine/Debug.h"

namespace engine {

namespace {
const char* FontFile(FontStyle style) {
    switch (style) {
        case FontStyle::Bold:
            return "DejaVuSans-Bold.ttf";
        case FontStyle::Italic:
            return "DejaVuSans-Oblique.ttf";
        case FontStyle::BoldAndItalic:
            return "DejaVuSans-BoldOblique.ttf";
        default:
            return "DejaVuSans.ttf";
    }
}

// The separator keeps the text apart from the numbers: "a1" at size 6 and "a" at size 16 would
// otherwise begin with the same "a16". The fill colour's alpha is left out because Get renders the
// fill opaque, so requests that differ in it alone share a texture.
std::string Key(const TextCache::Request& q) {
    std::string k = q.text;
    k += '\x1f';
    k += std::to_string(q.pixelSize) + ',' + std::to_string(static_cast<int>(q.style)) + ',' +
         std::to_string(q.color.r) + ',' + std::to_string(q.color.g) + ',' + std::to_string(q.color.b) + ',' +
         std::to_string(q.outlinePixels) + ',' + std::to_string(q.outlineColor.r) + ',' +
         std::to_string(q.outlineColor.g) + ',' + std::to_string(q.outlineColor.b) + ',' +
         std::to_string(q.outlineColor.a) + ',' + std::to_string(q.wrapWidth) + ',' + std::to_string(q.align);
    return k;
}

// Any value other than 1 and 2 falls back to left.
int WrappedAlign(int align) {
    return align == 1   ? TTF_WRAPPED_ALIGN_CENTER
           : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                        : TTF_WRAPPED_ALIGN_LEFT;
}
}  // namespace

// Greedy, one paragraph at a time: a word joins the line if the whole line, spaces included, still
// measures within `width`. With 10 pixels per character and a width of 50, "ab cd ef" gives "ab
// cd" (exactly 50, which fits) and then "ef", as all three words would need 80.
std::string TextCache::BreakLines(const std::string& text, int width,
                                  const std::function<int(const std::string&)>& widthOf) {
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line;
        std::size_t i = start;
        while (i < end) {
            std::size_t wordStart = text.find_first_not_of(' ', i);
            // What is left of this paragraph is spaces alone, or the next word lies beyond its
            // line break; trailing spaces are dropped.
            if (wordStart == std::string::npos || wordStart >= end) break;
            std::size_t wordEnd = text.find(' ', wordStart);
            if (wordEnd == std::string::npos || wordEnd > end) wordEnd = end;
            const std::string spaces = text.substr(i, wordStart - i);
            const std::string word = text.substr(wordStart, wordEnd - wordStart);
            if (line.empty()) {
                // The first word is taken without measuring, so a word that is too wide cannot
                // hold up the loop.
                line = (i == start ? spaces : std::string()) + word;  // a paragraph keeps its indent
            } else if (widthOf(line + spaces + word) <= width) {
                line += spaces + word;
            } else {
                out += line + '\n';
                line = word;
            }
            i = wordEnd;
        }
        out += line;
        // Leaving before the line break is added keeps the breaks as they were: "a\n" comes out as
        // "a\n", with none added for the empty last paragraph.
        if (end == text.size()) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

TextCache::~TextCache() {
    // Textures left here belong to SDL's renderer, which may already be gone; it frees them.
    entries_.clear();
    // Fonts have to be closed before TTF_Quit shuts the library down.
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
    fonts_.clear();
    if (ttfStarted_) TTF_Quit();
}

std::string TextCache::FontPath(FontStyle style) {
    namespace fs = std::filesystem;
    // With an error code, is_regular_file reports an unreadable directory as "not found" instead
    // of throwing.
    std::error_code ec;
    for (const fs::path& dir :
         {fs::path(Application::dataPath()) / "fonts", fs::path("/usr/share/fonts/truetype/dejavu")}) {
        fs::path p = dir / FontFile(style);
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return "";
}

// The outline is part of the key because it is a setting on the font handle: fill and outline of
// the same size need separate handles.
TTF_Font* TextCache::Font(int px, FontStyle style, int outline) {
    auto key = std::make_tuple(px, static_cast<int>(style), outline);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    // A failed start is remembered, so later requests neither try again nor log again.
    if (ttfFailed_) return nullptr;
    if (!ttfStarted_) {
        if (TTF_Init() != 0) {
            Debug::LogError(std::string("Text cannot be drawn: SDL_ttf did not start: ") + TTF_GetError());
            ttfFailed_ = true;
            return nullptr;
        }
        ttfStarted_ = true;
    }
    std::string path = FontPath(style);
    // A missing bold or italic file falls back to the regular one, stored under the style that was
    // asked for.
    if (path.empty() && style != FontStyle::Normal) path = FontPath(FontStyle::Normal);
    TTF_Font* f = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), px);
    if (!f) {
        // Failed opens are not stored, so the next call searches again; the flag limits the
        // message to one.
        if (!reportedMissingFont_)
            Debug::LogError(
                std::string("Text cannot be drawn: no usable font ") + FontFile(style) +
                " in <data>/fonts or /usr/share/fonts/truetype/dejavu (install fonts-dejavu-core)");
        reportedMissingFont_ = true;
        return nullptr;
    }
    if (outline > 0) TTF_SetFontOutline(f, outline);
    fonts_[key] = f;
    return f;
}

// The returned pointer stays valid while the entry is in the map, that is until Evict, Clear or a
// change of renderer removes it.
const TextCache::Entry* TextCache::Get(SDL_Renderer* renderer, const Request& q, long frame) {
    if (q.text.empty() || q.pixelSize <= 0 || !renderer) return nullptr;
    if (renderer != renderer_) {
        // Textures of an earlier renderer died with it.
        entries_.clear();
        renderer_ = renderer;
    }
    std::string key = Key(q);
    if (auto it = entries_.find(key); it != entries_.end()) {
        // This stamp is what keeps a texture that is still being drawn from being evicted.
        it->second.lastUsed = frame;
        return it->second.texture ? &it->second : nullptr;
    }
    Entry e;
    e.lastUsed = frame;
    TTF_Font* font = Font(q.pixelSize, q.style, 0);
    SDL_Surface* surface = nullptr;
    if (font) {
        // Set before each render, since requests with different alignments share the font handle.
        TTF_SetFontWrappedAlign(font, WrappedAlign(q.align));
        SDL_Color fill{q.color.r, q.color.g, q.color.b, 255};
        std::string text = q.text;
        if (q.wrapWidth > 0)
            text = BreakLines(q.text, q.wrapWidth, [font](const std::string& run) {
                // A run that cannot be measured counts as 0 wide and so stays on the line.
                int w = 0, h = 0;
                return TTF_SizeUTF8(font, run.c_str(), &w, &h) == 0 ? w : 0;
            });
        // The lines are broken here; SDL_ttf only breaks at the line breaks (its own wrapping
        // keeps the space it breaks at and measures later lines differently).
        surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), fill, 0);
        // If the outline font or its rendering fails, the plain fill is still used.
        TTF_Font* outlineFont =
            q.outlinePixels > 0 && surface ? Font(q.pixelSize, q.style, q.outlinePixels) : nullptr;
        if (outlineFont) {
            TTF_SetFontWrappedAlign(outlineFont, WrappedAlign(q.align));
            SDL_Surface* back = TTF_RenderUTF8_Blended_Wrapped(outlineFont, text.c_str(), q.outlineColor, 0);
            if (back) {
                // The outline glyphs are the fill glyphs grown by the outline on every side.
                SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
                SDL_Rect at{q.outlinePixels, q.outlinePixels, surface->w, surface->h};
                SDL_BlitSurface(surface, nullptr, back, &at);
                SDL_FreeSurface(surface);
                surface = back;
            }
        }
    }
    if (surface) {
        e.texture = SDL_CreateTextureFromSurface(renderer, surface);
        // With an outline this is the larger back surface, so the size includes the outline on
        // both sides.
        e.width = surface->w;
        e.height = surface->h;
        SDL_FreeSurface(surface);
        if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    }
    // A failed render is stored too, with a null texture, so that repeated requests do not render
    // it again each frame.
    auto [it, inserted] = entries_.emplace(std::move(key), e);
    return it->second.texture ? &it->second : nullptr;
}

bool TextCache::Measure(const std::string& text, int px, FontStyle style, int* w, int* h) {
    TTF_Font* f = px > 0 ? Font(px, style, 0) : nullptr;
    if (!f) return false;
    return TTF_SizeUTF8(f, text.c_str(), w, h) == 0;
}

// With maxAge 120, a texture last used in frame 100 survives frame 220 and is freed in frame 221.
void TextCache::Evict(long frame, long maxAge) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame - it->second.lastUsed > maxAge) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

// SDL_ttf stays started, so the next request simply reopens its font.
void TextCache::Clear() {
    for (auto& [k, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    entries_.clear();
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
    fonts_.clear();
}

}  // namespace engine
