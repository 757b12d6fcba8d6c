// Finding objects, components and transforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"

using namespace engine;

namespace {

// Builds small object trees and checks lookups, component queries and the placement maths of
// Transform. The expected positions are worked out by hand, with a local point scaled first, then
// rotated, then moved by its parent. A and B are empty behaviours that give the component queries
// a base type and a derived type to look for. Objects belong to the fixture's Engine, so the tests
// keep plain pointers and free nothing.
class A : public Behaviour {};
class B : public A {};

class ObjectsTest : public ::testing::Test {
  protected:
    Engine engine;
};

// Compares each axis alone with a small tolerance, since rotations go through floating-point maths
// and are rarely exact.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(ObjectsTest, FindByNamePathAndTag) {
    auto* root = GameObject::Create("Panel");
    auto* stars = GameObject::Create("Stars");
    stars->transform()->SetParent(root->transform());
    auto* other = GameObject::Create("Stars");  // same name, different parent
    other->tag = "Player";
    // The path picks the Stars under Panel, though a second object has the same name. A leading
    // slash means the same path from the root.
    EXPECT_EQ(GameObject::Find("Panel/Stars"), stars);
    EXPECT_EQ(GameObject::Find("/Panel/Stars"), stars);
    EXPECT_EQ(GameObject::Find("Panel/Nope"), nullptr);
    EXPECT_EQ(root->transform()->Find("Stars"), stars->transform());
    EXPECT_EQ(GameObject::FindWithTag("Player"), other);
    other->SetActive(false);
    // Lookups by tag skip inactive objects.
    EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
    EXPECT_TRUE(GameObject::FindGameObjectsWithTag("Player").empty());
    // Transform::Find sees inactive children.
    stars->SetActive(false);
    EXPECT_EQ(GameObject::Find("Panel/Stars"), nullptr);
    EXPECT_EQ(root->transform()->Find("Stars"), stars->transform());
}

TEST_F(ObjectsTest, GetComponentVariants) {
    auto* root = GameObject::Create("root");
    auto* child = GameObject::Create("child");
    child->transform()->SetParent(root->transform());
    auto* b = child->AddComponent<B>();
    EXPECT_EQ(child->GetComponent<A>(), b);  // derived types match
    EXPECT_EQ(root->GetComponent<A>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<A>(), b);
    // The search upwards starts at the component's own object, so it finds the child's Transform
    // and not the root's.
    EXPECT_EQ(b->GetComponentInParent<Transform>(), child->transform());
    child->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<A>(), nullptr);
    // The argument includes inactive objects; the call above leaves them out and finds nothing.
    EXPECT_EQ(root->GetComponentInChildren<A>(true), b);
    auto* a2 = root->AddComponent<A>();
    EXPECT_EQ(b->GetComponentInParent<A>(), b);
    EXPECT_EQ(root->GetComponentsInChildren<A>(true).size(), 2u);
    EXPECT_EQ(root->GetComponentInParent<A>(), a2);
}

TEST_F(ObjectsTest, WorldPlacementComposesThroughParents) {
    auto* board = GameObject::Create("board");
    auto* tile = GameObject::Create("tile");
    // With false the local values are kept as they are.
    tile->transform()->SetParent(board->transform(), false);
    tile->transform()->SetLocalPosition({1, 0, 0});
    board->transform()->SetLocalScale({2, 2, 1});
    board->transform()->SetLocalEulerAngles({0, 0, 90});
    board->transform()->SetPosition({10, 0, 0});
    // The local point (1, 0) is scaled by 2 to (2, 0), turned by 90 degrees to (0, 2) and moved by
    // (10, 0) to (10, 2).
    ExpectNear(tile->transform()->position(), {10, 2, 0});
    ExpectNear(tile->transform()->InverseTransformPoint({10, 2, 0}), {0, 0, 0});
    ExpectNear(board->transform()->InverseTransformPoint({10, 2, 0}), {1, 0, 0});
    ExpectNear(board->transform()->localEulerAngles(), {0, 0, 90});
    ExpectNear(tile->transform()->eulerAngles(), {0, 0, 90});
    // Setting a child's world position goes through the parent's inverse.
    tile->transform()->SetPosition({10, 4, 0});
    // Going back, (10, 4) minus (10, 0) is (0, 4), turned by -90 degrees it is (4, 0), and divided
    // by the scale of 2 it is (2, 0).
    ExpectNear(tile->transform()->localPosition(), {2, 0, 0});
}

TEST_F(ObjectsTest, SetParentKeepsWorldPlacementOrLocalValues) {
    auto* parent = GameObject::Create("p");
    parent->transform()->SetPosition({5, 5, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    auto* a = GameObject::Create("a");
    a->transform()->SetPosition({6, 5, 0});
    a->transform()->SetParent(parent->transform(), true);
    ExpectNear(a->transform()->position(), {6, 5, 0});
    // To stay at world x 6 under a parent at 5 with scale 2, the local x becomes (6 - 5) / 2 =
    // 0.5, and the local scale becomes 1 / 2.
    ExpectNear(a->transform()->localPosition(), {0.5f, 0, 0});
    ExpectNear(a->transform()->localScale(), {0.5f, 0.5f, 0.5f});
    auto* b = GameObject::Create("b");
    b->transform()->SetLocalPosition({1, 0, 0});
    b->transform()->SetParent(parent->transform(), false);
    // The local x of 1 is kept and now counts double: 5 + 1 * 2 = 7.
    ExpectNear(b->transform()->position(), {7, 5, 0});
    // No cycles.
    parent->transform()->SetParent(b->transform());
    EXPECT_EQ(parent->transform()->parent(), nullptr);
}

TEST_F(ObjectsTest, EulerAnglesRoundTripThroughQuaternions) {
    struct Case {
        Vec3 euler;
    } cases[] = {{{0, 0, 90}}, {{30, 0, 0}}, {{0, 45, 0}}, {{10, 20, 30}}, {{0, 0, 270}}};
    for (auto& c : cases) {
        Quat q = Quat::Euler(c.euler);
        // The tolerance is wider because the angles are in degrees and pass through a quaternion
        // and back.
        ExpectNear(q.eulerAngles(), c.euler, 1e-2f);
    }
    // z first, then x, then y: rotating (1,0,0) by z=90 then y=90.
    ExpectNear(Quat::Euler(0, 90, 90) * Vec3{1, 0, 0}, {0, 1, 0});
}

TEST_F(ObjectsTest, ZeroScaleParentDoesNotBreakPlacement) {
    auto* board = GameObject::Create("board");
    board->transform()->SetLocalScale({0, 0, 0});
    auto* child = GameObject::Create("c");
    child->transform()->SetParent(board->transform(), false);
    // Finding the local position means dividing by the parent's scale, which is zero here. The
    // test asks that the result is not NaN, not that the child really reaches (3, 3).
    child->transform()->SetPosition({3, 3, 0});
    Vec3 p = child->transform()->position();
    EXPECT_FALSE(std::isnan(p.x));
    EXPECT_FALSE(std::isnan(p.y));
}

TEST_F(ObjectsTest, SiblingOrder) {
    auto* p = GameObject::Create("p");
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    a->transform()->SetParent(p->transform());
    b->transform()->SetParent(p->transform());
    EXPECT_EQ(p->transform()->GetChild(0), a->transform());
    a->transform()->SetAsLastSibling();
    EXPECT_EQ(p->transform()->GetChild(0), b->transform());
    // There are two children, so the last index is 1, and b has moved up to 0.
    EXPECT_EQ(a->transform()->GetSiblingIndex(), 1);
    a->transform()->SetAsFirstSibling();
    EXPECT_EQ(p->transform()->GetChild(0), a->transform());
}

}  // namespace
