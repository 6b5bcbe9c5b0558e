/*
 * Pins down what engine::Event does when its listeners change the list, or raise again, in the
 * middle of a raise, and how components subscribed to a global event fare when they are switched
 * off or destroyed. Each Listener first writes its name and the value into a shared list and then
 * performs its act on the event. The tests compare that whole list, so order, repeats and
 * omissions all show.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/event.hpp"
#include "game/core/event_manager.hpp"
#include "tests/support/test_env.hpp"

namespace {
// Outlives the single test, so the fixture empties it before each one.
std::vector<std::string> calls;

struct Listener {
    std::string name;
    engine::Event<int>* event = nullptr;
    Listener* other = nullptr;  // added or removed from inside the call
    // Stays set from raise to raise, except RaiseAgain, which clears itself when it fires.
    enum class Act { None, AddOther, RemoveOther, RemoveSelf, RaiseAgain, HandOver } act = Act::None;

    void on(int v) {
        // Written before acting, so the entries of a nested raise come after the entry of the call
        // that caused it.
        calls.push_back(name + ":" + std::to_string(v));
        switch (act) {
            case Act::AddOther: event->add<&Listener::on>(other); break;
            case Act::RemoveOther: event->remove<&Listener::on>(other); break;
            case Act::RemoveSelf: event->remove<&Listener::on>(this); break;
            case Act::HandOver:
                // Removing itself first leaves a lone listener's event empty for a moment, in the
                // middle of the raise that is calling it.
                event->remove<&Listener::on>(this);
                event->add<&Listener::on>(other);
                break;
            case Act::RaiseAgain:
                // Cleared before raising, or the inner call would raise again without end.
                act = Act::None;
                event->raise(v + 1);
                break;
            case Act::None: break;
        }
    }
};

class Hub : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    engine::Event<int> e;
    Listener a{"a", &e}, b{"b", &e}, c{"c", &e};
};
}  // namespace

TEST_F(Hub, CallsListenersInSubscriptionOrder) {
    e.add<&Listener::on>(&b);
    e.add<&Listener::on>(&a);
    e.add<&Listener::on>(&c);
    e.raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:1", "a:1", "c:1"}));
}

TEST_F(Hub, RaisingWithoutListenersDoesNothing) {
    e.raise(3);
    EXPECT_TRUE(calls.empty());
    EventManager::GameCompleteEvent.raise();  // a hub event nobody listens to
}

TEST_F(Hub, ListenerAddedDuringARaiseWaitsForTheNextRaise) {
    a.act = Listener::Act::AddOther;
    a.other = &b;
    e.add<&Listener::on>(&a);
    e.raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1"}));
    // Otherwise a would subscribe b a second time during the next raise.
    a.act = Listener::Act::None;
    e.raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "a:2", "b:2"}));
}

// In the first raise a removes c before its turn comes and b removes itself while running, so a:1
// and b:1 are all. In the second, a removes c again, which is no longer subscribed, and nothing
// happens.
TEST_F(Hub, ListenerRemovedDuringARaiseIsNotCalledAfterwards) {
    a.act = Listener::Act::RemoveOther;
    a.other = &c;
    b.act = Listener::Act::RemoveSelf;
    e.add<&Listener::on>(&a);
    e.add<&Listener::on>(&b);
    e.add<&Listener::on>(&c);
    e.raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "b:1"}));
    calls.clear();
    e.raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:2"}));
    EXPECT_EQ(e.listenerCount(), 1u);
}

// A lone listener is called on a path of its own: what it changes still waits for the next raise.
TEST_F(Hub, ALoneListenerThatHandsOverToAnotherIsTheLastCalledInItsRaise) {
    a.act = Listener::Act::HandOver;
    a.other = &b;
    e.add<&Listener::on>(&a);
    e.raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1"}));
    e.raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "b:2"}));
    EXPECT_EQ(e.listenerCount(), 1u);
    // Alone again, and raising inside its own call: the inner raise runs in full first.
    b.act = Listener::Act::RaiseAgain;
    calls.clear();
    e.raise(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:3", "b:4"}));
}

TEST_F(Hub, NestedRaiseRunsTheWholeListInside) {
    a.act = Listener::Act::RaiseAgain;
    e.add<&Listener::on>(&a);
    e.add<&Listener::on>(&b);
    e.raise(1);
    // a logs 1 and raises 2 inside its call. That inner raise goes through a and b, and only then
    // does the outer one go on to b with 1.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "a:2", "b:2", "b:1"}));
}

// Two subscriptions of a, less one, leave exactly one call. Removing b, which was never added,
// must not take one of them.
TEST_F(Hub, RemoveTakesOneSubscriptionAndIgnoresStrangers) {
    e.add<&Listener::on>(&a);
    e.add<&Listener::on>(&a);
    e.remove<&Listener::on>(&b);
    e.remove<&Listener::on>(&a);
    e.raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1"}));
}

namespace {
// Subscribes while active, as the game's components do.
class Subscriber : public engine::Component {
    DELVECRAFT_COMPONENT(Subscriber)
public:
    int heard = 0;
    void onEnable() override { EventManager::VehicleChangeEvent.add<&Subscriber::on>(this); }
    void onDisable() override { EventManager::VehicleChangeEvent.remove<&Subscriber::on>(this); }
    void on(int) { ++heard; }
    static void reflect(engine::Reflector<Subscriber>&) {}
};

// Forgets to unsubscribe.
class Forgetful : public engine::Component {
    DELVECRAFT_COMPONENT(Forgetful)
public:
    // Static, so that it can still be read after the component is freed; the test sets it to zero
    // itself.
    static inline int heard = 0;
    void awake() override { EventManager::VehicleChangeEvent.add<&Forgetful::on>(this); }
    void on(int) { ++heard; }
    static void reflect(engine::Reflector<Forgetful>&) {}
};
}  // namespace

TEST(HubLifecycle, ReactivatedComponentHearsEachEventOnce) {
    testing_support::TestEnv env;
    engine::GameObject* o = env.engine().activeScene().createObject("listener");
    auto* s = o->addComponent<Subscriber>();
    o->setActive(false);
    o->setActive(true);
    EventManager::VehicleChangeEvent.raise(1);
    // Creation and reactivation both subscribe. Without the removal in onDisable the count would
    // be 2.
    EXPECT_EQ(s->heard, 1);
    o->setActive(false);
    EventManager::VehicleChangeEvent.raise(2);
    EXPECT_EQ(s->heard, 1);
}

TEST(HubLifecycle, DestroyedComponentIsNeverCalled) {
    testing_support::TestEnv env;
    engine::GameObject* o = env.engine().activeScene().createObject("listener");
    o->addComponent<Forgetful>();
    Forgetful::heard = 0;
    EventManager::VehicleChangeEvent.raise(1);
    engine::Component::destroy(o);
    // Destruction waits for the end of a frame, so one has to run before the second raise.
    env.frames(1);
    EventManager::VehicleChangeEvent.raise(2);  // would call into freed memory (ASan) if kept
    EXPECT_EQ(Forgetful::heard, 1);
}
