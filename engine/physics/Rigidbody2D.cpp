/*
 * Ties one component to one Box2D body: the component holds the settings, and the body exists only
 * between enabling and disabling. Setters store their value and pass it to the body if there is
 * one; CreateBody hands the stored state to a new body, and DestroyBody saves the velocities
 * again. Around a step, PullTransform takes transform changes into the body and PushTransform
 * writes the body's motion back. Both share the synced fields, which record the last pose and
 * transform version on which the two sides agreed, so neither mistakes the other's write for a new
 * change. Degrees are used outside, radians inside Box2D.
 */
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/ContactRecorder.h"
#include "engine/physics/Physics2D.h"

namespace engine {

namespace {

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        default:
            return b2_dynamicBody;
    }
}

// Finite or a logged default: bad numbers must never reach Box2D, which asserts on them.
bool CheckFinite(float v, const char* what) {
    if (std::isfinite(v)) return true;
    Debug::LogError(std::string("Rigidbody2D: ") + what + " must be a finite number; ignored");
    return false;
}

bool CheckFinite(Vec2 v, const char* what) {
    if (Finite(v)) return true;
    Debug::LogError(std::string("Rigidbody2D: ") + what + " must be finite; ignored");
    return false;
}

}  // namespace

// The body goes before Unregister, as in OnDisable. After a normal OnDisable physics_ is null and
// nothing is left to do here.
Rigidbody2D::~Rigidbody2D() {
    // Normally gone with OnDisable; this covers a body whose hooks never ran to the end.
    if (physics_) {
        DestroyBody();
        physics_->Unregister(this);
    }
}

void Rigidbody2D::OnEnable() {
    physics_ = Physics2D::Current();
    // Without a physics system the component stays inert: body_ remains null, and setters only
    // store their values.
    if (!physics_) return;
    CreateBody();
    physics_->Register(this);
    // Colliders below notice their new host at the next step or query.
}

void Rigidbody2D::OnDisable() {
    if (!physics_) return;
    DestroyBody();
    physics_->Unregister(this);
    physics_ = nullptr;
}

void Rigidbody2D::ReadTransformPose(Vec2& position, float& radians) const {
    WorldPose2D(transform(), position, radians);
    // A bad transform falls back to the body's present pose, or to the origin at angle 0 when the
    // body is just being created, so callers can use the result unchecked.
    if (!Finite(position) || !std::isfinite(radians)) {
        Debug::LogError("Rigidbody2D on '" + name() + "': the transform is not finite; the body stays put");
        position = body_ ? Vec2{body_->GetPosition().x, body_->GetPosition().y} : Vec2{};
        radians = body_ ? body_->GetAngle() : 0.f;
    }
}

void Rigidbody2D::CreateBody() {
    if (body_ || !physics_) return;
    Vec2 pos;
    float angle;
    ReadTransformPose(pos, angle);
    b2BodyDef def;
    def.type = ToB2(bodyType_);
    def.position = {pos.x, pos.y};
    def.angle = angle;
    def.linearVelocity = {velocity_.x, velocity_.y};
    def.angularVelocity = angularVelocity_ * kDeg2Rad;
    def.linearDamping = drag_;
    def.angularDamping = angularDrag_;
    def.gravityScale = gravityScale_;
    def.fixedRotation = freezeRotation_;
    def.bullet = detection_ == CollisionDetectionMode2D::Continuous;
    def.enabled = simulated_;
    // Lets code that is handed a b2Body get back to its component.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = physics_->world().CreateBody(&def);
    // A new body has no fixtures yet, so this gives it mass_ and the disc inertia until colliders
    // attach.
    ApplyMass();
    // Forces added while there was no body act in the first step of the new one. They are cleared
    // afterwards so that a later body does not receive them again.
    if (pendingForce_.x != 0 || pendingForce_.y != 0)
        body_->ApplyForceToCenter({pendingForce_.x, pendingForce_.y}, true);
    if (pendingTorque_ != 0) body_->ApplyTorque(pendingTorque_, true);
    pendingForce_ = {};
    pendingTorque_ = 0;
    // Body and transform agree at this moment; recording it keeps the next PullTransform from
    // placing the body again.
    syncedVersion_ = transform()->version();
    syncedX_ = body_->GetPosition().x;
    syncedY_ = body_->GetPosition().y;
    syncedAngle_ = body_->GetAngle();
}

void Rigidbody2D::DestroyBody() {
    if (!body_) return;
    // Hosted colliders lose their fixtures now and become static at the next refresh.
    auto hosted = colliders_;
    // Walks a copy, so the calls may change colliders_ without breaking the loop.
    for (Collider2D* c : hosted) c->DestroyFixtures(false);
    colliders_.clear();
    // Velocities must be read before the body is destroyed. They are kept in the component's units
    // (pi rad/s is stored as 180) and go to the next body; an outstanding move target does not.
    b2Vec2 v = body_->GetLinearVelocity();
    velocity_ = {v.x, v.y};
    angularVelocity_ = body_->GetAngularVelocity() * kRad2Deg;
    physics_->world().DestroyBody(body_);
    body_ = nullptr;
    hasMoveTarget_ = false;
}

void Rigidbody2D::AddCollider(Collider2D* c) {
    if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
}

void Rigidbody2D::RemoveCollider(Collider2D* c) {
    std::erase(colliders_, c);
}

// Replaces the body's mass with mass_ while keeping its centre of mass and scaling its inertia in
// proportion. Example: a 1 x 1 box of mass 1 centred on the origin has inertia 1/6; with mass_ 2
// it becomes 1/3. Must run after whatever makes Box2D recompute the mass.
void Rigidbody2D::ApplyMass() {
    if (!body_ || body_->GetType() != b2_dynamicBody) return;
    b2MassData md;
    body_->GetMassData(&md);  // what Box2D derived from the fixtures
    const float c2 = b2Dot(md.center, md.center);
    // Inertia about the centre of mass, scaled to our mass; Box2D's I is about the body origin.
    float ic = 0;
    if (md.mass > 0) {
        ic = (md.I - md.mass * c2) * (mass_ / md.mass);
    } else {
        md.center.SetZero();
    }
    // No area to derive from (or a rounding-thin value): a solid disc of radius 0.5. Box2D
    // asserts on a non-positive inertia, so keep clear of zero.
    const float floor = 1e-4f * mass_ * (1.f + c2);
    // The disc value is m * r^2 / 2 = 0.125 * m for r = 0.5, so mass 2 gives 0.25. The negated
    // comparison also catches NaN, which ends in the disc branch.
    if (!(ic > floor)) ic = md.mass > 0 && ic > 0 ? floor : 0.125f * mass_;
    md.mass = mass_;
    // SetMassData expects inertia about the body origin, so the parallel axis term removed above
    // is added back for the new mass.
    md.I = ic + mass_ * b2Dot(md.center, md.center);
    body_->SetMassData(&md);
}

void Rigidbody2D::PullTransform() {
    // The version is a cheap test for "nothing touched the transform", the usual case for a
    // resting body.
    if (!body_ || transform()->version() == syncedVersion_) return;
    Vec2 pos;
    float angle;
    ReadTransformPose(pos, angle);
    b2Vec2 cur = body_->GetPosition();
    // A new version need not mean a new 2D pose: a change of z alone gets here too. Comparing
    // first avoids moving and waking the body for nothing.
    if (cur.x != pos.x || cur.y != pos.y || body_->GetAngle() != angle) {
        body_->SetTransform({pos.x, pos.y}, angle);
        if (body_->GetType() != b2_staticBody) body_->SetAwake(true);
    }
    // Recorded even when the pose was not finite, so the error is logged once per transform change
    // and not at every sync.
    syncedVersion_ = transform()->version();
    syncedX_ = body_->GetPosition().x;
    syncedY_ = body_->GetPosition().y;
    syncedAngle_ = body_->GetAngle();
}

void Rigidbody2D::PushTransform() {
    if (!body_ || body_->GetType() == b2_staticBody) return;
    b2Vec2 p = body_->GetPosition();
    float a = body_->GetAngle();
    Transform* t = transform();
    // Only a coordinate that the step changed is written, so a resting body leaves its transform
    // untouched.
    if (p.x != syncedX_ || p.y != syncedY_) {
        float z = t->position().z;
        t->SetPosition({p.x, p.y, z});
    }
    if (a != syncedAngle_) {
        Vec3 e = t->eulerAngles();
        e.z = a * kRad2Deg;
        t->SetEulerAngles(e);
    }
    syncedX_ = p.x;
    syncedY_ = p.y;
    syncedAngle_ = a;
    // Read after the writes above, which may have raised the version; otherwise the next
    // PullTransform would take them for a move made by game code.
    syncedVersion_ = t->version();
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type == bodyType_) return;
    bodyType_ = type;
    if (!body_) return;
    // Box2D drops the body's contacts on a type change; the pairs go on if they still touch.
    physics_->recorder().SetHolding(true);
    body_->SetType(ToB2(type));
    physics_->recorder().SetHolding(false);
    // The type change makes Box2D recompute the mass from the fixtures. For a type other than
    // dynamic this does nothing, and mass_ waits for a change back.
    ApplyMass();
}

void Rigidbody2D::SetMass(float mass) {
    if (!CheckFinite(mass, "mass")) return;
    // Zero and negative masses end here too, so the divisions by mass_ elsewhere stay valid.
    if (mass < 0.0001f) {
        Debug::LogWarning("Rigidbody2D on '" + name() + "': mass " + std::to_string(mass) +
                          " is too small; using 0.0001");
        mass = 0.0001f;
    }
    mass_ = mass;
    ApplyMass();
}

void Rigidbody2D::SetDrag(float drag) {
    if (!CheckFinite(drag, "drag")) return;
    drag_ = std::max(0.f, drag);
    if (body_) body_->SetLinearDamping(drag_);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    if (!CheckFinite(drag, "angularDrag")) return;
    angularDrag_ = std::max(0.f, drag);
    if (body_) body_->SetAngularDamping(angularDrag_);
}

void Rigidbody2D::SetGravityScale(float scale) {
    if (!CheckFinite(scale, "gravityScale")) return;
    gravityScale_ = scale;
    if (body_) {
        body_->SetGravityScale(scale);
        // Box2D does not apply gravity to a sleeping body, so it would ignore the new scale until
        // something else woke it.
        body_->SetAwake(true);
    }
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (body_) {
        body_->SetFixedRotation(freeze);  // resets the mass data
        ApplyMass();
    }
}

void Rigidbody2D::SetCollisionDetectionMode(CollisionDetectionMode2D mode) {
    detection_ = mode;
    if (body_) body_->SetBullet(mode == CollisionDetectionMode2D::Continuous);
}

void Rigidbody2D::SetSimulated(bool simulated) {
    simulated_ = simulated;
    // Switching off ends the body's contacts (their exits follow after the next step).
    if (body_) body_->SetEnabled(simulated);
}

// While a body exists it holds the true velocity, since steps change it; velocity_ is then only
// the last value set.
Vec2 Rigidbody2D::velocity() const {
    if (!body_) return velocity_;
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    if (!CheckFinite(v, "velocity")) return;
    velocity_ = v;
    if (body_) body_->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * kRad2Deg : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!CheckFinite(degreesPerSecond, "angularVelocity")) return;
    angularVelocity_ = degreesPerSecond;
    if (body_) body_->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

Vec2 Rigidbody2D::position() const {
    if (body_) return {body_->GetPosition().x, body_->GetPosition().y};
    return transform()->position().xy();
}

void Rigidbody2D::SetPosition(Vec2 p) {
    if (!CheckFinite(p, "position")) return;
    Transform* t = transform();
    t->SetPosition({p.x, p.y, t->position().z});
    if (!body_) return;
    body_->SetTransform({p.x, p.y}, body_->GetAngle());
    body_->SetAwake(true);
    // Marks the teleport as already synced: PullTransform will not repeat it, and PushTransform
    // sees no movement to write.
    syncedVersion_ = t->version();
    syncedX_ = p.x;
    syncedY_ = p.y;
}

// The body's angle is not wrapped, so a body that has kept turning can report more than 360
// degrees.
float Rigidbody2D::rotation() const {
    if (body_) return body_->GetAngle() * kRad2Deg;
    Vec2 p;
    float a;
    WorldPose2D(transform(), p, a);
    return a * kRad2Deg;
}

void Rigidbody2D::SetRotation(float degrees) {
    if (!CheckFinite(degrees, "rotation")) return;
    Transform* t = transform();
    Vec3 e = t->eulerAngles();
    e.z = degrees;
    t->SetEulerAngles(e);
    if (!body_) return;
    body_->SetTransform(body_->GetPosition(), degrees * kDeg2Rad);
    body_->SetAwake(true);
    syncedVersion_ = t->version();
    // Read back from the body so that PushTransform's exact comparison finds no difference.
    syncedAngle_ = body_->GetAngle();
}

// Only records the target; the body does not move here. A second call before the step replaces the
// first.
void Rigidbody2D::MovePosition(Vec2 p) {
    if (!CheckFinite(p, "MovePosition target")) return;
    moveTarget_ = p;
    hasMoveTarget_ = true;
    if (body_) body_->SetAwake(true);
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    if (!CheckFinite(force, "force")) return;
    if (bodyType_ != RigidbodyType2D::Dynamic) return;
    if (mode == ForceMode2D::Impulse) {
        if (body_) {
            body_->ApplyLinearImpulseToCenter({force.x, force.y}, true);
        } else {
            // Same effect as the impulse on a body: (6, 0) at mass 2 adds (3, 0) to the velocity
            // the next body starts with.
            velocity_ += force / mass_;
        }
        return;
    }
    // Box2D keeps the force until the end of the next step, then clears it.
    if (body_) {
        body_->ApplyForceToCenter({force.x, force.y}, true);
    } else {
        pendingForce_ += force;
    }
}

void Rigidbody2D::AddRelativeForce(Vec2 force, ForceMode2D mode) {
    if (!CheckFinite(force, "force")) return;
    // Turns the force from body axes to world axes with the rotation at the time of the call. At
    // 90 degrees (1, 0) becomes (0, 1).
    float a = rotation() * kDeg2Rad;
    float s = std::sin(a), c = std::cos(a);
    AddForce({c * force.x - s * force.y, s * force.x + c * force.y}, mode);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!CheckFinite(torque, "torque")) return;
    // Torque on a frozen body is dropped, not saved for when rotation is released.
    if (bodyType_ != RigidbodyType2D::Dynamic || freezeRotation_) return;
    if (mode == ForceMode2D::Impulse) {
        if (body_) body_->ApplyAngularImpulse(torque, true);
        return;
    }
    if (body_) {
        body_->ApplyTorque(torque, true);
    } else {
        pendingTorque_ += torque;
    }
}

void Rigidbody2D::Sleep() {
    // Box2D also zeroes the velocities and pending forces of a body put to sleep, so waking it
    // does not resume its motion.
    if (body_) body_->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
    if (body_) body_->SetAwake(true);
}

bool Rigidbody2D::IsAwake() const {
    return body_ && body_->IsAwake();
}

}  // namespace engine
