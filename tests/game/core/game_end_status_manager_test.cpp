/*
 * Plays level scenes to their end and checks what the outcome leaves behind: stored cash and level
 * numbers, a stopped clock, silenced sound and the reason given to the player. A LevelScene is set
 * up for a level, started with play(), and then ended by raising an EventManager event or by
 * moving someone into a pond. The handlers answer within raise(), so the store is read straight
 * after it without running a frame. The first outcome is the one that counts, and later ones must
 * leave the store and the reason as they were.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/audio/audio_listener.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/text.hpp"
#include "game/aids/hud_dump.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/game_end_status_manager.hpp"
#include "game/core/level_manager.hpp"
#include "tests/game/ingame/level_fixture.hpp"

using testing_support::LevelScene;

namespace {
// One completed level, with the store before and after it. The default amounts put the reward at
// 2500 (1000 to 3500), so only the row about the top of the range gives its own cash.
struct CompletionCase {
    const char* name;
    int level;
    int unlockedBefore;  // -1: absent
    int stage;           // the combined level's running stage, 0: none
    int unlockedAfter;
    int levelnoAfter;
    int cashBefore = 1000;
    int cashAfter = 3500;  // the reward stops at the top of the range rather than wrapping round
};

// Names the case in test listings.
inline void PrintTo(const CompletionCase& c, std::ostream* os) {
    *os << c.name;
}

class Completion : public ::testing::TestWithParam<CompletionCase> {};
}  // namespace

TEST_P(Completion, PaysUnlocksTheNewestAndStoresTheNextLevel) {
    const CompletionCase c = GetParam();
    LevelScene s(c.level, c.unlockedBefore);
    s.env.store().setInt("cash", c.cashBefore);
    // Stage 0 means no jump. The jump comes before play(), so that play begins from the chosen
    // stage.
    if (c.stage) LevelManager::instance->ResetValues(c.stage);
    s.play();
    // Messages from the start of the level are dropped here, so the unlock line looked for below
    // can only come from the completion.
    engine::Log::clear();
    EventManager::GameCompleteEvent.raise();
    EXPECT_EQ(s.env.store().getInt("unlocklevelno"), c.unlockedAfter);
    EXPECT_EQ(s.env.store().getInt("levelno"), c.levelnoAfter);
    EXPECT_EQ(s.env.store().getInt("cash"), c.cashAfter);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(engine::AudioListener::volume(), 0.0f);
    const auto& log = engine::Log::recent();
    EXPECT_NE(std::find(log.begin(), log.end(), "Unlock levelnumber levelcomp: " + std::to_string(c.unlockedAfter)),
              log.end());

    // Any outcome after the first changes nothing.
    EventManager::GameCompleteEvent.raise();
    EventManager::GameFailEvent.raise();
    EXPECT_EQ(s.env.store().getInt("cash"), c.cashAfter);
    EXPECT_EQ(s.env.store().getInt("levelno"), c.levelnoAfter);
}

// Level 4 with 4 unlocked moves both numbers to 5, while level 2 with 7 unlocked leaves the 7
// alone and still stores 3 as the next level. From INT_MAX - 100 a reward of 2500 would overflow,
// so the cash stops at INT_MAX; level INT_MAX has no number after it, so both values stay.
INSTANTIATE_TEST_SUITE_P(
    Levels, Completion,
    ::testing::Values(CompletionCase{"NewestLevel4", 4, 4, 0, 5, 5}, CompletionCase{"OlderLevel2", 2, 7, 0, 7, 3},
                      CompletionCase{"Level3Of5", 3, 5, 0, 5, 4},
                      CompletionCase{"CombinedAtStage6", 9, 9, 6, 10, 10},
                      CompletionCase{"Level10", 10, 10, 0, 11, 11}, CompletionCase{"FreeMode", 31, 3, 0, 3, 32},
                      CompletionCase{"FreshStore", 1, -1, 0, 0, 2},
                      CompletionCase{"AHoardOfCash", 4, 4, 0, 5, 5, INT_MAX - 100, INT_MAX},
                      CompletionCase{"TheLastLevelNumber", INT_MAX, INT_MAX, 0, INT_MAX, INT_MAX}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelOutcome, AFailureComesFirstAndTheCompletionAfterItIsIgnored) {
    for (bool timeUp : {false, true}) {
        LevelScene s(4, 4);
        s.play();
        timeUp ? EventManager::GameTimeUpEvent.raise() : EventManager::GameFailEvent.raise();
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        EXPECT_EQ(engine::AudioListener::volume(), 0.0f);
        EventManager::GameCompleteEvent.raise();
        // The test never sets cash, so the missing key shows that no reward was written. A
        // completion that counted would also have turned the two 4s below into 5s.
        EXPECT_FALSE(s.env.store().hasKey("cash"));
        EXPECT_EQ(s.env.store().getInt("unlocklevelno"), 4);
        EXPECT_EQ(s.env.store().getInt("levelno"), 4);
        EXPECT_TRUE(s.find("GameManager")->getComponent<Game_EndStatus_Manager>()->isdone);
    }
}

TEST(LevelOutcome, TheFirstLevelSceneCreatesTheRatingKeyAndLaterOnesKeepIt) {
    {
        LevelScene s(1);
        EXPECT_TRUE(s.env.store().hasKey("rateuscount"));
        // The fallback of 99 tells a stored 0 from a missing key.
        EXPECT_EQ(s.env.store().getInt("rateuscount", 99), 0);
        // Scene start writes 0, so a -1 that outlasts the reload proves the existing key was left
        // alone.
        s.env.store().setInt("rateuscount", -1);
        s.env.loadScene(LevelScene::kBuildIndex);
        s.env.frames(1);
        EXPECT_EQ(s.env.store().getInt("rateuscount"), -1);
    }
}

// A failed level says why under "Level failed": each of the vehicles, and the engineer on foot, in the
// water. The first failure's reason stands; a later one changes nothing. The dump tells it too.
TEST(LevelOutcome, AFailedLevelSaysWhy) {
    struct Case {
        int level;
        const char* who;
        const char* pond;
        const char* reason;
    };
    // The cases keep pointers into these strings, so both must outlive the loop.
    const std::string site = "World/Ponds/SitePond/WaterTrigger", dump = "World/Ponds/DumpPond/WaterTrigger";
    for (const Case& c : {Case{1, "Vehicles/EngineerCar", site.c_str(), "The engineer's car went into the water."},
                          Case{1, "Player", site.c_str(), "The engineer walked into the water."},
                          Case{2, "Vehicles/TunnelDriller", site.c_str(), "The tunnel driller went into the water."},
                          Case{3, "Vehicles/Tractor", site.c_str(), "The tractor went into the water."},
                          Case{5, "Vehicles/Excavator", dump.c_str(), "The excavator went into the water."},
                          Case{5, "Vehicles/DumperTruck", dump.c_str(), "The dumper truck went into the water."}}) {
        SCOPED_TRACE(c.who);
        LevelScene s(c.level, 10);
        s.play();
        s.env.seconds(0.5);
        EXPECT_TRUE(HudDump::section()["failReason"].is_null()) << "still playing";
        // Slightly below the trigger's own position, so that the body is in the water; the two
        // frames that follow give the trigger time to notice it.
        s.find(c.who)->transform().setPosition(s.find(c.pond)->transform().position() + glm::vec3(0.0f, -0.3f, 0.0f));
        s.env.frames(2);
        ASSERT_TRUE(s.shown("HUD/Canvas/GameFailDialoge"));
        EXPECT_EQ(s.find("HUD/Canvas/GameFailDialoge/Panel/Reason")->getComponent<engine::Text>()->text, c.reason);
        EXPECT_EQ(HudDump::section()["failReason"], c.reason);
        Game_EndStatus_Manager::failLevel("Something else.");
        EXPECT_EQ(Game_EndStatus_Manager::failReason(), c.reason);
    }
}

// The time running out says so; a failure raised without a reason leaves the line empty.
TEST(LevelOutcome, TimeUpAndAFailureWithoutAReason) {
    for (bool timeUp : {true, false}) {
        LevelScene s(4, 4);
        s.play();
        timeUp ? EventManager::GameTimeUpEvent.raise() : EventManager::GameFailEvent.raise();
        EXPECT_TRUE(Game_EndStatus_Manager::failed());
        // An empty string means failed without a reason, whereas the dump holds null while the
        // level is still being played.
        EXPECT_EQ(HudDump::section()["failReason"], timeUp ? "The time ran out." : "");
    }
}
