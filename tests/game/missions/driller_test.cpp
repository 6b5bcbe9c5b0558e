// The tunnel driller's mission in the real level scene: the drill's switch, sound and clip; the stones it
// crushes, their dust, rubble and the task 5 s later; the tunnel's objective point, its camera and work lights;
// parking, alone and in the combined level; water.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/packages/minimap.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/ui/animator.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/generic_ui_controllers.hpp"
#include "game/core/level_manager.hpp"
#include "game/core/vehicle_manager.hpp"
#include "game/ingame/camera_controler.hpp"
#include "game/missions/tunnel_driller_working.hpp"
#include "tests/game/ingame/level_fixture.hpp"

using engine::GameObject;
using testing_support::LevelScene;

namespace {
const std::string kL2 = "LevelManager/Level2/";
const std::string kStones = kL2 + "DrillStones/";

struct Driller : LevelScene {
    GameObject* driller;
    TunnelDrillerWorking* work;
    engine::AudioSource* audio;
    engine::AnimationPlayer* clip;

    explicit Driller(int level = 2) : LevelScene(level) {
        play();
        driller = find("Vehicles/TunnelDriller");
        work = driller->getComponent<TunnelDrillerWorking>();
        audio = find("Vehicles/TunnelDriller/Drill")->getComponent<engine::AudioSource>();
        clip = find("Vehicles/TunnelDriller/Drill/Head")->getComponent<engine::AnimationPlayer>();
    }
    /// The HUD's driller buttons, as their taps call them.
    void drill(bool on) { find("GameManager")->getComponent<Generic_UI_Controllers>()->DrillerActivate(on); }
    GameObject* stone(int n) { return find(kStones + "Stone" + std::to_string(n)); }
    bool active(const std::string& path) {
        GameObject* o = find(path);
        return o && o->activeInHierarchy();
    }
    /// Stands the driller on the ground at (x, z), facing +z, still.
    void standAt(float x, float z) {
        const float y = engine::Terrain::activeTerrain()->sampleHeight({x, 0.0f, z}) + 0.05f;
        driller->transform().setPosition({x, y, z});
        driller->transform().setRotation(glm::quat(1, 0, 0, 0));
        body()->setVelocity(glm::vec3(0.0f));
        body()->setAngularVelocity(glm::vec3(0.0f));
    }
    engine::RigidBody* body() { return driller->getComponent<engine::RigidBody>(); }
    /// Runs frames until the condition holds; the seconds it took (or the limit).
    template <class F>
    double until(F done, double limit) {
        double t = 0.0;
        while (!done() && t < limit) {
            env.frames(1);
            t += 1.0 / 60.0;
        }
        return t;
    }
    /// Drives the driller's bit into a stone from just short of it; true once they touch.
    bool ram(GameObject* s) {
        const glm::vec3 at = s->transform().position();
        // The bit reaches 5.6 m ahead of the driller's middle; the stone's face is about 1.5 m before it.
        standAt(at.x, at.z - 5.6f - 2.0f);
        body()->setVelocity({0.0f, 0.0f, 2.0f});
        bool touched = false;
        until([&] { return touched = touched || s->tag != "stone" || miniObjectiveText() == "Switch the drill on to start drilling."; }, 2.0);
        return touched;
    }
    /// Drives into a stone that is already crushed and stays against it.
    void ramAgain(GameObject* s) {
        const glm::vec3 at = s->transform().position();
        standAt(at.x, at.z - 5.6f - 2.0f);
        body()->setVelocity({0.0f, 0.0f, 2.0f});
        env.frames(40);
    }
    /// Backs the driller away from what it touches.
    void backAway() {
        body()->setVelocity({0.0f, 0.0f, -3.0f});
        env.frames(30);
    }
    std::string miniObjectiveText() { return ui().miniObjective->child(0)->getComponent<engine::Text>()->text; }
    void moveTo(const std::string& place) {
        const glm::vec3 p = find(place)->transform().position();
        standAt(p.x, p.z);
    }
};
}  // namespace

// The drill's switch: on plays the head's clip and the drill's sound at the idle 0.5 volume and pitch, off
// stops both; the HUD shows the button for the other way round.
TEST(Driller, TheSwitchRunsTheClipAndTheSoundAndFlipsTheButtons) {
    Driller d;
    ASSERT_TRUE(d.shown("HUD/Canvas/DrillerBtn/DrillerOffBtn"));
    d.drill(true);
    EXPECT_TRUE(d.work->isDrillStart);
    EXPECT_TRUE(d.clip->isPlaying());
    EXPECT_TRUE(d.audio->isPlaying());
    EXPECT_FLOAT_EQ(d.audio->volume, 0.5f);
    EXPECT_FLOAT_EQ(d.audio->pitch, 0.5f);
    EXPECT_TRUE(d.shown("HUD/Canvas/DrillerBtn/DrillerOnBtn"));
    EXPECT_FALSE(d.shown("HUD/Canvas/DrillerBtn/DrillerOffBtn"));
    // The head turns and pushes out while the clip plays, and is back at rest when it stops.
    GameObject* head = d.find("Vehicles/TunnelDriller/Drill/Head");
    const glm::vec3 rest = head->transform().localPosition();
    d.env.seconds(0.25);
    EXPECT_GT(head->transform().localPosition().z - rest.z, 0.1f) << "pushed out half way through a run";
    d.drill(false);
    EXPECT_FALSE(d.work->isDrillStart);
    EXPECT_FALSE(d.clip->isPlaying());
    EXPECT_FALSE(d.audio->isPlaying());
    EXPECT_EQ(head->transform().localPosition(), rest);
    EXPECT_TRUE(d.shown("HUD/Canvas/DrillerBtn/DrillerOffBtn"));
}

// With the drill on, the first touch bites (volume and pitch 1), raises the stone's dust and marks it
// crushed; 5 s later, not at once, the stone goes, its rubble stays in the level where it lay, and the task
// bar counts it.
TEST(Driller, ACrushedStoneGoesFiveSecondsLaterLeavingItsRubbleAndATask) {
    Driller d;
    d.drill(true);
    GameObject* s = d.stone(3);
    ASSERT_TRUE(d.ram(s));
    EXPECT_EQ(s->tag, "crushedstone");
    EXPECT_TRUE(s->child(0)->activeSelf()) << "dust";
    EXPECT_FLOAT_EQ(d.audio->volume, 1.0f);
    EXPECT_FLOAT_EQ(d.audio->pitch, 1.0f);
    EXPECT_EQ(LevelManager::drillerTotalTasks, 7) << "5 stones + 1 at the set-up, then one per crushed stone";
    EXPECT_EQ(d.ui().taskBar->value(), 0.0f) << "not at once";
    const glm::vec3 rubbleAt = s->child(1)->transform().position();
    const double gone = d.until([&] { return !s->activeSelf(); }, 6.0);
    EXPECT_NEAR(gone, 5.0, 0.05);
    EXPECT_EQ(d.ui().taskBar->value(), 1.0f);
    GameObject* rubble = d.find("Rubble");
    ASSERT_TRUE(rubble) << "the rubble moved out of the stone into the world";
    EXPECT_TRUE(rubble->activeInHierarchy());
    EXPECT_LT(glm::distance(rubble->transform().position(), rubbleAt), 1e-3f);
    // It was solid until it went: the driller stood against it; now the bit goes on through where it stood.
    const float against = d.driller->transform().position().z;
    EXPECT_LT(against, s->transform().position().z - 6.5f);
    d.body()->setVelocity({0.0f, 0.0f, 3.0f});
    d.env.frames(30);
    EXPECT_GT(d.driller->transform().position().z, s->transform().position().z - 6.0f);
}

// The 5 s before a crushed stone goes are game time: paused, it stays however long the pause lasts, and
// goes 5 s of play after it was crushed.
TEST(Driller, ACrushedStoneWaitsWhileTheGameIsPaused) {
    Driller d;
    d.drill(true);
    GameObject* s = d.stone(3);
    ASSERT_TRUE(d.ram(s));
    ASSERT_EQ(s->tag, "crushedstone");
    d.env.seconds(2.0);
    auto* menu = d.find("GameManager")->getComponent<Generic_UI_Controllers>();
    menu->GamePause(true);
    d.env.seconds(10.0);
    EXPECT_TRUE(s->activeSelf()) << "still there after 12 s, 10 of them paused";
    EXPECT_EQ(d.ui().taskBar->value(), 0.0f);
    menu->GamePause(false);
    const double rest = d.until([&] { return !s->activeSelf(); }, 6.0);
    EXPECT_NEAR(2.0 + rest, 5.0, 0.1);
    EXPECT_EQ(d.ui().taskBar->value(), 1.0f);
}

// Ramming a stone with the drill off changes nothing but tells the player, at every touch.
TEST(Driller, RammingWithTheDrillOffOnlySaysToSwitchItOn) {
    Driller d;
    GameObject* s = d.stone(2);
    for (int i = 0; i < 2; ++i) {
        d.ui().MiniObjective(true, "");
        ASSERT_TRUE(d.ram(s)) << i;
        EXPECT_EQ(d.miniObjectiveText(), "Switch the drill on to start drilling.") << i;
        EXPECT_EQ(s->tag, "stone");
        EXPECT_FALSE(s->child(0)->activeSelf());
        d.backAway();
    }
    d.env.seconds(6.0);
    EXPECT_TRUE(s->activeSelf());
    EXPECT_EQ(d.ui().taskBar->value(), 0.0f);
}

// Leaving a crushed stone: with the drill on its dust goes and the drill idles again at 0.5; with the drill
// off (switched off while touching) the dust stays, and switching on again starts the sound at 0.5.
TEST(Driller, LeavingACrushedStoneWithTheDrillOnAndOff) {
    for (bool offFirst : {false, true}) {
        Driller d;
        d.drill(true);
        GameObject* s = d.stone(4);
        ASSERT_TRUE(d.ram(s));
        d.env.frames(5);
        if (offFirst) {
            d.drill(false);
            EXPECT_FALSE(d.audio->isPlaying()) << "off while touching stops the sound";
        }
        d.backAway();
        EXPECT_EQ(s->child(0)->activeSelf(), offFirst) << (offFirst ? "drill off: the dust stays" : "drill on: it goes");
        if (!offFirst) {
            EXPECT_FLOAT_EQ(d.audio->volume, 0.5f);
            EXPECT_FLOAT_EQ(d.audio->pitch, 0.5f);
        } else {
            EXPECT_FLOAT_EQ(d.audio->volume, 1.0f) << "nothing set it back while off";
            d.drill(true);
            EXPECT_TRUE(d.audio->isPlaying());
            EXPECT_FLOAT_EQ(d.audio->volume, 0.5f);
            EXPECT_FLOAT_EQ(d.audio->pitch, 0.5f);
        }
        // Touching the crushed stone again bites, but it is not crushed twice.
        d.ramAgain(s);
        EXPECT_FLOAT_EQ(d.audio->volume, 1.0f);
        d.until([&] { return !s->activeSelf(); }, 6.0);
        EXPECT_EQ(d.ui().taskBar->value(), 1.0f);
    }
}

// The tunnel's objective point: the drilling objective, and the point goes with its marker. Entering the bore
// lowers the camera and lights the work lights, leaving undoes both, every time.
TEST(Driller, TheTunnelsObjectivePointAndItsInside) {
    Driller d;
    d.moveTo(kL2 + "TunnelObjective");
    d.env.frames(2);
    EXPECT_TRUE(d.shown("HUD/Canvas/ObjectiveDialoge"));
    EXPECT_EQ(d.ui().objectiveDialogeText->text, "Drill through the stones and clear the tunnel.");
    for (engine::MapItem* m : engine::MapItem::shown()) EXPECT_NE(m->gameObject().name, "TunnelObjective");
    d.env.frames(1);
    EXPECT_FALSE(d.find(kL2 + "TunnelObjective"));
    d.play();
    CameraControler* cam = CameraControler::instance;
    const float outside = cam->cam->height;
    const std::string lights = "Vehicles/TunnelDriller/DrillerPlower/WorkLights";
    for (int i = 0; i < 2; ++i) {
        d.moveTo(kL2 + "TunnelEnter");
        d.env.frames(2);
        EXPECT_TRUE(cam->inTunnel) << i;
        EXPECT_FLOAT_EQ(cam->cam->height, 1.0f);
        EXPECT_TRUE(d.active(lights));
        d.standAt(250.0f, 370.0f);
        d.env.frames(2);
        EXPECT_FALSE(cam->inTunnel) << i;
        EXPECT_FLOAT_EQ(cam->cam->height, outside);
        EXPECT_FALSE(d.active(lights));
    }
}

// Parking with no stone drilled still completes level 2: the place goes, the bar counts one, the cash is paid.
TEST(Driller, ParkingWithNoStoneDrilledCompletesTheLevel) {
    Driller d;
    d.moveTo(kL2 + "Parking");
    d.env.frames(2);
    EXPECT_TRUE(d.shown("HUD/Canvas/GameCompleteDialoge"));
    EXPECT_EQ(d.ui().taskBar->value(), 1.0f);
    EXPECT_FALSE(d.find(kL2 + "Parking")->activeSelf());
    for (engine::MapItem* m : engine::MapItem::shown()) EXPECT_NE(m->gameObject().name, "Parking");
    EXPECT_EQ(d.env.store().getInt("cash"), 2500);
}

// In the combined level parking moves on to the tractor's stage: the stage is set up (its bar reset to 0)
// before the parking's task, so the bar ends at 1; the stones still waiting to go stop where they are.
TEST(Driller, TheCombinedLevelsParkingMovesOnToTheTractor) {
    Driller d(9);
    LevelManager::instance->ResetValues(2);
    d.play();
    d.drill(true);
    GameObject* s = d.stone(1);
    ASSERT_TRUE(d.ram(s));
    d.ui().AddTask();
    d.ui().AddTask();
    d.moveTo(kL2 + "Parking");
    d.env.frames(2);
    EXPECT_FALSE(d.shown("HUD/Canvas/GameCompleteDialoge"));
    EXPECT_EQ(d.env.store().getInt("levelno"), 3);
    EXPECT_EQ(LevelManager::instance->currentActiveLevel->name, "Level3");
    EXPECT_EQ(d.ui().taskBar->value(), 1.0f);
    EXPECT_EQ(VehicleManager::instance->activeVehicleNo, 2);
    EXPECT_FALSE(d.driller->activeSelf());
    d.play();
    d.env.seconds(6.0);
    EXPECT_TRUE(s->activeSelf()) << "the driller's routine stopped with it";
    EXPECT_EQ(s->tag, "crushedstone");
    EXPECT_EQ(d.ui().taskBar->value(), 1.0f);
}

// The combined level's next stage puts the driller's level object away; the rubble of the stones drilled
// stays on the tunnel's floor where they stood.
TEST(Driller, TheRubbleStaysWhenTheCombinedLevelMovesOn) {
    Driller d(9);
    LevelManager::instance->ResetValues(2);
    d.play();
    d.drill(true);
    GameObject* s = d.stone(1);
    ASSERT_TRUE(d.ram(s));
    d.until([&] { return !s->activeSelf(); }, 6.0);
    GameObject* rubble = d.find("Rubble");
    ASSERT_TRUE(rubble && rubble->activeInHierarchy());
    const glm::vec3 at = rubble->transform().position();
    d.moveTo(kL2 + "Parking");
    d.env.frames(2);
    ASSERT_EQ(LevelManager::instance->currentActiveLevel->name, "Level3");
    EXPECT_FALSE(d.find("LevelManager/Level2")->activeSelf());
    EXPECT_TRUE(rubble->activeInHierarchy());
    EXPECT_LT(glm::distance(rubble->transform().position(), at), 1e-3f);
}

// Water fails the level once; the water loses its tag.
TEST(Driller, WaterFailsTheLevelAndLosesItsTag) {
    Driller d;
    GameObject* pond = d.find("World/Ponds/SitePond/WaterTrigger");
    d.driller->transform().setPosition(pond->transform().position() + glm::vec3(0.0f, -0.5f, 0.0f));
    d.env.frames(2);
    EXPECT_TRUE(d.shown("HUD/Canvas/GameFailDialoge"));
    EXPECT_EQ(pond->tag, "Untagged");
}
