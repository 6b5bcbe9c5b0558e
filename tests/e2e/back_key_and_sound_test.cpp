// The back key off the phone and on it, and the "sound" setting's hold on the site's ambience, played
// through the program as a player would.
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

bool dialogOpen(const json& dump, const std::string& name) {
    const json& d = dump["menu"]["dialogs"];
    return std::find(d.begin(), d.end(), name) != d.end();
}

/// The clips the general source was asked to play (its own clip or a one-shot).
std::vector<std::string> generalPlays(const json& dump) {
    std::vector<std::string> out;
    for (const json& c : dump["hud"]["sounds"])
        if (c["source"] == "SoundManager/General" && c["call"] != "stop") out.push_back(c["clip"]);
    return out;
}
}  // namespace

TEST(BackKey, PausesAndResumesTheLevelAndOpensTheMenusExitDialogOffThePhone) {
    TempDir dir;
    const auto run = runProgram(R"(
network off
pref levelno 31
scene 5
frames 2
key Escape down
frames 1
key Escape up
frames 1
dump
press ObjectiveOk
press SwitchSteer(2)
frames 2
key Escape down
frames 1
key Escape up
frames 1
dump
key Escape down
frames 1
key Escape up
frames 1
dump
scene 1
frames 2
key Escape down
frames 1
key Escape up
frames 1
dump
key Escape down
frames 1
key Escape up
frames 1
dump
)",
                                dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 5u) << run.out;
    // Over the objective dialog the key waits for the dialog's own button.
    EXPECT_TRUE(visible(d[0], "ObjectiveDialoge"));
    EXPECT_FALSE(visible(d[0], "PauseDialoge"));
    EXPECT_TRUE(visible(d[1], "PauseDialoge"));
    EXPECT_EQ(d[1]["timeScale"], 0.0);
    EXPECT_FALSE(visible(d[2], "PauseDialoge"));
    EXPECT_EQ(d[2]["timeScale"], 1.0);
    EXPECT_GT(d[2]["frame"].get<int>(), d[1]["frame"].get<int>()) << "the game goes on";
    EXPECT_TRUE(dialogOpen(d[3], "ExitDialoge"));
    EXPECT_FALSE(dialogOpen(d[4], "ExitDialoge"));
    EXPECT_GT(d[4]["frame"].get<int>(), d[3]["frame"].get<int>());
}

TEST(BackKey, QuitsOnAndroidAndWhereTheSceneGivesItNoJob) {
    for (const char* at : {"platform android\nscene 5", "scene 0"}) {
        TempDir dir;
        const auto run = runProgram(std::string("network off\npref levelno 31\n") + at +
                                        "\nframes 3\ndump\nkey Escape down\nframes 5\ndump\n",
                                    dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        const auto d = run.dumps();
        ASSERT_EQ(d.size(), 2u) << run.out;
        // The run stops at the first frame that sees the key.
        EXPECT_EQ(d[1]["frame"].get<int>(), d[0]["frame"].get<int>() + 1) << at;
    }
}

TEST(SoundSetting, SoundOffSilencesTheSitesAmbienceInTheMenusAndTheLevel) {
    TempDir dir;
    const auto run = runProgram(R"(
network off
pref sound 1
scene 1
frames 2
dump
scene 5
frames 2
press ObjectiveOk
frames 2
dump
pref sound 0
scene 1
frames 2
dump
press SettingBtn
frames 20
press SoundBtn
frames 2
dump
)",
                                dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 4u) << run.out;
    EXPECT_TRUE(generalPlays(d[0]).empty()) << d[0]["hud"]["sounds"];
    EXPECT_TRUE(generalPlays(d[1]).empty()) << d[1]["hud"]["sounds"];
    EXPECT_EQ(generalPlays(d[2]), std::vector<std::string>{"site_ambience"});
    // Switching sound off in the settings stops the ambience at once.
    bool stopped = false;
    for (const json& c : d[3]["hud"]["sounds"])
        stopped = stopped || (c["source"] == "SoundManager/General" && c["call"] == "stop");
    EXPECT_TRUE(stopped) << d[3]["hud"]["sounds"];
}
