/*
 * Loads small JSON scenes and steps them frame by frame to check how animators and animation
 * players move through states and time. AnimatorEnv loads a dialog with two layers; the tests set
 * parameters, run frames, then read back the current state, its normalized time and the position
 * written to the RectTransform. Frame counts stand for time at 60 frames a second, so 45 frames
 * are 0.75 s. The last two tests load scenes of their own, one for AnimationPlayer and one for a
 * parameter kind that must be refused.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/animator.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/support/test_env.hpp"

using engine::Animator;
using testing_support::TestEnv;

namespace {
// A dialog that slides in on "in", slides out on "out", and sits in "Idle" (no clip) between; a second
// layer counts with an integer and a float.
const char* kScene = R"({"name": "t", "objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Dialog", "components": [
      {"type": "RectTransform"},
      {"type": "Animator",
       "parameters": [{"name": "in", "type": "bool"}, {"name": "out", "type": "bool"},
                      {"name": "speed", "type": "float", "value": 1.5}, {"name": "step", "type": "int"}],
       "layers": [
         {"name": "Base", "defaultState": "Idle",
          "states": [{"name": "Idle", "length": 0},
                     {"name": "In", "length": 1.5, "moves": true, "moveFrom": [0, 500], "moveTo": [0, 0]},
                     {"name": "Out", "length": 0.5, "moves": true, "moveFrom": [0, 0], "moveTo": [0, 500]}],
          "transitions": [{"from": "Idle", "to": "In", "conditions": [{"parameter": "in", "mode": "if"}]},
                          {"from": "In", "to": "Out", "conditions": [{"parameter": "out", "mode": "if"}],
                           "duration": 0.25},
                          {"from": "Out", "to": "Idle", "exitTime": 1.0}]},
         {"name": "Count",
          "states": [{"name": "A", "length": 2, "loop": true}, {"name": "B", "length": 1}],
          "transitions": [{"to": "B", "conditions": [{"parameter": "step", "mode": "equals", "threshold": 2},
                                                    {"parameter": "speed", "mode": "greater", "threshold": 1}]}]}
       ]}]}]}]})";

// Loads kScene and keeps pointers to the dialog's components. They belong to the scene in env and
// must not be used after it is gone.
struct AnimatorEnv {
    TestEnv env;
    Animator* anim = nullptr;
    engine::RectTransform* rt = nullptr;
    AnimatorEnv() {
        env.loadSceneJson(kScene);
        engine::GameObject* d = env.find("Canvas/Dialog");
        anim = d->getComponent<Animator>();
        rt = d->getComponent<engine::RectTransform>();
        // One frame runs with no condition met, so each test starts with the dialog in Idle.
        env.frames(1);
    }
};
}  // namespace

TEST(Animator, ParametersKeepTheirKindAndUnknownNamesAreIgnored) {
    AnimatorEnv t;
    EXPECT_FLOAT_EQ(t.anim->getFloat("speed"), 1.5f);
    t.anim->setBool("in", true);
    t.anim->setInteger("step", 3);
    t.anim->setFloat("speed", 0.25f);
    EXPECT_TRUE(t.anim->getBool("in"));
    EXPECT_EQ(t.anim->getInteger("step"), 3);
    EXPECT_FLOAT_EQ(t.anim->getFloat("speed"), 0.25f);

    // Clears whatever loading and the calls above may have logged, so the count below covers only
    // the next calls.
    engine::Log::clear();
    t.anim->setBool("missing", true);
    t.anim->setBool("missing", true);
    t.anim->setFloat("in", 2.0f);  // a bool, not a float
    EXPECT_FALSE(t.anim->getBool("missing"));
    EXPECT_TRUE(t.anim->getBool("in"));
    // Two entries from four calls that name no matching parameter: one for "missing", however
    // often it is used, and one for setting the bool "in" as a float.
    EXPECT_EQ(engine::Log::recent().size(), 2u) << "each unknown name is logged once";
}

TEST(Animator, AChangedParameterTakesEffectOnTheNextUpdate) {
    AnimatorEnv t;
    EXPECT_EQ(t.anim->currentState().name, "Idle");
    EXPECT_EQ(t.anim->clipCount(), 0) << "a state without a clip plays none";
    t.anim->setBool("in", true);
    // Setting a parameter only stores it; the transition is taken by the next frame's update.
    EXPECT_EQ(t.anim->currentState().name, "Idle");
    t.env.frames(1);
    const auto s = t.anim->currentState();
    EXPECT_EQ(s.name, "In");
    EXPECT_FLOAT_EQ(s.length, 1.5f);
    // The frame that takes the transition does not also advance the new state, but it does apply
    // its first pose, hence y = 500 below.
    EXPECT_FLOAT_EQ(s.normalizedTime, 0.0f);
    EXPECT_EQ(t.anim->clipCount(), 1);
    EXPECT_EQ(t.rt->anchoredPosition, glm::vec2(0, 500));

    t.env.frames(45);  // 0.75 s: half way down
    EXPECT_NEAR(t.anim->currentState().normalizedTime, 0.5f, 1e-4f);
    EXPECT_NEAR(t.rt->anchoredPosition.y, 250.0f, 0.1f);
    // 105 frames since entering are 1.75 s of a 1.5 s clip, a normalized time of about 1.17.
    t.env.frames(60);
    EXPECT_GT(t.anim->currentState().normalizedTime, 1.0f) << "normalized time keeps growing past the end";
    EXPECT_EQ(t.rt->anchoredPosition, glm::vec2(0, 0)) << "a clip holds its last pose";
}

TEST(Animator, CrossFadePlaysTwoClipsAndExitTimeReturnsToIdle) {
    AnimatorEnv t;
    t.anim->setBool("in", true);
    // The first frame enters In and the second moves it on.
    t.env.frames(2);
    t.anim->setBool("out", true);
    t.env.frames(1);
    EXPECT_TRUE(t.anim->isInTransition());
    // In and Out both play during the 0.25 s fade given by this transition's duration.
    EXPECT_EQ(t.anim->clipCount(), 2);
    EXPECT_EQ(t.anim->currentState().name, "In") << "the state being left is current during the fade";
    t.env.frames(15);  // 0.25 s of fade
    EXPECT_FALSE(t.anim->isInTransition());
    EXPECT_EQ(t.anim->currentState().name, "Out");
    EXPECT_FLOAT_EQ(t.anim->currentState().length, 0.5f);
    // With "in" still set, Idle would lead straight back to In and the check below would miss it.
    t.anim->setBool("in", false);
    // Out lasts 0.5 s, or 30 frames, and its clock already ran during the fade. 15 + 20 = 35
    // frames therefore pass its exit time of 1.0; 20 frames alone would not.
    t.env.frames(20);
    EXPECT_EQ(t.anim->currentState().name, "Idle");
    // Idle has no clip to write a position, so the dialog stays where Out left it.
    EXPECT_EQ(t.rt->anchoredPosition, glm::vec2(0, 500));
}

TEST(Animator, AnyStateTransitionNeedsAllConditionsAndDoesNotRestartItsTarget) {
    AnimatorEnv t;
    t.anim->setInteger("step", 2);
    // Only one of the two conditions holds: step equals 2, but 0.5 is not greater than 1.
    t.anim->setFloat("speed", 0.5f);
    t.env.frames(2);
    // Layer 1 is "Count". It names no default state and starts in A, the first in its list.
    EXPECT_EQ(t.anim->currentState(1).name, "A");
    t.anim->setFloat("speed", 2.0f);
    t.env.frames(1);
    EXPECT_EQ(t.anim->currentState(1).name, "B");
    // Both conditions stay true throughout. Half a second of B's one second gives 0.5, whereas
    // entering B again each frame would keep the time near 0.
    t.env.frames(30);
    EXPECT_NEAR(t.anim->currentState(1).normalizedTime, 0.5f, 1e-4f) << "B was not restarted while it holds";
}

TEST(Animator, PlayJumpsAndGameTimeDrivesIt) {
    AnimatorEnv t;
    // The jump and its pose take effect at once, without a frame: half way from 500 to 0 is 250.
    t.anim->play("In", 0, 0.5f);
    EXPECT_EQ(t.anim->currentState().name, "In");
    EXPECT_FLOAT_EQ(t.anim->currentState().normalizedTime, 0.5f);
    EXPECT_NEAR(t.rt->anchoredPosition.y, 250.0f, 0.1f);
    engine::Time::setTimeScale(0.0f);
    t.env.frames(30);
    EXPECT_FLOAT_EQ(t.anim->currentState().normalizedTime, 0.5f) << "stopped game time stops the clips";
    t.anim->unscaledTime = true;
    t.env.frames(30);
    // 30 frames of real time are 0.5 s, a third of the 1.5 s clip, so 0.5 grows to about 0.833.
    EXPECT_NEAR(t.anim->currentState().normalizedTime, 0.5f + 0.5f / 1.5f, 1e-4f);
    // Out-of-range layers and unknown states change nothing.
    t.anim->play("Nowhere");
    t.anim->play("In", 7);
    EXPECT_EQ(t.anim->currentState(7).name, "");
    EXPECT_EQ(t.anim->clipCount(7), 0);
}

TEST(Animator, ReactivationStartsFromTheDefaultStateButKeepsParameters) {
    AnimatorEnv t;
    t.anim->setBool("in", true);
    t.env.frames(5);
    t.anim->gameObject().setActive(false);
    t.anim->gameObject().setActive(true);
    // Checked before another frame runs, because "in" is still true and the next update would
    // leave Idle again.
    EXPECT_EQ(t.anim->currentState().name, "Idle");
    EXPECT_TRUE(t.anim->getBool("in"));
}

TEST(AnimationPlayer, PlaysStopsAndSpins) {
    TestEnv env;
    env.loadSceneJson(R"({"name": "t", "objects": [{"name": "Drill", "components": [
        {"type": "AnimationPlayer", "clip": "drill", "length": 0.5, "loop": false, "spin": [0, 0, 360]}]}]})");
    auto* p = env.find("Drill")->getComponent<engine::AnimationPlayer>();
    env.frames(1);
    // The player does not start by itself; it waits for play().
    EXPECT_FALSE(p->isPlaying());
    p->play();
    env.frames(15);  // a quarter of a second: 90 degrees
    EXPECT_TRUE(p->isPlaying());
    EXPECT_NEAR(env.find("Drill")->transform().localEulerAngles().z, 90.0f, 0.5f);
    // 31 frames in all are about 0.517 s, just past the 0.5 s length.
    env.frames(16);
    EXPECT_FALSE(p->isPlaying()) << "a clip that does not loop ends";
    p->loop = true;
    p->play();
    // One second is two full lengths of the clip, so still playing shows that it wrapped.
    env.frames(60);
    EXPECT_TRUE(p->isPlaying());
    p->stop();
    EXPECT_FALSE(p->isPlaying());
}

TEST(Animator, SceneFilesNameKindsAsWords) {
    TestEnv env;
    // "bool" is the accepted word; "boolean" must stop the load instead of falling back to some
    // kind.
    EXPECT_THROW(env.loadSceneJson(R"({"name": "t", "objects": [{"name": "A", "components": [
        {"type": "Animator", "parameters": [{"name": "x", "type": "boolean"}]}]}]})"),
                 engine::SceneError);
}
