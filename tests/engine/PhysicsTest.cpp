// 2D physics: tile walls, fast balls, bounces, triggers, switching colliders, forces, obstacles,
// queries, callback timing and lifetime.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/TilemapCollider2D.h"
#include "engine/tilemap/Tilemap.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Counts the callbacks its object hears and runs optional reactions.
class Probe : public Behaviour {
  public:
    // The counters and the log are never reset, so a check sees the whole history of the object
    // since the probe was added. Comparing the full log catches extra or repeated callbacks, where
    // a single counter would miss them.
    int enters = 0, exits = 0, triggerEnters = 0, triggerExits = 0;
    std::vector<std::string> log;  // "enter:<other object>" and so on, in order
    // This and lastContacts are copied while the callback runs, so a test can read them after Step
    // has returned.
    Collision2D lastEnter;
    std::vector<ContactPoint2D> lastContacts;
    std::function<void(Collision2D&)> onEnter;
    std::function<void(Collider2D*)> onTriggerEnter;

    void OnCollisionEnter2D(Collision2D& c) override {
        ++enters;
        lastEnter = c;
        lastContacts = c.contacts();
        log.push_back("enter:" + c.gameObject()->name);
        // The reaction runs after the bookkeeping, so a reaction that destroys, moves or switches
        // something off still finds this entry counted and logged.
        if (onEnter) onEnter(c);
    }
    void OnCollisionExit2D(Collision2D& c) override {
        ++exits;
        log.push_back("exit:" + c.gameObject()->name);
    }
    // Trigger callbacks get the other collider and no Collision2D, so there are no contact points
    // or relative velocity to record here.
    void OnTriggerEnter2D(Collider2D* other) override {
        ++triggerEnters;
        log.push_back("trigger-enter:" + other->gameObject()->name);
        if (onTriggerEnter) onTriggerEnter(other);
    }
    void OnTriggerExit2D(Collider2D* other) override {
        ++triggerExits;
        log.push_back("trigger-exit:" + other->gameObject()->name);
    }
};

// The play scene's sliding block: its velocity is set every fixed step and turns at each contact.
class Slider : public Behaviour {
  public:
    Vec2 direction{1, 0};
    float speed = 3;
    int reversals = 0;
    // Overwrites whatever the solver left in the velocity, so a block stopped by a wall is back at
    // full speed one step later. The object must also carry a Rigidbody2D, because the result of
    // GetComponent is used directly.
    void FixedUpdate() override { GetComponent<Rigidbody2D>()->SetVelocity(direction * speed); }
    void OnCollisionEnter2D(Collision2D&) override {
        // Turns once per contact reported. Two contacts in one step cancel out: (1, 0) becomes
        // (-1, 0) and then (1, 0) again. The new direction reaches the body at the next
        // FixedUpdate.
        direction = -direction;
        ++reversals;
    }
};

// Each call makes a separate Tile. The boards below put one shared tile into all their solid
// cells.
TilePtr SolidTile() {
    auto t = std::make_shared<Tile>();
    t->name = "Wall";
    t->colliderType = TileColliderType::Grid;
    return t;
}

class PhysicsTest : public ::testing::Test {
  protected:
    // Must stay declared before physics: members are initialised in declaration order, and the
    // next initialiser calls into the engine. The engine takes over ownership of the system, and
    // physics is just a pointer to it.
    Engine engine;
    Physics2D* physics = engine.AddSystem(std::make_unique<Physics2D>());

    // One frame of exactly one fixed step.
    void Step(int n = 1) {
        // Fifty steps make one second. To see how far a body gets in a test, multiply its speed by
        // 0.02 and by the step count: 10 units/s is 0.2 units per step, so 8 units in Step(40).
        for (int i = 0; i < n; ++i) engine.Frame(0.02f);
    }

    // Makes a dynamic circle with a probe. The default material has neither friction nor
    // bounciness, so a ball that hits something keeps its speed along the surface and loses the
    // speed into it. Tests that need gravity set it themselves.
    GameObject* Ball(const std::string& name, Vec2 pos, Vec2 velocity = {}, float radius = 0.5f,
                     PhysicsMaterial2D material = {0.f, 0.f}) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        auto* rb = go->AddComponent<Rigidbody2D>();
        rb->SetVelocity(velocity);
        // With angular drag, a rolling ball would lose spin, and friction would then turn that
        // into a loss of forward speed, which the rolling tests measure to within 1 %.
        rb->SetAngularDrag(0);
        auto* c = go->AddComponent<CircleCollider2D>();
        c->SetRadius(radius);
        c->SetSharedMaterial(material);
        go->AddComponent<Probe>();
        return go;
    }

    // Without a Rigidbody2D the box is static. Tests that need a moving block add the body
    // afterwards, which turns the same collider into a dynamic one.
    GameObject* Box(const std::string& name, Vec2 center, Vec2 size,
                    PhysicsMaterial2D material = {0.f, 0.f}) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(center);
        auto* c = go->AddComponent<BoxCollider2D>();
        c->SetSize(size);
        c->SetSharedMaterial(material);
        go->AddComponent<Probe>();
        return go;
    }

    // '#' is a wall tile; the first text row is the top row, at y = rows - 1.
    GameObject* Tiles(const std::string& name, const std::vector<std::string>& rows,
                      PhysicsMaterial2D material = {0.f, 0.f}) {
        GameObject* go = GameObject::Create(name);
        auto* map = go->AddComponent<Tilemap>();
        TilePtr wall = SolidTile();
        // Text rows run downwards while y runs upwards, so the row index is flipped: with four
        // rows, r = 0 becomes y = 3 and r = 3 becomes y = 0. Cell (x, y) covers the unit square
        // from (x, y) to (x + 1, y + 1), so the top face of the bottom row is y = 1.
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t x = 0; x < rows[r].size(); ++x)
                if (rows[r][x] == '#')
                    map->SetTile({static_cast<int>(x), static_cast<int>(rows.size() - 1 - r), 0}, wall);
        // Added after the cells are filled, so the first outline can be built from the finished
        // map. Later edits through SetTile are picked up too, as the tests that change a board
        // rely on.
        auto* c = go->AddComponent<TilemapCollider2D>();
        c->SetSharedMaterial(material);
        go->AddComponent<Probe>();
        return go;
    }

    static Probe* ProbeOf(GameObject* go) { return go->GetComponent<Probe>(); }
    static Rigidbody2D* Body(GameObject* go) { return go->GetComponent<Rigidbody2D>(); }
};

// ---------------------------------------------------------------------------------------------
// Rolling along a wall of 20 tiles: the merged outline has no seams to catch on.

struct RollCase {
    const char* name;
    bool inside;     // on the floor of a walled arena (the rim of a hole) instead of outside a block
    bool below;      // under the wall, pressed up against it
    float friction;  // with friction the ball rolls: it starts with the matching spin
};

// PhysicsTest already derives from testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class WallRollTest : public PhysicsTest, public ::testing::WithParamInterface<RollCase> {};

TEST_P(WallRollTest, KeepsItsSpeedAndNeverBouncesOffASeam) {
    const RollCase& rc = GetParam();
    const float speed = 8, r = 0.5f;
    // Both boards put the surface at the same height, but the arena's floor belongs to the
    // clockwise rim of a hole, while the single row has a counter-clockwise outer outline. The
    // arena's right inner face is x = 21, beyond the end of the run at 18.5.
    if (rc.inside) {
        Tiles("Board",
              {"######################", "#....................#", "#....................#",
               "######################"},
              {rc.friction, 0});
    } else {
        Tiles("Board", {"####################"}, {rc.friction, 0});
    }
    // The row's top face is y = 1 outside; inside the arena the floor's top face is y = 1 too.
    const float restY = rc.below ? -r : 1 + r;
    // The ball starts exactly touching the surface, its centre at y = 1.5 on top or y = -0.5
    // underneath, so there is no landing that could count as a bounce.
    GameObject* ball = Ball("Ball", {1.5f, restY}, {speed, 0}, r, {rc.friction, 0});
    Rigidbody2D* rb = Body(ball);
    Physics2D::SetGravity({0, rc.below ? 10.f : -10.f});
    // Rolling without slipping needs the contact point at rest, so the spin is speed / r = 8 / 0.5
    // = 16 rad/s, about 917 degrees per second. It is clockwise (negative) on top of a surface and
    // counter-clockwise underneath. With a wrong spin, friction would change the forward speed and
    // the checks on vx would fail.
    if (rc.friction > 0) rb->SetAngularVelocity((rc.below ? 1 : -1) * speed / r * kRad2Deg);

    float minVx = speed, maxVx = speed, maxAwayVy = 0, maxGap = 0;
    int steps = 0;
    // At 0.16 units per step the 17 units take about 107 steps. The limit of 200 ends the loop for
    // a ball that got stuck, and the first check after the loop then reports it.
    while (rb->position().x < 18.5f && steps < 200) {
        Step();
        ++steps;
        Vec2 v = rb->velocity();
        minVx = std::min(minVx, v.x);
        maxVx = std::max(maxVx, v.x);
        // Speed away from the wall: upwards on top, downwards underneath. The extremes are
        // collected over the whole run because a hop at one seam would be gone again by the end.
        maxAwayVy = std::max(maxAwayVy, rc.below ? -v.y : v.y);
        maxGap = std::max(maxGap, std::fabs(rb->position().y - restY));
    }
    EXPECT_GT(rb->position().x, 18.5f) << "the ball got stuck";
    EXPECT_NEAR(minVx, speed, 0.01f * speed);
    EXPECT_NEAR(maxVx, speed, 0.01f * speed);
    EXPECT_LT(maxAwayVy, 0.05f) << "the ball bounced off the wall";
    EXPECT_LT(maxGap, 0.02f);
    // One long edge: one contact for the whole run.
    EXPECT_EQ(ProbeOf(ball)->enters, 1);
    EXPECT_EQ(ProbeOf(ball)->exits, 0);
}

INSTANTIATE_TEST_SUITE_P(Tiles, WallRollTest,
                         ::testing::Values(RollCase{"OnTopSliding", false, false, 0.f},
                                           RollCase{"OnTopRolling", false, false, 0.4f},
                                           RollCase{"UnderneathRolling", false, true, 0.4f},
                                           RollCase{"InsideArenaSliding", true, false, 0.f},
                                           RollCase{"InsideArenaRolling", true, false, 0.4f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, CornerOfOneOutlineIsOneContact) {
    // Into the corner of an arena: the floor and the wall are two edges of one collider.
    Tiles("Board", {"#####", "#...#", "#####"});
    // The corridor is one tile high, from y = 1 to y = 2, so a radius of 0.45 leaves 0.05 of room
    // above and below. The ball slides along the floor to the right wall without friction.
    GameObject* ball = Ball("Ball", {2, 1.5f}, {6, -3}, 0.45f);
    Physics2D::SetGravity({0, -10});
    Step(60);
    // At rest the ball touches both edges: the wall's inner face is x = 4, so the centre is at 4 -
    // 0.45 = 3.55, and the floor is y = 1, so it is at 1 + 0.45 = 1.45.
    EXPECT_NEAR(Body(ball)->position().x, 3.55f, 0.02f);
    EXPECT_NEAR(Body(ball)->position().y, 1.45f, 0.02f);
    EXPECT_EQ(ProbeOf(ball)->log, (std::vector<std::string>{"enter:Board"}));
}

TEST_F(PhysicsTest, EditingTheBoardUnderARestingBallKeepsTheContact) {
    GameObject* board = Tiles("Board", {"##########"});
    GameObject* ball = Ball("Ball", {2.5f, 1.5f});
    Physics2D::SetGravity({0, -10});
    Step(10);
    ASSERT_EQ(ProbeOf(ball)->enters, 1);
    // The outline is rebuilt; the ball still lies on it, so the touch goes on.
    board->GetComponent<Tilemap>()->SetTile({20, 5, 0}, SolidTile());
    // The new tile at (20, 5) is far from the ball, so the floor under it stays as it was and a
    // second enter or an exit could come only from the rebuild itself.
    Step(10);
    // Unlike the tile edit, this shifts the floor itself, from y = 1 to y = 1.0001. That is too
    // little to part the ball from it.
    board->transform()->SetLocalScale({1, 1.0001f, 1});
    Step(10);
    EXPECT_EQ(ProbeOf(ball)->log, (std::vector<std::string>{"enter:Board"}));
    // Taking the floor away ends it after the next step.
    board->GetComponent<Tilemap>()->ClearAllTiles();
    Step();
    EXPECT_EQ(ProbeOf(ball)->log, (std::vector<std::string>{"enter:Board", "exit:Board"}));
}

// ---------------------------------------------------------------------------------------------
// A fast ball never passes a wall one tile thick.

struct FastCase {
    const char* name;
    bool fromRight;
    float angleDeg;  // of the shot against the wall's normal
    CollisionDetectionMode2D mode;
    float yOffset;  // aim: 0 hits mid-tile, 0.5 hits the seam between two tiles
};

class FastBallTest : public PhysicsTest, public ::testing::WithParamInterface<FastCase> {};

TEST_P(FastBallTest, NeverTunnelsATileWall) {
    const FastCase& fc = GetParam();
    // A column one tile wide at x in [10, 11), y in [-10, 10).
    std::vector<std::string> rows(20, std::string(10, '.') + "#");
    GameObject* board = Tiles("Board", rows);
    // Moves rows 0 to 19 down to y = -10 to 9. The shift is a whole number, so the seams between
    // tiles stay at integer y.
    board->transform()->SetPosition({0, -10, 0});
    const float dir = fc.fromRight ? -1.f : 1.f;
    const float a = fc.angleDeg * kDeg2Rad;
    // Straight shots hit at the height they start from: 0 is a seam and 0.3 lies inside a tile.
    // Slanted shots drift on the way. The one from the right covers 4.75 units to x = 11.25 and
    // climbs 4.75 * tan 50, about 5.7, from -4 to about 1.7, still well inside the column.
    Vec2 start{fc.fromRight ? 16.f : 5.f, fc.yOffset};
    // The velocity asked for would be 4 units per step, above the limit checked in the loop, so
    // the ball really flies at 2 units per step. That is still twice the wall's thickness, enough
    // to jump over it without continuous collision.
    GameObject* ball = Ball("Ball", start, Vec2{dir * std::cos(a), std::sin(a)} * 200.f, 0.25f);
    Rigidbody2D* rb = Body(ball);
    // Both modes must hold against the wall, because Box2D sweeps a dynamic body against static
    // ones even when it is not a bullet.
    rb->SetCollisionDetectionMode(fc.mode);
    for (int i = 0; i < 30; ++i) {
        Step();
        // Box2D moves a body at most 2 units per step: 100 units/s at 0.02 s.
        EXPECT_LE(rb->velocity().magnitude(), 100.01f);
        const float x = rb->position().x;
        // Checks the ball's centre at each step, so a ball that enters the wall and is pushed back
        // out later fails as well. After the hit it slides along the wall, having neither friction
        // nor bounce.
        if (fc.fromRight) {
            ASSERT_GE(x, 11.f) << "passed into or through the wall at step " << i;
        } else {
            ASSERT_LE(x, 10.f) << "passed into or through the wall at step " << i;
        }
    }
    EXPECT_EQ(ProbeOf(ball)->enters, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, FastBallTest,
    ::testing::Values(FastCase{"StraightDiscrete", false, 0, CollisionDetectionMode2D::Discrete, 0.3f},
                      FastCase{"StraightContinuous", false, 0, CollisionDetectionMode2D::Continuous, 0.3f},
                      FastCase{"AtASeam", false, 0, CollisionDetectionMode2D::Discrete, 0.f},
                      FastCase{"SteepFromRight", true, 50, CollisionDetectionMode2D::Discrete, -4.f},
                      FastCase{"ShallowFromLeft", false, -70, CollisionDetectionMode2D::Continuous, 7.f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ContinuousBallNeverTunnelsAThinMovingObstacle) {
    // Dynamic against dynamic needs the ball to be a bullet.
    GameObject* block = Box("Block", {10, 0}, {0.1f, 6});
    // Adding the body makes the box dynamic, so this is no longer the static case that Box2D
    // sweeps by default.
    auto* blockRb = block->AddComponent<Rigidbody2D>();
    // The ball's mass is 1, so the hit leaves the block with only about a thousandth of the ball's
    // speed. The block does move, which is why the loop compares the ball with the block's current
    // position and not with x = 10.
    blockRb->SetMass(1000);
    blockRb->SetGravityScale(0);
    blockRb->SetFreezeRotation(true);
    GameObject* ball = Ball("Ball", {0, 0.3f}, {200, 0}, 0.2f);
    // The ball travels 2 units per step, twenty times the block's thickness of 0.1, so testing
    // only end positions could miss the block completely.
    Body(ball)->SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);
    for (int i = 0; i < 20; ++i) {
        Step();
        ASSERT_LT(Body(ball)->position().x, blockRb->position().x) << "step " << i;
    }
    EXPECT_EQ(ProbeOf(ball)->enters, 1);
}

// ---------------------------------------------------------------------------------------------
// Bounciness: Box2D keeps the larger of the two values.

struct BounceCase {
    const char* name;
    // keptShare is the larger of the two bouncinesses, the fraction of the speed into the floor
    // that comes back after the bounce.
    float ball, wall, keptShare;
};

class BounceTest : public PhysicsTest, public ::testing::WithParamInterface<BounceCase> {};

TEST_P(BounceTest, NormalSpeedAfterTheBounce) {
    const BounceCase& bc = GetParam();
    // The floor's top face is y = 0. The ball's underside starts at 2.5 and falls 6 units/s, so it
    // hits after about 0.42 s, some 21 of the 40 steps, and nothing above sends it back for a
    // second contact.
    Box("Floor", {0, -0.5f}, {20, 1}, {0, bc.wall});
    GameObject* ball = Ball("Ball", {0, 3}, {3, -6}, 0.5f, {0, bc.ball});
    Step(40);
    Vec2 v = Body(ball)->velocity();
    // With gravity at zero the speed after the bounce stays constant, so the exact step of the
    // impact does not matter. For Half, 6 * 0.5 = 3 is expected.
    EXPECT_NEAR(v.y, 6 * bc.keptShare, 0.03f);
    EXPECT_NEAR(v.x, 3, 1e-4f) << "no friction: the speed along the floor stays";
    EXPECT_EQ(ProbeOf(ball)->enters, 1);
}

INSTANTIATE_TEST_SUITE_P(Materials, BounceTest,
                         ::testing::Values(BounceCase{"Elastic", 1, 0, 1}, BounceCase{"Dead", 0, 0, 0},
                                           BounceCase{"ElasticWall", 0, 1, 1},
                                           BounceCase{"Half", 0.5f, 0, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Triggers.

TEST_F(PhysicsTest, TriggerFiresOncePerEntryOnBothObjectsAndNeverBlocks) {
    GameObject* goal = GameObject::Create("Goal");
    goal->AddComponent<CircleCollider2D>()->SetIsTrigger(true);
    goal->AddComponent<Probe>();
    GameObject* ball = Ball("Ball", {-3, 0}, {5, 0}, 0.25f);
    // 80 steps of 0.1 units take the ball from x = -3 to x = 5, right through the goal and out
    // again, so both the enter and the exit fall within the loop.
    for (int i = 0; i < 80; ++i) {
        Step();
        ASSERT_EQ(Body(ball)->velocity(), Vec2(5, 0)) << "a trigger must not slow the ball";
    }
    EXPECT_EQ(ProbeOf(goal)->log, (std::vector<std::string>{"trigger-enter:Ball", "trigger-exit:Ball"}));
    EXPECT_EQ(ProbeOf(ball)->log, (std::vector<std::string>{"trigger-enter:Goal", "trigger-exit:Goal"}));
    EXPECT_EQ(ProbeOf(ball)->enters, 0);

    // A second pass is a second entry.
    Body(ball)->SetPosition({-3, 0});
    // Setting the position leaves the velocity at (5, 0), so the same 80 steps repeat the same
    // crossing.
    Step(80);
    EXPECT_EQ(ProbeOf(goal)->triggerEnters, 2);
    EXPECT_EQ(ProbeOf(goal)->triggerExits, 2);
}

TEST_F(PhysicsTest, GoalThatSwitchesItsTriggerOffFiresOnceForTwoBallsInOneStep) {
    GameObject* goal = GameObject::Create("Goal");
    auto* trigger = goal->AddComponent<CircleCollider2D>();
    trigger->SetIsTrigger(true);
    trigger->SetRadius(1);
    Probe* p = goal->AddComponent<Probe>();
    // The balls mirror each other and reach the goal in the same step, so two enters are due when
    // the first callback runs. Switching the collider off there must drop the second, and only the
    // pair already reported gets an exit.
    p->onTriggerEnter = [trigger](Collider2D*) { trigger->SetEnabled(false); };
    // The balls pass 0.8 apart in y with radii of 0.25, so they never touch each other and the
    // goal's pairs are the only ones.
    Ball("BallA", {-2, 0.4f}, {10, 0}, 0.25f);
    Ball("BallB", {2, -0.4f}, {-10, 0}, 0.25f);
    Step(20);
    EXPECT_EQ(p->triggerEnters, 1);
    EXPECT_EQ(p->triggerExits, 1) << "switching off ends the touch that was reported";
    EXPECT_EQ(physics->contactPairCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Colliders switched off and on.

TEST_F(PhysicsTest, SwitchedOffWallNeitherCollidesNorReportsAndWorksAgainWhenSwitchedOn) {
    GameObject* wall = Box("Wall", {5, 0}, {1, 4});
    auto* wallCollider = wall->GetComponent<BoxCollider2D>();
    wallCollider->SetEnabled(false);
    GameObject* zone = Box("Zone", {2, 0}, {1, 4});
    zone->GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    zone->GetComponent<BoxCollider2D>()->SetEnabled(false);
    GameObject* ball = Ball("Ball", {0, 0}, {10, 0}, 0.25f);
    Step(40);  // through where the wall and the trigger are
    // At 0.2 units per step the ball gets to x = 8 unhindered, past the wall's far face at 5.5.
    EXPECT_GT(Body(ball)->position().x, 6);
    EXPECT_EQ(ProbeOf(ball)->log, std::vector<std::string>{});
    EXPECT_EQ(ProbeOf(wall)->enters, 0);
    EXPECT_EQ(ProbeOf(zone)->triggerEnters, 0);

    wallCollider->SetEnabled(true);
    Body(ball)->SetPosition({0, 0});
    // Without the wall 30 steps would again reach x = 6. With it the ball stops with its centre
    // near 4.5 - 0.25 = 4.25. The zone stays switched off, so the wall is the ball's one contact.
    Step(30);
    EXPECT_LT(Body(ball)->position().x, 4.5f);
    EXPECT_EQ(ProbeOf(ball)->enters, 1);
    EXPECT_EQ(ProbeOf(wall)->enters, 1);
}

TEST_F(PhysicsTest, TriggerSwitchedOffWhileInsideReportsExitThenEnterWhenSwitchedOn) {
    GameObject* zone = GameObject::Create("Zone");
    auto* c = zone->AddComponent<BoxCollider2D>();
    c->SetIsTrigger(true);
    c->SetSize({10, 10});
    Probe* zp = zone->AddComponent<Probe>();
    // At 0.01 units per step the ball never comes near the zone's edge, so the exit and the second
    // enter come from the switching alone.
    GameObject* ball = Ball("Ball", {0, 0}, {0.5f, 0}, 0.25f);
    Step(2);
    EXPECT_EQ(zp->log, (std::vector<std::string>{"trigger-enter:Ball"}));
    c->SetEnabled(false);
    Step();
    c->SetEnabled(false);  // twice changes nothing
    Step(3);
    EXPECT_EQ(zp->log, (std::vector<std::string>{"trigger-enter:Ball", "trigger-exit:Ball"}));
    EXPECT_EQ(ProbeOf(ball)->triggerExits, 1);
    c->SetEnabled(true);
    Step(2);
    EXPECT_EQ(zp->triggerEnters, 2);
    // After eight steps the ball is at about x = 0.08 and covers this point too, at the same z.
    // The expected hit is the zone's collider.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), c);
}

TEST_F(PhysicsTest, SwitchedOffStrikerColliderKeepsTheBodysMass) {
    // The striker's box is off during a shot; the shot must not get faster for it.
    GameObject* striker = Ball("Striker", {0, 0});
    auto* box = striker->AddComponent<BoxCollider2D>();
    box->SetSize({2, 2});
    Step();
    box->SetEnabled(false);
    Body(striker)->AddForce({2100, 0});
    Step();
    // 2100 * 0.02 / 1 = 42, the same as for a striker without the box. A mass worked out again
    // from the shapes left switched on would give another speed.
    EXPECT_NEAR(Body(striker)->velocity().x, 42, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Forces: a force acts over one step (velocity + F x 0.02 / m), an impulse at once.

struct ForceCase {
    const char* name;
    ForceMode2D mode;
    // When true the force is given in the body's own axes: on a body turned by 90 degrees, (2100,
    // 0) pushes along world +y.
    bool relative;
    Vec2 force;
    float mass, rotationDeg;
    Vec2 before, after;  // velocity right after the call, and after one step
};

class ForceTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceTest, VelocityChange) {
    const ForceCase& fc = GetParam();
    GameObject* go = Ball("Striker", {0, 0});
    Rigidbody2D* rb = Body(go);
    rb->SetMass(fc.mass);
    rb->SetRotation(fc.rotationDeg);
    // Set after the rotation, so the body keeps the tested angle throughout.
    rb->SetFreezeRotation(true);
    if (fc.relative) {
        rb->AddRelativeForce(fc.force, fc.mode);
    } else {
        rb->AddForce(fc.force, fc.mode);
    }
    // Read before any step has run: an impulse already shows, 10 / 2 = 5, while a force has so far
    // changed nothing.
    EXPECT_NEAR(rb->velocity().x, fc.before.x, 1e-4f);
    EXPECT_NEAR(rb->velocity().y, fc.before.y, 1e-4f);
    Step();
    EXPECT_NEAR(rb->velocity().x, fc.after.x, 1e-3f);
    EXPECT_NEAR(rb->velocity().y, fc.after.y, 1e-3f);
    Step();  // the force is spent: nothing more is added
    EXPECT_NEAR(rb->velocity().x, fc.after.x, 1e-3f);
    EXPECT_NEAR(rb->velocity().y, fc.after.y, 1e-3f);
}

// The expected values follow from F * 0.02 / m: 2100 gives 42 at mass 1 and 21 at mass 2, and
// (-4200, 4200) at mass 2 gives (-42, 42).
INSTANTIATE_TEST_SUITE_P(
    Modes, ForceTest,
    ::testing::Values(
        ForceCase{"ShotRight", ForceMode2D::Force, false, {2100, 0}, 1, 0, {0, 0}, {42, 0}},
        ForceCase{"HeavierStriker", ForceMode2D::Force, false, {2100, 0}, 2, 0, {0, 0}, {21, 0}},
        ForceCase{"Diagonal", ForceMode2D::Force, false, {-4200, 4200}, 2, 0, {0, 0}, {-42, 42}},
        ForceCase{"Impulse", ForceMode2D::Impulse, false, {10, 0}, 2, 0, {5, 0}, {5, 0}},
        ForceCase{"RelativeTurnedBody", ForceMode2D::Force, true, {2100, 0}, 1, 90, {0, 0}, {0, 42}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ForceAddedBeforeTheBodyExistsActsInTheFirstStep) {
    // Declared outside the block because the object is used after the scope has closed.
    GameObject* go;
    {
        Engine::BuildScope scope;  // Awake (and the body) only when the scope closes
        go = GameObject::Create("Striker");
        auto* rb = go->AddComponent<Rigidbody2D>();
        rb->SetMass(2);
        // There is no body yet to take the force, so the component must hold it until the first
        // step: 100 * 0.02 / 2 = 1. Losing it would leave 0, and losing the mass set just before
        // would give another speed.
        rb->AddForce({100, 0});
        go->AddComponent<CircleCollider2D>();
    }
    Step();
    EXPECT_NEAR(Body(go)->velocity().x, 1, 1e-4f);
}

// ---------------------------------------------------------------------------------------------
// Obstacles: dynamic blocks whose velocity is set each step and that turn at every contact.

TEST_F(PhysicsTest, SlidingObstacleReversesAtTileWallsForever) {
    Tiles("Board", {"##########", "#........#", "##########"});
    // The corridor runs from y = 1 to y = 2, so a height of 0.8 leaves 0.1 of room above and
    // below. Only the end walls can touch the block and turn it.
    GameObject* block = Box("Obstacle", {3, 1.5f}, {1, 0.8f});
    auto* rb = block->AddComponent<Rigidbody2D>();
    rb->SetMass(1000);
    rb->SetGravityScale(0);
    rb->SetFreezeRotation(true);
    Slider* s = block->AddComponent<Slider>();
    s->speed = 4;
    float minX = 100, maxX = -100;
    // At 0.08 units per step the block covers 40 units: 5.5 to the first wall and then 7 for each
    // crossing, so the fifth turn comes after about 33.5 units.
    for (int i = 0; i < 500; ++i) {  // 10 s: over five crossings
        Step();
        minX = std::min(minX, rb->position().x);
        maxX = std::max(maxX, rb->position().x);
        ASSERT_NEAR(rb->position().y, 1.5f, 1e-3f);
    }
    // Between the inner faces x = 1 and x = 9, less the half width.
    EXPECT_NEAR(minX, 1.5f, 0.05f);
    EXPECT_NEAR(maxX, 8.5f, 0.05f);
    EXPECT_GE(s->reversals, 5);
    EXPECT_NEAR(std::fabs(rb->velocity().x), 4, 1e-3f);
}

TEST_F(PhysicsTest, ObstacleTouchingTwoBodiesInOneStepReversesTwice) {
    // The three boxes share faces at x = -0.5 and x = 0.5 from the start, so both contacts begin
    // in the very first step.
    GameObject* left = Box("Left", {-1, 0}, {1, 1});
    GameObject* right = Box("Right", {1, 0}, {1, 1});
    GameObject* block = Box("Obstacle", {0, 0}, {1, 1});
    auto* rb = block->AddComponent<Rigidbody2D>();
    rb->SetMass(1000);
    rb->SetGravityScale(0);
    rb->SetFreezeRotation(true);
    Slider* s = block->AddComponent<Slider>();
    Step();
    EXPECT_EQ(s->reversals, 2);
    // An odd number of turns would leave (-1, 0). Merging the two contacts into one callback, or
    // dropping one of them, would show here.
    EXPECT_EQ(s->direction, Vec2(1, 0));
    // Delivered one by one, in the order Box2D reported them: each side heard its own.
    EXPECT_EQ(ProbeOf(left)->enters, 1);
    EXPECT_EQ(ProbeOf(right)->enters, 1);
    EXPECT_EQ(ProbeOf(block)->log.size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Queries.

TEST_F(PhysicsTest, OverlapPointFindsTheColliderUnderAPoint) {
    GameObject* board = Tiles("Board", {"#######", "#.....#", "#.###.#", "#.....#", "#######"});
    GameObject* circle = Ball("Ball", {20, 0}, {}, 1);
    GameObject* box = Box("Box", {30, 0}, {4, 1});
    // The box is 4 by 1 before the turn. Afterwards it covers x from 29.5 to 30.5 and y from -2 to
    // 2, so (30, 1.9) hits it and (31.9, 0), which the unturned box would contain, does not.
    box->transform()->SetEulerAngles({0, 0, 90});  // now 1 wide, 4 tall
    GameObject* trigger = GameObject::Create("Trigger");
    trigger->transform()->SetPosition({40, 0});
    trigger->AddComponent<CircleCollider2D>()->SetIsTrigger(true);
    GameObject* off = Box("Off", {50, 0}, {2, 2});
    off->GetComponent<BoxCollider2D>()->SetEnabled(false);

    struct Q {
        Vec2 point;
        GameObject* expected;
    };
    for (const Q& q :
         {Q{{0.5f, 0.5f}, board}, Q{{3.5f, 2.5f}, board}, Q{{1.5f, 2.5f}, nullptr}, Q{{20.9f, 0}, circle},
          Q{{21.1f, 0}, nullptr}, Q{{30, 1.9f}, box}, Q{{31.9f, 0}, nullptr}, Q{{40, 0.2f}, trigger},
          Q{{50, 0}, nullptr}, Q{{-5, -5}, nullptr}}) {
        // No step has run yet, so the query itself must see colliders that were just created,
        // turned or switched off. The hole of the board counts as empty: (1.5, 2.5) lies within
        // its outer outline but hits nothing.
        Collider2D* hit = Physics2D::OverlapPoint(q.point);
        EXPECT_EQ(hit ? hit->gameObject() : nullptr, q.expected) << q.point.x << ", " << q.point.y;
    }
    Physics2D::SetQueriesHitTriggers(false);
    EXPECT_EQ(Physics2D::OverlapPoint({40, 0.2f}), nullptr);
}

TEST_F(PhysicsTest, OverlapPointPrefersTheLowestZ) {
    GameObject* back = Box("Back", {0, 0}, {2, 2});
    GameObject* front = Box("Front", {0.5f, 0}, {2, 2});
    // The two boxes overlap from x = -0.5 to x = 1, so the point at 0.2 lies in both. Only z tells
    // them apart, and the lower z comes first in OverlapPointAll as well.
    front->transform()->SetPosition({0.5f, 0, -1});
    EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 0})->gameObject(), front);
    auto all = Physics2D::OverlapPointAll({0.2f, 0});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->gameObject(), front);
    EXPECT_EQ(all[1]->gameObject(), back);
}

TEST_F(PhysicsTest, RaycastMeetsTheNearestSurface) {
    GameObject* board = Tiles("Board", {"#....#"});
    RaycastHit2D hit = Physics2D::Raycast({2, 0.5f}, {1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject(), board);
    // The ray starts between the two solid cells and meets the left face of cell 5, so the
    // distance is 5 - 2 = 3 and the normal points back at the ray.
    EXPECT_NEAR(hit.point.x, 5, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1, 1e-4f);
    EXPECT_NEAR(hit.distance, 3, 1e-4f);
    // The surface is 3 away, beyond the maximum distance of 2.5, so this is a miss.
    EXPECT_FALSE(Physics2D::Raycast({2, 0.5f}, {1, 0}, 2.5f));
    testsupport::LogCapture log;
    EXPECT_FALSE(Physics2D::Raycast({2, 0.5f}, {0, 0}));
    EXPECT_TRUE(log.Contains("direction is zero"));
}

// ---------------------------------------------------------------------------------------------
// Callbacks come after the step, and may change the scene.

TEST_F(PhysicsTest, CollisionCallbackSeesTheStepsResultAndTheContact) {
    Box("Floor", {0, -0.5f}, {20, 1}, {0, 1});
    GameObject* ball = Ball("Ball", {0, 2}, {0, -6}, 0.5f, {0, 1});
    Probe* p = ProbeOf(ball);
    bool checked = false;
    p->onEnter = [&](Collision2D& c) {
        checked = true;
        // The world is unlocked, so the callback runs outside the Box2D step. Box2D refuses to
        // create or destroy bodies while it is locked, and callbacks here are allowed to do both.
        EXPECT_FALSE(physics->world().IsLocked());
        // Written back before the callback; the bounce is already solved.
        EXPECT_EQ(ball->transform()->position().xy(), Body(ball)->position());
        EXPECT_GT(Body(ball)->velocity().y, 5.9f);
        EXPECT_EQ(c.gameObject()->name, "Floor");
        EXPECT_EQ(c.otherCollider()->gameObject(), ball);
        EXPECT_EQ(c.rigidbody(), nullptr);
        EXPECT_EQ(c.otherRigidbody(), Body(ball));
        // Taken from before the bounce: 0 - (-6) = 6. Worked out from the velocities the callback
        // sees, with the ball already flying up, it would be -6.
        EXPECT_NEAR(c.relativeVelocity().y, 6, 1e-3f) << "the other's velocity minus ours";
        ASSERT_GE(c.contactCount(), 1);
        EXPECT_NEAR(c.GetContact(0).normal.y, 1, 1e-4f) << "from the floor towards the ball";
        EXPECT_NEAR(c.GetContact(0).point.y, 0, 0.02f);
        EXPECT_NEAR(c.GetContact(0).point.x, 0, 0.02f);
    };
    Step(20);
    EXPECT_TRUE(checked);
    GameObject* floor = GameObject::Find("Floor");
    // The floor hears of the same contact from its own side, so the normal and the relative
    // velocity have the opposite sign.
    ASSERT_EQ(ProbeOf(floor)->enters, 1);
    EXPECT_NEAR(ProbeOf(floor)->lastContacts.at(0).normal.y, -1, 1e-4f);
    EXPECT_NEAR(ProbeOf(floor)->lastEnter.relativeVelocity().y, -6, 1e-3f);
    testsupport::LogCapture log;
    // An index beyond the contacts is logged and gives back a contact whose separation is 0.
    EXPECT_EQ(p->lastEnter.GetContact(7).separation, 0);
    EXPECT_TRUE(log.Contains("out of range"));
}

TEST_F(PhysicsTest, CallbackMayDestroyMoveAndCreateObjects) {
    Box("Wall", {3, 0}, {1, 4});
    GameObject* victim = Ball("Victim", {6, 0});
    GameObject* ball = Ball("Ball", {0, 0}, {10, 0}, 0.25f);
    // Captures locals by reference, which works because the reaction runs inside the Step call
    // below, while they are still alive.
    ProbeOf(ball)->onEnter = [&](Collision2D&) {
        Object::Destroy(victim);
        ball->transform()->SetPosition({-10, 5});
        // Covers y from 2.5 to 3.5, below the ball's new place at y = 5. With no gravity the ball
        // never reaches it, so the count of enters stays at 1.
        Box("Spawned", {-10, 3}, {4, 1});
        GameObject::Find("Wall")->GetComponent<BoxCollider2D>()->SetEnabled(false);
    };
    Step(20);
    EXPECT_EQ(GameObject::Find("Victim"), nullptr);
    EXPECT_EQ(ProbeOf(ball)->enters, 1);
    // The move took: the ball flew on from its new place, and no longer meets the wall.
    EXPECT_LT(Body(ball)->position().x, 0);
    EXPECT_GT(Body(ball)->position().y, 4.5f);
    EXPECT_EQ(Physics2D::OverlapPoint({-10, 3})->gameObject()->name, "Spawned");
}

TEST_F(PhysicsTest, ColliderOnAChildReportsToTheChildAndToTheRigidbodysObject) {
    Box("Wall", {3, 0}, {1, 4});
    GameObject* striker = GameObject::Create("Striker");
    // The body sits on the parent and the shape on the child. The parent has no collider of its
    // own, so its probe can only hear of contacts made through the child's circle.
    auto* rb = striker->AddComponent<Rigidbody2D>();
    rb->SetVelocity({10, 0});
    Probe* parentProbe = striker->AddComponent<Probe>();
    GameObject* child = GameObject::Create("Shell");
    child->transform()->SetParent(striker->transform(), false);
    auto* c = child->AddComponent<CircleCollider2D>();
    Probe* childProbe = child->AddComponent<Probe>();
    Step(20);
    EXPECT_EQ(c->attachedRigidbody(), rb);
    EXPECT_EQ(childProbe->enters, 1);
    EXPECT_EQ(parentProbe->enters, 1);
    // The wall sees the striker, the object that carries the body.
    EXPECT_EQ(ProbeOf(GameObject::Find("Wall"))->log.at(0), "enter:Striker");
    EXPECT_EQ(child->transform()->position().xy(), rb->position());
}

TEST_F(PhysicsTest, CodeThatMovesTransformsMovesBodiesAndWalls) {
    GameObject* board = Tiles("Board", {"#"});
    GameObject* ball = Ball("Ball", {0, 0});
    Step();
    ball->transform()->SetPosition({5, 5});
    board->transform()->SetPosition({-3, -3});
    // The transforms were changed from outside, so this step has to carry them over to the bodies
    // instead of writing the old body positions back. The tile's cell now spans -3 to -2 on both
    // axes.
    Step();
    EXPECT_EQ(Body(ball)->position(), Vec2(5, 5));
    EXPECT_EQ(Physics2D::OverlapPoint({-2.5f, -2.5f}), board->GetComponent<TilemapCollider2D>());
    EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 0.5f}), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Tile boards that are edited, moved, turned, scaled or mirrored collide where they are drawn,
// and from the open side of each outline.

struct BoardCase {
    const char* name;
    Vec3 position, euler, scale;
};

class BoardPlacementTest : public PhysicsTest, public ::testing::WithParamInterface<BoardCase> {};

TEST_P(BoardPlacementTest, BallBouncesOffOutsideAndInsideWalls) {
    const BoardCase& bc = GetParam();
    // An arena 6 x 5 with a block in the middle.
    GameObject* board = Tiles("Board", {"######", "#....#", "#.##.#", "#....#", "######"}, {0, 1});
    Transform* t = board->transform();
    t->SetPosition(bc.position);
    t->SetEulerAngles(bc.euler);
    t->SetLocalScale(bc.scale);
    auto* map = board->GetComponent<Tilemap>();
    // Shoot at a surface head-on from its open side, and check the ball comes straight back.
    auto shoot = [&](Vec2 localFrom, Vec2 localTarget, const char* what) {
        // Both ends are given in board space and then transformed, so one set of shots fits all
        // placements. The scale acts along the board's own axes before the turn, so a shot along
        // one of them still meets its wall head-on.
        Vec2 from = t->TransformPoint(localFrom).xy(), target = t->TransformPoint(localTarget).xy();
        Vec2 dir = (target - from).normalized();
        GameObject* ball = Ball(std::string("Ball ") + what, from, dir * 10, 0.1f, {0, 1});
        // Stops at the first contact, so the velocity read below is the one right after the
        // bounce. Thirty steps are 6 units of flight, more than the longest shot needs.
        for (int i = 0; i < 30 && ProbeOf(ball)->enters == 0; ++i) Step();
        ASSERT_EQ(ProbeOf(ball)->enters, 1) << what;
        Vec2 v = Body(ball)->velocity();
        EXPECT_NEAR(Vec2::Dot(v.normalized(), dir), -1, 1e-3f) << what;
        EXPECT_NEAR(v.magnitude(), 10, 0.05f) << what;
        // The ball is removed, and a step run, before the next shot, so that no ball can get in
        // the way of a later one.
        Object::Destroy(ball);
        Step();
    };
    shoot({-1, 2.5f}, {0, 2.5f}, "outside the left wall");
    shoot({7, 1.5f}, {6, 1.5f}, "outside the right wall");
    shoot({3, 6}, {3, 5}, "outside the top wall");
    shoot({3, 1.5f}, {3, 1}, "inside, onto the floor");
    shoot({1.5f, 2.5f}, {1, 2.5f}, "inside, onto the left wall");
    shoot({3, 3.5f}, {3, 3}, "inside, onto the middle block");
    // An edit rebuilds the outline: a new wall in the open cell (1, 1).
    map->SetTile({1, 1, 0}, SolidTile());
    // The tile's top face is y = 2. Before the edit this shot would have flown on to the floor at
    // y = 1, so the new outline shows in where the bounce takes place as well as in the count
    // below.
    shoot({1.5f, 3.5f}, {1.5f, 2}, "inside, onto the new tile");
    // Outer outline, rim of the hole, middle block (which meets the new tile only at a corner).
    EXPECT_EQ(board->GetComponent<TilemapCollider2D>()->outlineCount(), 3);
}

// The mirrored case is the delicate one: a scale of -1 reverses the winding of the loops, and the
// winding tells which side of an edge is solid. Balls would otherwise meet the walls from the
// wrong side.
INSTANTIATE_TEST_SUITE_P(Placements, BoardPlacementTest,
                         ::testing::Values(BoardCase{"AtOrigin", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
                                           BoardCase{"Moved", {-7.5f, 3.25f, 2}, {0, 0, 0}, {1, 1, 1}},
                                           BoardCase{"Turned", {1, 2, 0}, {0, 0, 33}, {1, 1, 1}},
                                           BoardCase{"Scaled", {0, 0, 0}, {0, 0, 0}, {0.6f, 1.5f, 1}},
                                           BoardCase{"Mirrored", {4, 0, 0}, {0, 0, 10}, {-1, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Determinism: the same small board stepped the same way gives the same bodies, bit for bit.

uint64_t RunSmallBoard() {
    // A fresh engine for each run, destroyed on return, so the second run starts without anything
    // from the first.
    Engine engine;
    engine.AddSystem(std::make_unique<Physics2D>());
    auto tiles = SolidTile();
    GameObject* board = GameObject::Create("Board");
    auto* map = board->AddComponent<Tilemap>();
    // A closed border of 16 by 12 cells, with a pillar at x = 7 from y = 4 to y = 7.
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 12; ++y)
            if (x == 0 || y == 0 || x == 15 || y == 11 || (x == 7 && y > 3 && y < 8))
                map->SetTile({x, y, 0}, tiles);
    board->AddComponent<TilemapCollider2D>()->SetSharedMaterial({0.2f, 0.9f});
    std::vector<Rigidbody2D*> bodies;
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({3.3f, 2.7f});
    auto* rb = ball->AddComponent<Rigidbody2D>();
    rb->SetDrag(0.3f);
    ball->AddComponent<CircleCollider2D>()->SetSharedMaterial({0.4f, 0.8f});
    rb->AddForce({2100, 1400});
    bodies.push_back(rb);
    for (int i = 0; i < 2; ++i) {
        GameObject* o = GameObject::Create("Obstacle");
        o->transform()->SetPosition({4.f + 6 * i, 6.5f});
        auto* orb = o->AddComponent<Rigidbody2D>();
        orb->SetMass(500);
        orb->SetFreezeRotation(true);
        orb->SetGravityScale(0);
        o->AddComponent<BoxCollider2D>()->SetSize({1.5f, 0.5f});
        // The blocks start at x = 4 and x = 10 and head for each other, with the pillar between
        // them, so each meets it from its own side and turns.
        o->AddComponent<Slider>()->direction = Vec2{i ? -1.f : 1.f, 0};
        bodies.push_back(orb);
    }
    for (int i = 0; i < 300; ++i) engine.Frame(0.02f);
    uint64_t h = 1469598103934665603ull;
    // Mixes in the bit pattern and not the value, so a difference in the last bit, or 0 against
    // -0, changes the hash. The order of the calls counts too: adding, dropping or swapping one
    // gives another result.
    auto mix = [&h](float f) {
        h ^= std::bit_cast<uint32_t>(f);
        h *= 1099511628211ull;
    };
    for (Rigidbody2D* b : bodies) {
        mix(b->position().x);
        mix(b->position().y);
        mix(b->rotation());
        mix(b->velocity().x);
        mix(b->velocity().y);
        mix(b->angularVelocity());
    }
    return h;
}

TEST(PhysicsDeterminism, SmallBoardHashIsFixed) {
    uint64_t first = RunSmallBoard();
    // Equal runs show that nothing carries over from one engine to the next. The fixed value goes
    // further and pins the motion itself, so a change to the solver settings, the set-up order or
    // the float arithmetic can fail it even when both runs agree.
    EXPECT_EQ(first, RunSmallBoard());
    EXPECT_EQ(first, 8506593884600364528ull) << "hash " << first;
}

// ---------------------------------------------------------------------------------------------
// Lifetime.

TEST_F(PhysicsTest, SceneUnloadLeavesNoBodiesButSurvivorsKeepTheirs) {
    engine.RegisterScene("Board", [this](Scene&) {
        Tiles("Board", {"#####", "#...#", "#####"});
        Ball("Ball", {2, 1.5f}, {3, 1});
        Box("Goal", {3, 1.5f}, {0.5f, 0.5f})->GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    });
    engine.RegisterScene("Empty", [](Scene&) {});
    engine.LoadSceneNow("Board");
    // Placed at x = 100, far from the board, so it takes no part in the contacts there.
    GameObject* keeper = Ball("Keeper", {100, 0});
    GameObject::DontDestroyOnLoad(keeper);
    // The ball runs into the goal during these steps, so the unload happens with contact pairs
    // that have to be cleared away.
    Step(30);
    // Board, ball, goal and keeper make at least four bodies. After the unload the keeper's must
    // be the only one left.
    EXPECT_GT(physics->bodyCount(), 3);
    engine.LoadSceneNow("Empty");
    EXPECT_EQ(physics->bodyCount(), 1);
    EXPECT_EQ(physics->contactPairCount(), 0);
    Step(5);  // stale callbacks of the old scene go nowhere
    engine.LoadSceneNow("Board");
    Step(30);
    EXPECT_GT(physics->bodyCount(), 3);
}

TEST_F(PhysicsTest, DestroyedOrSwitchedOffBodiesLeaveTheWorld) {
    GameObject* ball = Ball("Ball", {0, 0}, {1, 0});
    GameObject* wall = Box("Wall", {5, 0}, {1, 1});
    Step();
    EXPECT_EQ(physics->bodyCount(), 2);
    ball->SetActive(false);
    // Checked without a step in between: switching an object off removes its body at once.
    EXPECT_EQ(physics->bodyCount(), 1);
    ball->SetActive(true);
    Step();
    EXPECT_EQ(physics->bodyCount(), 2);
    EXPECT_EQ(Body(ball)->velocity(), Vec2(1, 0)) << "kept while the body was away";
    // Without its rigidbody the ball's collider is static and stays put.
    Object::Destroy(Body(ball));
    Step(2);
    // The count stays at 2 because a collider without a Rigidbody2D still needs a static body in
    // the world.
    EXPECT_EQ(physics->bodyCount(), 2);
    Vec2 at = ball->transform()->position().xy();
    Step(10);
    EXPECT_EQ(ball->transform()->position().xy(), at);
    EXPECT_EQ(ball->GetComponent<CircleCollider2D>()->attachedRigidbody(), nullptr);
    Object::Destroy(wall);
    Object::Destroy(ball);
    Step();
    EXPECT_EQ(physics->bodyCount(), 0);
}

TEST_F(PhysicsTest, BodyThatIsNotSimulatedNeitherMovesNorTouches) {
    Box("Wall", {3, 0}, {1, 4});
    GameObject* ball = Ball("Ball", {0, 0}, {10, 0}, 0.25f);
    Body(ball)->SetSimulated(false);
    Step(10);
    EXPECT_EQ(Body(ball)->position(), Vec2(0, 0));
    // A body that is not simulated is hidden from queries as well, although its collider is
    // switched on.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    Body(ball)->SetSimulated(true);
    // The velocity of (10, 0) must outlast the time out of the simulation. The ball then touches
    // the wall at x = 2.25, after about 12 of these steps.
    Step(30);
    EXPECT_EQ(ProbeOf(ball)->enters, 1);
}

TEST_F(PhysicsTest, SleepingBallWakesForVelocityAndForce) {
    GameObject* ball = Ball("Ball", {0, 0});
    Step(40);  // resting for over half a second
    EXPECT_FALSE(Body(ball)->IsAwake());
    Body(ball)->AddForce({50, 0});
    EXPECT_TRUE(Body(ball)->IsAwake());
    Step();
    // The force that woke the body must not be lost on the way: 50 * 0.02 / 1 = 1.
    EXPECT_NEAR(Body(ball)->velocity().x, 1, 1e-4f);
    Body(ball)->Sleep();
    EXPECT_EQ(Body(ball)->velocity(), Vec2(0, 0));
    Body(ball)->WakeUp();
    EXPECT_TRUE(Body(ball)->IsAwake());
}

TEST_F(PhysicsTest, KinematicMovePositionSweepsAndKeepsItsVelocity) {
    GameObject* pusher = Box("Pusher", {0, 0}, {1, 1});
    auto* rb = pusher->AddComponent<Rigidbody2D>();
    rb->SetBodyType(RigidbodyType2D::Kinematic);
    GameObject* ball = Ball("Ball", {1.5f, 0}, {}, 0.4f);
    // The pusher's right face goes from x = 0.5 to x = 1.5 in one step, and the ball's left edge
    // is at 1.1. Simply placing the body at its target would not push; the move has to be made
    // with a velocity during the step.
    rb->MovePosition({1, 0});
    Step();
    EXPECT_NEAR(rb->position().x, 1, 1e-4f);
    // The velocity used for the sweep is gone after the step, so the pusher does not drift on.
    EXPECT_EQ(rb->velocity(), Vec2(0, 0));
    EXPECT_GT(Body(ball)->velocity().x, 0) << "pushed on the way";
}

// ---------------------------------------------------------------------------------------------
// Bad input is logged and falls back; it never reaches Box2D (which would abort).

TEST_F(PhysicsTest, BadValuesAreLoggedAndIgnored) {
    // The capture has to exist before the bad calls, since some of them log at once.
    testsupport::LogCapture log;
    GameObject* ball = Ball("Ball", {0, 0}, {1, 0});
    Rigidbody2D* rb = Body(ball);
    const float nan = std::nanf("");
    rb->SetVelocity({nan, 0});
    rb->AddForce({INFINITY, 0});
    rb->SetMass(-3);
    rb->SetPosition({0, nan});
    ball->GetComponent<CircleCollider2D>()->SetRadius(nan);
    Physics2D::SetGravity({0, nan});
    EXPECT_EQ(Physics2D::OverlapPoint({nan, 0}), nullptr);
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}, nan));
    GameObject* flat = Box("Flat", {5, 5}, {0, 1});  // no area: no shape at all
    GameObject* gone = Box("Gone", {8, 5}, {1, 1});
    gone->transform()->SetLocalScale({0, 0, 1});
    GameObject* board = Tiles("Board", {"###"});
    board->transform()->SetLocalScale({1e-4f, 1e-4f, 1});
    // The map has no tiles, so the cell size alone has to cause the message.
    Tiles("NoMap", {})->GetComponent<Tilemap>()->cellSize = {0, 1, 0};
    GameObject* bare = GameObject::Create("Bare");
    bare->AddComponent<TilemapCollider2D>();
    // Several steps, so that a shape which complained again at each step would show up in the
    // count of messages at the end.
    Step(5);
    // The bad setters differ in what they leave behind: a velocity, force, position or gravity
    // that is not finite changes nothing, while the mass of -3 is raised to the smallest allowed
    // value, 0.0001.
    EXPECT_EQ(rb->velocity(), Vec2(1, 0));
    EXPECT_EQ(rb->mass(), 0.0001f);
    EXPECT_EQ(Physics2D::gravity(), Vec2(0, 0));
    EXPECT_EQ(Physics2D::OverlapPoint({5, 5}), nullptr);
    EXPECT_EQ(flat->GetComponent<BoxCollider2D>()->bounds().size(), Vec2(0, 0));
    EXPECT_TRUE(log.Contains("velocity must be finite"));
    EXPECT_TRUE(log.Contains("mass"));
    EXPECT_TRUE(log.Contains("the box is too small"));
    EXPECT_TRUE(log.Contains("tiles are too small"));
    EXPECT_TRUE(log.Contains("no Tilemap"));
    EXPECT_TRUE(log.Contains("cell size must be positive"));
    // Each bad shape says so once, not every step.
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](auto& l) { return l.find("'Flat'") != std::string::npos; }),
              1);
}

// Uses a plain TEST with its own engine, because the fixture adds Physics2D to every engine it
// makes.
TEST(PhysicsWithoutSystem, ComponentsStayInertAndSayWhyOnce) {
    testsupport::LogCapture log;
    Engine engine;
    GameObject* ball = GameObject::Create("Ball");
    auto* rb = ball->AddComponent<Rigidbody2D>();
    ball->AddComponent<CircleCollider2D>();
    rb->SetVelocity({3, 0});
    rb->AddForce({10, 0});
    engine.Frame(0.02f);
    // The velocity is remembered but the force has no effect: if applied, it would have added 10 *
    // 0.02 = 0.2 at mass 1.
    EXPECT_EQ(rb->velocity(), Vec2(3, 0));
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    // The body, the collider and the query all run into the missing system, yet the message must
    // appear a single time.
    EXPECT_EQ(log.Count("Physics2D is not running: add it to the engine (AddSystem) before using bodies, "
                        "colliders or physics queries"),
              1);
}

TEST_F(PhysicsTest, BoundsCoverTheShapeWithoutSkin) {
    GameObject* box = Box("Box", {2, 3}, {2, 1});
    box->transform()->SetLocalScale({2, 1, 1});
    // Read before any step has run, so the bounds must already reflect the new scale: a width of 2
    // * 2 = 4 and the height unchanged at 1.
    Bounds2D b = box->GetComponent<BoxCollider2D>()->bounds();
    EXPECT_NEAR(b.center.x, 2, 1e-5f);
    EXPECT_NEAR(b.center.y, 3, 1e-5f);
    EXPECT_NEAR(b.size().x, 4, 1e-5f);
    EXPECT_NEAR(b.size().y, 1, 1e-5f);
    GameObject* board = Tiles("Board", {"##.", "###"});
    Bounds2D tb = board->GetComponent<TilemapCollider2D>()->bounds();
    // The bounds span the whole outline, including the missing cell at the top right. The corners
    // lie on whole cells, so they are compared exactly, and a margin around the shape would fail
    // here.
    EXPECT_EQ(tb.min(), Vec2(0, 0));
    EXPECT_EQ(tb.max(), Vec2(3, 2));
}

}  // namespace
