#pragma once
// Base of the 2D colliders. A collider belongs to the nearest Rigidbody2D on its object or its
// parents (attachedRigidbody); without one it is static and has a static body of its own.
//
// The collider takes part in physics while it is active and enabled: switching it off removes its
// Box2D fixtures (touching contacts end, and their exit callbacks follow after the next step);
// switching it on adds them again at the next step or query. Its shape follows the object's world
// transform, scale included; changes of placement or of settings are picked up before each step.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/physics/Affine2D.h"
#include "engine/physics/Bounds2D.h"
#include "engine/physics/PhysicsMaterial2D.h"

class b2Body;
class b2Fixture;
class b2Shape;

namespace engine {

class Physics2D;
class Rigidbody2D;

class Collider2D : public Component {
  public:
    ~Collider2D() override;

    /// A trigger reports OnTriggerEnter2D / OnTriggerExit2D and never blocks anything.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    /// Shift of the shape in the object's local units.
    Vec2 offset() const { return offset_; }
    void SetOffset(Vec2 offset);
    const PhysicsMaterial2D& sharedMaterial() const { return material_; }
    void SetSharedMaterial(const PhysicsMaterial2D& material);

    /// The body this collider moves with; nullptr when static.
    Rigidbody2D* attachedRigidbody() const;
    /// World box around the shape (without Box2D's skin); empty at the object when the collider
    /// is not in the world.
    Bounds2D bounds() const;
    /// Whether the world point lies inside the shape (false while switched off).
    bool OverlapPoint(Vec2 point) const;

    void OnEnable() override;
    void OnDisable() override;

  protected:
    using ShapeList = std::vector<std::unique_ptr<b2Shape>>;
    /// Adds the collider's shapes, mapped into the body's frame by `toBody` (which takes the
    /// object's local coordinates; the offset is not applied yet).
    virtual void BuildShapes(const Affine2D& toBody, ShapeList& out) = 0;
    /// The point test behind OverlapPoint, on an up-to-date world.
    virtual bool ContainsPoint(Vec2 point) const;
    /// True when the shape source changed behind the collider's back (a tile map edit).
    virtual bool ShapesStale() const { return false; }
    /// Asks for a rebuild before the next step or query (a setting changed).
    void MarkDirty() { dirty_ = true; }
    /// Logs a warning about a bad shape once until the shape is good again.
    void WarnOnce(const std::string& message);
    void ClearWarning() { warned_ = false; }
    /// True while the collider has fixtures in the world and its body is simulated.
    bool inWorld() const;
    /// Brings pending changes into the world (no-op when physics is not running).
    void SyncWorld() const;

  private:
    friend class Physics2D;
    friend class Rigidbody2D;

    // Nearest active Rigidbody2D with a body, on this object or a parent.
    Rigidbody2D* FindHost() const;
    // Before a step or query: follow placement, host and setting changes.
    void Refresh();
    void Rebuild(Rigidbody2D* host, bool keepContacts);
    void DestroyFixtures(bool keepContacts);
    void DestroyOwnBody();
    void Detach();
    void WakeBodiesAround();

    bool isTrigger_ = false;
    Vec2 offset_;
    PhysicsMaterial2D material_;

    Physics2D* physics_ = nullptr;
    Rigidbody2D* host_ = nullptr;
    b2Body* ownBody_ = nullptr;
    std::vector<b2Fixture*> fixtures_;
    bool dirty_ = true;
    bool warned_ = false;
    unsigned long cachedVersion_ = 0;
    Affine2D cachedToBody_;
};

}  // namespace engine
