/*
 * These tests load whole level scenes and check the HUD from outside: they raise EventManager
 * events or call the UI manager directly, let simulated time run, then read which objects show,
 * what the texts say and where rects sit. Time scale, sound volume and the event hub are reached
 * through global calls, so a handler's side effects there are checked as well as its dialogs. A
 * scene starts with the objective dialog open and time stopped, so tests that need running time
 * call play() first. Waits are given in seconds and often fall just before or just after the
 * moment when a timed step is due.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/audio/audio_listener.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/animator.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/core/event_manager.hpp"
#include "game/ingame/ui_manager.hpp"
#include "tests/game/ingame/level_fixture.hpp"

using testing_support::LevelScene;

namespace {
// Scene paths are built from these two prefixes, so renaming the canvas or the driving controls in
// the scene breaks nearly every lookup below.
const std::string H = "HUD/Canvas/";
const std::string VC = H + "VehicleControls/";

/// Counts the raises of a payload-free or one-argument hub event and the game time of the last one.
template <class... A>
struct Counter {
    // Held by reference, so the event must outlive the counter.
    engine::Event<A...>& event;
    int count = 0;
    // Stays -1 until the first raise, so check count before using it.
    double lastTime = -1;
    // The event keeps this object's address, so a counter must stay where it was built. A copy
    // would not be registered itself, yet its destructor would still ask for a removal.
    explicit Counter(engine::Event<A...>& e) : event(e) { event.addRaw(this, &Counter::hit); }
    // The hub's events outlive a single test; without this removal a later raise would call hit
    // with a pointer to a destroyed counter.
    ~Counter() { event.removeRaw(this, &Counter::hit); }
    // Static because the raw listener gets its object as a plain pointer. The payload is ignored,
    // so raise(false) counts just as raise(true) does.
    static void hit(void* self, A...) {
        auto* c = static_cast<Counter*>(self);
        ++c->count;
        c->lastTime = engine::Engine::get().gameTime();
    }
};
}  // namespace

// Every 0.1 s step adds 0.0001 more than the one before, so n steps reach 0.0001 * n * (n + 1) /
// 2. Step 134 gives 0.0001 * 134 * 135 / 2 = 0.9045, the first sum above 0.9.
TEST(ParkingBar, FromEmptyTheLevelPassesNinetyPercentOnThe134thStep) {
    LevelScene s(4);
    s.play();
    s.ui().ActiveParkingbar(true);
    Counter<> complete(EventManager::GameCompleteEvent);
    const double t0 = engine::Engine::get().gameTime();
    EventManager::ParkingBarProgressEvent.raise(1.0f);

    // After 133 steps (13.3 s) the bar is just short of 0.9: 0.0001 * 133 * 134 / 2 = 0.8911.
    s.env.seconds(13.3 + 1.0 / 120);
    // The extra 1/120 s in the wait is half a frame at 60 frames a second: enough to be sure step
    // 133 has run, too little to reach step 134.
    EXPECT_EQ(complete.count, 0);
    EXPECT_NEAR(s.ui().parkingBarLevel(), 0.8911f, 1e-3f);
    s.env.seconds(0.1);
    // An assertion that ends the test, since without a raise lastTime would still be -1 and the
    // time check below would mean nothing.
    ASSERT_EQ(complete.count, 1);
    // 134 steps of 0.1 s make 13.4 s. Steps can only land on a frame, hence the tolerance of one
    // frame, with 1e-9 for floating-point rounding at its edge.
    EXPECT_NEAR(complete.lastTime - t0, 13.4, 1.0 / 60 + 1e-9);
    EXPECT_FLOAT_EQ(s.ui().parkingBarLevel(), 0.0f) << "the full bar empties as the level completes";
    EXPECT_TRUE(s.shown(H + "GameCompleteDialoge"));
}

TEST(ParkingBar, DrainsAtOnceOnANonPositiveValueAndRisesFasterTheSecondTime) {
    LevelScene s(4);
    s.play();
    EventManager::ParkingBarProgressEvent.raise(1.0f);
    s.env.seconds(5.0 + 1.0 / 120);  // 50 steps
    const float firstRise = s.ui().parkingBarLevel();
    // 0.0001 * 50 * 51 / 2 = 0.1275.
    EXPECT_NEAR(firstRise, 0.0001f * 50 * 51 / 2, 1e-3f);

    EventManager::ParkingBarProgressEvent.raise(-1.0f);
    s.env.seconds(0.1 + 1.0 / 120);  // one step of each kind
    EXPECT_LT(s.ui().parkingBarLevel(), firstRise) << "no more rising";
    s.env.seconds(5.0);
    EXPECT_LT(s.ui().parkingBarLevel(), 0.01f);
    // The drained level may be slightly above 0, so it is kept as the base for the checks that
    // follow instead of assuming an empty bar.
    const float drained = s.ui().parkingBarLevel();
    s.env.seconds(1.0);
    EXPECT_FLOAT_EQ(s.ui().parkingBarLevel(), drained) << "a drained bar stays put";

    EventManager::ParkingBarProgressEvent.raise(1.0f);
    s.env.seconds(1.0);
    // Ten steps from a fresh start would add 0.0001 * 10 * 11 / 2 = 0.0055. Steps that carry on
    // from the 50th would add 0.0001 * (51 + ... + 60) = 0.0555, so the two cases are far apart.
    EXPECT_GT(s.ui().parkingBarLevel() - drained, 0.0001f * 10 * 11 / 2)
        << "the step has kept growing, so the bar climbs faster than it did from the start";
}

// There is deliberately no play() here: 20 s would be more than enough to fill the bar if its
// steps ran on unscaled time.
TEST(ParkingBar, WaitsWhileGameTimeIsStopped) {
    LevelScene s(4);  // the objective dialog is open: time scale 0
    EventManager::ParkingBarProgressEvent.raise(1.0f);
    s.env.seconds(20.0);
    EXPECT_FLOAT_EQ(s.ui().parkingBarLevel(), 0.0f);
}

// Counted from the first call, the second comes at 4 s, the text is still there at 5.95 s and gone
// at 6.05 s, and the second call's own slide-out falls due at 10 s. A new call therefore does not
// cancel or postpone an earlier schedule, and its text may show for only 2 s.
TEST(MiniObjective, EveryCallSchedulesItsOwnSlideOutSixSecondsLater) {
    LevelScene s(4);
    s.play();
    auto* anim = s.find(H + "MiniObjective")->getComponent<engine::Animator>();
    auto* rt = s.find(H + "MiniObjective")->getComponent<engine::RectTransform>();
    s.ui().MiniObjective(true, "Load the truck");
    s.env.seconds(1.0);
    EXPECT_TRUE(anim->getBool("slidein"));
    EXPECT_EQ(anim->currentState().name, "SlideIn");
    EXPECT_EQ(rt->anchoredPosition, glm::vec2(0, -20)) << "slid into view";
    s.env.seconds(3.0);
    s.ui().MiniObjective(true, "Drive to the tunnel");
    EXPECT_EQ(s.ui().miniObjectiveText(), "Drive to the tunnel");
    s.env.seconds(2.0 - 0.05);
    EXPECT_EQ(s.ui().miniObjectiveText(), "Drive to the tunnel");
    s.env.seconds(0.1);  // the first call's schedule: 2 s after the second call
    EXPECT_FALSE(anim->getBool("slidein"));
    EXPECT_EQ(s.ui().miniObjectiveText(), "");
    s.env.seconds(1.0);
    EXPECT_EQ(rt->anchoredPosition, glm::vec2(0, 160)) << "slid out of view";
    // This runs to about 11 s, past the second slide-out, which finds the text already empty and
    // the panel already out.
    s.env.seconds(4.0);  // the second schedule changes nothing more
    EXPECT_FALSE(anim->getBool("slidein"));
    EXPECT_EQ(s.ui().miniObjectiveText(), "");

    // Called with false, it still schedules; and the schedule waits while game time stands still.
    s.ui().MiniObjective(false, "Hidden text");
    // The time scale is global, so it has to go back to 1 before the schedule can finish; the 10 s
    // spent at 0 do not count towards its six.
    engine::Time::setTimeScale(0.0f);
    s.env.seconds(10.0);
    EXPECT_EQ(s.ui().miniObjectiveText(), "Hidden text");
    engine::Time::setTimeScale(1.0f);
    s.env.seconds(6.1);
    EXPECT_EQ(s.ui().miniObjectiveText(), "");
}

TEST(ObjectiveDialog, ShowingStopsTimeAndSoundAndHidingEmptiesTheText) {
    LevelScene s(4);
    EXPECT_TRUE(s.shown(H + "ObjectiveDialoge"));
    EXPECT_EQ(s.ui().objectiveDialogeText->text, "Drive the dumper truck to the tunnel site.");
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(engine::AudioListener::volume(), 0.0f);

    // The text passed along with false is dropped: hiding clears the label whatever the caller
    // hands over.
    s.ui().SetObjectDialoge(false, "not written");
    EXPECT_FALSE(s.shown(H + "ObjectiveDialoge"));
    EXPECT_EQ(s.ui().objectiveDialogeText->text, "");
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(engine::AudioListener::volume(), 1.0f);

    EventManager::ObjectiveDialogeEvent.raise(true, "Dump the stones");
    EXPECT_TRUE(s.shown(H + "ObjectiveDialoge"));
    EXPECT_EQ(s.ui().objectiveDialogeText->text, "Dump the stones");
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
}

// One choice of steering and the layout expected after it. The type is a plain int so that values
// that change nothing can be cast to the enum too. The anchor is compared with both anchorMin and
// anchorMax, which pins the brake to a single point instead of stretching it.
struct SteerCase {
    int type;
    bool wheel, buttons;
    glm::vec2 pivot, position, anchor;
};

TEST(SteeringLayout, EachChoiceShowsItsControlsAndPutsTheBrakeInItsCorner) {
    // Only the pivot, position and anchor of these two are read; they are the brake's bottom-right
    // and bottom-left places, shared by the rows.
    const SteerCase right{0, false, false, {1, 0}, {-139.4f, 7}, {1, 0}};
    const SteerCase left{0, false, false, {0, 0}, {50, 7}, {0, 0}};
    // Each row starts from the row before; 5 and 0 change nothing, the brake included.
    std::vector<SteerCase> rows = {
        {3, false, false, left.pivot, left.position, left.anchor},
        {5, false, false, left.pivot, left.position, left.anchor},
        {1, true, false, right.pivot, right.position, right.anchor},
        {3, false, false, left.pivot, left.position, left.anchor},
        {2, false, true, right.pivot, right.position, right.anchor},
        {0, false, true, right.pivot, right.position, right.anchor},
    };
    LevelScene s(4);
    auto* brake = s.find(VC + "BrakeButton")->getComponent<engine::RectTransform>();
    // All rows run in one scene, so their order matters: type 0 expects the buttons only because
    // type 2 came just before it.
    for (const SteerCase& c : rows) {
        EventManager::SwitchSteerControlEvent.raise(static_cast<eSteerControlType>(c.type));
        EXPECT_EQ(s.shown(VC + "SteeringWheel"), c.wheel) << c.type;
        EXPECT_EQ(s.shown(VC + "SteerButtons"), c.buttons) << c.type;
        EXPECT_EQ(brake->pivot, c.pivot) << c.type;
        EXPECT_EQ(brake->anchoredPosition, c.position) << c.type;
        EXPECT_EQ(brake->anchorMin, c.anchor) << c.type;
        EXPECT_EQ(brake->anchorMax, c.anchor) << c.type;
    }
    // Bottom-right: the brake's right edge 139.4 units in from the canvas's right edge.
    EventManager::SwitchSteerControlEvent.raise(eSteerControlType::SteeringWheel);
    // With pivot and anchor both at x = 1, the anchored x is the distance between the two right
    // edges, so the brake ends at 1920 - 139.4 = 1780.6 whatever its width.
    EXPECT_NEAR(brake->canvasRect().max().x, 1920.0f - 139.4f, 1e-3f);
    EXPECT_NEAR(brake->canvasRect().y, 7.0f, 1e-3f);
}

TEST(HelpScreen, IsOfferedOnceWithTheFirstToolControlsOfEachHud) {
    // The second pass loads a new scene and expects the offer again, so the memory of having shown
    // the help must belong to the HUD and not outlive it.
    for (int scene = 0; scene < 2; ++scene) {
        LevelScene s(5);
        Counter<bool> help(EventManager::ShowHelpScreenEvent);
        EventManager::SwitchToolControlsEvent.raise(true);
        EXPECT_EQ(help.count, 1);
        EXPECT_TRUE(s.shown(H + "HelpScreen"));
        EXPECT_FALSE(s.shown(H + "VehicleControls"));
        EXPECT_TRUE(s.shown(H + "VehicleToolControls"));
        EXPECT_TRUE(s.shown(H + "VehicleToolControls/ExcavatorTools")) << "the active vehicle's panel";
        EventManager::ShowHelpScreenEvent.raise(false);
        EventManager::SwitchToolControlsEvent.raise(false);
        EXPECT_TRUE(s.shown(H + "VehicleControls"));
        EXPECT_FALSE(s.shown(H + "VehicleToolControls"));
        EventManager::SwitchToolControlsEvent.raise(true);
        // The first switch made the count 1 and the test's own raise(false) made it 2, so a second
        // offer would show as 3.
        EXPECT_EQ(help.count, 2) << "only the close raised it again";
        EXPECT_FALSE(s.shown(H + "HelpScreen"));
    }
}

// After the last level there is no NEXT: the dialog says the career is done and offers free mode in its
// place. A level ends once.
TEST(EndDialogs, AfterTheLastLevelTheCareerIsDoneAndFreeModeTakesNextsPlaceAndALevelEndsOnce) {
    struct Case {
        int level;
        bool last;
    };
    // Level 9 is the control: it still offers the next level, while level 10 swaps that button for
    // the career panel.
    for (Case c : {Case{9, false}, Case{10, true}}) {
        LevelScene s(c.level);
        EventManager::GameCompleteEvent.raise();
        EXPECT_TRUE(s.shown(H + "GameCompleteDialoge")) << c.level;
        EXPECT_EQ(s.shown(H + "GameCompleteDialoge/Panel/NextLevelButton"), !c.last) << c.level;
        EXPECT_EQ(s.shown(H + "GameCompleteDialoge/Panel/CareerDone"), c.last) << c.level;
        EXPECT_EQ(s.shown(H + "GameCompleteDialoge/Panel/CareerDone/FreeModeButton"), c.last) << c.level;
    }
    LevelScene s(3);
    // The order is the point: the first ending wins, and the two raised after it must leave its
    // dialog alone.
    EventManager::GameFailEvent.raise();
    EventManager::GameCompleteEvent.raise();
    EventManager::GameTimeUpEvent.raise();
    EXPECT_TRUE(s.shown(H + "GameFailDialoge"));
    EXPECT_FALSE(s.shown(H + "GameCompleteDialoge")) << "the level failed; no completion shows over it";
    EXPECT_FALSE(s.shown(H + "TimeUpDialoge"));
}

// Unlike the objective dialog, the pause handler leaves the time scale at 1, so whoever needs the
// game to stand still cannot rely on this event for it.
TEST(Hud, PauseSilencesAndShowsTheDialogWithoutTouchingTime) {
    LevelScene s(4);
    s.play();
    EventManager::GamePauseEvent.raise(true);
    EXPECT_EQ(engine::AudioListener::volume(), 0.0f);
    EXPECT_TRUE(s.shown(H + "PauseDialoge"));
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EventManager::GamePauseEvent.raise(false);
    EXPECT_EQ(engine::AudioListener::volume(), 1.0f);
    EXPECT_FALSE(s.shown(H + "PauseDialoge"));
}

// The handlers that only show and hide, each with what it shows for true and hides for false.
TEST(Hud, ShowAndHideHandlers) {
    // After raise(b), every path in onTrue must be shown exactly when b is true, and every path in
    // offTrue exactly when it is false.
    struct Row {
        std::function<void(bool)> raise;
        std::vector<std::string> onTrue, offTrue;
    };
    const std::vector<Row> rows = {
        {[](bool b) { EventManager::StartEngineEvent.raise(b); }, {VC + "EngineOnButton"}, {}},
        {[](bool b) { EventManager::ParkingBarActiveEvent.raise(b); }, {H + "ParkingBar"}, {}},
        {[](bool b) { EventManager::HowToplayDialogeEvent.raise(b); }, {H + "HowToPlayDialoge"}, {}},
        {[](bool b) { EventManager::GetInTheCarBtnEvent.raise(b); }, {H + "GetInTheCarBtn"}, {}},
        {[](bool b) { EventManager::GetOutTheCarBtnEvent.raise(b); }, {H + "VehicleControls/GetOutTheCarBtn"}, {}},
        {[](bool b) { EventManager::DrillerStatusEvent.raise(b); }, {"HUD/Canvas/DrillerBtn/DrillerOnBtn"},
         {"HUD/Canvas/DrillerBtn/DrillerOffBtn"}},
        {[](bool b) { EventManager::SwitchTpsAndVehicleControlsEvent.raise(b); }, {H + "VehicleControls"},
         {H + "ThirdPersonControls"}},
        {[](bool b) { b ? EventManager::RateUSEvent.raise() : EventManager::RateUSNotNowEvent.raise(); },
         {H + "RateUsDialoge"}, {}},
    };
    LevelScene s(2);  // the driller's buttons show in level 2
    for (size_t i = 0; i < rows.size(); ++i) {
        // Starting with true and ending with true checks showing both from the scene's initial
        // state and again after a hide.
        for (bool b : {true, false, true}) {
            rows[i].raise(b);
            for (auto& p : rows[i].onTrue) EXPECT_EQ(s.shown(p), b) << p;
            for (auto& p : rows[i].offTrue) EXPECT_EQ(s.shown(p), !b) << p;
        }
    }
    // The last row ended on true, so the rating dialog is open here and this event has something
    // to close.
    EventManager::RateUSLikeitEvent.raise();
    EXPECT_FALSE(s.shown(H + "RateUsDialoge"));
}

// Type 2 stands for the gear box and type 1 for the hand brake. The 7 is raised in between, while
// the gear box is up, so a handler that treated unknown values as type 1 would be caught.
TEST(Hud, GearBoxFollowsTheTransmissionAndOtherValuesChangeNothing) {
    LevelScene s(4);
    auto raise = [](int t) {
        EventManager::VehicleTransmitionTypeEvent.raise(static_cast<eVehicleTransmitionType>(t));
    };
    s.find(H + "VehicleControls")->setActive(false);
    raise(2);
    EXPECT_TRUE(s.shown(VC + "GearBox"));
    EXPECT_FALSE(s.shown(VC + "HandBrakeButton"));
    raise(7);
    EXPECT_TRUE(s.shown(VC + "GearBox"));
    raise(1);
    EXPECT_FALSE(s.shown(VC + "GearBox"));
    EXPECT_TRUE(s.shown(VC + "HandBrakeButton"));
}

TEST(Hud, EnableToolShowsOnlyThePanelOfTheVehicle) {
    LevelScene s(4);
    engine::GameObject* panels = s.find(H + "VehicleToolControls");
    // All five are switched on first, so the call has to hide the other four itself and cannot
    // pass because they happened to be off.
    for (int k = 0; k < 5; ++k) panels->child(static_cast<size_t>(k))->setActive(true);
    s.ui().EnableTool(2);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(panels->child(static_cast<size_t>(k))->activeSelf(), k == 2) << k;
    // An index outside 0 to 4 does not keep the previous panel: panel 2, shown just above, goes
    // away as well.
    s.ui().EnableTool(9);  // no such panel: all hidden, and said in the log
    for (int k = 0; k < 5; ++k) EXPECT_FALSE(panels->child(static_cast<size_t>(k))->activeSelf()) << k;
}

TEST(Hud, AddTaskRaisesTheTaskBarOnly) {
    LevelScene s(2);  // six tasks
    s.ui().AddTask();
    s.ui().AddTask();
    // Each call adds one to the value, while the maximum stays at the level's task count.
    EXPECT_EQ(s.ui().taskBar->value(), 2.0f);
    EXPECT_EQ(s.ui().taskBar->maxValue(), 6.0f);
}

TEST(Hud, ADeactivatedHudListensAgainOnceWhenItComesBack) {
    LevelScene s(4);
    engine::GameObject* hud = s.find("HUD");
    hud->setActive(false);
    EventManager::GetInTheCarBtnEvent.raise(true);
    // activeSelf is read because, with the HUD off, anything below it is inactive in the hierarchy
    // anyway and would prove nothing. The raise was missed, not stored for later.
    EXPECT_FALSE(s.find(H + "GetInTheCarBtn")->activeSelf());
    hud->setActive(true);
    Counter<bool> help(EventManager::ShowHelpScreenEvent);
    EventManager::SwitchToolControlsEvent.raise(true);
    EXPECT_EQ(help.count, 1);
    // Twice through the off-and-on cycle: still one handler per event.
    hud->setActive(false);
    hud->setActive(true);
    // Other objects may listen to this event too, so the count is only compared with itself.
    // Switching the HUD off must take away exactly one handler and switching it on must put one
    // back; handlers piled up by the earlier cycles would make the drop larger than one.
    const size_t before = EventManager::GamePauseEvent.listenerCount();
    hud->setActive(false);
    EXPECT_EQ(EventManager::GamePauseEvent.listenerCount(), before - 1);
    hud->setActive(true);
    EXPECT_EQ(EventManager::GamePauseEvent.listenerCount(), before);
}
