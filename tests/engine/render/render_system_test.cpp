#include "engine/render/render_system.hpp"

#include <gtest/gtest.h>

#include "engine/data/scene_error.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/camera_view.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "tests/support/test_env.hpp"

using testing_support::TestEnv;

namespace {
// A camera at the origin looking along +z, a map camera drawn on top when it is on, and boxes around.
const char* kScene = R"({"name": "t", "objects": [
  {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "background": "#102030"}]},
  {"name": "MapCam", "active": false, "position": [0, 100, 0], "rotation": [90, 0, 0],
   "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 50, "depth": 1}]},
  {"name": "Sun", "rotation": [90, 0, 0], "components": [{"type": "Light", "color": "#ff8000", "intensity": 2}]},
  {"name": "Near", "position": [0, 0, 5], "components": [{"type": "MeshRenderer", "mesh": "box",
    "material": {"name": "rock", "texture": "rock", "mainTextureScale": [2, 2]}}]},
  {"name": "Glass", "position": [0, 0, 8], "components": [{"type": "MeshRenderer", "mesh": "box",
    "material": {"name": "glass", "color": "#ffffff80"}}]},
  {"name": "Pond", "position": [0, 0, 20], "components": [{"type": "MeshRenderer", "mesh": "plane", "material": "water"}]},
  {"name": "Behind", "position": [0, 0, -5], "components": [{"type": "MeshRenderer", "mesh": "box"}]},
  {"name": "Off", "active": false, "position": [0, 0, 6], "components": [{"type": "MeshRenderer", "mesh": "box"}]}
]})";

std::vector<std::string> names(const std::vector<engine::MeshDraw>& ds) {
    std::vector<std::string> out;
    for (const auto& d : ds)
        for (engine::MeshRenderer* mr : engine::MeshRenderer::active())
            if (mr->mesh.get() == d.mesh && mr->transform().localToWorld() == d.model)
                out.push_back(mr->gameObject().name);
    return out;
}
}  // namespace

TEST(RenderSystem, DrawsWhatTheTopCameraSeesOpaqueFirstThenSeeThroughFarToNear) {
    TestEnv env;
    env.loadSceneJson(kScene);
    // The water is see-through by its texture; put a second glass box farther than the first.
    engine::Materials::get("water")->texture = "water";
    env.find("Pond")->transform().setLocalPosition({0, -1, 30});
    const engine::CameraSource cams = engine::activeCameraViews;
    engine::FrameDraw f = engine::RenderSystem::gather({1280, 720}, cams);
    ASSERT_EQ(f.passes.size(), 1u);
    const engine::ScenePass& p = f.passes[0];
    EXPECT_EQ(p.camera.background, (engine::Color{0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1}));
    // Behind the camera and switched off: left out.
    EXPECT_EQ(names(p.opaque), (std::vector<std::string>{"Near"}));
    EXPECT_EQ(names(p.transparent), (std::vector<std::string>{"Pond", "Glass"}));
    // The scene's light: travelling down (the sun turned 90° about x looks down), its colour times its
    // intensity.
    EXPECT_NEAR(p.light.direction.y, -1.0f, 1e-5f);
    EXPECT_EQ(p.light.color, glm::vec3(2.0f, 2.0f * 0x80 / 255.0f, 0.0f));

    // The map camera has the higher depth: while it is on, only it draws.
    env.find("MapCam")->setActive(true);
    f = engine::RenderSystem::gather({1280, 720}, cams);
    ASSERT_EQ(f.passes.size(), 1u);
    EXPECT_EQ(f.passes[0].camera.depth, 1);
    EXPECT_EQ(names(f.passes[0].opaque), (std::vector<std::string>{"Near", "Behind"}));

    // No camera: no scene, only the UI.
    env.find("MapCam")->setActive(false);
    env.find("Cam")->setActive(false);
    EXPECT_TRUE(engine::RenderSystem::gather({1280, 720}, cams).passes.empty());
    // With no light of its own the scene is lit from above.
    env.find("Sun")->setActive(false);
    EXPECT_LT(engine::RenderSystem::sceneLight().direction.y, -0.5f);
}

TEST(CameraView, ProjectsWhatIsInFrontToTheScreenWithTheScenesRightOnTheRight) {
    TestEnv env;
    env.loadSceneJson(
        R"({"name": "t", "objects": [{"name": "Cam", "position": [10, 2, 0], "rotation": [0, 90, 0],
        "components": [{"type": "Camera", "fieldOfView": 60}]}]})");
    auto* cam = env.find("Cam")->getComponent<engine::Camera>();
    const engine::CameraView v = engine::cameraViewOf(*cam, 16.0f / 9.0f);
    auto ndc = [&](glm::vec3 p) {
        const glm::vec4 c = v.proj * v.view * glm::vec4(p, 1.0f);
        return glm::vec3(c) / c.w;
    };
    // Turned to face +x: 10 m ahead is the middle of the screen, in the depth range.
    const glm::vec3 ahead = ndc({20, 2, 0});
    EXPECT_NEAR(ahead.x, 0.0f, 1e-5f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-5f);
    EXPECT_GT(ahead.z, -1.0f);
    EXPECT_LT(ahead.z, 1.0f);
    // The camera's right (its transform's right, -z here) shows on the screen's right, its up at the top.
    EXPECT_GT(ndc(glm::vec3(20, 2, 0) + env.find("Cam")->transform().right()).x, 0.05f);
    EXPECT_GT(ndc({20, 3, 0}).y, 0.05f);
    // 60° up and down: the top of the view at 10 m is tan 30° · 10 m above the middle.
    EXPECT_NEAR(ndc({20, 2 + 10 * std::tan(glm::radians(30.0f)), 0}).y, 1.0f, 1e-4f);
    // Behind the camera is clipped away.
    const glm::vec4 behind = v.proj * v.view * glm::vec4(0, 2, 0, 1);
    EXPECT_LT(behind.w, 0.0f);
}

TEST(Material, ASceneFileSetsUpASharedMaterialAndABadSettingChangesNothing) {
    TestEnv env;
    env.loadSceneJson(R"({"name": "t", "objects": [
      {"name": "A", "components": [{"type": "MeshRenderer", "mesh": "box",
        "material": {"name": "water", "texture": "water", "color": "#2060a0c0", "mainTextureScale": [8, 8]}}]},
      {"name": "B", "components": [{"type": "MeshRenderer", "mesh": "plane", "material": "water"}]}]})");
    auto water = engine::Materials::get("water");
    EXPECT_EQ(env.find("A")->getComponent<engine::MeshRenderer>()->material, water);
    EXPECT_EQ(env.find("B")->getComponent<engine::MeshRenderer>()->material, water);
    EXPECT_EQ(water->texture, "water");
    EXPECT_EQ(water->mainTextureScale, glm::vec2(8, 8));
    // Game code moves the offset; every renderer of the material sees it.
    water->mainTextureOffset = {0.25f, 0};
    EXPECT_EQ(env.find("B")->getComponent<engine::MeshRenderer>()->material->mainTextureOffset.x, 0.25f);

    try {
        env.loadSceneJson(R"({"name": "t", "objects": [{"name": "C", "components": [{"type": "MeshRenderer",
          "mesh": "box", "material": {"name": "water", "texture": "rock", "shininess": 3}}]}]})");
        ADD_FAILURE() << "an unknown material setting loaded";
    } catch (const engine::SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("shininess"), std::string::npos) << e.what();
    }
    EXPECT_EQ(water->texture, "water");
}

TEST(ParticleSystem, PlaysWhileItsObjectIsActiveAndRepeatsWithTheSameSeed) {
    TestEnv env;
    env.loadSceneJson(R"({"name": "t", "objects": [
      {"name": "Sand", "position": [0, 5, 0], "rotation": [90, 0, 0], "components": [{"type": "ParticleSystem",
        "emissionRate": 100, "burst": 10, "lifetime": 1, "startSpeed": 2, "spread": 5, "gravity": [0, -9.81, 0],
        "maxParticles": 60, "seed": 7}]},
      {"name": "Blast", "active": false, "components": [{"type": "ParticleSystem", "loop": false, "duration": 0.5,
        "emissionRate": 0, "burst": 40, "lifetime": 2, "startSpeed": 10, "spread": 180}]}]})");
    auto* sand = env.find("Sand")->getComponent<engine::ParticleSystem>();
    // Playing from the start with its burst; turned 90° about x, forward is down: the sand pours down.
    EXPECT_TRUE(sand->isPlaying());
    EXPECT_EQ(sand->particles().size(), 10u);
    for (int i = 0; i < 30; ++i)
        sand->simulate(0.02f);
    EXPECT_EQ(sand->particles().size(), 60u) << "held at its most";
    for (const auto& p : sand->particles()) {
        EXPECT_LT(p.velocity.y, 0.0f);
        EXPECT_LT(p.position.y, 5.0f);
        EXPECT_LT(std::abs(p.position.x), 0.5f);
    }
    const auto first = sand->particles().front().position;

    // Switched off, it shows nothing; switched on again, it plays the same way.
    env.find("Sand")->setActive(false);
    EXPECT_TRUE(sand->particles().empty());
    EXPECT_TRUE(engine::ParticleSystem::active().empty());
    env.find("Sand")->setActive(true);
    for (int i = 0; i < 30; ++i)
        sand->simulate(0.02f);
    EXPECT_EQ(sand->particles().front().position, first);

    // Stopped, the sand in the air falls out of its life; nothing new comes.
    sand->stop();
    sand->simulate(0.5f);
    sand->simulate(0.6f);
    EXPECT_TRUE(sand->particles().empty());

    // A one-off blast: its burst, then no more after its duration, and it fades.
    env.find("Blast")->setActive(true);
    auto* blast = env.find("Blast")->getComponent<engine::ParticleSystem>();
    EXPECT_EQ(blast->particles().size(), 40u);
    blast->simulate(0.6f);
    EXPECT_FALSE(blast->isPlaying());
    EXPECT_EQ(blast->particles().size(), 40u);
    EXPECT_EQ(blast->colorAt(1.0f).a, 0.0f);
    EXPECT_EQ(blast->sizeAt(0.0f), blast->startSize);
}

TEST(RenderSystem, MovesEffectsOnByGameTimeWhenItDrawsAndReadsFramesBack) {
    TestEnv env;
    env.loadSceneJson(R"({"name": "t", "objects": [
      {"name": "Cam", "components": [{"type": "Camera"}]},
      {"name": "Dust", "position": [0, 0, 10], "components": [{"type": "ParticleSystem", "emissionRate": 60}]}]})");
    auto* dust = env.find("Dust")->getComponent<engine::ParticleSystem>();
    // Headless: nothing draws, so nothing moves the effect on.
    env.frames(30);
    EXPECT_TRUE(dust->particles().empty());

    auto renderer = std::make_unique<engine::NullRenderer>(glm::ivec2(640, 360));
    engine::NullRenderer* r = renderer.get();
    engine::RenderSystem render(std::move(renderer));
    env.engine().addSystem(&render);
    env.frames(30);
    EXPECT_EQ(r->frames(), 30);
    EXPECT_NEAR(static_cast<double>(dust->particles().size()), 30.0, 1.0);
    // Game time stopped: the effect stands still.
    env.engine().setTimeScale(0);
    const auto n = dust->particles().size();
    const auto at = dust->particles().back().position;
    env.frames(10);
    EXPECT_EQ(dust->particles().size(), n);
    EXPECT_EQ(dust->particles().back().position, at);
    // The null renderer has nothing to read back.
    render.captureNextFrame();
    env.frames(1);
    EXPECT_FALSE(render.takeCapture());
    env.engine().removeSystem(&render);
}

// What shows smaller than a pixel or two is not drawn, and what spans fewer than a few texels of the
// shadows' picture casts nothing: a pebble far off is left out, the same pebble near by and a rock far off
// are drawn; of the three only the rock casts a shadow (the pebble is too small for the picture anywhere).
TEST(RenderSystem, LeavesOutWhatIsTooSmallToShowAndCastsOnlyWhatTheShadowsCanHold) {
    TestEnv env;
    env.loadSceneJson(R"({"name": "t", "objects": [
      {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "shadowDistance": 60}]},
      {"name": "Sun", "rotation": [60, 0, 0], "components": [{"type": "Light"}]},
      {"name": "FarPebble", "position": [0, 0, 50], "scale": [0.02, 0.02, 0.02],
       "components": [{"type": "MeshRenderer", "mesh": "box"}]},
      {"name": "NearPebble", "position": [0, 0, 2], "scale": [0.02, 0.02, 0.02],
       "components": [{"type": "MeshRenderer", "mesh": "box"}]},
      {"name": "FarRock", "position": [0, 0, 50], "scale": [0.3, 0.3, 0.3],
       "components": [{"type": "MeshRenderer", "mesh": "box"}]}
    ]})");
    const engine::FrameDraw f = engine::RenderSystem::gather({1280, 720}, engine::activeCameraViews);
    ASSERT_EQ(f.passes.size(), 1u);
    const engine::ScenePass& p = f.passes[0];
    EXPECT_EQ(names(p.opaque), (std::vector<std::string>{"NearPebble", "FarRock"}));
    ASSERT_TRUE(p.shadow);
    EXPECT_EQ(names(p.shadow->casters), (std::vector<std::string>{"FarRock"}));
}
