/*
 * Keeps a collider's Box2D fixtures in step with its object. The setters only check their input
 * and raise dirty_; the work waits for Refresh, which runs before a step or query, compares host,
 * transform and settings with the cached ones, and calls Rebuild when the fixtures no longer fit.
 * Fixtures sit either on the rigidbody's body or on a static body that the collider owns. Detach
 * takes everything out of the world again and needs physics_ to be still set.
 */
#include "engine/physics/Collider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/ContactRecorder.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

namespace {

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

void Grow(Vec2& lo, Vec2& hi, const b2Vec2& p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
}

}  // namespace

Collider2D::~Collider2D() {
    // Normally gone with OnDisable; this covers a collider whose hooks never ran to the end.
    Detach();
}

void Collider2D::OnEnable() {
    physics_ = Physics2D::Current();
    if (!physics_) return;
    physics_->Register(this);
    dirty_ = true;  // fixtures come at the next step or query
}

void Collider2D::OnDisable() {
    Detach();
}

// Fixtures go before the own body, because destroying a b2Body frees its fixtures and would leave
// dangling pointers in fixtures_. physics_ is cleared last since the calls above need it; a second
// Detach then returns at once.
void Collider2D::Detach() {
    if (!physics_) return;
    DestroyFixtures(false);
    DestroyOwnBody();
    physics_->Unregister(this);
    physics_ = nullptr;
    dirty_ = true;
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    dirty_ = true;
}

void Collider2D::SetOffset(Vec2 offset) {
    if (!Finite(offset)) {
        Debug::LogError("Collider2D on '" + name() + "': the offset must be finite; ignored");
        return;
    }
    offset_ = offset;
    dirty_ = true;
}

void Collider2D::SetSharedMaterial(const PhysicsMaterial2D& material) {
    PhysicsMaterial2D m = material;
    if (!std::isfinite(m.friction) || m.friction < 0) {
        Debug::LogWarning("Collider2D on '" + name() + "': friction must be 0 or more; using 0.4");
        m.friction = 0.4f;
    }
    if (!std::isfinite(m.bounciness) || m.bounciness < 0 || m.bounciness > 1) {
        Debug::LogWarning("Collider2D on '" + name() + "': bounciness must lie in 0..1; clamped");
        // NaN and infinity become 0; finite values go to the nearer end, so 1.5 gives 1 and -0.2
        // gives 0.
        m.bounciness = std::isfinite(m.bounciness) ? std::clamp(m.bounciness, 0.f, 1.f) : 0.f;
    }
    material_ = m;
    dirty_ = true;
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    if (host_) return host_;
    // Not in the world yet (or physics is off): the body it will join.
    for (const Transform* t = transform(); t; t = t->parent())
        if (Rigidbody2D* rb = t->gameObject()->GetComponent<Rigidbody2D>(); rb && rb->isActiveAndEnabled())
            return rb;
    return nullptr;
}

// Tests body_ rather than the enabled state, as fixtures need an existing b2Body. A rigidbody
// without one is passed over and the search goes on up the parents.
Rigidbody2D* Collider2D::FindHost() const {
    for (const Transform* t = transform(); t; t = t->parent())
        if (Rigidbody2D* rb = t->gameObject()->GetComponent<Rigidbody2D>(); rb && rb->body_) return rb;
    return nullptr;
}

void Collider2D::WarnOnce(const std::string& message) {
    if (warned_) return;
    warned_ = true;
    Debug::LogWarning(std::string("Collider2D on '") + name() + "': " + message);
}

bool Collider2D::inWorld() const {
    return !fixtures_.empty() && fixtures_.front()->GetBody()->IsEnabled();
}

void Collider2D::SyncWorld() const {
    if (physics_) physics_->SyncFromScene();
}

void Collider2D::Refresh() {
    if (!physics_) return;
    Rigidbody2D* host = FindHost();
    const unsigned long version = transform()->version();
    const bool stale = dirty_ || host != host_ || ShapesStale();
    // With nothing stale and the same transform version, the pose and matrices below need no
    // computing.
    if (!stale && version == cachedVersion_) return;

    Vec2 pos;
    float angle;
    if (host) {
        pos = {host->body_->GetPosition().x, host->body_->GetPosition().y};
        angle = host->body_->GetAngle();
    } else {
        WorldPose2D(transform(), pos, angle);
    }
    if (!Finite(pos) || !std::isfinite(angle)) {
        WarnOnce("the transform is not finite; the collider stays where it was");
        // Storing the version keeps an otherwise unchanged collider from coming back here until
        // its transform changes; a stale one tries again on each Refresh.
        cachedVersion_ = version;
        return;
    }
    // Local to world, then world to body. With an unrotated body at (10, 0) and the object at (12,
    // 0) with scale 2, local point (1, 0) is (14, 0) in the world and (4, 0) on the body.
    const Affine2D toBody =
        Affine2D::Pose(pos, angle).InverseRigid() * Affine2D::FromMatrix(transform()->localToWorldMatrix());
    if (!stale) {
        if (ownBody_) {
            const b2Vec2 p = ownBody_->GetPosition();
            if (p.x != pos.x || p.y != pos.y || ownBody_->GetAngle() != angle) {
                ownBody_->SetTransform({pos.x, pos.y}, angle);
                WakeBodiesAround();
            }
        }
        // When object and body move together toBody stays the same up to rounding, so a child
        // riding on a rigidbody keeps its fixtures. A new scale or a shift against the body
        // changes it and leads to a rebuild.
        if (toBody.NearlyEqual(cachedToBody_)) {
            cachedVersion_ = version;
            return;
        }
    }
    // A rebuild keeps touching pairs going: no exit and enter for a collider that only changed.
    Rebuild(host, true);
}

void Collider2D::Rebuild(Rigidbody2D* host, bool keepContacts) {
    DestroyFixtures(keepContacts);
    Vec2 pos;
    float angle;
    b2Body* body;
    if (host) {
        DestroyOwnBody();
        body = host->body_;
        pos = {body->GetPosition().x, body->GetPosition().y};
        angle = body->GetAngle();
        host_ = host;
        host->AddCollider(this);
    } else {
        WorldPose2D(transform(), pos, angle);
        if (!ownBody_) {
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position = {pos.x, pos.y};
            def.angle = angle;
            ownBody_ = physics_->world().CreateBody(&def);
        } else {
            ownBody_->SetTransform({pos.x, pos.y}, angle);
        }
        body = ownBody_;
    }
    const Affine2D toBody =
        Affine2D::Pose(pos, angle).InverseRigid() * Affine2D::FromMatrix(transform()->localToWorldMatrix());
    ShapeList shapes;
    BuildShapes(toBody, shapes);
    for (auto& shape : shapes) {
        b2FixtureDef fd;
        fd.shape = shape.get();
        fd.density = 1;  // the rigidbody's mass overrides what this gives
        fd.friction = material_.friction;
        fd.restitution = material_.bounciness;
        fd.isSensor = isTrigger_;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(this);
        fixtures_.push_back(body->CreateFixture(&fd));
    }
    // CreateFixture recomputes the body's mass from the density, so the rigidbody's own mass is
    // applied after the last fixture.
    if (host) host->ApplyMass();
    cachedToBody_ = toBody;
    cachedVersion_ = transform()->version();
    // DestroyFixtures raised the flag at the top of this method, so it can be cleared only after
    // that call.
    dirty_ = false;
    // Sleeping bodies would not notice a collider appearing around them.
    WakeBodiesAround();
}

void Collider2D::WakeBodiesAround() {
    for (b2Fixture* f : fixtures_) {
        b2Body* body = f->GetBody();
        if (!body->IsEnabled()) continue;  // not in the broad phase: touches nothing
        const b2Shape* shape = f->GetShape();
        // A chain has one child per edge, each with its own box; circles and polygons have a
        // single child.
        for (int i = 0; i < shape->GetChildCount(); ++i) {
            b2AABB box;
            shape->ComputeAABB(&box, body->GetTransform(), i);
            physics_->WakeBodiesIn(box);
        }
    }
}

// Box2D reports the lost contacts to the recorder from within DestroyFixture, so holding is
// switched on just around that loop. With keepContacts the touching pairs wait for the new
// fixtures; without it they end here and their exits are recorded.
void Collider2D::DestroyFixtures(bool keepContacts) {
    dirty_ = true;
    if (!physics_) {
        fixtures_.clear();
        host_ = nullptr;
        return;
    }
    ContactRecorder& recorder = physics_->recorder();
    recorder.SetHolding(keepContacts);
    for (b2Fixture* f : fixtures_) f->GetBody()->DestroyFixture(f);
    recorder.SetHolding(false);
    fixtures_.clear();
    if (host_) {
        Rigidbody2D* rb = host_;
        // Cleared before the two calls, so code reached through them already sees this collider as
        // detached.
        host_ = nullptr;
        rb->RemoveCollider(this);
        rb->ApplyMass();
    }
}

void Collider2D::DestroyOwnBody() {
    if (!ownBody_ || !physics_) return;
    physics_->world().DestroyBody(ownBody_);
    ownBody_ = nullptr;
}

bool Collider2D::OverlapPoint(Vec2 point) const {
    if (!Finite(point)) return false;
    SyncWorld();
    return ContainsPoint(point);
}

// Box2D's TestPoint is false on chains and edges, which have no inside, so a collider built from
// outlines must override this to report points within them.
bool Collider2D::ContainsPoint(Vec2 point) const {
    if (!inWorld()) return false;
    for (b2Fixture* f : fixtures_)
        if (f->TestPoint({point.x, point.y})) return true;
    return false;
}

Bounds2D Collider2D::bounds() const {
    SyncWorld();
    if (fixtures_.empty()) return {transform()->position().xy(), {}};
    // Starts inside out, so the first point grown in sets both corners.
    Vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (b2Fixture* f : fixtures_) {
        const b2Transform& xf = f->GetBody()->GetTransform();
        const b2Shape* s = f->GetShape();
        switch (s->GetType()) {
            case b2Shape::e_circle: {
                auto* c = static_cast<const b2CircleShape*>(s);
                b2Vec2 p = b2Mul(xf, c->m_p);
                // Turning does not change a circle's box, so two opposite corners do: centre (2,
                // 3) and radius 0.5 give (1.5, 2.5) and (2.5, 3.5).
                Grow(lo, hi, {p.x - c->m_radius, p.y - c->m_radius});
                Grow(lo, hi, {p.x + c->m_radius, p.y + c->m_radius});
                break;
            }
            case b2Shape::e_polygon: {
                auto* poly = static_cast<const b2PolygonShape*>(s);
                for (int i = 0; i < poly->m_count; ++i) Grow(lo, hi, b2Mul(xf, poly->m_vertices[i]));
                break;
            }
            case b2Shape::e_chain: {
                auto* chain = static_cast<const b2ChainShape*>(s);
                for (int i = 0; i < chain->m_count; ++i) Grow(lo, hi, b2Mul(xf, chain->m_vertices[i]));
                break;
            }
            case b2Shape::e_edge: {
                auto* edge = static_cast<const b2EdgeShape*>(s);
                Grow(lo, hi, b2Mul(xf, edge->m_vertex1));
                Grow(lo, hi, b2Mul(xf, edge->m_vertex2));
                break;
            }
            default:
                break;
        }
    }
    return Bounds2D::FromMinMax(lo, hi);
}

}  // namespace engine
