/*
 * Presses the in-game menu's buttons by calling Generic_UI_Controllers directly and checks the
 * events raised, the panels shown, the stored values and the scene that follows. Order is checked
 * in two ways: Trace listens to two events and notes the time scale at each, while the global
 * event trace lists events by name. That global trace has to be switched on and emptied before the
 * step under test, and switched off again at the end. Buttons that leave the level are followed
 * through the real-time wait on the loading screen until the next scene is active.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_listener.hpp"
#include "engine/core/application.hpp"
#include "engine/core/log.hpp"
#include "game/core/constants.hpp"
#include "game/core/event_catalog.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/generic_ui_controllers.hpp"
#include "game/core/level_manager.hpp"
#include "engine/sdk/local_mediary.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/ingame/game_controller.hpp"
#include "game/services/ads_manager.hpp"
#include "game/ingame/inputs.hpp"
#include "tests/game/ingame/level_fixture.hpp"

using nlohmann::json;
using testing_support::LevelScene;

namespace {
// Looks the component up in the current scene at each call; the reference is good only until that
// scene is unloaded.
Generic_UI_Controllers& menu(LevelScene& s) { return *s.find("GameManager")->getComponent<Generic_UI_Controllers>(); }

/// Hub raises while a test runs, by name, with the time scale at the moment of each.
struct Trace {
    // In the order raised, which is what lets a test compare the whole sequence at once.
    std::vector<std::pair<std::string, float>> seen;
    static void click(void* t) { static_cast<Trace*>(t)->add("click"); }
    static void pause(void* t, bool p) { static_cast<Trace*>(t)->add(p ? "pause" : "resume"); }
    // The events keep this object's address, so a Trace must stay where it was built and not be
    // copied.
    Trace() {
        EventManager::ClickSoundEvent.addRaw(this, &Trace::click);
        EventManager::GamePauseEvent.addRaw(this, &Trace::pause);
    }
    // Removal needs the same pointer and function as the registration. The events outlive the
    // test, and one left registered would call into a dead object.
    ~Trace() {
        EventManager::ClickSoundEvent.removeRaw(this, &Trace::click);
        EventManager::GamePauseEvent.removeRaw(this, &Trace::pause);
    }
    // Runs inside the raise, so the time scale is the one in force at that moment, not the one
    // left when the button's work is done.
    void add(const char* what) { seen.emplace_back(what, engine::Time::timeScale()); }
};

// Taking the trace also empties it, so a second call returns only what was raised since the first.
std::vector<std::string> eventNames() {
    std::vector<std::string> out;
    for (auto& e : takeEventTrace()) out.push_back(e["event"]);
    return out;
}
}  // namespace

TEST(InGameMenu, PauseStopsTimeBeforeTheClickAndResumeRunsIt) {
    LevelScene s(4);
    s.play();
    // Built after play(), so that events from the start of the level are not in the list.
    Trace t;
    menu(s).GamePause(true);
    menu(s).GamePause(false);
    // The 0 beside the first click shows time already stopped when the click was raised, and the 1
    // beside the second shows it already running again.
    const std::vector<std::pair<std::string, float>> expected = {
        {"click", 0.0f}, {"pause", 0.0f}, {"click", 1.0f}, {"resume", 1.0f}};
    EXPECT_EQ(t.seen, expected);
}

// One button that leaves the level: the state it is pressed in, the level number it must store and
// the build index of the scene it must load.
struct LeaveCase {
    const char* name;
    int level;
    int stage;           // the combined level's stage to be in, 0: none
    bool completeFirst;  // the level is completed before the button is pressed
    void (Generic_UI_Controllers::*press)();
    int levelnoAfter;
    int scene;
};

// Names the case in test listings.
inline void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class Leaving : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(Leaving, ShowsTheLoadingScreenAndLoadsAfterFourSecondsOfRealTime) {
    const LeaveCase c = GetParam();
    LevelScene s(c.level, c.level);
    if (c.stage) LevelManager::instance->ResetValues(c.stage);
    s.play();
    // The level end's MREC (shown here whatever the end) stays up behind the loading screen.
    AdsManager* ads = AdsManager::instance();
    ads->InitializeMRecAds();
    ads->Show_mRecBanner();
    // Asks the local mediary rather than the ads manager, and a unit that does not exist counts as
    // not shown.
    auto mrecShown = [ads] {
        const auto* u = engine::sdk::LocalMediary::active()->unit(engine::sdk::AdFormat::MRec,
                                                                  ads->mediary_mRecBanner_Id);
        return u && u->shown;
    };
    if (c.completeFirst) EventManager::GameCompleteEvent.raise();
    // The handle turns false once the old scene's HUD is destroyed, which is how the test sees the
    // moment of the change.
    engine::Handle<engine::Component> oldHud(UIManager::instance);
    (menu(s).*c.press)();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(s.env.store().getInt("levelno"), c.levelnoAfter);
    EXPECT_TRUE(s.shown("HUD/Canvas/Loading"));
    engine::Time::setTimeScale(0.0f);  // the wait is in real time: a stopped clock does not hold it up
    // Four seconds are 240 frames of 1/60 s: after 239 the old scene must still be there, and the
    // two more below go just past the limit.
    s.env.frames(239);
    EXPECT_TRUE(oldHud) << "still the same scene just before the 4 s are up";
    EXPECT_TRUE(mrecShown());
    s.env.frames(2);
    EXPECT_FALSE(oldHud);
    EXPECT_FALSE(mrecShown());
    EXPECT_EQ(engine::SceneManager::activeScene().buildIndex(), c.scene);
    // Only the rows that return to a level scene have a running level to compare; for the next
    // level after 4, the stored 5 must be the one now played.
    if (c.scene == LevelScene::kBuildIndex) {
        EXPECT_EQ(LevelManager::ActuallLevel, c.levelnoAfter);
    }
}

// Completing a level already stores the next number, so some buttons must change it again:
// replaying level 1 turns the stored 2 back into 1, and free mode after level 10 turns 11 into 31.
// NextLevel keeps the 5 that completing level 4 stored.
INSTANTIATE_TEST_SUITE_P(
    Buttons, Leaving,
    ::testing::Values(
        LeaveCase{"RestartLevel5", 5, 0, false, &Generic_UI_Controllers::GameRestart, 5, 5},
        LeaveCase{"RestartCombinedAtStage3", 9, 3, false, &Generic_UI_Controllers::GameRestart, 9, 5},
        LeaveCase{"ReplayAfterCompletingLevel1", 1, 0, true, &Generic_UI_Controllers::GameCompleteRestart, 1, 5},
        LeaveCase{"NextAfterCompletingLevel4", 4, 0, true, &Generic_UI_Controllers::NextLevel, 5, 5},
        LeaveCase{"MainMenuAfterCompletingLevel4", 4, 0, true, &Generic_UI_Controllers::MainMenu, 5, 1},
        // After the career's last level: free mode, from the garage.
        LeaveCase{"FreeModeAfterCompletingLevel10", 10, 0, true, &Generic_UI_Controllers::FreeMode, 31, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InGameMenu, ALevelStartsWithTheMenusBannerHidden) {
    LevelScene s(4);
    AdsManager::instance()->Initialize_Banner();
    AdsManager::instance()->ShowBanner();
    auto bannerShown = [] {
        const auto* u = engine::sdk::LocalMediary::active()->unit(engine::sdk::AdFormat::Banner,
                                                                  AdsManager::instance()->mediary_Banner_Id.at(0));
        return u && u->shown;
    };
    auto backShown = [] { return AdsManager::instance()->bannerBack->gameObject().activeSelf(); };
    // Without a banner really up first, finding it hidden after the reload would prove nothing.
    ASSERT_TRUE(bannerShown());
    EXPECT_TRUE(backShown());
    s.env.loadScene(LevelScene::kBuildIndex);
    s.env.frames(1);
    EXPECT_FALSE(bannerShown());
    EXPECT_FALSE(backShown());
}

TEST(InGameMenu, MainMenuAndFreeModeBringTheSoundBackAfterALevelEnd) {
    for (auto leave : {&Generic_UI_Controllers::MainMenu, &Generic_UI_Controllers::FreeMode}) {
        LevelScene s(leave == &Generic_UI_Controllers::MainMenu ? 4 : 10);
        s.play();
        EventManager::GameCompleteEvent.raise();
        // The level end has muted the sound, so the 1 expected below must come from the button
        // itself, before any frame of the wait has run.
        EXPECT_EQ(engine::AudioListener::volume(), 0.0f);
        (menu(s).*leave)();
        EXPECT_EQ(engine::AudioListener::volume(), 1.0f);
    }
}

TEST(InGameMenu, TheHowToPlayDialogFollowsOnlyTheFirstObjectiveOfTheScene) {
    LevelScene s(4);
    traceAllEvents(true);
    // Throws away what was recorded so far, so the list below starts with the button's own click.
    takeEventTrace();
    menu(s).ObjectiveOk();
    EXPECT_EQ(eventNames(),
              (std::vector<std::string>{"ClickSoundEvent", "ObjectiveDialogeEvent", "HowToplayDialogeEvent"}));
    EXPECT_TRUE(s.shown("HUD/Canvas/HowToPlayDialoge"));
    // This raise is the test's own, so its name comes first in the next list; after it the button
    // adds a click and the closing of the dialog, but no how-to-play.
    EventManager::ObjectiveDialogeEvent.raise(true, "Next");
    menu(s).ObjectiveOk();
    EXPECT_EQ(eventNames(),
              (std::vector<std::string>{"ObjectiveDialogeEvent", "ClickSoundEvent", "ObjectiveDialogeEvent"}));
    traceAllEvents(false);
}

TEST(InGameMenu, SteeringChoiceSetsExactlyOneFlagAndRunsTime) {
    struct Row {
        int index;
        bool wheel, buttons, tilt;
    };
    LevelScene s(4);
    menu(s).ObjectiveOk();
    // Index 1 is the wheel, 2 the buttons and anything else tilt, as 0, 3 and 5 show. The flags
    // carry over from row to row, so going from 1 to 2 to 0 also checks that the earlier choice is
    // cleared.
    for (Row r : {Row{1, true, false, false}, Row{2, false, true, false}, Row{0, false, false, true},
                  Row{3, false, false, true}, Row{5, false, false, true}}) {
        // Time is stopped and the dialog reopened for each row, so the checks below cannot pass on
        // what the row before left.
        engine::Time::setTimeScale(0.0f);
        EventManager::HowToplayDialogeEvent.raise(true);
        menu(s).SwitchSteer(r.index);
        EXPECT_EQ(Constants::isSteeringWheel, r.wheel) << r.index;
        EXPECT_EQ(Constants::isSteerButton, r.buttons) << r.index;
        EXPECT_EQ(Constants::isSteertilt, r.tilt) << r.index;
        EXPECT_EQ(engine::Time::timeScale(), 1.0f) << r.index;
        EXPECT_FALSE(s.shown("HUD/Canvas/HowToPlayDialoge")) << r.index;
    }
}

TEST(InGameMenu, SwitchControlsTogglesStartingWithTheToolsAndLetsGoOfThePedal) {
    LevelScene s(5);
    s.play();
    s.env.frames(2);
    GameController* gc = GameController::gameControllers;
    ASSERT_TRUE(gc && gc->carControls);
    Inputs* in = gc->carControls->inputs<Inputs>();
    ASSERT_TRUE(in);
    traceAllEvents(true);
    takeEventTrace();
    // The accelerator held down as the pedals' panel goes away: its release never comes.
    gc->RacePressed();
    menu(s).SwitchControls();
    EXPECT_EQ(in->yAxis, 0.0f);
    // The same check on the way back from the tools, this time with the reverse pedal held.
    gc->ReversePressed();
    menu(s).SwitchControls();
    EXPECT_EQ(in->yAxis, 0.0f);
    // Other events are traced too, so only the switch's first argument is gathered: true brings up
    // the tools, false the driving controls.
    json switches = json::array();
    for (auto& e : takeEventTrace())
        if (e["event"] == "SwitchToolControlsEvent") switches.push_back(e["args"][0]);
    EXPECT_EQ(switches, json::array({true, false}));
    traceAllEvents(false);
}

// A panel a mission brought up by itself (the excavator's work place) goes with the next tap on TOOLS, and
// the tap after brings it back.
TEST(InGameMenu, SwitchControlsGoesFromThePanelOnScreen) {
    LevelScene s(8);
    s.play();
    EventManager::SwitchToolControlsEvent.raise(true);
    // A switch that merely counted its own taps would ask for the tools on this first one; going
    // by the panel on screen, it must put them away.
    menu(s).SwitchControls();
    EXPECT_TRUE(s.shown("HUD/Canvas/VehicleControls"));
    EXPECT_FALSE(s.shown("HUD/Canvas/VehicleToolControls"));
    menu(s).SwitchControls();
    EXPECT_TRUE(s.shown("HUD/Canvas/VehicleToolControls"));
}

TEST(InGameMenu, RatingBombDrillerAndLinks) {
    LevelScene s(2);
    EventManager::RateUSEvent.raise();
    menu(s).RateUsLater();
    EXPECT_FALSE(s.shown("HUD/Canvas/RateUsDialoge"));
    EXPECT_FALSE(s.env.store().getInt("rateuscount") == -1);
    EventManager::RateUSEvent.raise();
    menu(s).RateUsOk();
    EXPECT_FALSE(s.shown("HUD/Canvas/RateUsDialoge"));
    EXPECT_EQ(s.env.store().getInt("rateuscount"), -1);
    // Accepting opens the game's store page through the ads manager.
    ASSERT_EQ(engine::Application::openedURLs().size(), 1u);
    // Kept so that the last check can show the list still begins with this page and gained only
    // one entry.
    const std::string storePage = engine::Application::openedURLs()[0];

    engine::GameObject* bomb = s.find("HUD/Canvas/BombTriggerBtn");
    bomb->setActive(true);
    traceAllEvents(true);
    takeEventTrace();
    // The button object is handed in, and the call hides that same object besides raising the
    // event.
    menu(s).BombTrigger(bomb);
    EXPECT_FALSE(bomb->activeSelf());
    EXPECT_EQ(eventNames(), std::vector<std::string>{"DetonateBombEvent"}) << "no click";

    menu(s).DrillerActivate(true);
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"ClickSoundEvent", "DrillerStatusEvent"}));
    EXPECT_TRUE(s.shown("HUD/Canvas/DrillerBtn/DrillerOnBtn"));
    EXPECT_FALSE(s.shown("HUD/Canvas/DrillerBtn/DrillerOffBtn"));
    traceAllEvents(false);

    menu(s).OpenOtherLink("https://example.com/more");
    // A link with the file scheme must not be opened, so the list below ends with the web link
    // before it.
    menu(s).OpenOtherLink("file:///etc/passwd");
    EXPECT_EQ(engine::Application::openedURLs(), (std::vector<std::string>{storePage, "https://example.com/more"}));
}
