// Particle bursts: how many, how long, where they fly, and that seeded runs repeat.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;
using rendertest::RenderScene;

namespace {

class ParticleTest : public ::testing::Test {
  protected:
    // The burst waits for the first frame, so a test can still change any field after this
    // returns. With these lifetimes nothing dies before 0.2 s (12 frames) and nothing outlives 0.5
    // s (30 frames).
    ParticleSystem* Make(Vec3 at = {}) {
        GameObject* go = GameObject::Create("Burst");
        go->transform()->SetPosition(at);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->burstCount = 12;
        ps->lifetime = {0.2f, 0.5f};
        return ps;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.f / 60.f);
    }
    // gtest builds a new fixture for each test, so the engine exists before the test body calls
    // Make.
    Engine engine;
};

TEST_F(ParticleTest, PlayOnAwakeBurstsOnceFromWhereTheObjectIsWhenItStarts) {
    ParticleSystem* ps = Make({0, 0, 0});
    // Without speed the particles stay where they were born, which allows the exact comparison
    // below.
    ps->speed = {0, 0};
    // Moved after creation (a copy placed at a contact point): the burst starts there.
    ps->transform()->SetPosition({3, 4, 0});
    EXPECT_EQ(ps->particleCount(), 0);
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 12);
    EXPECT_TRUE(ps->isPlaying());
    for (const auto& p : ps->particles()) EXPECT_EQ(p.position, (Vec3{3, 4, 0}));
    ps->Play();  // already playing: no second burst
    // Two frames are about 0.03 s, well below the shortest life, so a second burst would show as
    // 24.
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 12);
}

TEST_F(ParticleTest, ParticlesDieWithinTheirLifetimeAndThePlayEnds) {
    // Fixes the drawn lives, so the counts between 0 and 12 expected below repeat on each run.
    Random::InitState(7);
    ParticleSystem* ps = Make();
    Frames(1);
    std::vector<float> lives;
    // life holds the drawn span, not the time left, so it can be compared with the age later. One
    // frame is too short for a particle to be missing from this list.
    for (const auto& p : ps->particles()) {
        EXPECT_GE(p.life, 0.2f);
        EXPECT_LE(p.life, 0.5f);
        lives.push_back(p.life);
    }
    Frames(20);  // 0.35 s old: each particle lives exactly as long as it drew
    float age = 21 / 60.f;
    // Summed frame times are inexact, so a life within 1 ms of the age may count either way. The
    // count must lie between the lives above 0.351 and those above 0.349.
    auto alive = [&](float margin) {
        return std::count_if(lives.begin(), lives.end(), [&](float l) { return l > age + margin; });
    };
    EXPECT_GE(ps->particleCount(), alive(1e-3f));
    EXPECT_LE(ps->particleCount(), alive(-1e-3f));
    EXPECT_LT(ps->particleCount(), 12);
    EXPECT_GT(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isPlaying());
    // 31 frames in all, about 0.517 s.
    Frames(10);  // past 0.5 s
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();  // a finished system plays again
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 12);
}

TEST_F(ParticleTest, DestroyWhenFinishedRemovesTheObject) {
    ParticleSystem* ps = Make();
    ps->destroyWhenFinished = true;
    // Tells whether the object still exists; ps must not be used once it is gone, so the later
    // checks go through this reference.
    WeakRef<GameObject> go(ps->gameObject());
    Frames(20);
    EXPECT_TRUE(go);
    Frames(20);
    EXPECT_FALSE(go);
}

TEST_F(ParticleTest, WithoutPlayOnAwakeOnlyPlayOrEmitStartIt) {
    ParticleSystem* ps = Make();
    // Must come before the first frame, which would otherwise start the burst.
    ps->playOnAwake = false;
    Frames(3);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->Emit(5);  // at once
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_TRUE(ps->isPlaying());
    ps->Stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->Emit(-3);
    ps->Emit(1000000);  // clamped, not a frozen frame
    EXPECT_LE(ps->particleCount(), 10000);
}

TEST_F(ParticleTest, ConeGravityAndDragShapeTheFlight) {
    ParticleSystem* ps = Make();
    ps->playOnAwake = false;
    // No spread and equal speed limits take chance out of the flight, and the long life keeps
    // particles from dying during it.
    ps->coneAngle = 0;
    ps->speed = {4, 4};
    ps->lifetime = {10, 10};
    ps->transform()->SetEulerAngles({0, 0, -90});  // up now points along +x
    ps->Emit(3);
    // Steps the system directly, without an engine frame: 4 units/s * 0.5 s = 2 along x.
    ps->Simulate(0.5f);
    for (const auto& p : ps->particles()) {
        EXPECT_NEAR(p.position.x, 2, 1e-4f);
        EXPECT_NEAR(p.position.y, 0, 1e-4f);
    }
    // Removes the first three particles, so that front() below is the newly emitted one.
    ps->Clear();
    ps->gravity = {0, -10};
    ps->drag = 1;
    ps->Emit(1);
    ps->Simulate(0.1f);
    const auto& p = ps->particles().front();
    // Gravity acts first, along world y despite the turned object: -10 * 0.1 = -1. Drag then
    // scales both axes by 1 - 1 * 0.1 = 0.9, giving 3.6 and -0.9.
    EXPECT_NEAR(p.velocity.x, 4 * 0.9f, 1e-4f);
    EXPECT_NEAR(p.velocity.y, -1 * 0.9f, 1e-4f);
}

TEST_F(ParticleTest, PausedTimeFreezesTheBurst) {
    ParticleSystem* ps = Make();
    Frames(1);
    std::vector<ParticleSystem::Particle> before = ps->particles();
    Time::SetTimeScale(0);
    // A full second at normal speed would outlast the longest life, so the unchanged count shows
    // that ageing stops as well as movement.
    Frames(60);
    ASSERT_EQ(ps->particleCount(), static_cast<int>(before.size()));
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(ps->particles()[i].position, before[i].position);
    Time::SetTimeScale(1);
}

TEST(ParticleDeterminism, SameSeedSameBurst) {
    auto run = [] {
        Engine engine;
        // Seeding inside the lambda starts both runs from the same random state, each with its own
        // engine.
        Random::InitState(1234);
        GameObject* go = GameObject::Create("Sparks");
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->burstCount = 30;
        ps->coneAngle = 120;
        ps->shapeRadius = 0.5f;
        ps->rotationSpeed = {-90, 90};
        for (int i = 0; i < 10; ++i) engine.Frame(1.f / 60.f);
        std::vector<Vec3> out;
        for (const auto& p : ps->particles()) out.push_back(p.position);
        return out;
    };
    std::vector<Vec3> a = run(), b = run();
    // Keeps two empty results from passing as equal.
    ASSERT_EQ(a.size(), 30u);
    EXPECT_EQ(a, b);
}

TEST(ParticleDrawing, BurstLightsPixelsAroundItsOrigin) {
    RenderScene scene(100, 100);
    // Glow could spread light onto the neighbouring pixels that must stay black.
    scene.render->glowEnabled = false;
    GameObject* go = GameObject::Create("Burst");
    go->transform()->SetPosition({2, 2, 0});
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->speed = {0, 0};
    ps->startSize = ps->endSize = 1;
    // Keeps the particle from fading towards another colour as it ages.
    ps->endColor = Color::white();
    ps->burstCount = 1;
    scene.Frame();
    // 765 is 3 * 255, full white. At 10 pixels per unit the particle covers 10 pixels around (70,
    // 70); x = 2.8 is pixel 78, beyond its half width of 5.
    EXPECT_EQ(scene.AtWorld({2, 2, 0}).sum(), 765);
    EXPECT_EQ(scene.AtWorld({2.8f, 2, 0}).sum(), 0);
    EXPECT_EQ(scene.AtWorld({-2, -2, 0}).sum(), 0);
}

}  // namespace
