/*
 * Runs small scenes through the engine and checks what triggers, contacts and rigid bodies report
 * and where objects end up. Tests build a TestEnv, place objects in its active scene, advance time
 * with seconds() or frames(), and then compare recorded callbacks and transforms. Listeners on the
 * objects, either the shared Recorder or the local Witness, store callbacks as strings such as
 * "enter Ball", in the order they arrive. Order matters in the setup too: speeds and start
 * positions are picked so that an overlap or contact has begun, or has not, by the time a check
 * runs.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/physics_world.hpp"
#include "tests/support/physics_fixture.hpp"
#include "tests/support/test_env.hpp"

using engine::GameObject;
using testing_support::makeBox;
using testing_support::makeTerrain;
using testing_support::Recorder;
using testing_support::TestEnv;

namespace {

/// A ball that flies along +x through everything, without gravity.
GameObject* flyingBall(engine::Scene& s, const std::string& name, float x, float speed = 5.0f) {
    GameObject* b = makeBox(s, name, {x, 0, 0}, glm::vec3(0.5f), 1.0f);
    auto* rb = b->getComponent<engine::RigidBody>();
    // With gravity on, the ball would drop out of the gate's height during a run, and the times
    // worked out from its speed alone would no longer hold.
    rb->useGravity = false;
    rb->setVelocity({speed, 0, 0});
    return b;
}

/// enter first, exit last, stays only between them.
void expectEnterStaysExit(const Recorder& r, const std::string& other) {
    // front() and back() are undefined on an empty vector, so this must stop the helper first. It
    // ends only the helper, not the test that called it.
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events.front(), "enter " + other);
    EXPECT_EQ(r.events.back(), "exit " + other);
    EXPECT_EQ(r.count("enter " + other), 1);
    EXPECT_EQ(r.count("exit " + other), 1);
    // Everything apart from the one enter and the one exit must be a stay of the same object. An
    // event of another kind, or one naming another object, makes the total too large and fails
    // here.
    EXPECT_EQ(r.count("stay " + other), static_cast<int>(r.events.size()) - 2);
}

// Number of 0.02 s physics steps in a time span. Adding 0.5 before the cast rounds to the nearest
// step instead of cutting off: 0.5 s gives 25.5, so 25, even if the division lands slightly below
// 25.
int physicsSteps(double seconds) { return static_cast<int>(seconds / 0.02 + 0.5); }

/// Deactivates what enters it if it is called "A", and itself with it.
class Bouncer : public engine::Component {
public:
    void onTriggerEnter(engine::Collider& c) override {
        // The name check leaves other visitors alone, so one gate can meet both an object switched
        // off by the gate's listener and one that removes itself.
        if (c.gameObject().name == "A") c.gameObject().setActive(false);
    }
};
/// Writes what its object hears into a list that outlives it.
class Witness : public engine::Component {
public:
    // Must be set before the first callback, since the handlers use it without a null check. The
    // tests set it in the same statement that adds the component.
    std::vector<std::string>* heard = nullptr;
    void onTriggerEnter(engine::Collider& c) override { heard->push_back("enter " + c.gameObject().name); }
    void onTriggerStay(engine::Collider& c) override { heard->push_back("stay " + c.gameObject().name); }
    void onTriggerExit(engine::Collider& c) override { heard->push_back("exit " + c.gameObject().name); }
};
// Matches whole strings, so "enter A" does not count "enter Ball".
int countOf(const std::vector<std::string>& events, const std::string& e) {
    return static_cast<int>(std::count(events.begin(), events.end(), e));
}
/// Destroys its own object on the first contact or trigger.
class SelfDestroyer : public engine::Component {
public:
    // The object goes away from inside its own callback, while the engine is still handing out
    // that event.
    void onTriggerEnter(engine::Collider&) override { destroy(&gameObject()); }
    void onCollisionEnter(const engine::Collision&) override { destroy(&gameObject()); }
};
}  // namespace

TEST(Triggers, ReportEnterStayAndExitOnceEachForABodyPassingThrough) {
    TestEnv env;
    auto& s = env.engine().activeScene();
    // The gate spans -1 to 1 and the ball has a half width of 0.25, which is where the 1.25 m
    // limits below come from.
    GameObject* gate = makeBox(s, "Gate", {0, 0, 0}, glm::vec3(2.0f), 0, true);
    auto* gateHeard = gate->addComponent<Recorder>();
    GameObject* ball = flyingBall(s, "Ball", -4.0f);
    auto* ballHeard = ball->addComponent<Recorder>();

    env.seconds(2.0);  // from x = -4 to 6: in the gate from about -1.25 to 1.25
    expectEnterStaysExit(*gateHeard, "Ball");
    expectEnterStaysExit(*ballHeard, "Gate");
    // 2.5 m at 5 m/s: about half a second of stays, one per physics step.
    EXPECT_NEAR(gateHeard->count("stay Ball"), physicsSteps(0.5), 2);
    // Unhindered, the ball reaches -4 + 5 * 2 = 6, so passing 5 shows that the trigger did not
    // hold it back.
    EXPECT_GT(ball->transform().position().x, 5.0f);
    EXPECT_EQ(env.engine().activeScene().rootCount(), 2u);
}

TEST(Triggers, ABodyDestroyedInsideLeavesWithOneExitAndNothingAfter) {
    TestEnv env;
    auto& s = env.engine().activeScene();
    GameObject* gate = makeBox(s, "Gate", {0, 0, 0}, glm::vec3(2.0f), 0, true);
    auto* heard = gate->addComponent<Recorder>();
    GameObject* ball = flyingBall(s, "Ball", -2.0f, 2.0f);
    // The ball touches the gate at x = -1.25 after 0.375 s and is at -0.5 now. It would not leave
    // until 1.25, so an exit can come only from the destruction.
    env.seconds(0.75);  // well inside
    ASSERT_EQ(heard->count("enter Ball"), 1);
    ASSERT_GT(heard->count("stay Ball"), 0);
    engine::Component::destroy(ball);
    // The exit is expected within one frame of destroy(), and the next check reads it as the last
    // event.
    env.frames(1);
    EXPECT_EQ(heard->events.back(), "exit Ball");
    // Remembering the length catches any kind of late event, a stray stay as well as a second
    // exit.
    const size_t n = heard->events.size();
    env.seconds(1.0);
    EXPECT_EQ(heard->events.size(), n);
    EXPECT_EQ(heard->count("exit Ball"), 1);
    EXPECT_EQ(engine::PhysicsWorld::current()->reportedPairCount(), 0u);
}

// Whatever ends an overlap, each side hears one exit, and nothing more: the side that goes away too (a
// door zone's button must go when the one standing in it is switched off or removed). The departing
// side's listener comes before its body and collider, so it hears the exit before any of them is disabled.
TEST(Triggers, WhateverEndsAnOverlapBothSidesHearOneExit) {
    enum class How { DeactivateBall, DeactivateBallsHolder, DestroyBall, DisableBallsCollider,
                     DisableBallsBody, DeactivateGate, DestroyGate, GateBecomesSolid };
    // Each way of ending the overlap gets its own TestEnv and empty lists, so no pair or event
    // carries over from the case before. The trace prints the enum's position: 0 is
    // DeactivateBall, 7 is GateBecomesSolid.
    for (How how : {How::DeactivateBall, How::DeactivateBallsHolder, How::DestroyBall,
                    How::DisableBallsCollider, How::DisableBallsBody, How::DeactivateGate, How::DestroyGate,
                    How::GateBecomesSolid}) {
        SCOPED_TRACE(static_cast<int>(how));
        TestEnv env;
        auto& s = env.engine().activeScene();
        std::vector<std::string> gateHeard, ballHeard;
        GameObject* gate = s.createObject("Gate");
        gate->addComponent<Witness>()->heard = &gateHeard;
        auto* gateBox = gate->addComponent<engine::BoxCollider>();
        gateBox->setSize(glm::vec3(4.0f));
        gateBox->setTrigger(true);
        // The holder gives the ball a parent, so one case can switch the ball off indirectly,
        // without touching the ball itself.
        GameObject* holder = s.createObject("Holder");
        GameObject* ball = holder->createChild("Ball");
        ball->transform().setPosition({-2.5f, 0, 0});
        ball->addComponent<Witness>()->heard = &ballHeard;
        auto* rb = ball->addComponent<engine::RigidBody>();
        rb->useGravity = false;
        auto* ballBox = ball->addComponent<engine::BoxCollider>();
        ballBox->setSize(glm::vec3(0.5f));
        rb->setVelocity({1.0f, 0, 0});
        // The gate reaches from -2 to 2, so the ball enters at x = -2.25 after 0.25 s and stands
        // at -1.5 here. Another 0.5 s would only bring it to -1.0, still inside, so without the
        // switch below there would be no exit.
        env.seconds(1.0);
        ASSERT_EQ(countOf(gateHeard, "enter Ball"), 1);
        ASSERT_EQ(countOf(ballHeard, "enter Gate"), 1);
        switch (how) {
            case How::DeactivateBall: ball->setActive(false); break;
            case How::DeactivateBallsHolder: holder->setActive(false); break;
            case How::DestroyBall: engine::Component::destroy(ball); break;
            case How::DisableBallsCollider: ballBox->setEnabled(false); break;
            case How::DisableBallsBody: rb->setEnabled(false); break;
            case How::DeactivateGate: gate->setActive(false); break;
            case How::DestroyGate: engine::Component::destroy(gate); break;
            // The boxes still overlap afterwards, but no longer as a trigger pair. Witness
            // overrides no collision callbacks, so a contact with the solid box adds nothing to
            // the lists.
            case How::GateBecomesSolid: gateBox->setTrigger(false); break;
        }
        // Running on gives a repeated exit, or a stay after it, time to show up before the counts
        // and last entries are checked.
        env.seconds(0.5);
        EXPECT_EQ(countOf(gateHeard, "exit Ball"), 1);
        EXPECT_EQ(countOf(ballHeard, "exit Gate"), 1);
        EXPECT_EQ(gateHeard.back(), "exit Ball");
        EXPECT_EQ(ballHeard.back(), "exit Gate");
        EXPECT_EQ(engine::PhysicsWorld::current()->reportedPairCount(), 0u);
    }
}

// A body that keeps one of its colliders in the zone goes on overlapping when another is switched off;
// an object switched off and on again inside the zone enters it again.
TEST(Triggers, APartThatGoesAwayEndsOnlyWhatItAloneHeld) {
    TestEnv env;
    auto& s = env.engine().activeScene();
    GameObject* gate = makeBox(s, "Gate", {0, 0, 0}, glm::vec3(4.0f), 0, true);
    auto* gateHeard = gate->addComponent<Recorder>();
    GameObject* cart = makeBox(s, "Cart", {-0.5f, 0, 0}, glm::vec3(0.5f));
    cart->getComponent<engine::RigidBody>()->useGravity = false;
    auto* cartHeard = cart->addComponent<Recorder>();
    GameObject* flag = cart->createChild("Flag");
    // The flag's box sits around x = 0.1 and the cart's around -0.5, both wholly within the gate's
    // -2 to 2. The body therefore holds the overlap through two colliders, yet the cart counts one
    // enter.
    flag->transform().setLocalPosition({0.6f, 0, 0});
    flag->addComponent<engine::BoxCollider>()->setSize(glm::vec3(0.4f));
    env.seconds(0.2);
    ASSERT_EQ(cartHeard->count("enter Gate"), 1);
    flag->setActive(false);
    env.seconds(0.2);
    EXPECT_EQ(cartHeard->count("exit Gate"), 0) << "the cart's own box is still in the gate";
    // Both names are checked because the gate might name either the body's object or the one
    // carrying the collider.
    EXPECT_EQ(gateHeard->count("exit Cart") + gateHeard->count("exit Flag"), 0);
    // No step runs between off and on, so a check made only at the next step would find the same
    // overlap and miss the change. The exit and the second enter must still be reported.
    cart->setActive(false);
    cart->setActive(true);
    env.seconds(0.2);
    EXPECT_EQ(cartHeard->count("exit Gate"), 1);
    EXPECT_EQ(cartHeard->count("enter Gate"), 2);
    EXPECT_EQ(cartHeard->events.back(), "stay Gate");
}

TEST(Triggers, ATriggerAgainTurnedOnReportsANewEnter) {
    TestEnv env;
    auto& s = env.engine().activeScene();
    GameObject* gate = makeBox(s, "Gate", {0, 0, 0}, glm::vec3(4.0f), 0, true);
    auto* heard = gate->addComponent<Recorder>();
    flyingBall(s, "Ball", -2.5f, 1.0f);
    // The ball is at x = -1.5 by now, inside the gate that begins at -2, and stays inside through
    // the remaining 0.2 s.
    env.seconds(1.0);
    gate->setActive(false);
    gate->setActive(true);
    env.seconds(0.2);
    EXPECT_EQ(heard->count("enter Ball"), 2);
}

TEST(Triggers, CallbacksThatDeactivateOrDestroyAreSafe) {
    TestEnv env;
    auto& s = env.engine().activeScene();
    GameObject* gate = makeBox(s, "Gate", {0, 0, 0}, glm::vec3(2.0f), 0, true);
    // Bouncer is added before the Recorder, so it can switch A off before the Recorder has been
    // told of the enter. The expected list demands that the Recorder still gets "enter A" ahead of
    // "exit A".
    gate->addComponent<Bouncer>();
    auto* gateHeard = gate->addComponent<Recorder>();
    GameObject* a = flyingBall(s, "A", -2.0f);
    GameObject* b = flyingBall(s, "B", -2.0f);
    // Shifted 0.6 m in z, B keeps a 0.1 m gap to A, so the two do not collide. Both still reach
    // the gate at x = -1.25 after 0.15 s, so both removals fall in the same round of events.
    b->transform().setPosition({-2.0f, 0, 0.6f});
    b->addComponent<SelfDestroyer>();
    env.seconds(1.0);
    EXPECT_FALSE(a->activeSelf());
    // B is gone, so its pointer must not be used any more and the lookup goes by name. A was only
    // deactivated and can still be read through its pointer.
    EXPECT_EQ(env.find("B"), nullptr);
    // Every component heard the enter before the exit that a callback caused; nothing is left reported.
    const std::vector<std::string> heard = {"enter A", "exit A", "enter B", "exit B"};
    EXPECT_EQ(gateHeard->events, heard);
    EXPECT_EQ(engine::PhysicsWorld::current()->reportedPairCount(), 0u);
}

TEST(Contacts, AChildColliderOfACompoundBodyReachesTheBodysComponents) {
    TestEnv env;
    auto& s = env.engine().activeScene();
    GameObject* cart = s.createObject("Cart");
    cart->transform().setPosition({-3, 0, 0});
    auto* rb = cart->addComponent<engine::RigidBody>();
    rb->useGravity = false;
    rb->mass = 100;
    cart->addComponent<engine::BoxCollider>();
    auto* cartHeard = cart->addComponent<Recorder>();
    GameObject* blade = cart->createChild("Blade");
    // The blade's front face starts at -3 + 1.5 + 0.25 = -1.25 and the wall's face is at 0.5. At 2
    // m/s they meet after about 0.875 s, well within the run and ahead of the cart's own box.
    blade->transform().setLocalPosition({1.5f, 0, 0});
    auto* bladeCollider = blade->addComponent<engine::BoxCollider>();
    bladeCollider->setSize({0.5f, 2.0f, 2.0f});
    GameObject* wall = makeBox(s, "Wall", {1, 0, 0}, {1, 4, 4}, 0);
    auto* wallHeard = wall->addComponent<Recorder>();
    rb->setVelocity({2, 0, 0});

    env.seconds(1.5);
    ASSERT_EQ(cartHeard->count("hit Wall"), 1);
    // A reference into the recorder's list: stepping the world while it is in use could grow the
    // list and leave it dangling.
    const engine::Collision& hit = cartHeard->hits.front();
    // The event arrives at the body's object, but thisCollider names the part that touched, here
    // the child's.
    EXPECT_EQ(hit.thisCollider, bladeCollider);
    EXPECT_EQ(hit.tag(), "Untagged");
    ASSERT_FALSE(hit.contacts.empty());
    EXPECT_NEAR(hit.contacts.front().point.x, 0.5f, 0.1f);
    EXPECT_LT(hit.contacts.front().normal.x, -0.9f);  // from the wall towards the cart
    // The wall hears the blade, and the cart stopped against the wall instead of passing.
    EXPECT_EQ(wallHeard->count("hit Blade"), 1);
    // Stopped at the wall, the cart stands near 0.5 - 0.25 - 1.5 = -1.25. Without the wall it
    // would have reached x = 0.
    EXPECT_LT(cart->transform().position().x, -1.0f);
    EXPECT_LT(blade->transform().position().x, 0.5f);
}

TEST(Contacts, BeginOnceAndEndWhenTheBodyLeaves) {
    TestEnv env;
    auto& s = env.engine().activeScene();
    makeTerrain(s);
    GameObject* box = makeBox(s, "Box", {20, 10.6f, 20});
    auto* heard = box->addComponent<Recorder>();
    env.seconds(2.0);  // lands and rests (bouncing a little at most once)
    EXPECT_EQ(heard->count("hit Terrain"), 1);
    EXPECT_EQ(heard->count("unhit Terrain"), 0);
    // The ground is at y = 10 and the box is 1 m high, so its centre rests at 10.5.
    EXPECT_NEAR(box->transform().position().y, 10.5f, 0.02f);
    box->getComponent<engine::RigidBody>()->setVelocity({0, 8, 0});
    // Starting at 8 m/s, the box is about 2 m up by now, clear of the ground and not yet falling
    // back.
    env.seconds(0.3);
    EXPECT_EQ(heard->count("unhit Terrain"), 1);
}

TEST(RigidBodies, FreezingAllAxesHoldsABodyUnderAPushAndClearingFreesIt) {
    TestEnv env;
    auto& s = env.engine().activeScene();
    makeTerrain(s);
    // The box hangs with its underside at 11.5, above the ground at 10, so only the constraints
    // can hold it up.
    GameObject* box = makeBox(s, "Box", {20, 12.0f, 20}, glm::vec3(1.0f), 50.0f);
    auto* rb = box->getComponent<engine::RigidBody>();
    rb->setConstraints(engine::RigidbodyConstraints::FreezeAll);
    // The ram's front is 2 m from the box, so at 6 m/s it arrives after about a third of a second,
    // while the pushes are still going on.
    GameObject* ram = makeBox(s, "Ram", {17, 12.0f, 20}, glm::vec3(1.0f), 500.0f);
    auto* ramBody = ram->getComponent<engine::RigidBody>();
    ramBody->useGravity = false;
    ramBody->setVelocity({6, 0, 0});
    const glm::vec3 start = box->transform().position();
    for (int i = 0; i < 30; ++i) {
        // Applied anew on each pass to keep up the load. On 50 kg, 5000 N means 100 m/s² along x,
        // so a leaking constraint would show at once.
        rb->addForce({5000, 0, 3000});
        env.frames(2);
    }
    EXPECT_LT(glm::distance(box->transform().position(), start), 1e-4f);  // neither gravity nor the ram moved it
    EXPECT_LT(glm::length(rb->velocity()), 1e-4f);
    rb->setConstraints(engine::RigidbodyConstraints::None);
    env.seconds(0.5);
    EXPECT_LT(box->transform().position().y, start.y - 0.5f);
}

TEST(RigidBodies, KinematicCanBeSwitchedAtRunTime) {
    TestEnv env;
    auto& s = env.engine().activeScene();
    GameObject* box = makeBox(s, "Box", {0, 50, 0});
    auto* rb = box->getComponent<engine::RigidBody>();
    env.seconds(0.5);
    const float fallen = box->transform().position().y;
    EXPECT_LT(fallen, 49.0f);
    rb->setKinematic(true);
    env.seconds(0.5);
    // The box was falling at several metres per second when it was switched, so coasting on for
    // half a second would miss this tolerance by far.
    EXPECT_NEAR(box->transform().position().y, fallen, 0.05f);
    // A kinematic body follows its transform.
    box->transform().setPosition({0, 40, 0});
    env.seconds(0.1);
    // Exact comparison is meant here: the transform leads a kinematic body, and the simulation
    // must not write back a slightly different value.
    EXPECT_EQ(box->transform().position().y, 40.0f);
    rb->setKinematic(false);
    env.seconds(0.5);
    EXPECT_LT(box->transform().position().y, 39.0f);
}

TEST(RigidBodies, MovingTheTransformTeleportsADynamicBody) {
    TestEnv env;
    auto& s = env.engine().activeScene();
    makeTerrain(s);
    GameObject* box = makeBox(s, "Box", {20, 10.6f, 20});
    env.seconds(1.5);
    // If the simulation kept its own pose and wrote it back, the box would return to x = 20. It is
    // set down 0.1 m above its resting height, so it also has to land again.
    box->transform().setPosition({40, 10.6f, 40});
    env.seconds(1.0);
    EXPECT_NEAR(box->transform().position().x, 40.0f, 1e-3f);
    EXPECT_NEAR(box->transform().position().y, 10.5f, 0.02f);
}

TEST(RigidBodies, ARestingBodySleepsAndWakesWhenAsked) {
    TestEnv env;
    auto& s = env.engine().activeScene();
    makeTerrain(s);
    GameObject* box = makeBox(s, "Box", {20, 10.6f, 20});
    auto* rb = box->getComponent<engine::RigidBody>();
    env.seconds(4.0);
    EXPECT_TRUE(rb->isSleeping());
    rb->wakeUp();
    // Checked with no step in between: waking takes effect at once.
    EXPECT_FALSE(rb->isSleeping());
    rb->addForce({0, 2000, 0});
    env.frames(3);
    EXPECT_GT(box->transform().position().y, 10.55f);
}

TEST(RigidBodies, CentreOfMassMovesWithoutMovingTheObject) {
    TestEnv env;
    auto& s = env.engine().activeScene();
    GameObject* box = makeBox(s, "Box", {0, 5, 0});
    auto* rb = box->getComponent<engine::RigidBody>();
    rb->useGravity = false;
    env.frames(2);
    // A pose kept at the centre of mass would shift the object by up to 0.4 m if it were not
    // corrected. With no gravity and no speed, nothing else could move the box.
    rb->setCenterOfMass({0, -0.4f, 0});
    env.frames(5);
    EXPECT_EQ(rb->centerOfMass(), glm::vec3(0, -0.4f, 0));
    EXPECT_LT(glm::distance(box->transform().position(), glm::vec3(0, 5, 0)), 1e-4f);
}

TEST(Stepping, TheSameSceneGivesTheSameRun) {
    // Builds the whole scene from nothing and returns seven floats per box, so two calls share
    // only what outlives a TestEnv.
    auto run = [] {
        TestEnv env;
        auto& s = env.engine().activeScene();
        makeTerrain(s);
        std::vector<GameObject*> boxes;
        for (int i = 0; i < 12; ++i) {
            // The columns are less than a box width apart, so the tilted boxes fall onto each
            // other. Such a pile has many contacts, and small differences in their order or
            // rounding soon grow visible.
            GameObject* b = makeBox(s, "Box" + std::to_string(i), {20 + (i % 4) * 0.7f, 11 + i * 1.1f, 20 + (i % 3) * 0.6f});
            b->transform().setEulerAngles({i * 7.0f, i * 13.0f, i * 3.0f});
            boxes.push_back(b);
        }
        env.seconds(3.0);
        std::vector<float> out;
        for (GameObject* b : boxes) {
            const glm::vec3 p = b->transform().position();
            const glm::quat q = b->transform().rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
        }
        return out;
    };
    const auto first = run();
    const auto second = run();
    ASSERT_EQ(first.size(), second.size());
    // No tolerance, since the runs must agree exactly. The printed index finds the value: 16 is
    // box 16 / 7 = 2, entry 16 % 7 = 2, its z position.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

TEST(RigidBodies, AColliderMovedOutFromUnderItsBodyStandsStill) {
    TestEnv env;
    auto& s = env.engine().activeScene();
    GameObject* cart = makeBox(s, "Cart", {0, 5, 0});
    GameObject* flag = cart->createChild("Flag");
    flag->transform().setLocalPosition({0, 2, 0});
    auto* flagCollider = flag->addComponent<engine::BoxCollider>();
    env.frames(2);
    EXPECT_EQ(flagCollider->attachedRigidbody(), cart->getComponent<engine::RigidBody>());
    flag->setParent(nullptr);
    // Read after the parent is removed, so the check is about standing still from then on, not
    // about what setParent does to the position.
    const glm::vec3 letGo = flag->transform().position();
    env.seconds(1.0);
    EXPECT_EQ(flagCollider->attachedRigidbody(), nullptr);
    EXPECT_EQ(flag->transform().position(), letGo);
    EXPECT_LT(cart->transform().position().y, 1.0f);  // the cart falls on without it
    engine::RaycastHit hit;
    // The ray shows that the collider still exists in the physics world at the place its transform
    // gives, now without a body.
    ASSERT_TRUE(engine::Physics::raycast(letGo + glm::vec3(0, 5, 0), {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, flagCollider);
}

// The bucket of a (kinematic) excavator: its trigger meets the ground and another vehicle's trigger,
// never its own body; the kinematic body itself still reports the trigger volumes it drives into.
TEST(Triggers, ABodysOwnTriggerMeetsTheGroundAndOtherTriggersButNotItsBody) {
    TestEnv env;
    auto& s = env.engine().activeScene();
    makeTerrain(s);  // ground at y = 10
    GameObject* digger = makeBox(s, "Digger", {20, 12, 20}, {2, 2, 2});
    digger->getComponent<engine::RigidBody>()->setKinematic(true);
    auto* diggerHeard = digger->addComponent<Recorder>();
    GameObject* bucket = digger->createChild("Bucket");
    // Puts the bucket's box at y 11 to 12 and z 21.5 to 22.5: 1 m over the ground and 0.5 m in
    // front of the digger's box. It has nothing to report yet.
    bucket->transform().setLocalPosition({0, -0.5f, 2.0f});
    auto* bucketTrigger = bucket->addComponent<engine::BoxCollider>();
    bucketTrigger->setTrigger(true);
    auto* bucketHeard = bucket->addComponent<Recorder>();
    GameObject* truck = makeBox(s, "Truck", {30, 12, 20}, {2, 2, 2});
    truck->getComponent<engine::RigidBody>()->setKinematic(true);
    GameObject* load = truck->createChild("Load");
    load->transform().setLocalPosition({0, 1.5f, 0});
    load->addComponent<engine::BoxCollider>()->setTrigger(true);
    GameObject* zone = makeBox(s, "Zone", {20, 12, 40}, {4, 4, 4}, 0, true);
    env.seconds(0.2);
    EXPECT_TRUE(bucketHeard->events.empty());

    bucket->transform().setLocalPosition({0, -2.5f, 2.0f});  // into the ground
    env.seconds(0.1);
    EXPECT_EQ(bucketHeard->count("enter Terrain"), 1);
    // The box now lies at y 5.5 to 6.5, with no part near the surface, so the ground has to count
    // as solid below and not as a thin sheet.
    bucket->transform().setLocalPosition({0, -6.0f, 2.0f});  // deep under it: still in the ground
    env.seconds(0.1);
    EXPECT_EQ(bucketHeard->count("exit Terrain"), 0);
    bucket->transform().setLocalPosition({0, -0.5f, 2.0f});
    env.seconds(0.1);
    EXPECT_EQ(bucketHeard->count("exit Terrain"), 1);
    // The digger's own box ends at y = 11 and never reaches the ground, so this enter can come
    // only through the bucket.
    EXPECT_EQ(diggerHeard->count("enter Terrain"), 1);  // the body hears its bucket's ground, once
    EXPECT_EQ(diggerHeard->count("exit Terrain"), 1);

    // The load trigger comes to y 11.5 to 12.5 and overlaps the bucket's 11 to 12. It starts at z
    // = 21.5, beyond the digger's box, which ends at 21.
    truck->transform().setPosition({20, 10.5f, 22});  // its load trigger round the bucket
    env.seconds(0.1);
    EXPECT_EQ(bucketHeard->count("enter Load"), 1);
    EXPECT_EQ(diggerHeard->count("enter Load"), 1);  // the bucket's body hears it too

    digger->transform().setPosition({20, 12, 40});  // driven (kinematic) into the still zone
    env.seconds(0.1);
    // Its body and its bucket both meet the zone: the bucket hears it, the body hears it once.
    EXPECT_EQ(diggerHeard->count("enter Zone"), 1);
    EXPECT_EQ(bucketHeard->count("enter Zone"), 1);
    EXPECT_GT(diggerHeard->count("stay Zone"), 0);
    // Two of the digger's colliders are in the zone, but the body still gets one stay per step,
    // the same number as the bucket with its single collider.
    EXPECT_EQ(diggerHeard->count("stay Zone"), bucketHeard->count("stay Zone"));
    zone->setActive(false);
    // No time passes after setActive(false), so the exits must be delivered during that call.
    EXPECT_EQ(diggerHeard->count("exit Zone"), 1);
    EXPECT_EQ(bucketHeard->count("exit Zone"), 1);
    for (const auto& e : bucketHeard->events) EXPECT_EQ(e.find("Digger"), std::string::npos) << e;
}
