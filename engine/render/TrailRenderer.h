#pragma once
// A fading ribbon behind a moving object. Points are sampled after every frame's updates
// (LateUpdate) as the object moves; each lives `time` seconds of scaled time. While `emitting`
// is off no points are added (old ones still fade out); Clear() drops them all (the level loader
// clears the trail around the striker's jump to its start so no streak is drawn).
//
// The ribbon runs from the object (head) to the oldest point (tail): its width goes from
// startWidth to endWidth and its colour from startColor to endColor with the age of each point,
// multiplied by the material's colorStart -> colorEnd and tint. The material's strip texture
// runs along the ribbon (u: head 0 to tail 1; v: across). Trails blend additively by default.
#include <SDL.h>

#include <deque>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

class TrailRenderer : public Renderer {
  public:
    TrailRenderer() { blend = BlendMode::Additive; }

    MaterialPtr material;  // texture strip and colours; may be null (plain colours below)
    Color startColor = Color::white();
    Color endColor = Color{1, 1, 1, 0};
    float startWidth = 0.4f, endWidth = 0.f;  // world units
    float time = 0.5f;                        // seconds a point lives
    float minVertexDistance = 0.05f;
    bool emitting = true;

    void Clear();
    int positionCount() const { return static_cast<int>(points_.size()); }
    /// Every frame while a ribbon shows (two points or more fade); a resting head keeps one point,
    /// which draws nothing.
    double SecondsUntilChange() const override { return points_.size() > 1 ? 0 : kNeverChanges; }
    /// A sampled point (0 = oldest).
    Vec3 GetPosition(int index) const;

    void LateUpdate() override;
    void Draw(Graphics& g, const Camera& camera) override;

  private:
    struct Point {
        Vec3 position;
        double born;
    };
    void DropExpired(double now);

    std::deque<Point> points_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace engine
