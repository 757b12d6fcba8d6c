/*
 * Owns the Box2D world and runs it against the scene. Simulate pulls transforms and refreshes
 * colliders, steps the world, pushes the results back, and only then delivers the contacts the
 * recorder gathered, so callbacks run outside Box2D's step. Queries do the same pull first and so
 * see changes made since the last step. Bodies and colliders register themselves as raw pointers
 * and must unregister before they die. The static functions reach the running system through
 * Current and fall back to a default without one.
 */
#include "engine/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/StaticResets.h"
#include "engine/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/ContactRecorder.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

namespace {

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

// A collider that can still take part in an enter: in the world, on an active object, not dying.
bool Live(const Collider2D* c) {
    return c && c->isActiveAndEnabled() && !c->IsDestroyRequested();
}

// The components that hear a side's callbacks: the collider's object, then the object of its
// rigidbody when that is another one (a collider on a child).
std::vector<Component*> Recipients(Collider2D* c) {
    // Collects raw pointers up front, so components added by a callback are not called for the
    // event being delivered.
    std::vector<Component*> out;
    auto add = [&out](GameObject* go) {
        for (auto& comp : go->components()) out.push_back(comp.get());
    };
    add(c->gameObject());
    if (Rigidbody2D* rb = c->attachedRigidbody(); rb && rb->gameObject() != c->gameObject())
        add(rb->gameObject());
    return out;
}

// Asked again right before each call, because an earlier callback may have disabled the component
// or asked for its destruction.
bool Hears(const Component* c) {
    return c->isActiveAndEnabled() && !c->IsDestroyRequested();
}

class QueryAll : public b2QueryCallback {
  public:
    explicit QueryAll(std::function<void(b2Fixture*)> fn) : fn_(std::move(fn)) {}
    bool ReportFixture(b2Fixture* fixture) override {
        fn_(fixture);
        // True tells Box2D to go on with the next fixture.
        return true;
    }

  private:
    std::function<void(b2Fixture*)> fn_;
};

class ClosestRay : public b2RayCastCallback {
  public:
    explicit ClosestRay(bool hitTriggers) : hitTriggers_(hitTriggers) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        // Box2D takes -1 as "ignore this fixture", which leaves the ray at its present length.
        if (!hitTriggers_ && fixture->IsSensor()) return -1;  // ignore and go on
        hit = fixture;
        this->point = point;
        this->normal = normal;
        this->fraction = fraction;
        return fraction;  // clip the ray to the closest hit so far
    }
    b2Fixture* hit = nullptr;
    b2Vec2 point{0, 0}, normal{0, 0};
    float fraction = 1;

  private:
    bool hitTriggers_;
};

// Limits the error in Current to one report, as it is reached from each static query and setting.
bool g_warnedNoPhysics = false;
KESTRUN_STATIC_RESET(Physics2D, [] { g_warnedNoPhysics = false; });

}  // namespace

// The angle is that of the object's x axis seen in the xy plane: a quarter turn about z moves it
// to (0, 1) and gives pi/2. An axis with no xy part gives 0 outright, since atan2 of two zeros
// depends on their signs and can return pi.
void WorldPose2D(const Transform* t, Vec2& position, float& radians) {
    Vec3 p = t->position();
    position = {p.x, p.y};
    Vec3 right = t->rotation() * Vec3{1, 0, 0};
    radians = (right.x == 0 && right.y == 0) ? 0.f : std::atan2(right.y, right.x);
}

Physics2D::Physics2D()
    : world_(std::make_unique<b2World>(b2Vec2(0, 0))), recorder_(std::make_unique<ContactRecorder>()) {
    world_->SetContactListener(recorder_.get());
}

Physics2D::~Physics2D() {
    // Normally every body has left with its scene. Anything still registered forgets the world,
    // which frees its bodies itself without calling back.
    for (Rigidbody2D* rb : bodies_) {
        rb->body_ = nullptr;
        rb->physics_ = nullptr;
        rb->colliders_.clear();
    }
    for (Collider2D* c : colliders_) {
        c->fixtures_.clear();
        c->ownBody_ = nullptr;
        c->host_ = nullptr;
        c->physics_ = nullptr;
    }
    // The listener is a plain pointer inside the world, so it is taken off before the members are
    // destroyed.
    world_->SetContactListener(nullptr);
}

// Returns nullptr when there is no engine or no physics system, and callers must check for it.
Physics2D* Physics2D::Current() {
    Engine* e = Engine::CurrentOrNull();
    Physics2D* p = e ? e->GetSystem<Physics2D>() : nullptr;
    if (!p && !g_warnedNoPhysics) {
        g_warnedNoPhysics = true;
        Debug::LogError(
            "Physics2D is not running: add it to the engine (AddSystem) before using bodies, "
            "colliders or physics queries");
    }
    return p;
}

Vec2 Physics2D::gravity() {
    Physics2D* p = Current();
    return p ? p->gravity_ : Vec2{};
}

void Physics2D::SetGravity(Vec2 g) {
    Physics2D* p = Current();
    if (!p) return;
    if (!Finite(g)) {
        Debug::LogError("Physics2D::SetGravity: gravity must be finite; keeping the old value");
        return;
    }
    p->gravity_ = g;
    p->world_->SetGravity({g.x, g.y});
    // Box2D does not wake sleeping bodies for a new gravity.
    for (b2Body* b = p->world_->GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

bool Physics2D::queriesHitTriggers() {
    Physics2D* p = Current();
    return p ? p->queriesHitTriggers_ : true;
}

void Physics2D::SetQueriesHitTriggers(bool hit) {
    if (Physics2D* p = Current()) p->queriesHitTriggers_ = hit;
}

int Physics2D::bodyCount() const {
    return world_->GetBodyCount();
}

int Physics2D::contactPairCount() const {
    return recorder_->pairCount();
}

void Physics2D::Register(Rigidbody2D* rb) {
    // Registering twice keeps one entry, so nothing is pulled or refreshed twice in a pass.
    if (std::find(bodies_.begin(), bodies_.end(), rb) == bodies_.end()) bodies_.push_back(rb);
}

void Physics2D::Unregister(Rigidbody2D* rb) {
    std::erase(bodies_, rb);
}

void Physics2D::Register(Collider2D* c) {
    if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
}

void Physics2D::Unregister(Collider2D* c) {
    std::erase(colliders_, c);
}

// Box2D's query works on its enlarged broad-phase boxes, so a body close by may wake without
// touching. Static and kinematic bodies are left alone.
void Physics2D::WakeBodiesIn(const b2AABB& box) {
    QueryAll q([](b2Fixture* f) {
        b2Body* b = f->GetBody();
        if (b->GetType() == b2_dynamicBody && !b->IsAwake()) b->SetAwake(true);
    });
    world_->QueryAABB(&q, box);
}

// Bodies come first because a collider on a rigidbody computes its toBody matrix from the body's
// position, which has to be current by then.
void Physics2D::SyncFromScene() {
    // Index loops: nothing here registers or unregisters, but stay safe if it ever does.
    for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->PullTransform();
    for (size_t i = 0; i < colliders_.size(); ++i) colliders_[i]->Refresh();
}

void Physics2D::FixedStep(float dt) {
    Simulate(dt);
}

void Physics2D::Simulate(float dt) {
    // A nested step would change the world and record new events while Deliver is still working
    // through the present ones.
    if (delivering_) {
        Debug::LogError("Physics2D::Simulate cannot run from inside a physics callback");
        return;
    }
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    SyncFromScene();
    // A move target becomes the velocity that covers the gap in one step: from x = 1 to 1.5 with
    // dt 0.02 it is 25 units/s. The body's own velocity is saved first and put back after the
    // step, so the move leaves no speed behind.
    for (Rigidbody2D* rb : bodies_) {
        if (!rb->hasMoveTarget_ || !rb->body_) continue;
        b2Vec2 v = rb->body_->GetLinearVelocity();
        rb->savedVelocityX_ = v.x;
        rb->savedVelocityY_ = v.y;
        b2Vec2 p = rb->body_->GetPosition();
        rb->body_->SetLinearVelocity({(rb->moveTarget_.x - p.x) / dt, (rb->moveTarget_.y - p.y) / dt});
    }
    world_->Step(dt, kVelocityIterations, kPositionIterations);
    for (Rigidbody2D* rb : bodies_) {
        if (!rb->hasMoveTarget_) continue;
        // Cleared even without a body, so an old target cannot act on a body created later.
        rb->hasMoveTarget_ = false;
        if (rb->body_) rb->body_->SetLinearVelocity({rb->savedVelocityX_, rb->savedVelocityY_});
    }
    for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->PushTransform();
    // Comes after the step, where rebuilt fixtures could touch again, and before Deliver, so the
    // exits of pairs that did not go out with this batch.
    recorder_->ReleaseHeld();
    Deliver();
}

// Works through the events in recorded order. An enter needs both colliders live, while an exit
// needs only that they still exist and that its enter was delivered; a collider switched off
// during a touch thus still gives the other side its exit.
void Physics2D::Deliver() {
    auto events = recorder_->TakeEvents();
    if (events.empty()) return;
    delivering_ = true;
    for (auto& e : events) {
        Collider2D* a = e.a.Get();
        Collider2D* b = e.b.Get();
        if (!a || !b) continue;
        const bool enter =
            e.kind == ContactRecorder::Kind::CollisionEnter || e.kind == ContactRecorder::Kind::TriggerEnter;
        if (enter) {
            if (!Live(a) || !Live(b)) continue;
            // The pair's exit shares this token. An enter skipped above leaves it false, and the
            // exit is then skipped too, so callbacks come in matched order.
            e.token->enterDelivered = true;
        } else if (!e.token->enterDelivered) {
            continue;
        }
        // Both sides' lists first: a callback of side a may add components.
        std::vector<Component*> hearA = Recipients(a), hearB = Recipients(b);
        if (e.kind == ContactRecorder::Kind::TriggerEnter || e.kind == ContactRecorder::Kind::TriggerExit) {
            const bool isEnter = e.kind == ContactRecorder::Kind::TriggerEnter;
            const char* hook = isEnter ? "OnTriggerEnter2D" : "OnTriggerExit2D";
            auto call = [&](const std::vector<Component*>& list, Collider2D* other) {
                for (Component* c : list) {
                    if (!Hears(c)) continue;
                    InvokeSafely(c, hook, [&] {
                        if (isEnter)
                            c->OnTriggerEnter2D(other);
                        else
                            c->OnTriggerExit2D(other);
                    });
                }
            };
            call(hearA, b);
            call(hearB, a);
            continue;
        }
        // a's view: the other is b, the normal points from b to a. b's view is the mirror.
        std::vector<ContactPoint2D> pointsA, pointsB;
        for (int i = 0; i < e.pointCount; ++i) {
            pointsA.push_back({e.points[i], -e.normal, e.separations[i], b, a});
            pointsB.push_back({e.points[i], e.normal, e.separations[i], a, b});
        }
        // Each side gets the other's velocity minus its own: with a at (3, 0) and b at rest, a
        // sees (-3, 0) and b sees (3, 0).
        Collision2D forA(b, a, e.velocityB - e.velocityA, std::move(pointsA));
        Collision2D forB(a, b, e.velocityA - e.velocityB, std::move(pointsB));
        const char* hook = enter ? "OnCollisionEnter2D" : "OnCollisionExit2D";
        auto call = [&](const std::vector<Component*>& list, Collision2D& col) {
            for (Component* c : list) {
                if (!Hears(c)) continue;
                InvokeSafely(c, hook, [&] {
                    if (enter)
                        c->OnCollisionEnter2D(col);
                    else
                        c->OnCollisionExit2D(col);
                });
            }
        };
        call(hearA, forA);
        call(hearB, forB);
    }
    delivering_ = false;
}

// Detach and Unregister erase from the registered lists, so the members of the scene are copied
// out before anything is removed.
void Physics2D::OnSceneUnloading(Scene& scene) {
    // The scene's components would leave one by one as they are disabled; take them out now, all
    // together, so nothing of the old scene survives into the new one.
    std::vector<Collider2D*> cs;
    for (Collider2D* c : colliders_)
        if (c->gameObject()->scene() == &scene) cs.push_back(c);
    // Colliders leave before the bodies are destroyed, because Detach reaches each fixture's body
    // to remove it.
    for (Collider2D* c : cs) c->Detach();
    std::vector<Rigidbody2D*> rbs;
    for (Rigidbody2D* rb : bodies_)
        if (rb->gameObject()->scene() == &scene) rbs.push_back(rb);
    for (Rigidbody2D* rb : rbs) {
        rb->DestroyBody();
        Unregister(rb);
        rb->physics_ = nullptr;
    }
}

std::vector<Collider2D*> Physics2D::CollidersAt(Vec2 point) {
    std::vector<Collider2D*> out;
    if (!Finite(point)) {
        Debug::LogError("Physics2D::OverlapPoint: the point must be finite");
        return out;
    }
    SyncFromScene();
    for (Collider2D* c : colliders_) {
        if (!queriesHitTriggers_ && c->isTrigger()) continue;
        if (c->OverlapPoint(point)) out.push_back(c);
    }
    // Lowest z comes first and equal z goes by instance id, which makes the order independent of
    // registration. OverlapPoint returns the front one.
    std::stable_sort(out.begin(), out.end(), [](Collider2D* x, Collider2D* y) {
        float zx = x->transform()->position().z, zy = y->transform()->position().z;
        if (zx != zy) return zx < zy;
        return x->GetInstanceID() < y->GetInstanceID();
    });
    return out;
}

Collider2D* Physics2D::OverlapPoint(Vec2 point) {
    Physics2D* p = Current();
    if (!p) return nullptr;
    auto all = p->CollidersAt(point);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point) {
    Physics2D* p = Current();
    return p ? p->CollidersAt(point) : std::vector<Collider2D*>{};
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance) {
    RaycastHit2D result;
    Physics2D* p = Current();
    if (!p) return result;
    // Only NaN is refused for the distance; infinity is allowed and cut down below.
    if (!Finite(origin) || !Finite(direction) || std::isnan(distance)) {
        Debug::LogError("Physics2D::Raycast: origin, direction and distance must be numbers");
        return result;
    }
    Vec2 dir = direction.normalized();
    if (dir.sqrMagnitude() == 0) {
        Debug::LogWarning("Physics2D::Raycast: the direction is zero; nothing is hit");
        return result;
    }
    // The cap also keeps the end point finite: infinity times a zero direction component would be
    // NaN.
    distance = std::min(distance, kMaxRayDistance);
    if (!(distance > 0)) return result;
    p->SyncFromScene();
    ClosestRay cb(p->queriesHitTriggers_);
    b2Vec2 p1{origin.x, origin.y};
    b2Vec2 p2{origin.x + dir.x * distance, origin.y + dir.y * distance};
    p->world_->RayCast(&cb, p1, p2);
    if (!cb.hit) return result;
    result.collider = ColliderOf(cb.hit);
    result.rigidbody = result.collider ? result.collider->attachedRigidbody() : nullptr;
    result.point = {cb.point.x, cb.point.y};
    result.normal = {cb.normal.x, cb.normal.y};
    result.fraction = cb.fraction;
    // The direction has unit length, so the fraction scales the capped distance: 0.25 of a ray of
    // 40 is a hit at 10.
    result.distance = cb.fraction * distance;
    return result;
}

// Zero while a non-static body is awake, otherwise a time so long that nothing is expected to
// change by itself. Static bodies are left out, as a step does not move them.
double Physics2D::SecondsUntilChange() const {
    for (const Rigidbody2D* rb : bodies_)
        if (rb->bodyType() != RigidbodyType2D::Static && rb->IsAwake()) return 0;
    return 1e300;
}

}  // namespace engine
