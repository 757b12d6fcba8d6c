/*
 * Turns Box2D's contact callbacks into events for pairs of colliders. BeginContact and EndContact
 * keep a count per pair in pairs_ and record an event only when it leaves or reaches zero. Pairs
 * that end while holding is on stay in the map until a new contact revives them or ReleaseHeld
 * ends them.
 */
#include "engine/physics/ContactRecorder.h"

#include <algorithm>
#include <utility>

#include "engine/physics/Collider2D.h"

namespace engine {

namespace {

Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

Vec2 ToVec2(const b2Vec2& v) {
    return {v.x, v.y};
}

}  // namespace

void ContactRecorder::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b || a == b) return;
    const bool trigger = fa->IsSensor() || fb->IsSensor();
    int ia = a->GetInstanceID(), ib = b->GetInstanceID();
    // Sorting the ids gives one key whichever fixture Box2D names first: ids 7 and 3 both ways
    // make (3, 7). The trigger flag is part of it, so a collider that becomes a trigger starts a
    // new pair while the old one ends.
    Key key{std::min(ia, ib), std::max(ia, ib), trigger};
    auto it = pairs_.find(key);
    if (it != pairs_.end()) {
        // Another fixture or chain edge of a pair already touching, or a held pair coming back.
        ++it->second.count;
        it->second.held = false;
        return;
    }
    Pair pair;
    pair.a = a;
    pair.b = b;
    pair.count = 1;
    pair.trigger = trigger;
    pair.token = std::make_shared<PairToken>();

    Event e;
    e.kind = trigger ? Kind::TriggerEnter : Kind::CollisionEnter;
    e.a = a;
    e.b = b;
    e.velocityA = ToVec2(fa->GetBody()->GetLinearVelocity());
    e.velocityB = ToVec2(fb->GetBody()->GetLinearVelocity());
    e.token = pair.token;
    if (!trigger) {
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        e.pointCount = contact->GetManifold()->pointCount;
        e.normal = ToVec2(wm.normal);
        for (int i = 0; i < e.pointCount && i < 2; ++i) {
            e.points[i] = ToVec2(wm.points[i]);
            e.separations[i] = wm.separations[i];
        }
    }
    pairs_.emplace(key, std::move(pair));
    events_.push_back(std::move(e));
}

void ContactRecorder::EndContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b || a == b) return;
    const bool trigger = fa->IsSensor() || fb->IsSensor();
    int ia = a->GetInstanceID(), ib = b->GetInstanceID();
    auto it = pairs_.find(Key{std::min(ia, ib), std::max(ia, ib), trigger});
    if (it == pairs_.end()) return;
    Pair& pair = it->second;
    // Touching two edges counts 1, 2; leaving them counts 1, 0, and only the 0 goes on to the
    // exit.
    if (--pair.count > 0) return;
    if (holding_) {
        pair.count = 0;
        pair.held = true;
        return;
    }
    Event e;
    e.kind = trigger ? Kind::TriggerExit : Kind::CollisionExit;
    e.a = pair.a;
    e.b = pair.b;
    e.velocityA = ToVec2(fa->GetBody()->GetLinearVelocity());
    e.velocityB = ToVec2(fb->GetBody()->GetLinearVelocity());
    // Fixture order here may differ from that of the enter, while a and b come from the stored
    // pair; the velocities are swapped to match them.
    if (ColliderOf(fa) != pair.a.Get()) std::swap(e.velocityA, e.velocityB);
    e.token = pair.token;
    events_.push_back(std::move(e));
    pairs_.erase(it);
}

// Must run after a step, which is when rebuilt fixtures get their chance to touch again. These
// exits carry zero velocities, as no contact is at hand to read them from.
void ContactRecorder::ReleaseHeld() {
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.held && it->second.count <= 0) {
            Event e;
            e.kind = it->second.trigger ? Kind::TriggerExit : Kind::CollisionExit;
            e.a = it->second.a;
            e.b = it->second.b;
            e.token = it->second.token;
            events_.push_back(std::move(e));
            it = pairs_.erase(it);
        } else {
            ++it;
        }
    }
}

// Swapping leaves events_ empty, so whatever is recorded during delivery waits for the next batch.
std::vector<ContactRecorder::Event> ContactRecorder::TakeEvents() {
    std::vector<Event> out;
    out.swap(events_);
    return out;
}

void ContactRecorder::Clear() {
    pairs_.clear();
    events_.clear();
    holding_ = false;
}

}  // namespace engine
