#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/data/reflect.hpp"
#include "tests/support/test_env.hpp"

namespace {
std::vector<std::string> journal;

/// Writes every hook it gets into the journal, tagged with its object's name.
class Recorder : public engine::Component {
    DELVECRAFT_COMPONENT(Recorder)
public:
    std::string label;
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void update() override {
        // Only the first update is written, so that running more frames does not fill the journal.
        if (!updated_) note("update");
        updated_ = true;
    }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }
    static void reflect(engine::Reflector<Recorder>& r) { r.field("label", &Recorder::label); }

private:
    // An unlabelled component goes by its object's name, so two of those on one object could not
    // be told apart.
    void note(const char* hook) { journal.push_back((label.empty() ? gameObject().name : label) + "." + hook); }
    bool updated_ = false;
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        // env is a member and thus already built here; the registration only has to come before
        // the scene's JSON names the type.
        engine::ComponentRegistry::get().add<Recorder>();
    }
    testing_support::TestEnv env;
};

// A has two components and an active child B. Off is inactive, and Under is inactive only through
// its parent. C's first component is disabled although its object is active, while its second is
// enabled.
const char* kScene = R"({"objects": [
  {"name": "A", "components": [{"type": "Recorder", "label": "A1"}, {"type": "Recorder", "label": "A2"}],
   "children": [{"name": "B", "components": [{"type": "Recorder"}]},
                {"name": "Off", "active": false, "components": [{"type": "Recorder"}],
                 "children": [{"name": "Under", "components": [{"type": "Recorder"}]}]}]},
  {"name": "C", "components": [{"type": "Recorder", "enabled": false}, {"type": "Recorder", "label": "C2"}]}
]})";
}  // namespace

TEST_F(Lifecycle, SceneLoadWakesObjectByObjectThenStartsBeforeTheFirstUpdate) {
    env.loadSceneJson(kScene);
    // Each component gets awake and onEnable as a pair before the next one wakes. C's disabled
    // component wakes but is not enabled, and nothing under Off wakes at all.
    EXPECT_EQ(journal, (std::vector<std::string>{"A1.awake", "A1.onEnable", "A2.awake", "A2.onEnable", "B.awake",
                                                 "B.onEnable", "C.awake", "C2.awake", "C2.onEnable"}));
    journal.clear();
    env.frames(1);
    // All starts come before the first update. The disabled component of C gets neither.
    EXPECT_EQ(journal, (std::vector<std::string>{"A1.start", "A2.start", "B.start", "C2.start", "A1.update",
                                                 "A2.update", "B.update", "C2.update"}));
}

TEST_F(Lifecycle, LaterActivationWakesInsideTheCallAndStartsBeforeUpdate) {
    env.loadSceneJson(kScene);
    env.frames(1);
    journal.clear();
    env.find("A/Off")->setActive(true);
    // Under wakes along with its parent, after it, since its own active flag was never off.
    EXPECT_EQ(journal, (std::vector<std::string>{"Off.awake", "Off.onEnable", "Under.awake", "Under.onEnable"}));
    journal.clear();
    env.frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"Off.start", "Under.start", "Off.update", "Under.update"}));

    // Deactivating and activating again: onDisable, then onEnable only.
    journal.clear();
    env.find("A/Off")->setActive(false);
    env.find("A/Off")->setActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"Off.onDisable", "Under.onDisable", "Off.onEnable",
                                                 "Under.onEnable"}));
}

TEST_F(Lifecycle, EnablingAComponentOfAnActiveObject) {
    env.loadSceneJson(kScene);
    env.frames(1);
    journal.clear();
    // Finds the first Recorder of C, the disabled one without a label. It woke at load, so
    // enabling it gives onEnable and no second awake.
    auto* c1 = env.find("C")->getComponent<Recorder>();
    c1->setEnabled(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"C.onEnable"}));
    c1->setEnabled(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"C.onEnable", "C.onDisable"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndHandlesGoNull) {
    env.loadSceneJson(kScene);
    env.frames(1);
    journal.clear();
    engine::Handle<engine::GameObject> a = env.find("A");
    // A handle to a component in a child, to show that destroying the parent reaches it.
    engine::Handle<Recorder> b = env.find("A/B")->getComponent<Recorder>();
    engine::Component::destroy(a.get());
    EXPECT_TRUE(a);  // still there until the frame ends
    EXPECT_TRUE(journal.empty());
    env.frames(1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    // Never-woken components under the inactive child get no onDestroy.
    EXPECT_EQ(journal, (std::vector<std::string>{"A1.onDisable", "A2.onDisable", "B.onDisable", "A1.onDestroy",
                                                 "A2.onDestroy", "B.onDestroy"}));
}

TEST_F(Lifecycle, SceneChangeKeepsOnlyObjectsMarkedToSurvive) {
    env.loadSceneJson(kScene);
    engine::Handle<engine::GameObject> keep = env.find("C");
    engine::Handle<engine::GameObject> drop = env.find("A");
    env.engine().dontDestroyOnLoad(keep.get());
    env.engine().requestSceneLoad(1);
    EXPECT_TRUE(drop);  // loads at the end of the frame
    env.frames(1);
    EXPECT_FALSE(drop);
    // An ASSERT, because the lines below rely on the object being there.
    ASSERT_TRUE(keep);
    EXPECT_EQ(env.engine().activeScene().buildIndex(), 1);
    // Found by its path after the change, and it is the same object, not a new copy.
    EXPECT_EQ(env.find("C"), keep.get());
}

TEST_F(Lifecycle, ComponentAddedAtRunTimeWakesAtOnce) {
    env.loadSceneJson(kScene);
    env.frames(1);
    journal.clear();
    auto* r = env.find("A/B")->addComponent<Recorder>();
    r->label = "late";  // set after awake: awake saw the object's name
    EXPECT_EQ(journal, (std::vector<std::string>{"B.awake", "B.onEnable"}));
}

namespace {
/// As the physics world does when an object goes: it tells whoever overlaps it first, and their callbacks may
/// switch things off under the object that is going.
struct ChildSwitcher : engine::EngineSystem {
    std::string child;
    void objectLeaving(engine::GameObject& root) override {
        if (engine::GameObject* c = root.findChild(child)) c->setActive(false);
    }
};
}  // namespace

// A child switched off by a callback while its parent goes is still told it is disabled, before it is freed:
// the render list that holds a particle effect must not keep a pointer to a freed one.
TEST_F(Lifecycle, AChildSwitchedOffAsItsParentGoesIsToldBeforeItIsFreed) {
    for (bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "switched off");
        env.loadSceneJson(kScene);
        env.frames(1);
        journal.clear();
        ChildSwitcher switcher;
        switcher.child = "B";
        env.engine().addSystem(&switcher);
        engine::GameObject* a = env.find("A");
        if (destroyed) {
            engine::Component::destroy(a);
            env.frames(1);
        } else {
            a->setActive(false);
        }
        env.engine().removeSystem(&switcher);
        const auto n = std::count(journal.begin(), journal.end(), "B.onDisable");
        EXPECT_EQ(n, 1) << testing::PrintToString(journal);
    }
}
