#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/core/vehicle_manager.hpp"
#include "game/core/event_manager.hpp"
#include "game/ingame/camera_controler.hpp"
#include "tests/game/ingame/level_fixture.hpp"

using testing_support::LevelScene;

namespace {
struct View {
    int view;
    float distance, height;
    const char* target;  // the follow target's path, nullptr: not checked
    bool follow, orbit;
};

void expectView(const View& v, const std::string& what) {
    CameraControler& c = *CameraControler::instance;
    EXPECT_EQ(c.view(), v.view) << what;
    EXPECT_FLOAT_EQ(c.cam->distance, v.distance) << what;
    EXPECT_FLOAT_EQ(c.cam->height, v.height) << what;
    if (v.target) {
        ASSERT_TRUE(c.cam->target) << what;
        EXPECT_EQ(c.cam->target->path(), v.target) << what;
    }
    EXPECT_EQ(c.cam->enabled(), v.follow) << what;
    EXPECT_EQ(c.orbitCam->enabled(), v.orbit) << what;
}

const char* kChase = "Vehicles/DumperTruck/CameraPoints/ChaseAnchor";
const char* kClose = "Vehicles/DumperTruck/CameraPoints/CloseAnchor";
}  // namespace

TEST(CameraControler, TheCameraButtonCyclesCloseFreeAndChase) {
    LevelScene s(4);  // the dumper truck
    CameraControler& c = *CameraControler::instance;
    expectView({0, 10, 5, kChase, true, false}, "start");
    EXPECT_EQ(c.orbitCam->TargetLookAt->path(), kChase);
    const View presses[] = {{1, 1, 0.1f, kClose, true, false},
                            {2, 10, 5, kClose, false, true},  // the follow target stays as it was
                            {0, 10, 5, kChase, true, false}};
    for (int i = 0; i < 3; ++i) {
        c.ChangeCamera();
        expectView(presses[i], "press " + std::to_string(i + 1));
    }
    // The hub's camera setting picks a view; anything above 2 is the free view.
    EventManager::CameraSettingEvent.raise(5);
    expectView({2, 10, 5, kChase, false, true}, "CameraPos(5)");
    // A new vehicle goes back to its chase view but keeps the button's place in the cycle.
    c.ChangeCamera();  // count 1
    EventManager::VehicleChangeEvent.raise(4);
    expectView({0, 10, 5, "Vehicles/Excavator/CameraPoints/ChaseAnchor", true, false}, "vehicle change");
    c.ChangeCamera();
    EXPECT_EQ(c.view(), 2);
}

TEST(CameraControler, TheEngineersCarSitsCloserAndLogsNothing) {
    LevelScene s(10);  // vehicle 0
    CameraControler& c = *CameraControler::instance;
    expectView({0, 6, 2.5f, "Vehicles/EngineerCar/CameraPoints/ChaseAnchor", true, false}, "chase");
    engine::Log::clear();
    c.CameraPos(1);
    expectView({1, 1, 0.1f, "Vehicles/EngineerCar/CameraPoints/CloseAnchor", true, false}, "close");
    c.CameraPos(2);
    expectView({2, 6, 2.5f, nullptr, false, true}, "free");
    EXPECT_TRUE(engine::Log::recent().empty());
    EventManager::VehicleChangeEvent.raise(3);
    EXPECT_NE(std::find(engine::Log::recent().begin(), engine::Log::recent().end(), "cam MainCamera"),
              engine::Log::recent().end());
}

TEST(CameraControler, TunnelsLowerTheCameraAndSkipTheFreeView) {
    LevelScene s(4);
    CameraControler& c = *CameraControler::instance;
    // In view 0: the tunnel lowers the camera to 1, leaving brings back 5.
    c.SetTunnelCamera(true);
    expectView({0, 10, 1, kChase, true, false}, "entered");
    c.SetTunnelCamera(false);
    expectView({0, 10, 5, kChase, true, false}, "left");

    c.ChangeCamera();  // count 1: close view
    c.SetTunnelCamera(true);
    c.ChangeCamera();  // count 2: skipped, nothing changes
    expectView({1, 1, 1, kClose, true, false}, "free view skipped");
    EXPECT_EQ(c.count, 2);
    c.ChangeCamera();  // view 0, at the tunnel's working height
    expectView({0, 10, 1.5f, kChase, true, false}, "chase in the tunnel");
    c.SetTunnelCamera(false);
    EXPECT_FLOAT_EQ(c.cam->height, 0.1f) << "leaving restores the height saved on entry, whatever came between";
}

TEST(CameraControler, OnFootTheCameraFollowsThePlayer) {
    LevelScene s(4);
    CameraControler& c = *CameraControler::instance;
    c.CameraPos(2);
    EventManager::SwitchTpsAndVehicleControlsEvent.raise(false);
    expectView({2, 4, 1.5f, "Player/CameraTarget", true, false}, "on foot");
    EXPECT_TRUE(c.onFoot());
    EventManager::SwitchTpsAndVehicleControlsEvent.raise(true);
    expectView({0, 10, 5, kChase, true, false}, "back in");
    EXPECT_FALSE(c.onFoot());
}

// Every vehicle carries what the camera switcher and the minimap need: a camera-anchor holder (child 0)
// with two anchors, and a "VMapPoint" with its marker, hidden until the vehicle becomes the target.
TEST(CameraControler, EveryVehicleHasItsAnchorsAndMapPoint) {
    LevelScene s(4);
    engine::GameObject* vehicles = s.find("Vehicles");
    for (size_t i = 0; i < vehicles->childCount(); ++i) {
        engine::GameObject* v = vehicles->child(i);
        ASSERT_TRUE(v->child(0)) << v->name;
        EXPECT_GE(v->child(0)->childCount(), 2u) << v->name;
        engine::GameObject* point = v->findChild("VMapPoint");
        ASSERT_TRUE(point && point->child(0)) << v->name;
    }
    engine::GameObject* player = s.find("Player");
    ASSERT_TRUE(player->child(2));
    ASSERT_TRUE(player->findChild("VMapPoint") && player->findChild("VMapPoint")->child(0));
}

namespace {
/// The box about a mesh's vertices, in its object's own space.
struct Bounds {
    glm::vec3 lo{1e9f}, hi{-1e9f};
    bool holds(const glm::vec3& p, float margin) const {
        return glm::all(glm::greaterThan(p, lo - margin)) && glm::all(glm::lessThan(p, hi + margin));
    }
};
Bounds boundsOf(const engine::Mesh& m) {
    Bounds b;
    for (const auto& v : m.vertices) {
        b.lo = glm::min(b.lo, v.position);
        b.hi = glm::max(b.hi, v.position);
    }
    return b;
}
/// The drawn part of `vehicle` that holds a world point, or nullptr.
const engine::MeshRenderer* partAt(const engine::GameObject& vehicle, const glm::vec3& p, float margin) {
    std::vector<engine::MeshRenderer*> parts;
    const_cast<engine::GameObject&>(vehicle).getComponentsInChildren(parts);
    for (const engine::MeshRenderer* r : parts) {
        if (!r->isActiveAndEnabled() || !r->mesh) continue;
        const glm::vec3 local = r->gameObject().transform().worldToLocal() * glm::vec4(p, 1.0f);
        if (boundsOf(*r->mesh).holds(local, margin)) return r;
    }
    return nullptr;
}
}  // namespace

// The close view of every vehicle sits outside its body (over the bonnet or before the cab), looks the
// way the vehicle faces, and sees the road ahead through nothing of its own.
TEST(CameraControler, TheCloseViewSitsClearOfTheBodyAndSeesTheRoad) {
    for (int vehicle = 0; vehicle < 5; ++vehicle) {
        testing_support::TestEnv env;
        env.store().setInt("levelno", 31);
        env.store().setInt("vehicle", vehicle);
        env.loadScene(testing_support::LevelScene::kBuildIndex);
        env.frames(1);
        CameraControler::instance->CameraPos(1);
        env.frames(90);
        const engine::GameObject& v = *VehicleManager::instance->currentVehicle;
        const engine::Camera* cam = engine::Camera::main();
        ASSERT_TRUE(cam);
        const glm::vec3 eye = cam->transform().position(), ahead = cam->transform().forward();
        const engine::MeshRenderer* in = partAt(v, eye, 0.08f);
        EXPECT_FALSE(in) << v.name << ": the camera is inside " << (in ? in->gameObject().path() : "");
        EXPECT_GT(glm::dot(ahead, v.transform().forward()), 0.95f) << v.name;
        for (float d = 0.25f; d < 8.0f; d += 0.25f) {
            const engine::MeshRenderer* hit = partAt(v, eye + ahead * d, 0.0f);
            EXPECT_FALSE(hit) << v.name << ": " << d << " m ahead the view meets " << hit->gameObject().path();
            if (hit) break;
        }
        engine::RaycastHit ground;
        ASSERT_TRUE(engine::Physics::raycast(eye, ahead, ground, 80.0f)) << v.name << " sees no road ahead";
        EXPECT_EQ(ground.gameObject()->name, "Terrain") << v.name << " sees " << ground.gameObject()->path();
    }
}

// On foot at the blasting site, his back to the rocks on the open sides of the site (the bomb's side among
// them), the camera never ends in a rock nor in him, and still sees him: it rises over the rocks where there
// is no room behind him, and swings to his side where they lean in over his head.
TEST(CameraControler, AtTheRocksTheCameraStaysOutOfThem) {
    LevelScene s(1);
    s.play();
    s.env.seconds(1.0);  // out beside the car
    engine::GameObject* player = s.find("Player");
    engine::GameObject* head = s.find("Player/CameraTarget");
    const glm::vec3 rocks = s.find("LevelManager/Level1/Rocks")->transform().position();
    for (int bearing = 0; bearing <= 180; bearing += 45) {
        // From 9 m out on this bearing, walked into the rocks, then turned about.
        const float a = glm::radians(static_cast<float>(bearing));
        const glm::vec3 out(std::sin(a), 0.0f, std::cos(a));
        glm::vec3 at = rocks + out * 9.0f;
        at.y = rocks.y + 0.5f;
        player->transform().setPosition(at);
        player->transform().setEulerAngles({0.0f, static_cast<float>(bearing) + 180.0f, 0.0f});
        CameraControler::instance->cam->snap();
        s.env.frames(2);  // the camera behind him: up on the stick walks him at the rocks
        engine::Input::setAxis("Vertical", 1.0f);
        s.env.seconds(4.0);
        engine::Input::setAxis("Vertical", 0.0f);
        s.env.seconds(0.5);
        player->transform().setEulerAngles({0.0f, static_cast<float>(bearing), 0.0f});
        s.env.seconds(2.0);
        const glm::vec3 eye = engine::Camera::main()->transform().position();
        const std::string where = "bearing " + std::to_string(bearing) + ", camera at " + std::to_string(eye.x) +
                                  ", " + std::to_string(eye.y) + ", " + std::to_string(eye.z);
        ASSERT_LT(glm::distance(glm::vec2(player->transform().position().x, player->transform().position().z),
                                glm::vec2(rocks.x, rocks.z)), 7.0f) << where << ": he did not reach the rocks";
        engine::RaycastHit hit;
        EXPECT_FALSE(engine::Physics::sphereCast(eye, 0.25f, {0, 1, 0}, hit, 1e-3f))
            << where << " is in " << hit.gameObject()->path();
        const glm::vec3 d = head->transform().position() - eye;
        const bool blocked = engine::Physics::raycast(eye, d, hit, glm::length(d)) && hit.gameObject() != player;
        EXPECT_FALSE(blocked) << where << ": " << (blocked ? hit.gameObject()->path() : "") << " hides him";
    }
}

namespace {
/// The first drawn part of `vehicle` on the straight line from `eye` to `to` that is not under `except`.
const engine::MeshRenderer* inTheWay(const engine::GameObject& vehicle, const glm::vec3& eye, const glm::vec3& to,
                                     const engine::GameObject* except) {
    const float far = glm::distance(eye, to);
    for (float d = 0.5f; d < far - 0.5f; d += 0.1f) {
        const engine::MeshRenderer* hit = partAt(vehicle, eye + (to - eye) * (d / far), 0.0f);
        if (hit && &hit->gameObject() != except && !hit->gameObject().isChildOf(except)) return hit;
    }
    return nullptr;
}
}  // namespace

// The tool panel brings the tool view: the excavator's bucket, down at the ground in front where the stones
// lie, is in sight past the cab; the camera button stays on the panel and cycles close, free (round the
// tool's point) and back to the tool view; without the panel the chase view is back.
TEST(CameraControler, TheToolPanelShowsTheToolAtWork) {
    LevelScene s(5);
    s.play();
    CameraControler& c = *CameraControler::instance;
    const std::string arm = "Vehicles/Excavator/Model/Turntable/Upper/BoomMount/BigArm";
    // Reaching for a stone: the big arm low, the small arm out, the bucket open to the ground.
    s.find(arm)->transform().setLocalEulerAngles({0, 0, 10});
    s.find(arm + "/SmallArm")->transform().setLocalEulerAngles({0, 0, 60});
    s.find(arm + "/SmallArm/Bucket")->transform().setLocalEulerAngles({0, 0, 40});
    EventManager::SwitchToolControlsEvent.raise(true);
    EventManager::ShowHelpScreenEvent.raise(false);
    s.env.seconds(2.0);
    const char* kTool = "Vehicles/Excavator/Model/Turntable/Upper/ToolView";
    expectView({3, 11, 7.5f, kTool, true, false}, "tool view");
    const engine::GameObject& excavator = *s.find("Vehicles/Excavator");
    const engine::GameObject* bucket = s.find(arm + "/SmallArm/Bucket");
    const glm::vec3 eye = engine::Camera::main()->transform().position();
    const engine::MeshRenderer* hides = inTheWay(excavator, eye, bucket->transform().position(), s.find(arm));
    EXPECT_FALSE(hides) << "the bucket is hidden by " << hides->gameObject().path();

    EXPECT_TRUE(s.shown("HUD/Canvas/VehicleToolControls/ExcavatorTools/CameraBtn"));
    const View presses[] = {{1, 1, 0.1f, "Vehicles/Excavator/CameraPoints/CloseAnchor", true, false},
                            {2, 11, 7.5f, nullptr, false, true},
                            {3, 11, 7.5f, kTool, true, false}};
    for (int i = 0; i < 3; ++i) {
        c.ChangeCamera();
        expectView(presses[i], "press " + std::to_string(i + 1));
        if (i == 1) {
            EXPECT_EQ(c.orbitCam->TargetLookAt->path(), kTool);
        }
    }
    EventManager::SwitchToolControlsEvent.raise(false);
    expectView({0, 10, 5, "Vehicles/Excavator/CameraPoints/ChaseAnchor", true, false}, "driving again");
    EXPECT_EQ(c.orbitCam->TargetLookAt->path(), "Vehicles/Excavator/CameraPoints/ChaseAnchor");

    // The panels swapped without the hub's switch, as the combined level's dumping stage does: the view
    // follows what is on screen.
    EventManager::SwitchToolControlsEvent.raise(true);
    s.ui().VehicleToolControls->setActive(false);
    s.ui().VehicleControls->setActive(true);
    s.env.frames(1);
    expectView({0, 10, 5, "Vehicles/Excavator/CameraPoints/ChaseAnchor", true, false}, "panels swapped");
}

// The dumper truck's tool view looks at its body from the side it tips to, past the cab.
TEST(CameraControler, TheDumperTrucksToolViewSeesItsBody) {
    LevelScene s(6);
    s.play();
    EventManager::SwitchToolControlsEvent.raise(true);
    EventManager::ShowHelpScreenEvent.raise(false);
    s.env.seconds(2.0);
    expectView({3, 11, 7.5f, "Vehicles/DumperTruck/Model/ToolView", true, false}, "tool view");
    const engine::GameObject& truck = *s.find("Vehicles/DumperTruck");
    const engine::GameObject* body = s.find("Vehicles/DumperTruck/Model/Tipper/DumperBack");
    const glm::vec3 eye = engine::Camera::main()->transform().position();
    const glm::vec3 middle = body->transform().transformPoint({0.0f, 0.5f, -2.4f});
    const engine::MeshRenderer* hides = inTheWay(truck, eye, middle, body);
    EXPECT_FALSE(hides) << "the body is hidden by " << hides->gameObject().path();
}
