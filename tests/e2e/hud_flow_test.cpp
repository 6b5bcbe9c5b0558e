#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/test_env.hpp"

using nlohmann::json;
using testing_support::runProgram;
using testing_support::TempDir;

namespace {
bool visible(const json& dump, const std::string& field) {
    const json& v = dump["hud"]["visible"];
    return std::find(v.begin(), v.end(), field) != v.end();
}

std::vector<std::string> soundCalls(const json& dump, const std::string& source) {
    std::vector<std::string> out;
    for (const json& c : dump["hud"]["sounds"])
        if (c["source"] == source) out.push_back(c["call"].get<std::string>() + " " + c["clip"].get<std::string>());
    return out;
}
}  // namespace

// A level played through its buttons, from a fresh data folder: objective, steering, pause, the outcome and
// the next level.
TEST(HudFlow, ALevelIsStartedPausedCompletedAndLeftForTheNextThroughItsButtons) {
    TempDir dir;
    const auto run = runProgram(R"(
pref levelno 4
pref unlocklevelno 4
scene 5
frames 1
dump
press ObjectiveOk
frames 1
dump
press SwitchSteer(1)
dump
raise ObjectiveDialogeEvent true "Now dump the load"
press ObjectiveOk
dump
press GamePause(true)
dump
press GamePause(false)
frames 30
dump
raise GameCompleteEvent
dump
raise GameFailEvent
raise GameCompleteEvent
dump
press NextLevel
dump
wait 3.9
dump
wait 0.2
dump
)",
                                dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 11u);

    // Level 4 starts behind its objective, frozen and silent.
    EXPECT_EQ(d[0]["hud"]["objective"], "Drive the dumper truck to the tunnel site.");
    EXPECT_TRUE(visible(d[0], "ObjectiveDialoge"));
    EXPECT_EQ(d[0]["timeScale"], 0.0);
    EXPECT_EQ(d[0]["audioVolume"], 0.0);
    EXPECT_EQ(d[0]["hud"]["camera"]["view"], 0);
    EXPECT_EQ(d[0]["hud"]["camera"]["distance"], 10.0);
    EXPECT_EQ(d[0]["hud"]["camera"]["height"], 5.0);
    EXPECT_EQ(soundCalls(d[0], "SoundManager/Music"), std::vector<std::string>{"play music"});

    // OK closes it, runs time and sound again, and brings the how-to-play dialog.
    EXPECT_FALSE(visible(d[1], "ObjectiveDialoge"));
    EXPECT_EQ(d[1]["hud"]["objective"], "");
    EXPECT_EQ(d[1]["timeScale"], 1.0);
    EXPECT_EQ(d[1]["audioVolume"], 1.0);
    EXPECT_TRUE(visible(d[1], "HowToPlayDialoge"));
    EXPECT_EQ(soundCalls(d[1], "SoundManager/General"), std::vector<std::string>{"playOneShot click"});

    // The wheel is chosen.
    EXPECT_FALSE(visible(d[2], "HowToPlayDialoge"));
    EXPECT_TRUE(visible(d[2], "SteeringWheel"));
    EXPECT_FALSE(visible(d[2], "SteerButtons"));
    EXPECT_EQ(d[2]["hud"]["steering"],
              json({{"isSteeringWheel", true}, {"isSteerButton", false}, {"isSteertilt", false}}));

    // A second objective in the same scene brings no second how-to-play dialog.
    EXPECT_FALSE(visible(d[3], "ObjectiveDialoge"));
    EXPECT_FALSE(visible(d[3], "HowToPlayDialoge"));

    // Pause: time stops, the pause dialog shows, the music stops.
    EXPECT_EQ(d[4]["timeScale"], 0.0);
    EXPECT_EQ(d[4]["audioVolume"], 0.0);
    EXPECT_TRUE(visible(d[4], "PauseDialoge"));
    EXPECT_EQ(soundCalls(d[4], "SoundManager/Music"), std::vector<std::string>{"stop music"});
    EXPECT_EQ(d[4]["events"].back()["event"], "GamePauseEvent");
    // Resume restarts it.
    EXPECT_EQ(d[5]["timeScale"], 1.0);
    EXPECT_FALSE(visible(d[5], "PauseDialoge"));
    EXPECT_EQ(soundCalls(d[5], "SoundManager/Music"), std::vector<std::string>{"play music"});

    // The completion pays, opens level 5 and freezes the game behind the level-complete dialog.
    const json prefsAfter = {{"cash", 2500}, {"levelno", 5}, {"rateuscount", 0}, {"unlocklevelno", 5}};
    EXPECT_EQ(d[6]["prefs"], prefsAfter);
    EXPECT_EQ(d[6]["timeScale"], 0.0);
    EXPECT_EQ(d[6]["audioVolume"], 0.0);
    EXPECT_TRUE(visible(d[6], "GameCompleteDialoge"));
    EXPECT_TRUE(visible(d[6], "NextLevelButton"));
    // A second outcome changes nothing.
    EXPECT_EQ(d[7]["prefs"], prefsAfter);
    EXPECT_EQ(d[7]["hud"]["visible"], d[6]["hud"]["visible"]);

    // Next level: the loading screen for four seconds of real time, then level 5.
    EXPECT_TRUE(visible(d[8], "loading"));
    EXPECT_EQ(d[8]["timeScale"], 1.0);
    EXPECT_EQ(d[9]["level"]["ActuallLevel"], 4);
    EXPECT_TRUE(visible(d[9], "loading"));
    EXPECT_EQ(d[10]["scene"], 5);
    EXPECT_EQ(d[10]["level"]["ActuallLevel"], 5);
    EXPECT_EQ(d[10]["hud"]["objective"], "Load the stones into the dumper truck with the excavator.");
    EXPECT_FALSE(visible(d[10], "loading"));
    EXPECT_TRUE(visible(d[10], "ObjectiveDialoge"));
    EXPECT_EQ(d[10]["timeScale"], 0.0);
}

TEST(HudFlow, PedalsAndTouchesWorkAndButtonsOutOfReachAreClearErrors) {
    TempDir dir;
    // A touch on the OK button closes the objective; the pedals are held and let go.
    const auto ok = runProgram(R"(
pref levelno 4
scene 5
frames 1
pointer down 960 355
pointer up 960 355
press SwitchSteer(2)
down RacePressed
down BreakPressed
up RacePressed
up BreakReleased
press ChangeCamera
dump
)",
                               dir.path());
    ASSERT_EQ(ok.status, 0) << ok.err;
    const auto d = ok.dumps();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_FALSE(visible(d[0], "ObjectiveDialoge"));
    EXPECT_EQ(d[0]["hud"]["camera"]["view"], 1);

    struct Bad {
        const char* script;
        const char* error;
    };
    const Bad bad[] = {
        {"pref levelno 4\nscene 5\nframes 1\npress NextLevel\n", "script line 4: no active button calls NextLevel\n"},
        {"pref levelno 4\nscene 5\npress SwitchSteer(7)\n", "script line 3: no active button calls SwitchSteer(7)\n"},
        {"pref levelno 4\nscene 5\nframes 1\npress GamePause(true)\n",
         "script line 4: the button that calls GamePause(true) is covered by 'HUD/Canvas/ObjectiveDialoge'\n"},
        {"pref levelno 4\nscene 5\nframes 1\npress ObjectiveOk\npress SwitchSteer\n",
         "script line 5: more than one button calls SwitchSteer (SwitchSteer(3), SwitchSteer(2)); "
         "write the argument: SwitchSteer(ARG)\n"},
        {"pref levelno 4\nscene 5\nframes 1\nup RaceRelease\n", "script line 4: no held button calls RaceRelease\n"},
        {"scene 5\npointer press 1 2\n", "script line 2: usage: pointer down|drag|up X Y\n"},
    };
    for (const Bad& b : bad) {
        const auto run = runProgram(b.script, dir.path());
        EXPECT_EQ(run.status, 2) << b.script;
        EXPECT_EQ(run.err, b.error) << b.script;
    }
}

// With the ad network started (it loads in real time, behind the objective dialog), pausing asks for an
// interstitial and a level's end for the medium rectangle and an interstitial.
// Two minutes apart: the test network shows an interstitial at most once a minute, and the reloads that
// its cap turned down back off (2, 4, ... 64 s) before the next one fills.
TEST(HudFlow, PauseAndOutcomeAskForTheirAds) {
    TempDir dir;
    const auto run = runProgram(R"(
network on
pref levelno 3
scene 5
wait 8
ads close
dump
press ObjectiveOk
press SwitchSteer(2)
press GamePause(true)
wait 1.5
dump
ads close
press GamePause(false)
wait 125
raise GameCompleteEvent
wait 1.5
dump
)",
                                dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_FALSE(d[0]["ads"]["loaded"]["interstitial"].empty());
    const json& pauseAds = d[1]["ads"]["impressions"];
    EXPECT_NE(std::find(pauseAds.begin(), pauseAds.end(), "Interstitial"), pauseAds.end()) << pauseAds;
    EXPECT_TRUE(visible(d[1], "PauseDialoge"));
    EXPECT_EQ(d[2]["ads"]["impressions"], json({"MRect", "Interstitial"}));
    EXPECT_FALSE(d[2]["ads"]["mrec"].empty());
    // An odd level asks for a review.
    std::string log;
    for (const auto& l : d[2]["log"]) log += l.get<std::string>() + "\n";
    EXPECT_NE(log.find("review"), std::string::npos) << log;
}

// The dump's `controls` say how the on-screen controls look: the pedal and the steering button the keys
// press, then on the excavator's tool panel (free mode has its TOOLS) the stick a pad pushes, lit; the
// camera button is there too, and works.
TEST(HudFlow, TheDumpShowsTheControlsAsTheKeysAndPadsWorkThem) {
    TempDir dir;
    const auto run = runProgram(R"(
pref levelno 31
pref vehicle 4
scene 5
frames 2
press ObjectiveOk
frames 2
press SwitchSteer(2)
key W down
key D down
frames 3
dump
key W up
key D up
press SwitchControls
press HelpScreenCross
axis Vertical1 1
frames 3
dump
press ChangeCamera
frames 1
dump
)",
                                dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 3u);
    const std::string vc = "HUD/Canvas/VehicleControls/";
    EXPECT_EQ(d[0]["hud"]["controls"]["pressed"], json::array({vc + "SteerButtons/RightBtn", vc + "RaceBtn"}));
    EXPECT_EQ(d[0]["hud"]["controls"]["sticks"], json::array());
    EXPECT_EQ(d[1]["hud"]["controls"]["pressed"], json::array());
    const std::string tools = "HUD/Canvas/VehicleToolControls/ExcavatorTools/";
    EXPECT_EQ(d[1]["hud"]["controls"]["sticks"],
              json::parse(R"([{"path": ")" + tools + R"(ArmStick", "shown": [0.0, 0.0], "lit": false},
                              {"path": ")" + tools + R"(BoomStick", "shown": [0.0, 1.0], "lit": true}])"));
    EXPECT_EQ(d[1]["hud"]["camera"]["view"], 3) << "the tool view";
    EXPECT_EQ(d[2]["hud"]["camera"]["view"], 1) << "the tool panel's camera button";
}
