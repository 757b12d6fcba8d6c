/*
 * Records an object's path as timed points, oldest first, and draws a ribbon through them.
 * LateUpdate drops expired points and adds a new one once the object has moved far enough. Draw
 * expires points again, lists the rest from head to tail, projects them to pixels, and builds two
 * vertices per sample and two triangles per gap.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"

namespace engine {

namespace {

Color Mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

void TrailRenderer::Clear() {
    points_.clear();
}

Vec3 TrailRenderer::GetPosition(int index) const {
    // An index out of range gives a zero vector instead of reading past the queue.
    return index >= 0 && index < positionCount() ? points_[index].position : Vec3{};
}

// Points are added in time order, so expired ones sit at the front and the loop can stop at the
// first young one. A point exactly `time` seconds old is kept.
void TrailRenderer::DropExpired(double now) {
    while (!points_.empty() && now - points_.front().born > time) points_.pop_front();
}

void TrailRenderer::LateUpdate() {
    double now = Time::timeAsDouble();
    // Runs before the emitting test, so old points still fade out once emission is off.
    DropExpired(now);
    if (!emitting) return;
    Vec3 p = transform()->position();
    if (points_.empty() || Vec3::Distance(points_.back().position, p) >= minVertexDistance)
        points_.push_back({p, now});
}

void TrailRenderer::Draw(Graphics& g, const Camera& camera) {
    double now = Time::timeAsDouble();
    DropExpired(now);
    // A lifetime of zero would otherwise divide by zero in the age below.
    if (points_.empty() || time <= 0) return;

    // Head first: the object itself (while emitting), then the points from newest to oldest.
    struct Sample {
        Vec3 world;
        float age;  // 0..1 of the lifetime
    };
    std::vector<Sample> samples;
    samples.reserve(points_.size() + 1);
    // The newest stored point can lag behind the object by up to minVertexDistance, and this extra
    // sample closes the gap. It is left out when the two practically coincide.
    if (emitting) {
        Vec3 head = transform()->position();
        if (Vec3::Distance(head, points_.back().position) > 1e-4f) samples.push_back({head, 0});
    }
    for (auto it = points_.rbegin(); it != points_.rend(); ++it)
        samples.push_back({it->position, static_cast<float>(std::clamp((now - it->born) / time, 0.0, 1.0))});
    if (samples.size() < 2) return;

    const Camera::Projection proj = camera.projection();
    std::vector<Vec3> px(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // A single point that cannot be projected cancels the whole ribbon for this frame.
        px[i] = proj.ToPixels(samples[i].world);
        if (!std::isfinite(px[i].x) || !std::isfinite(px[i].y) || (!proj.orthographic && px[i].z <= 0))
            return;
    }

    // Length along the ribbon for the texture's u.
    std::vector<float> along(samples.size(), 0.f);
    for (size_t i = 1; i < samples.size(); ++i)
        along[i] = along[i - 1] + Vec2::Distance(px[i].xy(), px[i - 1].xy());
    float total = along.back();
    // Also keeps the division by total for u away from zero.
    if (total < 0.5f) return;  // shorter than a pixel

    SDL_Texture* tex = material && material->mainTexture ? g.TextureOf(*material->mainTexture) : nullptr;
    vertices_.clear();
    indices_.clear();
    for (size_t i = 0; i < samples.size(); ++i) {
        // Direction from the neighbours, so joints bend evenly.
        Vec2 prev = px[i > 0 ? i - 1 : i].xy(), next = px[i + 1 < px.size() ? i + 1 : i].xy();
        // At either end the missing neighbour is the sample itself, so the direction is that of
        // the one adjoining segment.
        Vec2 dir = (next - prev).normalized();
        // Coinciding neighbours have no direction, and an arbitrary unit vector still gives the
        // ribbon its width.
        if (dir.sqrMagnitude() == 0) dir = {1, 0};
        Vec2 normal{-dir.y, dir.x};
        float t = samples[i].age;
        float widthWorld = Mathf::Lerp(startWidth, endWidth, t);
        // Half the width goes to each side, scaled at this sample's own depth.
        float halfPx = 0.5f * widthWorld * proj.PixelsPerUnitAt(px[i].z);
        Color c = Color::Lerp(startColor, endColor, t);
        if (material)
            c = Mul(Mul(c, Color::Lerp(material->colorStart, material->colorEnd, t)), material->color);
        SDL_Color sc = Graphics::ToSDL(c);
        float u = along[i] / total;
        Vec2 a = px[i].xy() + normal * halfPx, b = px[i].xy() - normal * halfPx;
        vertices_.push_back({{a.x, a.y}, sc, {u, 0.f}});
        vertices_.push_back({{b.x, b.y}, sc, {u, 1.f}});
        if (i > 0) {
            // Sample i owns vertices 2i and 2i+1. For i = 1, k is 2 and the triangles are 0,1,2
            // and 2,1,3.
            int k = static_cast<int>(2 * i);
            for (int idx : {k - 2, k - 1, k, k, k - 1, k + 1}) indices_.push_back(idx);
        }
    }
    g.DrawGeometry(tex, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                   static_cast<int>(indices_.size()), blend);
}

}  // namespace engine
