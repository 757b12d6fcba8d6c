#pragma once
// A fading ribbon behind a moving object. Points are sampled as the object moves; each lives
// `time` seconds. While `emitting` is off no points are added; Clear() drops them all (the level
// loader clears the trail around the striker's jump to its start so no streak is drawn).
#include <deque>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

class TrailRenderer : public Renderer {
public:
    MaterialPtr material;       // texture strip and colours; may be null (plain colours below)
    Color startColor = Color::white();
    Color endColor = Color{1, 1, 1, 0};
    float startWidth = 0.4f, endWidth = 0.f;  // world units
    float time = 0.5f;           // seconds a point lives
    float minVertexDistance = 0.05f;
    bool emitting = true;

    void Clear();
    int positionCount() const { return static_cast<int>(points_.size()); }

    void LateUpdate() override;
    void Draw(Graphics& g, const Camera& camera) override;

private:
    struct Point {
        Vec3 position;
        double born;
    };
    std::deque<Point> points_;
};

}  // namespace engine
