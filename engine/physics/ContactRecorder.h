#pragma once
// Collects Box2D's begin and end of contact during a step, to be delivered afterwards (nothing is
// called back from inside Box2D).
//
// Contacts are counted per pair of colliders: a ball touching two edges of one tile outline, or
// two fixtures of one collider, makes one enter and one exit. While fixtures are being rebuilt
// (holding), pairs that lose their last contact are held instead of ending; if the rebuilt
// fixtures touch again in the next step the pair simply goes on, otherwise it ends then.
#include <box2d/box2d.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Collider2D;

class ContactRecorder : public b2ContactListener {
  public:
    enum class Kind { CollisionEnter, CollisionExit, TriggerEnter, TriggerExit };

    /// Shared by a pair's enter and exit: an exit is delivered only after its enter was.
    struct PairToken {
        bool enterDelivered = false;
    };

    struct Event {
        Kind kind = Kind::CollisionEnter;
        WeakRef<Collider2D> a, b;
        /// Linear velocities of the two bodies when the event was recorded.
        Vec2 velocityA, velocityB;
        /// World normal from a towards b, and the manifold points (enter only).
        Vec2 normal;
        int pointCount = 0;
        Vec2 points[2];
        float separations[2] = {0, 0};
        std::shared_ptr<PairToken> token;
    };

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    void SetHolding(bool holding) { holding_ = holding; }
    /// Ends the held pairs that did not touch again.
    void ReleaseHeld();
    /// The events recorded so far, in order; the list starts empty again.
    std::vector<Event> TakeEvents();
    /// Forgets every pair and event.
    void Clear();
    int pairCount() const { return static_cast<int>(pairs_.size()); }

  private:
    struct Pair {
        WeakRef<Collider2D> a, b;
        int count = 0;
        bool held = false;
        bool trigger = false;
        std::shared_ptr<PairToken> token;
    };
    using Key = std::tuple<int, int, bool>;

    std::map<Key, Pair> pairs_;
    std::vector<Event> events_;
    bool holding_ = false;
};

}  // namespace engine
