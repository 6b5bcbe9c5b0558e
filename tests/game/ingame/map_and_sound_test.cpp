/*
 * Runs the real level scene, set to level 4 in each test, and checks how the minimap, the
 * full-screen map and the sound sources react. Most changes enter as EventManager events, with the
 * effects read back from scene objects, while the full map is opened and closed by calling
 * MapController directly. Tests that depend on running game time call play() first, because the
 * fixture leaves the objective dialog open. The map and pause tests also check what is restored
 * afterwards, since the clock, cameras, canvases and music must all come back.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/packages/minimap.hpp"
#include "game/core/event_manager.hpp"
#include "game/ingame/map_controller.hpp"
#include "game/ingame/mini_map_manager.hpp"
#include "game/ingame/sound_manager.hpp"
#include "tests/game/ingame/level_fixture.hpp"

using testing_support::LevelScene;

namespace {
// Needs the object at this path and its component to exist, as the result is dereferenced at once.
engine::MiniMapController& minimap(LevelScene& s) {
    return *s.find("MiniMapCanvas/MiniMap")->getComponent<engine::MiniMapController>();
}
}  // namespace

// Targets add up on the map: moving from the dumper to the excavator switches the new marker on
// without switching the old one off.
TEST(MiniMapManager, MarkersOfEveryTargetedVehicleStayOnTheMap) {
    LevelScene s(4);
    EXPECT_EQ(minimap(s).target(), s.find("Vehicles/DumperTruck"));
    EXPECT_TRUE(s.find("Vehicles/DumperTruck/VMapPoint/Marker")->activeSelf());
    EXPECT_FALSE(s.find("Vehicles/Excavator/VMapPoint/Marker")->activeSelf());
    EventManager::VehicleChangeEvent.raise(4);
    EXPECT_EQ(minimap(s).target(), s.find("Vehicles/Excavator"));
    EXPECT_TRUE(s.find("Vehicles/DumperTruck/VMapPoint/Marker")->activeSelf());
    EXPECT_TRUE(s.find("Vehicles/Excavator/VMapPoint/Marker")->activeSelf());
    // The player on foot becomes the target too.
    EventManager::SwitchTpsAndVehicleControlsEvent.raise(false);
    EXPECT_EQ(minimap(s).target(), s.find("Player"));
    EXPECT_TRUE(s.find("Player/VMapPoint/Marker")->activeInHierarchy());
    // The level's task places are on the map, and their markers go as they are done.
    auto* parking = s.find("LevelManager/Level4/Parking")->getComponent<engine::MapItem>();
    ASSERT_TRUE(parking);
    // Held by reference and searched again after removeItem, so the second search passes only if
    // this is the live list and not a snapshot.
    const auto& shown = engine::MapItem::shown();
    EXPECT_NE(std::find(shown.begin(), shown.end(), parking), shown.end());
    parking->removeItem();
    EXPECT_EQ(std::find(shown.begin(), shown.end(), parking), shown.end());
}

// Switching off must unsubscribe and switching on must subscribe exactly once; the listener count
// taken beforehand would expose a leftover or doubled handler.
TEST(MiniMapManager, ReactsOncePerChangeAfterBeingSwitchedOffAndOn) {
    LevelScene s(4);
    const size_t listeners = EventManager::MiniMapTargetEvent.listenerCount();
    engine::GameObject* mgr = s.find("MapManager");
    mgr->setActive(false);
    EventManager::VehicleChangeEvent.raise(4);
    EXPECT_EQ(minimap(s).target(), s.find("Vehicles/DumperTruck")) << "not listening while off";
    mgr->setActive(true);
    EXPECT_EQ(EventManager::MiniMapTargetEvent.listenerCount(), listeners);
    // Uses 2 rather than 4 again, so the Tractor can only come from this event. The one missed
    // while off would have given the Excavator.
    EventManager::VehicleChangeEvent.raise(2);
    EXPECT_EQ(minimap(s).target(), s.find("Vehicles/Tractor"));
}

TEST(MapController, TheFullMapStopsTheClockAndClosingItRunsAtNormalSpeed) {
    LevelScene s(4);
    s.play();
    auto* map = s.find("MapManager")->getComponent<MapController>();
    map->zoom();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(s.shown("MapCamera"));
    EXPECT_TRUE(s.shown("MapCanvas/CrossBtn"));
    EXPECT_FALSE(s.shown("MainCamera"));
    EXPECT_FALSE(s.shown("MiniMapCanvas"));
    EXPECT_FALSE(s.shown("HUD/Canvas"));
    // Read after zoom has stopped the clock. With a time scale of 0 nothing is added to it, so the
    // comparison can be exact.
    const double t = engine::Engine::get().gameTime();
    s.env.seconds(1.0);
    EXPECT_EQ(engine::Engine::get().gameTime(), t);
    map->Cross();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(s.shown("MapCamera"));
    EXPECT_FALSE(s.shown("MapCanvas/CrossBtn"));
    EXPECT_TRUE(s.shown("MainCamera"));
    EXPECT_TRUE(s.shown("MiniMapCanvas"));
    EXPECT_TRUE(s.shown("HUD/Canvas"));
    // Closing sets normal speed whatever it was before opening.
    engine::Time::setTimeScale(0.5f);
    map->zoom();
    map->Cross();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST(SoundManager, PauseStopsTheMusicAndResumeRestartsItFromTheTop) {
    LevelScene s(4);
    s.play();
    engine::AudioSource& music = *SoundManager::instance->backGroundMusicSource;
    engine::AudioSource& general = *SoundManager::instance->generalMusicSource;
    EXPECT_TRUE(music.isPlaying());
    s.env.seconds(2.0);
    // The extra 1/60 is the single frame the fixture runs before the test begins, as the music is
    // already playing then. The tolerance is a little over one frame.
    EXPECT_NEAR(music.time(), 2.0f + 1.0f / 60, 0.02f);
    // The second round shows that a resumed source can be paused and restarted again. The half
    // second at the end of each round moves the music off 0, so the next restart has something to
    // reset.
    for (int round = 0; round < 2; ++round) {
        EventManager::GamePauseEvent.raise(true);
        EXPECT_FALSE(music.isPlaying());
        EXPECT_FALSE(general.isPlaying());
        EventManager::GamePauseEvent.raise(false);
        EXPECT_TRUE(music.isPlaying());
        EXPECT_TRUE(general.isPlaying());
        EXPECT_FLOAT_EQ(music.time(), 0.0f) << "from the beginning, not where it stopped";
        s.env.seconds(0.5);
    }
    EventManager::GamePauseEvent.raise(true);
    EXPECT_FALSE(music.isPlaying());
}

TEST(SoundManager, ClicksAndDoorsPlayOverTheGeneralSource) {
    LevelScene s(4);
    s.play();
    auto* rec = engine::AudioSystem::current()->recorder();
    engine::AudioSource& general = *SoundManager::instance->generalMusicSource;
    // Moves the general clip away from its start, so a click that restarted it would show as a
    // jump in time().
    s.env.seconds(0.5);
    const float before = general.time();
    // Empties the recorder, so the calls taken later begin with this test's first click.
    rec->take();
    EventManager::ClickSoundEvent.raise();
    SoundManager::instance->OpenDoorSound();
    SoundManager::instance->CloseDoorSound();
    EXPECT_TRUE(general.isPlaying());
    EXPECT_FLOAT_EQ(general.time(), before) << "a one-shot does not interrupt the general clip";
    EXPECT_EQ(general.oneShotsPlaying(), 3);

    // A click while the music is stopped still plays, unheard while the pause mutes everything.
    EventManager::GamePauseEvent.raise(true);
    EventManager::ClickSoundEvent.raise();
    // One, not four: the pause ended the three one-shots still playing, and only the new click
    // counts.
    EXPECT_EQ(general.oneShotsPlaying(), 1);
    const auto calls = rec->take();
    std::vector<std::string> clips;
    // The recorder also notes other kinds of call, so only the one-shots are compared, in the
    // order they were made.
    for (auto& c : calls)
        if (c.call == "playOneShot") clips.push_back(c.clip);
    EXPECT_EQ(clips, (std::vector<std::string>{"click", "door_open", "door_close", "click"}));
    // The first call is the click before the pause and the last is the click during it, so the two
    // differ only in whether they were heard.
    EXPECT_TRUE(calls.front().heard);
    EXPECT_FALSE(calls.back().heard);
    EXPECT_EQ(calls.back().source, "SoundManager/General");
}
