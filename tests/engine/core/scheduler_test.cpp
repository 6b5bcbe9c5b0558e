/*
 * Checks how delayed calls and coroutine routines are timed and dropped: against game time, real
 * time and frame counts, and when their component is stopped, deactivated or destroyed. Timed
 * counts its delayed calls in one field and lets its routines append to a list of marks at each
 * step. The tests start work on it, run the environment for a number of frames or seconds and
 * compare both.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "tests/support/test_env.hpp"

using engine::Time;

namespace {
class Timed : public engine::Component {
    DELVECRAFT_COMPONENT(Timed)
public:
    int calls = 0;
    std::vector<double> marks;  // game or real time at each routine step
    void tick() { ++calls; }
    void stopInside() { stopAllRoutines(); }

    engine::Routine gameWait(double s) {
        co_await engine::waitSeconds(s);
        marks.push_back(Time::time());
    }
    engine::Routine realWait(double s) {
        co_await engine::waitRealSeconds(s);
        marks.push_back(Time::realtimeSinceStartup());
    }
    engine::Routine frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await engine::nextFrame();
            // Marks the number of the frame in which the routine resumed, so a skipped or doubled
            // frame would show.
            marks.push_back(static_cast<double>(Time::frameCount()));
        }
    }
    engine::Routine stopsItself() {
        co_await engine::nextFrame();
        stopAllRoutines();
        marks.push_back(1);  // the current step finishes
        co_await engine::nextFrame();
        marks.push_back(2);  // never reached
    }
    engine::Routine spawner() {
        startRoutine(frames(1));
        marks.push_back(-1);
        co_return;
    }
    static void reflect(engine::Reflector<Timed>&) {}
};

class Scheduling : public ::testing::Test {
protected:
    void SetUp() override {
        obj = env.engine().activeScene().createObject("timed");
        t = obj->addComponent<Timed>();
        // One frame passes first, so the component is past its start when a test begins.
        env.frames(1);
    }
    testing_support::TestEnv env;
    engine::GameObject* obj = nullptr;
    Timed* t = nullptr;
};
}  // namespace

TEST_F(Scheduling, DelayedCallsWaitForGameTime) {
    Time::setTimeScale(0.0f);
    t->invoke(&Timed::tick, 0.5f);
    // Three seconds at scale zero count for nothing toward the 0.5 s delay. Afterwards 0.4 s is
    // too little and 0.6 s is enough.
    env.seconds(3);
    EXPECT_EQ(t->calls, 0);
    EXPECT_TRUE(t->isInvoking(&Timed::tick));
    Time::setTimeScale(1.0f);
    env.seconds(0.4);
    EXPECT_EQ(t->calls, 0);
    env.seconds(0.2);
    EXPECT_EQ(t->calls, 1);
    EXPECT_FALSE(t->isInvoking(&Timed::tick));
}

// Calls to the same method do not replace each other: two are due by 0.5 s, and the one set for
// 1.0 s comes in the second stretch.
TEST_F(Scheduling, SchedulingAgainQueuesAnotherRun) {
    t->invoke(&Timed::tick, 0.2f);
    t->invoke(&Timed::tick, 0.2f);
    t->invoke(&Timed::tick, 1.0f);
    env.seconds(0.5);
    EXPECT_EQ(t->calls, 2);
    env.seconds(1);
    EXPECT_EQ(t->calls, 3);
}

TEST_F(Scheduling, RepeatingCallShorterThanAFrameCatchesUp) {
    t->invokeRepeating(&Timed::tick, 0.0f, 0.03f);
    env.seconds(3);
    // 3 s at 0.03 s apart is 100 calls. With frames of 1/60 s, counting each interval from the
    // frame that ran the last call would round it up to two frames and give about 90.
    EXPECT_NEAR(t->calls, 100, 2);
}

TEST_F(Scheduling, DeactivationDropsCallsAndRoutines) {
    t->invokeRepeating(&Timed::tick, 0.1f, 0.1f);
    t->startRoutine(t->gameWait(0.5));
    env.seconds(0.25);
    // Due at 0.1 s and 0.2 s; the next would be at 0.3 s. Switching the object off drops that and
    // the waiting routine, and switching it on again restores neither.
    EXPECT_EQ(t->calls, 2);
    obj->setActive(false);
    obj->setActive(true);
    env.seconds(1);
    EXPECT_EQ(t->calls, 2);
    EXPECT_TRUE(t->marks.empty());
}

TEST_F(Scheduling, GameWaitsStandStillAtTimeScaleZeroRealWaitsGoOn) {
    Time::setTimeScale(0.0f);
    const double real0 = Time::realtimeSinceStartup();
    t->startRoutine(t->gameWait(1.0));
    t->startRoutine(t->realWait(4.0));
    env.seconds(4.1);
    ASSERT_EQ(t->marks.size(), 1u);  // only the real-time wait is over
    // A wait ends in the first frame at or after its time, so it may be late by up to one frame;
    // the rest is rounding.
    EXPECT_NEAR(t->marks[0] - real0, 4.0, 1.0 / 60 + 1e-6);
    Time::setTimeScale(1.0f);
    const double game0 = Time::time();
    env.seconds(1.1);
    ASSERT_EQ(t->marks.size(), 2u);
    // Measured from the moment the scale went back to one: the frozen 4.1 s used up none of the
    // wait.
    EXPECT_NEAR(t->marks[1] - game0, 1.0, 1.0 / 60 + 1e-6);
}

TEST_F(Scheduling, RoutinesRunAtOnceToTheirFirstWaitAndResumeOncePerFrame) {
    const long long f0 = Time::frameCount();
    t->startRoutine(t->frames(3));
    EXPECT_TRUE(t->marks.empty());
    env.frames(5);
    // Five frames run but the routine has only three steps, one in each frame after the start.
    EXPECT_EQ(t->marks, (std::vector<double>{double(f0 + 1), double(f0 + 2), double(f0 + 3)}));
    t->marks.clear();
    t->startRoutine(t->spawner());  // the inner routine runs first, synchronously, to its wait
    EXPECT_EQ(t->marks, (std::vector<double>{-1}));
}

TEST_F(Scheduling, StopAllFromInsideFinishesTheCurrentStepOnly) {
    t->startRoutine(t->stopsItself());
    t->startRoutine(t->gameWait(0.2));
    env.frames(30);
    // The first frame also drops the 0.2 s wait, which would otherwise have left its mark within
    // these 30 frames.
    EXPECT_EQ(t->marks, (std::vector<double>{1}));
    EXPECT_EQ(env.engine().scheduler().routineCount(t), 0u);
}

TEST_F(Scheduling, RoutineOfADestroyedComponentNeverResumes) {
    t->startRoutine(t->gameWait(0.1));
    engine::Component::destroy(obj);
    env.frames(30);  // ASan would catch a resume on freed memory
    // Counted over all components, since t can no longer be asked about.
    EXPECT_EQ(env.engine().scheduler().routineCount(), 0u);
}

TEST_F(Scheduling, RoutineOnAnInactiveObjectDoesNotStart) {
    obj->setActive(false);
    engine::Log::clear();
    t->startRoutine(t->frames(1));
    env.frames(3);
    EXPECT_TRUE(t->marks.empty());
    // The refusal leaves exactly one line in the log.
    EXPECT_EQ(engine::Log::recent().size(), 1u);
}
