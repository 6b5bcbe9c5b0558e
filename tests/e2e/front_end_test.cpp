#include <gtest/gtest.h>

#include "tests/support/test_env.hpp"

using testing_support::runProgram;
using testing_support::TempDir;

// The front end walked as a player walks it, from the start-up scene on a fresh data folder. The player
// closes each full-screen ad the menus put up (`ads close`) before going on.
TEST(FrontEnd, CareerThenFreeModeThroughTheMenus) {
    TempDir data;
    auto run = runProgram(R"(
wait 15
ads close
dump
press PlayClicked
wait 2.5
ads close
dump
press Career
press Play
wait 2.5
ads close
dump
press LevelSelect(3)
dump
press LockDialogeOkBtn
press Start
frames 2
dump
press ObjectiveOk
press SwitchSteer(2)
press GamePause(true)
wait 1.2
ads close
press MainMenu
wait 4.5
dump
pref cash 7000
press PlayClicked
wait 2.5
ads close
press Free
dump
press Play
wait 2.5
ads close
dump
press NextVehicle
press NextVehicle
dump
press BuyBtn
dump
press Congrats_Ok
press Play
frames 2
dump
)",
                          data.path());
    ASSERT_EQ(run.status, 0) << run.err;
    auto d = run.dumps();
    ASSERT_EQ(d.size(), 11u);

    // The start-up scene has moved on to the main menu, which stored the first-run settings.
    EXPECT_EQ(d[0]["scene"], 1);
    EXPECT_EQ(d[0]["prefs"]["traction"], 1);
    EXPECT_EQ(d[0]["prefs"]["sound"], 0);
    EXPECT_EQ(d[0]["prefs"]["music"], 0);
    EXPECT_EQ(d[0]["menu"]["toggles"]["transmission"], "automatic");

    EXPECT_EQ(d[1]["scene"], 2);  // Play reaches mode selection, career chosen
    EXPECT_EQ(d[1]["menu"]["mode"], "career");

    // Career, Play: the level selection opens with only level 1.
    EXPECT_EQ(d[2]["scene"], 3);
    EXPECT_EQ(d[2]["prefs"]["unlocklevelno"], 1);
    EXPECT_EQ(d[2]["prefs"]["levelno"], 1);
    EXPECT_EQ(d[2]["menu"]["lockedLevels"], nlohmann::json({2, 3, 4, 5, 6, 7, 8, 9, 10}));

    // A locked level changes nothing; its lock says why.
    EXPECT_EQ(d[3]["menu"]["selectedLevel"], 1);
    EXPECT_EQ(d[3]["prefs"]["levelno"], 1);
    EXPECT_EQ(d[3]["menu"]["dialogs"], nlohmann::json({"lockDialog"}));

    // Start loads the level scene with level 1; the main menu comes back from the pause dialog.
    EXPECT_EQ(d[4]["scene"], 5);
    EXPECT_EQ(d[4]["level"]["ActuallLevel"], 1);
    EXPECT_EQ(d[5]["scene"], 1);

    // Free is the mode chosen; Play: the garage, showing vehicle 0 and the cash.
    EXPECT_EQ(d[6]["menu"]["mode"], "free");
    EXPECT_EQ(d[7]["scene"], 4);
    EXPECT_EQ(d[7]["prefs"]["levelno"], 31);
    EXPECT_EQ(d[7]["menu"]["garage"]["vehicle"], 0);
    EXPECT_EQ(d[7]["menu"]["garage"]["cash"], "7000");

    // Two pages on: the tractor with its price; buying it.
    EXPECT_EQ(d[8]["menu"]["garage"]["vehicle"], 2);
    EXPECT_EQ(d[8]["menu"]["garage"]["price"], "5000");
    EXPECT_EQ(d[8]["menu"]["garage"]["locked"], true);
    EXPECT_EQ(d[9]["prefs"]["vehicle2lock"], 1);
    EXPECT_EQ(d[9]["prefs"]["cash"], 2000);
    EXPECT_EQ(d[9]["menu"]["garage"]["cash"], "2000");
    EXPECT_EQ(d[9]["menu"]["garage"]["locked"], false);
    EXPECT_NE(std::find(d[9]["menu"]["dialogs"].begin(), d[9]["menu"]["dialogs"].end(), "ConratulationDialoge"),
              d[9]["menu"]["dialogs"].end());

    // Play: the level scene in free mode with the tractor.
    EXPECT_EQ(d[10]["scene"], 5);
    EXPECT_EQ(d[10]["level"]["ActuallLevel"], 31);
    EXPECT_EQ(d[10]["vehicle"]["active"], 2);
}

namespace {
// How a dump's sound calls went: clicks heard and made, and whether the music was heard.
struct Heard {
    int clicks = 0, heardClicks = 0;
    bool music = false;
    explicit Heard(const nlohmann::json& dump) {
        for (const auto& s : dump["hud"]["sounds"]) {
            if (s["clip"] == "click") {
                ++clicks;
                heardClicks += s["heard"].get<bool>();
            }
            if (s["clip"] == "music" && s["call"] == "play") music = music || s["heard"].get<bool>();
        }
    }
};
}  // namespace

// The settings as stored (0 on, 1 off) are honoured in the menus and the level; switching sound on is heard.
TEST(FrontEnd, SoundAndMusicSettingsSilenceEveryScene) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "sound and music on" : "sound and music off");
        TempDir data;
        const std::string stored = on ? "0" : "1";
        auto run = runProgram("pref sound " + stored + "\npref music " + stored + R"(
scene 1
frames 2
dump
press SettingBtn
dump
scene 5
frames 2
raise ClickSoundEvent
raise GamePauseEvent false
dump
scene 1
frames 2
press SettingBtn
press SoundBtn
dump
)",
                              data.path());
        ASSERT_EQ(run.status, 0) << run.err;
        auto d = run.dumps();
        ASSERT_EQ(d.size(), 4u);
        EXPECT_EQ(d[0]["menu"]["toggles"]["sound"], on ? "on" : "off");
        EXPECT_EQ(d[0]["menu"]["toggles"]["music"], on ? "on" : "off");
        EXPECT_EQ(Heard(d[0]).music, on);  // the menu's music
        EXPECT_EQ(Heard(d[1]).heardClicks, on ? 1 : 0);
        EXPECT_EQ(Heard(d[1]).clicks, on ? 1 : 0);
        EXPECT_EQ(Heard(d[2]).music, on);  // the level's music, back after the pause
        if (!on) {
            EXPECT_EQ(Heard(d[2]).clicks, 0);
        }
        // The settings button clicks while sound is on; the sound button clicks once sound is on: one click
        // either way, heard.
        EXPECT_EQ(d[3]["menu"]["toggles"]["sound"], on ? "off" : "on");
        EXPECT_EQ(Heard(d[3]).clicks, 1);
        EXPECT_EQ(Heard(d[3]).heardClicks, 1);
    }
}
