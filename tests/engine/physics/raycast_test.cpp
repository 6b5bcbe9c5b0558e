#include <gtest/gtest.h>

#include <limits>

#include "engine/physics/physics_world.hpp"
#include "tests/support/physics_fixture.hpp"
#include "tests/support/test_env.hpp"

using engine::GameObject;
using engine::Physics;
using engine::QueryTriggers;
using engine::RaycastHit;
using testing_support::makeBox;
using testing_support::makeTerrain;
using testing_support::TestEnv;

namespace {
// Infinity as the longest distance must work in the query itself, without turning the end of the
// ray into an unusable number.
constexpr float kNoLimit = std::numeric_limits<float>::infinity();

struct RayCase {
    const char* name;
    glm::vec3 origin, direction;
    float maxDistance;
    QueryTriggers triggers;
    const char* hitObject;  // nullptr: no hit
    float hitY;
};

// Holds no state of its own. It ties RayCase to the TEST_P below, which makes its own TestEnv for
// each case.
class Rays : public ::testing::TestWithParam<RayCase> {};
}  // namespace

// The terrain is flat at y = 10 over 0..64 m; a solid box hangs at (20, 20, 20), a trigger at (40, 20, 40),
// a box far away at (20, 2000, 20) (beyond the terrain's height range), and a body under the ground.
TEST_P(Rays, FindTheFirstColliderAlongTheRay) {
    const RayCase c = GetParam();
    TestEnv env;
    auto& s = env.engine().activeScene();
    makeTerrain(s);
    makeBox(s, "Hanging", {20, 20, 20}, glm::vec3(2.0f), 0);
    makeBox(s, "Zone", {40, 20, 40}, glm::vec3(2.0f), 0, true);
    makeBox(s, "Far", {20, 2000, 20}, glm::vec3(2.0f), 0);
    env.frames(1);

    RaycastHit hit;
    const bool found = Physics::raycast(c.origin, c.direction, hit, c.maxDistance, c.triggers);
    // Stops the test on a mismatch. Past the return below both a hit and a non-null hitObject are
    // certain, which the name comparison needs.
    ASSERT_EQ(found, c.hitObject != nullptr) << c.name;
    if (!found) return;
    EXPECT_EQ(hit.gameObject()->name, c.hitObject) << c.name;
    EXPECT_NEAR(hit.point.y, c.hitY, 1e-3f) << c.name;
    // Distance is in metres along the ray, whatever the length of the direction. For {0, -7, 0}
    // from y = 50 to the ground at 10 it must be 40, not 40 / 7.
    EXPECT_NEAR(hit.distance, glm::distance(c.origin, hit.point), 1e-3f) << c.name;
}

// Expected heights follow from the scene: the 2 m boxes around y = 20 and y = 2000 are hit at 21
// from above and 1999 from below. TooShort ends at 50 - 30 = 20, 10 m above the ground. A zero
// direction must give a plain miss. The names become part of the test names, so they must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rays,
    ::testing::Values(
        RayCase{"DownOntoTheGround", {10, 50, 10}, {0, -1, 0}, kNoLimit, QueryTriggers::Ignore, "Terrain", 10.0f},
        RayCase{"UpFromUnderTheGround", {10, 4, 10}, {0, 1, 0}, kNoLimit, QueryTriggers::Ignore, "Terrain", 10.0f},
        RayCase{"UnitLengthNotNeeded", {10, 50, 10}, {0, -7, 0}, kNoLimit, QueryTriggers::Ignore, "Terrain", 10.0f},
        RayCase{"TooShort", {10, 50, 10}, {0, -1, 0}, 30.0f, QueryTriggers::Ignore, nullptr, 0},
        RayCase{"UnlimitedReachesFarAway", {20, 30, 20}, {0, 1, 0}, kNoLimit, QueryTriggers::Ignore, "Far", 1999.0f},
        RayCase{"FromInsideABoxSeesPastIt", {20, 20, 20}, {0, -1, 0}, kNoLimit, QueryTriggers::Ignore, "Terrain", 10.0f},
        RayCase{"TriggersAreSkipped", {40, 50, 40}, {0, -1, 0}, kNoLimit, QueryTriggers::Ignore, "Terrain", 10.0f},
        RayCase{"TriggersWhenAsked", {40, 50, 40}, {0, -1, 0}, kNoLimit, QueryTriggers::Collide, "Zone", 21.0f},
        RayCase{"Sideways", {0, 20, 20}, {1, 0, 0}, kNoLimit, QueryTriggers::Ignore, "Hanging", 20.0f},
        RayCase{"ZeroDirection", {0, 20, 20}, {0, 0, 0}, kNoLimit, QueryTriggers::Ignore, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Raycast, ReportsTheChildColliderAndItsBody) {
    TestEnv env;
    auto& s = env.engine().activeScene();
    GameObject* cart = s.createObject("Cart");
    cart->transform().setPosition({0, 5, 0});
    auto* rb = cart->addComponent<engine::RigidBody>();
    // Keeps the cart at y = 5 during the frame, so the expected heights are exact.
    rb->useGravity = false;
    cart->addComponent<engine::BoxCollider>();
    GameObject* mast = cart->createChild("Mast");
    mast->transform().setLocalPosition({0, 3, 0});
    auto* mastCollider = mast->addComponent<engine::BoxCollider>();
    env.frames(1);
    RaycastHit hit;
    // The mast's centre is at 5 + 3 = 8 and its top at 8.5. The cart's own box lies lower on the
    // same ray, so the nearer child must win.
    ASSERT_TRUE(Physics::raycast({0, 20, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, mastCollider);
    // The mast has no body itself; the hit names the one on its parent.
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_NEAR(hit.point.y, 8.5f, 1e-3f);
    // A child moved by game code (an arm) is where the ray finds it, even before the next step.
    mast->transform().setLocalPosition({0, 6, 0});
    ASSERT_TRUE(Physics::raycast({0, 20, 0}, {0, -1, 0}, hit));
    // The centre is now at 5 + 6 = 11, the top at 11.5. No frame ran since the move, so the query
    // has to pick up changed transforms by itself.
    EXPECT_NEAR(hit.point.y, 11.5f, 1e-3f);
}

namespace {
struct SweepCase {
    const char* name;
    glm::vec3 origin, direction;
    float maxDistance;
    /// pass through the cart (and the bucket it carries)
    bool ignoreCart;
    const char* hitObject;  // nullptr: no hit
    float hitDistance;
};
class Sweeps : public ::testing::TestWithParam<SweepCase> {};
}  // namespace

// A sphere of 0.3 m through the rays' world, with two posts 0.4 m apart about x = 30 (a ray slips between
// them, the sphere does not), a loose crate at (20, 14, 40) (solid like the rest), and a cart at (50, 14, 20)
// carrying a body of its own (a bucket) 3 m over it.
TEST_P(Sweeps, FindWhereTheSphereFirstTouches) {
    const SweepCase c = GetParam();
    TestEnv env;
    auto& s = env.engine().activeScene();
    makeTerrain(s);
    makeBox(s, "Hanging", {20, 20, 20}, glm::vec3(2.0f), 0);
    makeBox(s, "Zone", {40, 20, 40}, glm::vec3(2.0f), 0, true);
    makeBox(s, "PostA", {29.75f, 14, 10}, {0.2f, 8, 0.2f}, 0);
    makeBox(s, "PostB", {30.35f, 14, 10}, {0.2f, 8, 0.2f}, 0);
    makeBox(s, "Crate", {20, 14, 40}, glm::vec3(2.0f), 5.0f)->getComponent<engine::RigidBody>()->useGravity = false;
    GameObject* cart = makeBox(s, "Cart", {50, 14, 20}, glm::vec3(2.0f), 5.0f);
    cart->getComponent<engine::RigidBody>()->useGravity = false;
    GameObject* bucket = cart->createChild("Bucket");
    bucket->transform().setLocalPosition({0, 3, 0});
    bucket->addComponent<engine::RigidBody>()->isKinematic = true;
    bucket->addComponent<engine::BoxCollider>();
    env.frames(1);

    engine::QueryIgnore ignore;
    if (c.ignoreCart) ignore.body = cart->getComponent<engine::RigidBody>();
    RaycastHit hit;
    const bool found = Physics::sphereCast(c.origin, 0.3f, c.direction, hit, c.maxDistance, ignore);
    ASSERT_EQ(found, c.hitObject != nullptr) << c.name << (found ? " met " + hit.gameObject()->name : "");
    if (!found) return;
    EXPECT_EQ(hit.gameObject()->name, c.hitObject) << c.name;
    EXPECT_NEAR(hit.distance, c.hitDistance, 0.02f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Sweeps,
    ::testing::Values(
        // Its centre stops a radius short of what it meets.
        SweepCase{"DownOntoTheGround", {10, 50, 10}, {0, -1, 0}, 100.0f, false, "Terrain", 39.7f},
        SweepCase{"Sideways", {0, 20, 20}, {1, 0, 0}, 100.0f, false, "Hanging", 18.7f},
        SweepCase{"TooShort", {0, 20, 20}, {1, 0, 0}, 18.0f, false, nullptr, 0},
        SweepCase{"TriggersAreSkipped", {40, 50, 40}, {0, -1, 0}, 100.0f, false, "Terrain", 39.7f},
        // The gap between the posts lets a ray through (its middle) but not the sphere.
        SweepCase{"NarrowGap", {30, 14, 0}, {0, 0, 1}, 100.0f, false, "PostA", 9.64f},
        SweepCase{"StartingInsideMeetsItAtOnce", {20, 20, 20}, {1, 0, 0}, 100.0f, false, "Hanging", 0.0f},
        SweepCase{"StartingTouchingFromOutside", {18.8f, 20, 20}, {-1, 0, 0}, 100.0f, false, "Hanging", 0.0f},
        SweepCase{"ALooseBody", {20, 50, 40}, {0, -1, 0}, 100.0f, false, "Crate", 34.7f},
        SweepCase{"TheCartAndItsBucket", {50, 50, 20}, {0, -1, 0}, 100.0f, false, "Bucket", 32.2f},
        SweepCase{"PastTheCartAndItsBucket", {50, 50, 20}, {0, -1, 0}, 100.0f, true, "Terrain", 39.7f},
        SweepCase{"ZeroDirection", {0, 20, 20}, {0, 0, 0}, 100.0f, false, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });
