/*
 * Draws rectangles, sprites and triangles through SDL, with textures and render targets kept in
 * one cache per renderer that all Graphics objects on that renderer share. Fills and sprite copies
 * pass their colour through Scaled and set it on the renderer or the texture just before the draw;
 * triangles carry colour in their vertices, and DrawGeometry applies the brightness scale there.
 * World sprites are projected to pixels first and then take either the rectangle copy or the
 * triangle path. ReleaseRenderer must run while the renderer is still alive, and Graphics objects
 * made for it must not be used afterwards.
 */
#include "engine/render/Graphics.h"

#include <SDL_image.h>

#include <string>
#include <unordered_map>

#include "engine/Debug.h"
#include "engine/StaticResets.h"
#include "engine/video/RenderTexture.h"

namespace engine {

KESTRUN_STATIC_RESET(GraphicsTintMap, [] { Graphics::SetTintMap(nullptr); });

// Owns its SDL textures but has no destructor; ReleaseRenderer destroys them before deleting the
// cache.
struct GraphicsCache {
    std::unordered_map<std::string, SDL_Texture*> textures;  // by file; nullptr: could not load
    struct Target {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };
    // Indexed by slot and grown on demand, so a slot that was skipped holds a null texture.
    std::vector<Target> targets;
    // Stays set for the life of the cache: after one failure RenderTarget returns nullptr at once,
    // without a retry or a repeated warning.
    bool targetsUnsupported = false;
    SDL_Texture* white = nullptr;
    // Tells a failed attempt from one not yet made, since white is null in both cases.
    bool whiteTried = false;
};

namespace {

// A function-local static is built on first use, so it is ready whatever the order in which other
// statics are initialised.
std::unordered_map<SDL_Renderer*, GraphicsCache*>& Caches() {
    static std::unordered_map<SDL_Renderer*, GraphicsCache*> caches;
    return caches;
}

Uint8 To8(float v) {
    return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.f + 0.5f);
}

// A hundredth of a pixel of slack absorbs the rounding error of projected corners.
bool Near(float a, float b) {
    return std::fabs(a - b) < 0.01f;
}

}  // namespace

Graphics::Graphics(SDL_Renderer* renderer) : renderer_(renderer) {
    // A reference to the map's entry, so assigning the new cache also stores it for the next
    // Graphics on this renderer.
    GraphicsCache*& c = Caches()[renderer];
    if (!c) c = new GraphicsCache();
    cache_ = c;
}

void Graphics::ReleaseRenderer(SDL_Renderer* renderer) {
    RenderTexture::ReleaseRenderer(renderer);
    auto it = Caches().find(renderer);
    if (it == Caches().end()) return;
    for (auto& [path, tex] : it->second->textures)
        if (tex) SDL_DestroyTexture(tex);
    for (auto& t : it->second->targets)
        if (t.texture) SDL_DestroyTexture(t.texture);
    if (it->second->white) SDL_DestroyTexture(it->second->white);
    delete it->second;
    Caches().erase(it);
}

// Files that failed to load count too, because they are kept as null entries.
int Graphics::CachedTextureCount(SDL_Renderer* renderer) {
    auto it = Caches().find(renderer);
    return it == Caches().end() ? 0 : static_cast<int>(it->second->textures.size());
}

SDL_Color Graphics::ToSDL(Color c) {
    return {To8(c.r), To8(c.g), To8(c.b), To8(c.a)};
}

SDL_BlendMode Graphics::ToSDL(BlendMode blend) {
    return blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// The path alone is the key, so sprites from the same file share one texture, along with the
// colour and blend mode last set on it.
SDL_Texture* Graphics::TextureOf(const Sprite& sprite) {
    if (sprite.path.empty()) return nullptr;
    auto it = cache_->textures.find(sprite.path);
    if (it != cache_->textures.end()) return it->second;
    SDL_Texture* tex = IMG_LoadTexture(renderer_, sprite.path.c_str());
    if (tex) {
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    } else {
        Debug::LogWarning("Sprite '" + sprite.name + "': cannot load '" + sprite.path + "' (" +
                          IMG_GetError() + "); drawn as a plain rectangle");
    }
    // A failure is stored as well, so a missing file is tried and reported once rather than at
    // each draw.
    cache_->textures.emplace(sprite.path, tex);
    return tex;
}

SDL_Texture* Graphics::WhiteTexture() {
    if (cache_->whiteTried) return cache_->white;
    cache_->whiteTried = true;
    SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 4, 4);
    if (tex) {
        Uint32 white[16];
        // Opaque white multiplies vertex colours by one and leaves them unchanged.
        std::fill(std::begin(white), std::end(white), 0xffffffffu);
        SDL_UpdateTexture(tex, nullptr, white, 4 * sizeof(Uint32));
    }
    cache_->white = tex;
    return tex;
}

// Returns the slot's texture while the size matches and otherwise replaces it. A pointer obtained
// earlier for the same slot is therefore dead after a call with another size, and created tells
// the caller that the old picture is gone.
SDL_Texture* Graphics::RenderTarget(int slot, int width, int height, bool* created) {
    if (created) *created = false;
    if (cache_->targetsUnsupported || slot < 0) return nullptr;
    if (!SDL_RenderTargetSupported(renderer_)) {
        cache_->targetsUnsupported = true;
        Debug::LogWarning("The renderer has no render targets; the glow is off");
        return nullptr;
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (static_cast<int>(cache_->targets.size()) <= slot) cache_->targets.resize(slot + 1);
    GraphicsCache::Target& t = cache_->targets[slot];
    if (t.texture && t.width == width && t.height == height) return t.texture;
    if (t.texture) SDL_DestroyTexture(t.texture);
    t.texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    t.width = width;
    t.height = height;
    if (!t.texture) {
        Debug::LogWarning(std::string("Cannot create a render target: ") + SDL_GetError());
        cache_->targetsUnsupported = true;
        return nullptr;
    }
    SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
    if (created) *created = true;
    return t.texture;
}

// The tint map sees the colour before brightness is applied. Alpha is not scaled, so brightness
// does not change coverage; channels pushed above 1, such as 0.8 * 1.5 = 1.2, are cut to 255 in
// To8.
Color Graphics::Scaled(Color c) const {
    if (tintMap_) c = tintMap_(c);
    return colorScale_ == 1 ? c : Color{c.r * colorScale_, c.g * colorScale_, c.b * colorScale_, c.a};
}

// These settings stick to the shared texture, so they have to be set again before each sprite copy
// or the previous user's tint would show.
void Graphics::Modulate(SDL_Texture* tex, Color color, BlendMode blend) {
    SDL_Color c = ToSDL(Scaled(color));
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_SetTextureBlendMode(tex, ToSDL(blend));
}

void Graphics::FillRect(const SDL_FRect& rect, Color color, BlendMode blend) {
    SDL_Color c = ToSDL(Scaled(color));
    SDL_SetRenderDrawBlendMode(renderer_, ToSDL(blend));
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    Graphics::CountDrawCall();
    SDL_RenderFillRectF(renderer_, &rect);
}

void Graphics::DrawSprite(const Sprite* sprite, const SDL_FRect& rect, Color color, BlendMode blend,
                          float angleDegrees, bool flipX, bool flipY) {
    if (!sprite || rect.w <= 0 || rect.h <= 0) return;
    SDL_Texture* tex = TextureOf(*sprite);
    if (!tex) {
        if (angleDegrees == 0) {
            FillRect(rect, color, blend);
            return;
        }
        // A turned plain rectangle: two triangles about the centre.
        float cx = rect.x + rect.w / 2, cy = rect.y + rect.h / 2;
        float c = std::cos(angleDegrees * kDeg2Rad), s = std::sin(angleDegrees * kDeg2Rad);
        // With a 90 degree angle, c = 0 and s = 1, so the offset (1, 0) lands at (cx, cy - 1),
        // straight above the centre.
        auto at = [&](float dx, float dy) {  // counter-clockwise on a y-down screen
            return SDL_FPoint{cx + dx * c + dy * s, cy - dx * s + dy * c};
        };
        // The order is bottom left, bottom right, top left, top right, as AppendQuad expects; y
        // grows downwards, so +h/2 is the bottom.
        SDL_FPoint q[4] = {at(-rect.w / 2, rect.h / 2), at(rect.w / 2, rect.h / 2),
                           at(-rect.w / 2, -rect.h / 2), at(rect.w / 2, -rect.h / 2)};
        std::vector<SDL_Vertex> v;
        std::vector<int> idx;
        // The brightness scale is left out here because DrawGeometry applies it to the vertices;
        // doing it in both places would square it.
        AppendQuad(v, idx, q, ToSDL(color));
        DrawGeometry(nullptr, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()),
                     blend);
        return;
    }
    Modulate(tex, color, blend);
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (angleDegrees == 0 && flip == 0) {
        Graphics::CountDrawCall();
        SDL_RenderCopyF(renderer_, tex, nullptr, &rect);
    } else {
        Graphics::CountDrawCall();
        // SDL turns clockwise for positive angles, so the sign is reversed to match the triangle
        // path above.
        SDL_RenderCopyExF(renderer_, tex, nullptr, &rect, -angleDegrees, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
    }
}

// Cuts the picture into nine slices: corners keep their size times borderScale, edges stretch
// along one axis and the centre along both. Source borders are held to half the texture so that
// opposite ones cannot overlap.
void Graphics::DrawSliced(const Sprite* sprite, const SDL_FRect& rect, Color color, float borderScale) {
    if (!sprite || rect.w <= 0 || rect.h <= 0) return;
    SDL_Texture* tex = TextureOf(*sprite);
    if (!tex) {
        FillRect(rect, color);
        return;
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    // Source borders in texture pixels: left, bottom, right, top.
    float sl = std::clamp(sprite->border[0], 0.f, tw / 2.f),
          sb = std::clamp(sprite->border[1], 0.f, th / 2.f);
    float sr = std::clamp(sprite->border[2], 0.f, tw / 2.f),
          st = std::clamp(sprite->border[3], 0.f, th / 2.f);
    float s = std::max(borderScale, 0.f);
    float dl = sl * s, dr = sr * s, db = sb * s, dt = st * s;
    // Borders wider than the rectangle shrink in proportion. With dl = 30, dr = 10 and a width of
    // 20, f is 0.5, giving 15 and 5 and a middle column of no width.
    if (dl + dr > rect.w) {
        float f = rect.w / (dl + dr);
        dl *= f;
        dr *= f;
    }
    if (db + dt > rect.h) {
        float f = rect.h / (db + dt);
        db *= f;
        dt *= f;
    }
    Modulate(tex, color, BlendMode::Alpha);
    const float sx[4] = {0, sl, tw - sr, static_cast<float>(tw)};
    const float sy[4] = {0, st, th - sb, static_cast<float>(th)};  // SDL rows: top border first
    // Slice edges on whole pixels, shared by neighbouring slices, so no seam opens between them.
    const float dx[4] = {std::round(rect.x), std::round(rect.x + dl), std::round(rect.x + rect.w - dr),
                         std::round(rect.x + rect.w)};
    const float dy[4] = {std::round(rect.y), std::round(rect.y + dt), std::round(rect.y + rect.h - db),
                         std::round(rect.y + rect.h)};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            SDL_Rect src{static_cast<int>(sx[col]), static_cast<int>(sy[row]),
                         static_cast<int>(sx[col + 1] - sx[col]), static_cast<int>(sy[row + 1] - sy[row])};
            SDL_FRect dst{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
            // A zero border gives empty slices, which are skipped; a sprite without borders ends
            // up as one stretched copy.
            if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) continue;
            Graphics::CountDrawCall();
            SDL_RenderCopyF(renderer_, tex, &src, &dst);
        }
}

// Crops rather than squeezes: the same fractions cut both the rectangle and the texture. Fractions
// run left to right and bottom to top.
void Graphics::DrawSpritePart(const Sprite* sprite, const SDL_FRect& rect, Color color, float fromX,
                              float toX, float fromY, float toY) {
    if (!sprite) return;
    fromX = Mathf::Clamp01(fromX);
    toX = Mathf::Clamp01(toX);
    fromY = Mathf::Clamp01(fromY);
    toY = Mathf::Clamp01(toY);
    if (toX <= fromX || toY <= fromY) return;
    // The y fractions are turned over for y-down pixels: with rect.y = 100, height 40 and the
    // range 0 to 0.25, the strip starts at 130 and is 10 high.
    SDL_FRect dst{rect.x + fromX * rect.w, rect.y + (1 - toY) * rect.h, (toX - fromX) * rect.w,
                  (toY - fromY) * rect.h};
    SDL_Texture* tex = TextureOf(*sprite);
    if (!tex) {
        FillRect(dst, color);
        return;
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    // Truncation could leave no source pixels (0.05 of 16 is 0.8, cut to 0), so at least one is
    // taken.
    SDL_Rect src{static_cast<int>(fromX * tw), static_cast<int>((1 - toY) * th),
                 std::max(1, static_cast<int>((toX - fromX) * tw)),
                 std::max(1, static_cast<int>((toY - fromY) * th))};
    Modulate(tex, color, BlendMode::Alpha);
    Graphics::CountDrawCall();
    SDL_RenderCopyF(renderer_, tex, &src, &dst);
}

void Graphics::DrawGeometry(SDL_Texture* texture, const SDL_Vertex* vertices, int count, BlendMode blend) {
    DrawGeometry(texture, vertices, count, nullptr, 0, blend);
}

void Graphics::DrawGeometry(SDL_Texture* texture, const SDL_Vertex* vertices, int count, const int* indices,
                            int indexCount, BlendMode blend) {
    if (!vertices || count <= 0) return;
    // Plain triangles go through a white texture: the software renderer turns untextured
    // rectangles into fills that ignore the blend mode.
    if (!texture) texture = WhiteTexture();
    // The caller's vertices are const, so scaled colours go into a copy; scratch_ is a member so
    // that its memory is reused between draws.
    if (colorScale_ != 1) {
        scratch_.assign(vertices, vertices + count);
        for (SDL_Vertex& v : scratch_) {
            // The cap must come before the cast: 200 * 1.5 would not fit in a byte.
            auto f = [this](Uint8 x) { return static_cast<Uint8>(std::min(255.f, x * colorScale_ + 0.5f)); };
            v.color = {f(v.color.r), f(v.color.g), f(v.color.b), v.color.a};
        }
        vertices = scratch_.data();
    }
    if (texture) {
        // Vertex colours carry the tint; a colour left on the texture by a sprite draw would
        // multiply in as well.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_SetTextureBlendMode(texture, ToSDL(blend));
    } else {
        // Reached only when the white texture could not be created; the blend mode then has to be
        // set on the renderer.
        SDL_SetRenderDrawBlendMode(renderer_, ToSDL(blend));
    }
    Graphics::CountDrawCall();
    // Without indices SDL takes the vertices in order, three to a triangle.
    SDL_RenderGeometry(renderer_, texture, vertices, count, indices, indices ? indexCount : 0);
}

// Adds to the arrays instead of replacing them, so several quads can go out in one draw call.
// Corners come as bottom left, bottom right, top left, top right; flips swap texture coordinates
// and leave the corners in place.
void Graphics::AppendQuad(std::vector<SDL_Vertex>& vertices, std::vector<int>& indices,
                          const SDL_FPoint corners[4], SDL_Color color, bool flipX, bool flipY) {
    int base = static_cast<int>(vertices.size());
    float u0 = flipX ? 1.f : 0.f, u1 = 1 - u0;
    float vb = flipY ? 0.f : 1.f, vt = 1 - vb;  // texture v runs top to bottom
    vertices.push_back({corners[0], color, {u0, vb}});
    vertices.push_back({corners[1], color, {u1, vb}});
    vertices.push_back({corners[2], color, {u0, vt}});
    vertices.push_back({corners[3], color, {u1, vt}});
    // Both triangles share the diagonal from corner 1 to corner 2. For a second quad base is 4,
    // giving 4, 5, 6 and 6, 5, 7.
    for (int i : {0, 1, 2, 2, 1, 3}) indices.push_back(base + i);
}

void Graphics::DrawWorldSprite(const Camera& cam, const Sprite* sprite, const Mat4& localToWorld, Color color,
                               BlendMode blend, bool flipX, bool flipY) {
    DrawWorldSprite(cam.projection(), sprite, localToWorld, color, blend, flipX, flipY);
}

void Graphics::DrawWorldSprite(const Camera::Projection& proj, const Sprite* sprite, const Mat4& localToWorld,
                               Color color, BlendMode blend, bool flipX, bool flipY) {
    if (!sprite) return;
    Vec2 size = sprite->size();
    if (size.x <= 0 || size.y <= 0 || color.a <= 0) return;
    // The pivot is a fraction of the size and lands on the local origin: a width of 2 with pivot
    // 0.5 spans -1 to 1.
    float x0 = -sprite->pivot.x * size.x, x1 = x0 + size.x;
    float y0 = -sprite->pivot.y * size.y, y1 = y0 + size.y;
    const Vec3 local[4] = {{x0, y0, 0}, {x1, y0, 0}, {x0, y1, 0}, {x1, y1, 0}};
    SDL_FPoint q[4];
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (int i = 0; i < 4; ++i) {
        Vec3 p = proj.ToPixels(localToWorld.MultiplyPoint(local[i]));
        // One such corner drops the whole sprite, since its projected position would be
        // meaningless and no clipping is done here.
        if (!proj.orthographic && p.z <= 0) return;  // behind a perspective camera
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        q[i] = {p.x, p.y};
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Tested on the bounding box and before TextureOf, so a sprite that is off screen does not
    // cause a file load.
    if (maxX <= 0 || maxY <= 0 || minX >= proj.width || minY >= proj.height) return;  // off screen

    SDL_Texture* tex = TextureOf(*sprite);
    // Unturned placements (also mirrored by a negative scale) go through the rect copy, which
    // scales smoothly on every renderer.
    bool axisAligned =
        Near(q[0].y, q[1].y) && Near(q[0].x, q[2].x) && Near(q[2].y, q[3].y) && Near(q[1].x, q[3].x);
    if (axisAligned && tex) {
        // A mirrored transform and flipX cancel out: with a scale of -1 and flipX set, both sides
        // are true and the picture is drawn unflipped.
        bool mirrorX = (q[1].x < q[0].x) != flipX;
        bool mirrorY = (q[2].y > q[0].y) != flipY;  // the picture's top must be up on screen
        SDL_FRect dst{minX, minY, maxX - minX, maxY - minY};
        if (dst.w <= 0 || dst.h <= 0) return;
        Modulate(tex, color, blend);
        int flip = (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (mirrorY ? SDL_FLIP_VERTICAL : 0);
        if (flip == 0) {
            Graphics::CountDrawCall();
            SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
        } else {
            Graphics::CountDrawCall();
            SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        }
        return;
    }
    // Turned or skewed sprites, and those whose texture failed to load, go out as two triangles.
    // Mirroring by the transform is already in the corners, so only the caller's flips are passed
    // on.
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    v.reserve(4);
    idx.reserve(6);
    AppendQuad(v, idx, q, ToSDL(color), flipX, flipY);
    DrawGeometry(tex, v.data(), 4, idx.data(), 6, blend);
}

}  // namespace engine
