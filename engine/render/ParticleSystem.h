#pragma once
// A burst particle effect (star pickups, wall-hit sparks): Play() emits burstCount particles on
// the next simulation step from the object's position (so a copy can still be moved first),
// Emit(n) emits at once. Particles live in the world (moving the object later does not drag them
// along), fly out within an emission cone around the object's up (+y) direction, slow down by
// drag, fall by gravity, and go from start to end colour and size over their lifetime. Time is
// the game's scaled time; random values come from engine::Random, so seeded runs repeat.
//
// The system plays until its last particle has died; then isPlaying() turns false and, with
// destroyWhenFinished, the object destroys itself.
#include <SDL.h>

#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

class ParticleSystem : public Renderer {
  public:
    ParticleSystem() { blend = BlendMode::Additive; }

    // Emission.
    int burstCount = 20;      // particles a Play() emits
    bool playOnAwake = true;  // Play() when the object starts
    float shapeRadius = 0;    // particles start within this distance of the object (world units)
    float coneAngle = 360;    // full spread in degrees around the object's up; 360 = every way
    // Particle values, each a [min, max] range picked per particle.
    Vec2 lifetime{0.5f, 1.0f};  // seconds
    Vec2 speed{2, 5};           // world units per second
    Vec2 startRotation{0, 0};   // degrees
    Vec2 rotationSpeed{0, 0};   // degrees per second
    // Over a particle's life.
    Color startColor = Color::white();
    Color endColor = Color{1, 1, 1, 0};
    float startSize = 0.4f, endSize = 0.f;  // world units
    /// Streaks along the motion: the quad grows by speed x velocityStretch in its flight
    /// direction (sparks); 0 keeps it square and turned by its rotation.
    float velocityStretch = 0;
    float drag = 0;      // per second: velocity shrinks by drag x dt every step
    Vec2 gravity{0, 0};  // world units per second squared
    SpritePtr sprite;    // null: plain squares
    bool destroyWhenFinished = false;

    /// Starts the system unless it is playing: the burst goes out on the next simulation step.
    void Play();
    /// Stops emitting; with clear the living particles vanish too.
    void Stop(bool clear = false);
    /// Emits n particles now.
    void Emit(int n);
    void Clear() { particles_.clear(); }
    /// Advances the simulation (the frame does this with the scaled delta time).
    void Simulate(float dt);

    bool isPlaying() const { return playing_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    double SecondsUntilChange() const override { return particles_.empty() ? kNeverChanges : 0; }

    struct Particle {
        Vec3 position;
        Vec2 velocity;
        float age = 0, life = 1;
        float rotation = 0, spin = 0;
    };
    const std::vector<Particle>& particles() const { return particles_; }

    void Start() override;
    void Update() override;
    void Draw(Graphics& g, const Camera& camera) override;

  private:
    std::vector<Particle> particles_;
    bool playing_ = false;
    bool burstPending_ = false;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace engine
