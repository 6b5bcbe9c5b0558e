// The game on a full disk: the progress saved before is what the player sees (the levels opened stay open),
// a notice on the screen says that progress cannot be saved now, and what the player does meanwhile goes
// to disk as soon as there is room, with the notice gone.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "app/session.hpp"
#include "engine/data/key_value_store.hpp"
#include "engine/ui/immediate_gui.hpp"
#include "game/aids/state_dump.hpp"
#include "tests/support/fullable_disk.hpp"
#include "tests/support/test_env.hpp"

using testing_support::FullableDisk;
using testing_support::TempDir;

namespace {
bool noticeDrawn(const std::string& text) {
    for (const engine::GuiLabel& l : engine::ImmediateGui::labels())
        if (l.text == text) return true;
    return false;
}
}  // namespace

TEST(FullDisk, TheSavedProgressIsPlayedWithTheNoticeShowsAndChangesAreWrittenOnceThereIsRoom) {
    TempDir data;
    {
        engine::KeyValueStore before(data.path() / "prefs.db");
        before.setInt("unlocklevelno", 5);
        before.setInt("cash", 9000);
    }
    FullableDisk disk;
    disk.full = true;
    app::Options o;
    o.headless = true;
    o.dataDir = data.path();
    o.assetsDir = DELVECRAFT_TEST_ASSETS;
    app::Session session(o);
    auto play = [&session](const std::string& lines) {
        std::istringstream in(lines);
        std::ostringstream err;
        ASSERT_EQ(session.script().run(in, err), 0) << err.str();
    };
    const std::string full = "Progress cannot be saved now: the disk is full";
    play("scene 3\nframes 2\n");
    nlohmann::json d = StateDump::take();
    EXPECT_EQ(d["prefs"]["unlocklevelno"], 5);
    EXPECT_EQ(d["prefs"]["cash"], 9000);
    EXPECT_EQ(d["menu"]["lockedLevels"], (nlohmann::json{6, 7, 8, 9, 10})) << "the levels opened stay open";
    EXPECT_EQ(d["saving"]["state"], "waiting");
    EXPECT_EQ(d["saving"]["notice"], full);
    EXPECT_TRUE(noticeDrawn(full));

    // Progress made meanwhile is played with, and waits.
    play("pref cash 11500\nframes 1\n");
    EXPECT_EQ(engine::Prefs::GetInt("cash"), 11500);
    EXPECT_EQ(engine::KeyValueStore(data.path() / "prefs.db").getInt("cash"), 9000);

    // Room again: within a couple of seconds it is on disk and the notice goes.
    disk.full = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    play("frames 1\n");
    d = StateDump::take();
    EXPECT_EQ(d["saving"]["state"], "on disk");
    EXPECT_EQ(d["saving"]["notice"], nullptr);
    EXPECT_FALSE(noticeDrawn(full));
    EXPECT_EQ(engine::KeyValueStore(data.path() / "prefs.db").getInt("cash"), 11500);
}
