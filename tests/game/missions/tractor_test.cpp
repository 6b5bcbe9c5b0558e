// The tractor's plowing in the real level scene: the blade that shoves the loose stones, the collection area
// that counts them, the parking place it brings up, the plow's working part, its dust and the tunnel camera;
// the combined level's and the accident level's ways on; water.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/packages/minimap.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/terrain/terrain.hpp"
#include "game/core/event_catalog.hpp"
#include "game/core/level_manager.hpp"
#include "game/core/vehicle_manager.hpp"
#include "game/ingame/camera_controler.hpp"
#include "game/ingame/game_controller.hpp"
#include "tests/game/ingame/level_fixture.hpp"

using engine::GameObject;
using testing_support::LevelScene;

namespace {
struct Plowing : LevelScene {
    std::string base;
    GameObject* tractor;

    explicit Plowing(int level = 3) : LevelScene(level), base("LevelManager/Level" + std::to_string(level) + "/") {
        play();
        tractor = find("Vehicles/Tractor");
    }
    GameObject* stone(int n) { return find(base + "PlowStones/Stone" + std::to_string(n)); }
    GameObject* area() { return find(base + "CollectionArea"); }
    bool active(const std::string& path) {
        GameObject* o = find(path);
        return o && o->activeInHierarchy();
    }
    static float ground(float x, float z) { return engine::Terrain::activeTerrain()->sampleHeight({x, 0.0f, z}); }
    /// Puts a body down on the ground at (x, z), still, facing +z.
    static void place(GameObject* o, float x, float z, float lift) {
        o->transform().setPosition({x, ground(x, z) + lift, z});
        o->transform().setRotation(glm::quat(1, 0, 0, 0));
        auto* rb = o->getComponent<engine::RigidBody>();
        rb->setVelocity(glm::vec3(0.0f));
        rb->setAngularVelocity(glm::vec3(0.0f));
    }
    /// A stone pushed into the collection area (k spreads them out), or out of it to the west.
    void putIn(GameObject* s, int k = 0) {
        const glm::vec3 c = areaAt;
        place(s, c.x - 4.0f + 2.0f * static_cast<float>(k % 5), c.z - 2.0f + 2.5f * static_cast<float>(k / 5), 0.5f);
        env.frames(3);
    }
    void putOut(GameObject* s) {
        place(s, areaAt.x - 14.0f, areaAt.z, 0.5f);
        env.frames(3);
    }
    void driveOnto(const std::string& place) {
        const glm::vec3 p = find(place)->transform().position();
        Plowing::place(tractor, p.x, p.z, 0.05f);
        env.frames(3);
    }
    std::string miniObjectiveText() { return ui().miniObjective->child(0)->getComponent<engine::Text>()->text; }
    int markers(const std::string& name) {
        int n = 0;
        for (engine::MapItem* m : engine::MapItem::shown()) n += m->gameObject().name == name;
        return n;
    }
    glm::vec3 areaAt{0.0f};
};
}  // namespace

// Level 3: the parking place stays off until the last stone, so the tractor cannot park first. Each stone in
// counts; the tenth sends the tractor to park, brings the parking place up and removes the area and its
// marker; parking ends the level with an eleventh step that the task bar, full at 10, holds at 10.
TEST(Plowing, TheTenthStoneBringsUpTheParkingAndParkingEndsTheLevel) {
    Plowing p;
    ASSERT_EQ(LevelManager::plowTotalTasks, 10);
    ASSERT_EQ(p.ui().taskBar->maxValue(), 10.0f);
    p.areaAt = p.area()->transform().position();
    const std::string parking = p.base + "TractorParking";
    EXPECT_FALSE(p.active(parking));
    p.driveOnto(parking);
    EXPECT_FALSE(p.shown("HUD/Canvas/GameCompleteDialoge")) << "no parking before the stones";
    EXPECT_EQ(p.ui().taskBar->value(), 0.0f);
    Plowing::place(p.tractor, 226.0f, 322.0f, 0.05f);
    p.env.frames(3);
    for (int i = 1; i <= 9; ++i) p.putIn(p.stone(i), i - 1);
    EXPECT_EQ(LevelManager::plowedStoneCount, 9);
    EXPECT_EQ(p.ui().taskBar->value(), 9.0f);
    EXPECT_FALSE(p.active(parking)) << "still off with one stone to go";
    EXPECT_TRUE(p.area());
    p.putIn(p.stone(10), 9);
    EXPECT_EQ(LevelManager::plowedStoneCount, 10);
    EXPECT_EQ(p.miniObjectiveText(), "Good job! Now park the tractor.");
    EXPECT_TRUE(p.active(parking));
    EXPECT_FALSE(p.area()) << "the area is gone";
    EXPECT_EQ(p.markers("CollectionArea"), 0);
    EXPECT_EQ(p.markers("TractorParking"), 1);
    Plowing::place(p.tractor, 226.0f, 322.0f, 0.05f);  // off the parking place: it counts coming in
    p.env.frames(3);
    p.driveOnto(parking);
    EXPECT_TRUE(p.shown("HUD/Canvas/GameCompleteDialoge"));
    EXPECT_EQ(p.ui().taskBar->value(), 10.0f) << "the eleventh step stays at the bar's maximum";
    EXPECT_TRUE(p.active(parking)) << "the parking place stays";
    EXPECT_EQ(p.markers("TractorParking"), 0);
    EXPECT_EQ(p.env.store().getInt("cash"), 2500);
}

// A stone pushed out of the area and back in counts once.
TEST(Plowing, AStonePushedOutAndBackInCountsOnce) {
    Plowing p;
    p.areaAt = p.area()->transform().position();
    GameObject* s = p.stone(5);
    p.putIn(s);
    EXPECT_EQ(LevelManager::plowedStoneCount, 1);
    EXPECT_EQ(s->tag, "Untagged");
    p.putOut(s);
    p.putIn(s);
    EXPECT_EQ(LevelManager::plowedStoneCount, 1);
    EXPECT_EQ(p.ui().taskBar->value(), 1.0f);
}

// The blade is solid: driving into a loose stone shoves it along in front of the tractor, which raises the
// plow's dust.
TEST(Plowing, TheBladeShovesALooseStoneAndRaisesDust) {
    Plowing p;
    GameObject* s = p.stone(10);
    const glm::vec3 at = s->transform().position();
    Plowing::place(p.tractor, at.x, at.z - 6.0f, 0.05f);
    EXPECT_FALSE(p.active("Vehicles/Tractor/PlowDust"));
    GameController::gameControllers->RacePressed();
    p.env.seconds(3.0);
    GameController::gameControllers->RaceRelease();
    const glm::vec3 now = s->transform().position();
    EXPECT_GT(now.z - at.z, 3.0f) << "pushed forward";
    EXPECT_LT(std::abs(now.x - p.tractor->transform().position().x), 1.3f) << "still in front of the blade";
    EXPECT_GT(now.z, p.tractor->transform().position().z) << "ahead of the tractor, not run over";
    EXPECT_TRUE(p.active("Vehicles/Tractor/PlowDust"));
}

// The plow's working part: shown on the plowing site's ground and in the tunnel, hidden on leaving the tunnel
// (and not by leaving the site); the tunnel lowers the camera, leaving it puts it back.
TEST(Plowing, TheWorkingPartAndTheTunnelCamera) {
    Plowing p;
    const std::string part = "Vehicles/Tractor/Plow/WorkingPart";
    CameraControler* cam = CameraControler::instance;
    const float outside = cam->cam->height;
    EXPECT_FALSE(p.active(part));
    p.driveOnto(p.base + "PlowerActivate");
    EXPECT_TRUE(p.active(part));
    Plowing::place(p.tractor, 226.0f, 322.0f, 0.05f);
    p.env.frames(3);
    EXPECT_TRUE(p.active(part)) << "nothing hides it after the site";
    p.driveOnto(p.base + "TunnelEnter");
    EXPECT_TRUE(cam->inTunnel);
    EXPECT_FLOAT_EQ(cam->cam->height, 1.0f);
    Plowing::place(p.tractor, 226.0f, 322.0f, 0.05f);
    p.env.frames(3);
    EXPECT_FALSE(p.active(part));
    EXPECT_FALSE(cam->inTunnel);
    EXPECT_FLOAT_EQ(cam->cam->height, outside);
}

// The combined level's tractor stage: parking with every stone in moves on to the excavator's stage, and then
// adds its step to the (hidden) bar, just reset to 0.
TEST(Plowing, TheCombinedLevelsParkingMovesOnToTheExcavator) {
    Plowing p(9);
    LevelManager::instance->ResetValues(3);
    p.base = "LevelManager/Level3/";
    p.play();
    p.areaAt = p.area()->transform().position();
    for (int i = 1; i <= 10; ++i) p.putIn(p.stone(i), i - 1);
    p.driveOnto(p.base + "TractorParking");
    EXPECT_FALSE(p.shown("HUD/Canvas/GameCompleteDialoge"));
    EXPECT_EQ(p.env.store().getInt("levelno"), 5);
    EXPECT_EQ(LevelManager::instance->currentActiveLevel->name, "Level5");
    EXPECT_EQ(p.ui().taskBar->value(), 1.0f);
    EXPECT_EQ(VehicleManager::instance->activeVehicleNo, 4);
    // The stones stay in the area where they were pushed, though the tractor's level object is put away.
    EXPECT_FALSE(p.find("LevelManager/Level3")->activeSelf());
    int inArea = 0;
    for (GameObject* root : p.env.engine().activeScene().roots())
        if (root->name.rfind("Stone", 0) == 0 && root->activeInHierarchy() &&
            glm::distance(glm::vec2(root->transform().position().x, root->transform().position().z),
                          glm::vec2(p.areaAt.x, p.areaAt.z)) < 7.0f)
            ++inArea;
    EXPECT_EQ(inArea, 10);
}

// The accident level: parking after the stones, with the dumper's task still to do, hands over to the dumper
// truck and brings up its parking place at the accident site.
TEST(Plowing, TheAccidentLevelsParkingHandsOverToTheDumper) {
    Plowing p(7);
    ASSERT_EQ(LevelManager::plowTotalTasks, 7);
    ASSERT_EQ(LevelManager::totalTasks, 8);
    LevelManager::plowedStoneCount = 7;
    GameObject* level = LevelManager::instance->currentActiveLevel.get();
    level->child(0)->setActive(true);
    p.driveOnto(p.base + level->child(0)->name);
    EXPECT_EQ(p.miniObjectiveText(), "Now bring the dumper truck to the accident site.");
    EXPECT_EQ(VehicleManager::instance->activeVehicleNo, 3);
    EXPECT_TRUE(level->child(1)->activeInHierarchy());
    EXPECT_FALSE(p.shown("HUD/Canvas/GameCompleteDialoge"));
    EXPECT_EQ(p.ui().taskBar->value(), 1.0f);
}

// Water fails the level at every entry (the outcome takes the first); the water keeps its tag.
TEST(Plowing, WaterFailsAtEveryEntry) {
    Plowing p;
    GameObject* pond = p.find("World/Ponds/SitePond/WaterTrigger");
    traceAllEvents(true);
    takeEventTrace();
    for (int i = 0; i < 2; ++i) {
        p.tractor->transform().setPosition(pond->transform().position() + glm::vec3(0.0f, -0.5f, 0.0f));
        p.env.frames(2);
        // The level's end stops time; start it again to drive out and in.
        engine::Time::setTimeScale(1.0f);
        Plowing::place(p.tractor, 226.0f, 322.0f, 0.05f);
        p.env.frames(2);
    }
    int fails = 0;
    for (const auto& e : takeEventTrace())
        if (e["event"] == "GameFailEvent") fails += e.value("count", 1);
    traceAllEvents(false);
    EXPECT_EQ(fails, 2);
    EXPECT_TRUE(p.shown("HUD/Canvas/GameFailDialoge"));
    EXPECT_EQ(pond->tag, "water");
}
