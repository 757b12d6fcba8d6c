/*
 * Simulates short-lived particles on the CPU and draws them as one batch of quads. Play only arms
 * a burst; the next Simulate emits it, ages and moves the particles, removes the expired ones and
 * ends the run when none are left. Draw changes no particle: it derives colour, size and corners
 * from age and velocity.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"

namespace engine {

namespace {

// Accepts the two ends in either order: {5, 2} picks from the same range as {2, 5}.
float Pick(Vec2 range) {
    return Random::Range(std::min(range.x, range.y), std::max(range.x, range.y));
}

}  // namespace

void ParticleSystem::Start() {
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    if (playing_) return;
    playing_ = true;
    burstPending_ = true;
}

void ParticleSystem::Stop(bool clear) {
    // Particles already in flight keep the system playing; Simulate ends the run once the last one
    // expires.
    burstPending_ = false;
    if (clear) particles_.clear();
    if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Emit(int n) {
    if (n <= 0) return;
    n = std::min(n, 10000);  // a typo in a template must not eat the frame
    playing_ = true;
    const Transform* t = transform();
    Vec3 origin = t->position();
    Vec3 up = t->up();
    // With up at (0, 1) the base angle is 90 degrees, so a 90 degree cone yields directions from
    // 45 to 135.
    float baseAngle = std::atan2(up.y, up.x) * kRad2Deg;
    float spread = std::clamp(coneAngle, 0.f, 360.f);
    particles_.reserve(particles_.size() + n);
    for (int i = 0; i < n; ++i) {
        Particle p;
        float a = (baseAngle + Random::Range(-spread / 2, spread / 2)) * kDeg2Rad;
        Vec2 dir{std::cos(a), std::sin(a)};
        // The square root spreads particles evenly over the area; a plain random radius would
        // crowd the centre. A draw of 0.25 gives half the radius.
        float r = shapeRadius > 0 ? shapeRadius * std::sqrt(Random::value()) : 0;
        p.position = origin + Vec3{dir.x * r, dir.y * r, 0};
        p.velocity = dir * Pick(speed);
        // The floor keeps life above zero, because Draw divides age by it.
        p.life = std::max(Pick(lifetime), 1e-3f);
        p.rotation = Pick(startRotation);
        p.spin = Pick(rotationSpeed);
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    // Emitting before the step means new particles already age and move by this dt. With dt 0 the
    // burst still goes out but stays in place.
    if (burstPending_) {
        burstPending_ = false;
        Emit(burstCount);
    }
    if (dt > 0) {
        // Clamped at zero so that a long step stops a particle instead of reversing it: drag 2
        // with dt 0.1 keeps 0.8 of the velocity, with dt 0.6 none.
        float damp = std::max(0.f, 1.f - drag * dt);
        for (Particle& p : particles_) {
            p.age += dt;
            p.velocity = (p.velocity + gravity * dt) * damp;
            p.position += Vec3{p.velocity.x * dt, p.velocity.y * dt, 0};
            p.rotation += p.spin * dt;
        }
        std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    }
    if (playing_ && particles_.empty() && !burstPending_) {
        playing_ = false;
        if (destroyWhenFinished) Object::Destroy(gameObject());
    }
}

void ParticleSystem::Update() {
    Simulate(Time::deltaTime());
}

void ParticleSystem::Draw(Graphics& g, const Camera& camera) {
    if (particles_.empty()) return;
    const Camera::Projection proj = camera.projection();
    SDL_Texture* tex = sprite ? g.TextureOf(*sprite) : nullptr;
    vertices_.clear();
    indices_.clear();
    for (const Particle& p : particles_) {
        float t = std::clamp(p.age / p.life, 0.f, 1.f);
        Color c = Color::Lerp(startColor, endColor, t);
        float size = startSize + (endSize - startSize) * t;
        if (c.a <= 0 || size <= 0) continue;
        Vec3 centre = proj.ToPixels(p.position);
        if (!proj.orthographic && centre.z <= 0) continue;
        float ppu = proj.PixelsPerUnitAt(centre.z);
        float half = 0.5f * size * ppu;
        float halfLong = half;
        Vec2 along;
        if (velocityStretch > 0 && p.velocity.sqrMagnitude() > 1e-8f) {
            along = Vec2{p.velocity.x, -p.velocity.y}.normalized();  // screen y runs down
            // Size 0.4, speed 5, stretch 0.1 and 100 pixels per unit give 20 + 25 = 45 pixels of
            // half length.
            halfLong = half + 0.5f * p.velocity.magnitude() * velocityStretch * ppu;
        } else {
            float a = p.rotation * kDeg2Rad;
            along = {std::cos(a), -std::sin(a)};
        }
        if (centre.x + halfLong < 0 || centre.y + halfLong < 0 || centre.x - halfLong > proj.width ||
            centre.y - halfLong > proj.height)
            continue;
        Vec2 side{along.y, -along.x};  // a quarter turn counter-clockwise on screen
        Vec2 o = centre.xy();
        Vec2 ax = along * halfLong, ay = side * half;
        // Corners follow AppendQuad's order. Unrotated at (100, 100) with half 10, the first is
        // (90, 110), the bottom left since y runs down.
        SDL_FPoint q[4] = {{o.x - ax.x - ay.x, o.y - ax.y - ay.y},
                           {o.x + ax.x - ay.x, o.y + ax.y - ay.y},
                           {o.x - ax.x + ay.x, o.y - ax.y + ay.y},
                           {o.x + ax.x + ay.x, o.y + ax.y + ay.y}};
        Graphics::AppendQuad(vertices_, indices_, q, Graphics::ToSDL(c));
    }
    if (vertices_.empty()) return;
    g.DrawGeometry(tex, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                   static_cast<int>(indices_.size()), blend);
}

}  // namespace engine
