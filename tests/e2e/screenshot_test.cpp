// The game drawn in a real window under a virtual X server (Mesa's software OpenGL), read back from the
// PNG the program writes, and compared with what the scene says should be on the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/application.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sky.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/font.hpp"
#include "engine/packages/minimap.hpp"
#include "engine/render/camera_view.hpp"
#include "engine/render/ui_view.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "tests/support/png.hpp"
#include "tests/support/screen_check.hpp"
#include "tests/support/test_env.hpp"
#include "tests/support/window_run.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1280, kHeight = 720, kFrames = 30;

struct Shot {
    ProgramRun run;
    std::optional<Picture> picture;
};

Shot shoot(const fs::path& dir, const std::vector<std::string>& gameArgs) {
    Shot s;
    const fs::path file = dir / "shot.png";
    std::vector<std::string> args = {"--screenshot", file.string(), "--size",
                                     std::to_string(kWidth) + "x" + std::to_string(kHeight)};
    args.insert(args.end(), gameArgs.begin(), gameArgs.end());
    fs::create_directories(dir);
    fs::remove(file);
    s.run = runInWindow(args, dir, {}, kWidth, kHeight);
    if (s.run.status == 0) s.picture = readPng(file);
    return s;
}

Shot shootScene(const fs::path& dir, int scene, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--assets", DELVECRAFT_TEST_ASSETS, "--scene", std::to_string(scene),
                                     "--frames", std::to_string(kFrames)};
    args.insert(args.end(), extra.begin(), extra.end());
    return shoot(dir, args);
}

/// The same scene in-process, moved on by the same frames, with the canvases on the picture's screen.
void sameFrames(TestEnv& env, int scene) {
    engine::Canvas::setScreenSize({kWidth, kHeight});
    env.loadScene(scene);
    env.frames(kFrames);
}

engine::Color background() {
    const auto& cams = engine::Camera::enabledCameras();
    const engine::Camera* top = nullptr;
    for (const engine::Camera* c : cams)
        if (!top || c->depth >= top->depth) top = c;
    return top ? top->background : engine::Color::black();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += "  " + l + "\n";
    return out;
}

/// Every visible label that nothing drawn later covers shows pixels of its colour.
void expectTextsDrawn(const Picture& pic) {
    const auto order = engine::UIEventSystem::drawOrder();
    for (size_t i = 0; i < order.size(); ++i) {
        const auto* t = order[i]->gameObject().getComponent<engine::Text>();
        if (!t || !t->isActiveAndEnabled() || t->text.empty()) continue;
        const engine::Rect r = order[i]->screenRect();
        if (r.x < 0 || r.y < 0 || r.x + r.width > kWidth || r.y + r.height > kHeight) continue;  // off screen
        bool covered = false;
        for (size_t j = i + 1; j < order.size() && !covered; ++j) {
            const auto* img = order[j]->gameObject().getComponent<engine::Image>();
            const engine::Rect o = order[j]->screenRect();
            covered = img && img->isActiveAndEnabled() && img->color.a > 0 && o.x < r.x + r.width &&
                      r.x < o.x + o.width && o.y < r.y + r.height && r.y < o.y + o.height;
        }
        if (covered) continue;
        EXPECT_GE(pixelsNear(pic, r, t->color, 60), 15)
            << order[i]->gameObject().path() << " '" << t->text << "'";
    }
}

class Screenshot : public testing::Test {
  protected:
    void SetUp() override {
        if (xvfbRun().empty())
            GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps.sh installs it)";
    }
    TempDir dir_;
};

TEST_F(Screenshot, LevelShowsTheHudAndTheObjectiveDialogWhereTheirRectTransformsSay) {
    Shot shot = shootScene(dir_.path(), 5);
    ASSERT_EQ(shot.run.status, 0) << shot.run.err;
    ASSERT_TRUE(shot.picture) << "no PNG was written";
    const Picture& pic = *shot.picture;
    ASSERT_EQ(pic.width, kWidth);
    ASSERT_EQ(pic.height, kHeight);
    EXPECT_GT(distinctColours(pic), 8) << "the picture is (nearly) blank";

    TestEnv env;
    sameFrames(env, 5);
    engine::GameObject* dialog = env.find("HUD/Canvas/ObjectiveDialoge");
    ASSERT_TRUE(dialog && dialog->activeInHierarchy()) << "the level starts with its objective dialog";
    // The scene shows through the dialog's backdrop: its colours are not known, only that the backdrop
    // darkens them, so the check allows for what shows through.
    UiScreenCheck check(pic, background(), false);
    EXPECT_TRUE(check.mismatches().empty()) << joined(check.mismatches());
    EXPECT_GT(check.edgeProbes(), 50);
    EXPECT_TRUE(check.edgeMismatches().empty()) << joined(check.edgeMismatches());

    // The dialog's panel and its OK button, each where its rect transform puts it and in its colour.
    const std::string panel = "HUD/Canvas/ObjectiveDialoge/Panel";
    for (const std::string& stack : {panel, panel + "/OkBtn"}) {
        std::string full;
        for (const UiRegion& r : check.regions())
            if (r.stack.size() >= stack.size() &&
                r.stack.compare(r.stack.size() - stack.size(), stack.size(), stack) == 0)
                full = r.stack;
        const UiRegion* r = check.region(full);
        ASSERT_TRUE(r) << "nothing found drawn for " << stack;
        EXPECT_GT(r->samples, 200) << stack;
        EXPECT_GE(r->matching, 0.6 * r->samples) << stack;
    }
    // The objective's text is written in the dialog's title with the font.
    auto* title = env.find("HUD/Canvas/ObjectiveDialoge/Panel/Title");
    ASSERT_TRUE(title);
    const auto* text = title->getComponent<engine::Text>();
    EXPECT_FALSE(text->text.empty());
    EXPECT_GE(pixelsNear(pic, title->getComponent<engine::RectTransform>()->screenRect(), text->color, 40),
              300);
    expectTextsDrawn(pic);
}

/// Runs a script in a window and reads the picture its last line takes.
std::optional<Picture> scripted(const fs::path& dir, const std::string& lines, bool gles = false);

/// Taps a UI element's centre as a finger would.
void tap(TestEnv& env, const std::string& path) {
    engine::GameObject* o = env.find(path);
    ASSERT_TRUE(o) << path;
    const glm::vec2 at = o->getComponent<engine::RectTransform>()->screenRect().center();
    engine::UIEventSystem::pointerDown(90, at);
    engine::UIEventSystem::pointerUp(90, at);
}

/// What a probe of the picture expects, from what the camera's ray through the pixel meets first.
struct Probes {
    int sky = 0, skyMatching = 0, ground = 0, groundMatching = 0, vehicle = 0, vehicleMatching = 0;
    int shaded = 0, lit = 0;
    double shadedLight = 0, litLight = 0;
};

/// The paint of a vehicle's main body, as the chase camera sees it in the sun: a test of a pixel.
struct Paint {
    const char* vehicle;
    bool (*looks)(int r, int g, int b);
};
const Paint kPaints[] = {
    {"EngineerCar", [](int r, int g, int b) { return std::min({r, g, b}) > 140 && std::max({r, g, b}) - std::min({r, g, b}) < 45; }},
    {"TunnelDriller", [](int r, int g, int b) { return r > 110 && g > 70 && r > b + 60 && g > b + 30; }},
    {"Tractor", [](int r, int g, int b) { return r > 80 && r > g + 40 && r > b + 40; }},
    {"DumperTruck", [](int r, int g, int b) { return std::max({r, g, b}) < 120 && std::max({r, g, b}) - std::min({r, g, b}) < 35; }},
    {"Excavator", [](int r, int g, int b) { return std::max({r, g, b}) < 120 && std::max({r, g, b}) - std::min({r, g, b}) < 35; }},
};

struct LevelShot {
    int vehicle;
    bool gles;
};

class LevelScreenshot : public Screenshot, public testing::WithParamInterface<LevelShot> {};
/// A screenshot test run on each GL path (true: OpenGL ES).
class FrontScreenshot : public Screenshot, public testing::WithParamInterface<bool> {};

// Past the dialogs, in free mode with each vehicle, on both GL paths: the sky above (its colour along
// each ray, from the haze at the horizon up to the blue overhead), the terrain in its earth colours, the
// vehicle's paint in front of the camera, and its shadow on the ground beside it. Each pixel probed is
// judged by what the same scene, run in-process by the same frames, has along the camera's ray through it
// (the physics world's ray cast); pixels under the HUD are left out.
TEST_P(LevelScreenshot, ShowsSkyGroundTheVehicleAndItsShadowWhereTheCameraSeesThem) {
    const LevelShot shot = GetParam();
    const fs::path script = dir_.path() / "level.txt", file = dir_.path() / "level.png";
    std::ofstream(script) << "network off\npref levelno 31\npref vehicle " << shot.vehicle
                          << "\nscene 5\nframes 2\npress ObjectiveOk\nframes 2\n"
                          << "press SwitchSteer(2)\nframes 30\nscreenshot " << file.string() << "\n";
    std::vector<std::string> args = {"--assets", DELVECRAFT_TEST_ASSETS, "--script", script.string()};
    if (shot.gles) args.push_back("--gles");
    const ProgramRun run = runInWindow(args, dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto pic = readPng(file);
    ASSERT_TRUE(pic);

    TestEnv env;
    engine::Canvas::setScreenSize({kWidth, kHeight});
    engine::Application::setNetworkOverride(false);
    env.store().setInt("levelno", 31);
    env.store().setInt("vehicle", shot.vehicle);
    env.loadScene(5);
    env.frames(2);
    tap(env, "HUD/Canvas/ObjectiveDialoge/Panel/OkBtn");
    env.frames(2);
    tap(env, "HUD/Canvas/HowToPlayDialoge/Panel/ButtonsBtn");
    env.frames(31);  // the screenshot draws one frame more
    const engine::Camera* cam = engine::Camera::main();
    ASSERT_TRUE(cam);
    const engine::CameraView view = engine::cameraViewOf(*cam, static_cast<float>(kWidth) / kHeight);
    const glm::mat4 toWorld = glm::inverse(view.proj * view.view);
    const Paint& paint = kPaints[shot.vehicle];
    const engine::GameObject* vehicle = env.find(std::string("Vehicles/") + paint.vehicle);
    ASSERT_TRUE(vehicle && vehicle->activeInHierarchy());
    const engine::GameObject* terrain = env.find("Terrain");
    const auto* body = vehicle->getComponent<engine::BoxCollider>();
    const engine::LightInfo light = engine::RenderSystem::sceneLight();
    const glm::vec3 toSun = -glm::normalize(light.direction);
    const glm::vec3 horizon(cam->background.r, cam->background.g, cam->background.b);
    const glm::vec3 zenith(cam->skyTop.r, cam->skyTop.g, cam->skyTop.b);
    ASSERT_GT(cam->skyTop.a, 0.0f) << "the level's camera draws a sky";

    std::vector<engine::Rect> hud;
    for (engine::RectTransform* rt : engine::UIEventSystem::drawOrder())
        if (auto* img = rt->gameObject().getComponent<engine::Image>(); img && img->isActiveAndEnabled())
            hud.push_back(rt->screenRect());
    Probes p;
    for (int y = 4; y < kHeight; y += 6)
        for (int x = 4; x < kWidth; x += 6) {
            const glm::vec2 screen{x + 0.5f, kHeight - y - 0.5f};
            if (std::any_of(hud.begin(), hud.end(), [&](const engine::Rect& r) {
                    return screen.x > r.x - 3 && screen.x < r.x + r.width + 3 && screen.y > r.y - 3 &&
                           screen.y < r.y + r.height + 3;
                }))
                continue;
            const glm::vec2 ndc = screen / glm::vec2(kWidth, kHeight) * 2.0f - 1.0f;
            const glm::vec4 n = toWorld * glm::vec4(ndc, -1, 1), f = toWorld * glm::vec4(ndc, 1, 1);
            const glm::vec3 from = glm::vec3(n) / n.w, to = glm::vec3(f) / f.w;
            engine::RaycastHit hit;
            const std::uint8_t* px = pic->at(x, y);
            const int r = px[0], g = px[1], b = px[2];
            if (!engine::Physics::raycast(from, to - from, hit, 2000.0f)) {
                ++p.sky;
                const glm::vec3 want = engine::skyColor(glm::normalize(to - from), horizon, zenith, toSun, light.color);
                p.skyMatching += std::abs(r - std::lround(want.r * 255)) <= 4 &&
                                 std::abs(g - std::lround(want.g * 255)) <= 4 &&
                                 std::abs(b - std::lround(want.b * 255)) <= 4;
            } else if (hit.gameObject() == terrain && hit.distance < 150.0f) {
                ++p.ground;
                // earth, grass or gravel: warm, never the sky's blue (in the shade too)
                p.groundMatching += r > b + 5 && g >= b && r > 40;
                // Shade where the sun's ray from the ground meets the vehicle, near enough to compare.
                const float near = glm::distance(hit.point, vehicle->transform().position());
                if (near > 14.0f) continue;
                engine::RaycastHit up;
                const bool shaded = engine::Physics::raycast(hit.point + toSun * 0.05f, toSun, up, 60.0f) &&
                                    up.rigidbody && &up.rigidbody->gameObject() == vehicle;
                const double lum = 0.3 * r + 0.59 * g + 0.11 * b;
                if (shaded) ++p.shaded, p.shadedLight += lum;
                else ++p.lit, p.litLight += lum;
            } else if (hit.gameObject() == vehicle) {
                // The body's middle, clear of its edges (where a probe may catch what lies behind).
                const glm::vec3 local = glm::inverse(vehicle->transform().localToWorld()) * glm::vec4(hit.point, 1.0f);
                const glm::vec3 rel = (local - body->center()) / body->size();
                // On the face it meets, away from that face's edges, and above the bumpers.
                const int atEdge = (std::abs(rel.x) > 0.4f) + (std::abs(rel.y) > 0.4f) + (std::abs(rel.z) > 0.4f);
                if (atEdge > 1 || rel.y < -0.2f) continue;
                ++p.vehicle;
                p.vehicleMatching += paint.looks(r, g, b);
            }
        }
    EXPECT_GT(p.ground, 300);
    EXPECT_GE(p.groundMatching, 0.95 * p.ground) << p.groundMatching << " of " << p.ground << " ground probes";
    EXPECT_GT(p.sky, 100);
    // Things only seen (cones, markings, a beacon) stand in a few rays the physics cannot see.
    EXPECT_GE(p.skyMatching, 0.9 * p.sky) << p.skyMatching << " of " << p.sky << " sky probes";
    EXPECT_GT(p.vehicle, 10) << "the vehicle is in front of the camera";
    EXPECT_GE(p.vehicleMatching, 0.6 * p.vehicle) << p.vehicleMatching << " of " << p.vehicle << " probes of "
                                                  << paint.vehicle;
    EXPECT_GE(p.shaded, 8) << "ground probes in the vehicle's shadow";
    ASSERT_GT(p.lit, 20);
    const double shade = p.shaded ? p.shadedLight / p.shaded : 0, sun = p.litLight / p.lit;
    // In the shadow only the sky's light is left: well under the sunlit ground (a third of it, here).
    EXPECT_LT(shade, 0.55 * sun) << "the shadow's ground is darker than the sunlit ground near it";
}

INSTANTIATE_TEST_SUITE_P(EachVehicleBothPaths, LevelScreenshot,
                         testing::Values(LevelShot{0, false}, LevelShot{1, false}, LevelShot{2, false},
                                         LevelShot{3, false}, LevelShot{4, false}, LevelShot{0, true},
                                         LevelShot{1, true}, LevelShot{2, true}, LevelShot{3, true},
                                         LevelShot{4, true}),
                         [](const auto& info) {
                             return std::string(kPaints[info.param.vehicle].vehicle) + (info.param.gles ? "Es" : "Gl");
                         });

// Level 1 opens on foot: the engineer in his hi-vis vest and yellow helmet stands where the camera looks,
// his car beside him, on both GL paths.
TEST_P(FrontScreenshot, LevelOneShowsTheEngineerOnFootByHisCar) {
    const bool gles = GetParam();
    const std::string lines = "network off\npref levelno 1\nscene 5\nframes 2\npress ObjectiveOk\nframes 2\n"
                              "press SwitchSteer(2)\nframes 30\n";
    const auto pic = scripted(dir_.path(), lines, gles);
    ASSERT_TRUE(pic);
    TestEnv env;
    engine::Canvas::setScreenSize({kWidth, kHeight});
    engine::Application::setNetworkOverride(false);
    env.store().setInt("levelno", 1);
    env.loadScene(5);
    env.frames(2);
    tap(env, "HUD/Canvas/ObjectiveDialoge/Panel/OkBtn");
    env.frames(2);
    tap(env, "HUD/Canvas/HowToPlayDialoge/Panel/ButtonsBtn");
    env.frames(31);
    const engine::Camera* cam = engine::Camera::main();
    ASSERT_TRUE(cam);
    const engine::CameraView v = engine::cameraViewOf(*cam, static_cast<float>(kWidth) / kHeight);
    auto onScreen = [&](const glm::vec3& p) {
        const glm::vec4 c = v.proj * v.view * glm::vec4(p, 1.0f);
        return glm::vec2(glm::vec2(c) / c.w * 0.5f + 0.5f) * glm::vec2(kWidth, kHeight);
    };
    const engine::GameObject* player = env.find("Player");
    ASSERT_TRUE(player && player->activeInHierarchy()) << "on foot";
    // Pixels of the vest's orange (lit or in the shade) round his chest, the helmet's yellow round his head.
    auto count = [&](const glm::vec3& at, int half, bool (*looks)(int, int, int)) {
        const glm::vec2 c = onScreen(at);
        int n = 0;
        for (int y = static_cast<int>(kHeight - c.y) - half; y < kHeight - c.y + half; ++y)
            for (int x = static_cast<int>(c.x) - half; x < c.x + half; ++x) {
                if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
                const std::uint8_t* p = pic->at(x, y);
                n += looks(p[0], p[1], p[2]);
            }
        return n;
    };
    const glm::vec3 feet = player->transform().position();
    const int vest = count(feet + glm::vec3(0, 1.25f, 0), 40,
                           [](int r, int g, int b) { return r > 80 && r > g * 1.4 && g > b + 8; });
    const int helmet = count(feet + glm::vec3(0, 1.78f, 0), 30,
                             [](int r, int g, int b) { return r > 150 && g > 120 && b < g - 60; });
    EXPECT_GT(vest, 400) << "the hi-vis vest";
    EXPECT_GT(helmet, 150) << "the helmet";
    const glm::vec3 car = env.find("Vehicles/EngineerCar")->transform().position() + glm::vec3(0, 1.0f, 0);
    EXPECT_GT(pixelsNear(*pic, {onScreen(car).x - 60, onScreen(car).y - 40, 120, 80},
                         engine::Color{0.85f, 0.86f, 0.87f, 1}, 45),
              300)
        << "the white car beside him";
}

// The minimap in its corner: the ground seen from above, the car's arrow in the middle in its colour.
TEST_F(Screenshot, TheMinimapShowsTheGroundAndTheCarsArrow) {
    const fs::path script = dir_.path() / "level.txt", file = dir_.path() / "level.png";
    std::ofstream(script) << "network off\npref levelno 31\npref vehicle 0\nscene 5\nframes 2\npress ObjectiveOk\n"
                          << "frames 2\npress SwitchSteer(2)\nframes 30\nscreenshot " << file.string() << "\n";
    const ProgramRun run = runInWindow({"--assets", DELVECRAFT_TEST_ASSETS, "--script", script.string()}, dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto pic = readPng(file);
    ASSERT_TRUE(pic);
    TestEnv env;
    engine::Canvas::setScreenSize({kWidth, kHeight});
    env.store().setInt("levelno", 31);
    env.store().setInt("vehicle", 0);
    env.loadScene(5);
    env.frames(2);
    tap(env, "HUD/Canvas/ObjectiveDialoge/Panel/OkBtn");
    env.frames(2);
    tap(env, "HUD/Canvas/HowToPlayDialoge/Panel/ButtonsBtn");
    env.frames(31);
    const engine::GameObject* mini = env.find("MiniMapCanvas/MiniMap");
    const engine::Rect map = engine::UIView::pictureRect(mini->getComponent<engine::RectTransform>()->screenRect());
    const auto* arrow = env.find("Vehicles/EngineerCar/VMapPoint/Marker")->getComponent<engine::MapItem>();
    const glm::vec2 c = map.center();
    EXPECT_GE(pixelsNear(*pic, {c.x - 12, c.y - 12, 24, 24}, arrow->color, 40), 40) << "the car's arrow";
    int earth = 0, all = 0;
    for (int y = static_cast<int>(kHeight - map.y - map.height) + 2; y < kHeight - map.y - 2; y += 3)
        for (int x = static_cast<int>(map.x) + 2; x < map.x + map.width - 2; x += 3) {
            const std::uint8_t* px = pic->at(x, y);
            ++all;
            earth += px[0] > px[2] + 25 && px[1] > px[2] + 10;
        }
    EXPECT_GT(earth, all / 2) << earth << " of " << all << " pixels of the map are ground";
}

// On both GL paths.
TEST_F(Screenshot, MainMenuShowsItsButtonsAndTheirLabels) {
    for (bool gles : {false, true}) {
        SCOPED_TRACE(gles ? "ES" : "GL");
        Shot shot = shootScene(dir_.path() / (gles ? "es" : "gl"), 1,
                               gles ? std::vector<std::string>{"--gles"} : std::vector<std::string>{});
        ASSERT_EQ(shot.run.status, 0) << shot.run.err;
        ASSERT_TRUE(shot.picture) << "no PNG was written";
        const Picture& pic = *shot.picture;
        EXPECT_GT(distinctColours(pic), 8) << "the picture is (nearly) blank";

        TestEnv env;
        sameFrames(env, 1);
        // The site shows behind the menu: only the colours of opaque parts are known.
        UiScreenCheck check(pic, background(), false);
        EXPECT_TRUE(check.mismatches().empty()) << joined(check.mismatches());
        EXPECT_GT(check.edgeProbes(), 20);
        EXPECT_TRUE(check.edgeMismatches().empty()) << joined(check.edgeMismatches());
        int drawnImages = 0;
        for (const UiRegion& r : check.regions())
            if (!r.stack.empty() && r.samples >= 40) ++drawnImages;
        EXPECT_GE(drawnImages, 3) << "the menu's images should cover most of the screen";
        expectTextsDrawn(pic);
    }
}

/// Runs a script in a window and reads the picture its last line takes.
std::optional<Picture> scripted(const fs::path& dir, const std::string& lines, bool gles) {
    fs::create_directories(dir);
    const fs::path script = dir / "shot.txt", file = dir / "shot.png";
    std::ofstream(script) << lines << "screenshot " << file.string() << "\n";
    std::vector<std::string> args = {"--assets", DELVECRAFT_TEST_ASSETS, "--script", script.string()};
    if (gles) args.push_back("--gles");
    const ProgramRun run = runInWindow(args, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.status == 0 ? readPng(file) : std::nullopt;
}

bool inside(const engine::Rect& in, const engine::Rect& out) {
    return in.x >= out.x - 0.5f && in.y >= out.y - 0.5f && in.x + in.width <= out.x + out.width + 0.5f &&
           in.y + in.height <= out.y + out.height + 0.5f;
}

// The settings dialog: an opaque card of a steady size over the menu, its labels inside the card and
// apart from each other, each drawn.
TEST_F(Screenshot, TheSettingsDialogKeepsItsSizeAndItsLabelsInsideItsCard) {
    for (bool gles : {false, true}) {
        const auto pic = scripted(dir_.path() / (gles ? "es" : "gl"),
                                  "network off\nscene 1\nframes 30\npress SettingBtn\nframes 40\n", gles);
        ASSERT_TRUE(pic);
        TestEnv env;
        engine::Canvas::setScreenSize({kWidth, kHeight});
        engine::Application::setNetworkOverride(false);
        env.loadScene(1);
        env.frames(30);
        tap(env, "Canvas/Menu/SettingBtn");
        env.frames(41);
        engine::GameObject* dialog = env.find("Canvas/SettingDialoge");
        ASSERT_TRUE(dialog && dialog->activeInHierarchy());
        for (int i = 0; i < 4; ++i) {  // shown, it holds still
            EXPECT_FLOAT_EQ(dialog->transform().localScale().x, 1.0f) << "frame " << i * 15;
            env.frames(15);
        }
        const engine::Rect card = env.find("Canvas/SettingDialoge/Card")->getComponent<engine::RectTransform>()->screenRect();
        std::vector<engine::Rect> labels;
        std::vector<engine::Text*> all;
        dialog->getComponentsInChildren(all);
        for (engine::Text* t : all) {
            if (!t->isActiveAndEnabled() || t->text.empty()) continue;
            const engine::Rect r = t->gameObject().getComponent<engine::RectTransform>()->screenRect();
            EXPECT_TRUE(inside(r, card)) << t->gameObject().path();
            // What the text takes up is within its own rectangle: it fits.
            const engine::Canvas* c = t->gameObject().getComponent<engine::RectTransform>()->canvas();
            EXPECT_LE(engine::Font::defaultFont()->lineWidth(t->text, t->fontSize * c->scaleFactor()), r.width + 1)
                << t->gameObject().path();
            for (const engine::Rect& o : labels)
                EXPECT_FALSE(o.x < r.x + r.width && r.x < o.x + o.width && o.y < r.y + r.height && r.y < o.y + o.height)
                    << t->gameObject().path() << " overlaps another label";
            labels.push_back(r);
        }
        EXPECT_GE(labels.size(), 6u);
        UiScreenCheck check(*pic, background(), false);
        const std::string stack = "Canvas/SettingDialoge > Canvas/SettingDialoge/Card";
        const UiRegion* r = check.region(stack);
        ASSERT_TRUE(r) << "the card is drawn";
        EXPECT_GE(r->matching, 0.9 * r->samples) << "the card is opaque: nothing of the menu shows through";
        expectTextsDrawn(*pic);
    }
}

// The garage shows the vehicle itself on its turntable, under its name; the start-up scene its title and
// a bar that has filled for the seconds gone by. On both GL paths.

TEST_P(FrontScreenshot, TheGarageShowsTheVehicleAndTheStartUpItsProgress) {
    const bool gles = GetParam();
    const auto garage = scripted(dir_.path() / "garage", "network off\nscene 4\nframes 60\n", gles);
    ASSERT_TRUE(garage);
    {
        TestEnv env;
        engine::Canvas::setScreenSize({kWidth, kHeight});
        env.loadScene(4);
        env.frames(61);
        const engine::Camera* cam = engine::Camera::main();
        ASSERT_TRUE(cam);
        const engine::CameraView v = engine::cameraViewOf(*cam, static_cast<float>(kWidth) / kHeight);
        const glm::vec3 car = env.find("Turntable/EngineerCar")->transform().position() + glm::vec3(0, 1.0f, 0);
        const glm::vec4 c = v.proj * v.view * glm::vec4(car, 1.0f);
        const glm::vec2 at = (glm::vec2(c) / c.w * 0.5f + 0.5f) * glm::vec2(kWidth, kHeight);
        const engine::Rect around{at.x - 120, at.y - 70, 240, 140};
        EXPECT_GT(pixelsNear(*garage, around, engine::Color{0.85f, 0.86f, 0.87f, 1}, 40), 800) << "the white car";
        EXPECT_EQ(env.find("Canvas/Garage/NameBand/Name")->getComponent<engine::Text>()->text, "Engineer's car");
        expectTextsDrawn(*garage);
    }
    const auto startup = scripted(dir_.path() / "startup", "network on\nscene 0\nframes 240\n", gles);
    ASSERT_TRUE(startup);
    TestEnv env;
    engine::Canvas::setScreenSize({kWidth, kHeight});
    env.loadScene(0);
    env.frames(241);
    const auto* fill = env.find("SplashCanvas/Progress/Fill")->getComponent<engine::Image>();
    EXPECT_GT(fill->fillAmount(), 0.15f);
    EXPECT_LT(fill->fillAmount(), 0.4f);
    const engine::Rect bar = fill->gameObject().getComponent<engine::RectTransform>()->screenRect();
    const int filled = pixelsNear(*startup, {bar.x, bar.y, bar.width * fill->fillAmount(), bar.height}, fill->color, 30);
    const int empty = pixelsNear(*startup, {bar.x + bar.width * (fill->fillAmount() + 0.05f), bar.y,
                                            bar.width * 0.3f, bar.height}, fill->color, 30);
    EXPECT_GT(filled, 200);
    EXPECT_EQ(empty, 0);
    expectTextsDrawn(*startup);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, FrontScreenshot, testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Es" : "Gl"); });

TEST_F(Screenshot, OpenGlEsDrawsTheSamePicture) {
    Shot desktop = shootScene(dir_.path() / "gl", 5);
    Shot es = shootScene(dir_.path() / "es", 5, {"--gles"});
    ASSERT_EQ(desktop.run.status, 0) << desktop.run.err;
    ASSERT_EQ(es.run.status, 0) << es.run.err;
    ASSERT_TRUE(desktop.picture && es.picture);
    ASSERT_EQ(desktop.picture->rgb.size(), es.picture->rgb.size());
    long long diff = 0;
    int worst = 0;
    for (size_t i = 0; i < es.picture->rgb.size(); ++i) {
        const int d = std::abs(es.picture->rgb[i] - desktop.picture->rgb[i]);
        diff += d;
        worst = std::max(worst, d);
    }
    EXPECT_LT(static_cast<double>(diff) / static_cast<double>(es.picture->rgb.size()), 0.5);
    EXPECT_LE(worst, 8);
}

/// A small scene of our own: a camera looking along +z at unlit and lit boxes, a dust effect, a HUD bar.
void writeFixture(const fs::path& assets) {
    fs::create_directories(assets / "scenes");
    std::ofstream(assets / "scenes" / "build.json") << R"({"scenes": ["fixture"]})";
    std::ofstream(assets / "scenes" / "fixture.json") << R"({"name": "fixture", "objects": [
      {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10],
       "components": [{"type": "Camera", "background": "#203040"}]},
      {"name": "Sun", "rotation": [0, 90, 0], "components": [{"type": "Light", "ambient": "#202020"}]},
      {"name": "Left", "position": [-3, 0, 0], "components": [{"type": "MeshRenderer", "mesh": "box",
        "material": {"name": "flatRed", "color": "#e01010", "unlit": true}}]},
      {"name": "Right", "position": [3, 0, 0], "rotation": [0, 45, 0], "components": [{"type": "MeshRenderer",
        "mesh": "box", "material": {"name": "grey", "color": "#c0c0c0"}}]},
      {"name": "Behind", "position": [0, 0, -20], "components": [{"type": "MeshRenderer", "mesh": "sphere",
        "material": {"name": "flatGreen", "color": "#10e010", "unlit": true}}]},
      {"name": "Dust", "position": [0, -3, 0], "rotation": [-90, 0, 0], "components": [{"type": "ParticleSystem",
        "emissionRate": 200, "startSpeed": 1.5, "spread": 10, "startSize": 0.6, "endSize": 0.6, "lifetime": 1.5,
        "startColor": "#ffd000", "endColor": "#ffd000"}]}
    ]})";
}

TEST_F(Screenshot, MeshesShowWhereTheCameraSeesThemLitFromTheLightsSide) {
    const fs::path assets = dir_.path() / "assets";
    writeFixture(assets);
    Shot shot = shoot(dir_.path(), {"--assets", assets.string(), "--frames", "60"});
    ASSERT_EQ(shot.run.status, 0) << shot.run.err;
    ASSERT_TRUE(shot.picture);
    const Picture& pic = *shot.picture;
    auto rgb = [&](int x, int y) {
        const std::uint8_t* p = pic.at(x, y);
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // Distance fog tints everything a little towards the background.
    auto near = [](std::array<int, 3> a, std::array<int, 3> b) {
        for (int k = 0; k < 3; ++k)
            if (std::abs(a[k] - b[k]) > 4) return false;
        return true;
    };
    // 60° vertical view at 10 m: one metre is 720 / (2 · 10 · tan 30°) ≈ 62 pixels. The unlit box 3 m to the
    // left shows at its own colour, left of the centre (the scene's +x is the screen's right).
    const float pxPerMetre = kHeight / (2.0f * 10.0f * std::tan(glm::radians(30.0f)));
    const int leftX = static_cast<int>(kWidth / 2 - 3 * pxPerMetre), midY = kHeight / 2;
    EXPECT_TRUE(near(rgb(leftX, midY), {224, 16, 16}));
    // The lit box turned 45° shows two faces meeting at its near edge (0.71 m in front of its centre): the
    // light travels along +x, so the face towards -x is lit and the other dark.
    const int edgeX = static_cast<int>(
        kWidth / 2 + 3 * kHeight / (2.0f * (10.0f - 0.7071f) * std::tan(glm::radians(30.0f))));
    const auto litFace = rgb(edgeX - 25, midY), darkFace = rgb(edgeX + 25, midY);
    EXPECT_GT(litFace[0], darkFace[0] + 60) << "lit " << litFace[0] << ", dark " << darkFace[0];
    // The sphere behind the camera is not drawn; the background is.
    EXPECT_EQ(rgb(kWidth / 2, midY - 100), (std::array<int, 3>{0x20, 0x30, 0x40}));
    // The dust rises from 3 m below the centre: yellow above its source.
    int yellow = 0;
    for (int y = midY; y < midY + static_cast<int>(3 * pxPerMetre); ++y)
        for (int x = kWidth / 2 - 20; x < kWidth / 2 + 20; ++x)
            if (rgb(x, y)[0] > 150 && rgb(x, y)[1] > 120 && rgb(x, y)[2] < 90) ++yellow;
    EXPECT_GT(yellow, 200);
}

/// The level's terrain layers on flat ground in four stripes along x, 10 m each, seen from overhead.
void writeLayerStripes(const fs::path& assets) {
    nlohmann::json level;
    std::ifstream(fs::path(DELVECRAFT_TEST_ASSETS) / "scenes" / "level.json") >> level;
    nlohmann::json layers;
    std::function<void(const nlohmann::json&)> find = [&](const nlohmann::json& o) {
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c["type"] == "Terrain") layers = c["layers"];
        for (const auto& k : o.value("children", nlohmann::json::array())) find(k);
    };
    for (const auto& o : level["objects"]) find(o);
    ASSERT_EQ(layers.size(), 4u) << "the level's terrain describes its four layers";
    fs::create_directories(assets / "scenes");
    fs::create_directories(assets / "terrain");
    const int n = 64;
    std::string alpha = "DVTA";
    for (std::uint32_t v : {std::uint32_t(n), std::uint32_t(n), std::uint32_t(4)})
        for (int b = 0; b < 4; ++b) alpha += static_cast<char>((v >> (8 * b)) & 0xff);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            for (int k = 0; k < 4; ++k) alpha += static_cast<char>(x * 4 / n == k ? 255 : 0);
    std::ofstream(assets / "terrain" / "stripes.alpha", std::ios::binary) << alpha;
    std::ofstream(assets / "scenes" / "build.json") << R"({"scenes": ["stripes"]})";
    nlohmann::json scene = nlohmann::json::parse(R"({"name": "stripes", "objects": [
      {"name": "Cam", "tag": "MainCamera", "position": [20, 26, 20], "rotation": [90, 0, 0],
       "components": [{"type": "Camera", "background": "#203040"}]},
      {"name": "Sun", "rotation": [70, 20, 0], "components": [{"type": "Light", "ambient": "#5a6270"}]},
      {"name": "Ground", "components": [{"type": "Terrain", "size": [40, 10, 40], "heightmapResolution": 33,
        "flatHeight": 0.0, "alphamap": "stripes"}]}
    ]})");
    scene["objects"][2]["components"][0]["layers"] = layers;
    std::ofstream(assets / "scenes" / "stripes.json") << scene.dump();
}

struct Mean {
    double r = 0, g = 0, b = 0, spread = 0;
    double lum() const { return 0.3 * r + 0.59 * g + 0.11 * b; }
};
Mean meanOf(const Picture& pic, int x0, int y0, int w, int h) {
    Mean m;
    std::vector<double> lums;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const std::uint8_t* p = pic.at(x, y);
            m.r += p[0], m.g += p[1], m.b += p[2];
            lums.push_back(0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]);
        }
    const double n = static_cast<double>(lums.size());
    m.r /= n, m.g /= n, m.b /= n;
    for (double l : lums) m.spread += (l - m.lum()) * (l - m.lum());
    m.spread = std::sqrt(m.spread / n);
    return m;
}

// The alphamap's layers drawn as what they are, each in its own texture: dry ground, darker dug earth, grey
// gravel on the tracks, green grass. On both GL paths.
TEST_F(Screenshot, TheTerrainsLayersShowAsGroundDugEarthGravelAndGrass) {
    const fs::path assets = dir_.path() / "assets";
    writeLayerStripes(assets);
    for (bool gles : {false, true}) {
        SCOPED_TRACE(gles ? "ES" : "GL");
        std::vector<std::string> args = {"--assets", assets.string(), "--frames", "3"};
        if (gles) args.push_back("--gles");
        Shot shot = shoot(dir_.path() / (gles ? "es" : "gl"), args);
        ASSERT_EQ(shot.run.status, 0) << shot.run.err;
        ASSERT_TRUE(shot.picture);
        // 60 degrees of view from 26 m: a metre is 720 / (2 * 26 * tan 30) pixels; stripe k's middle lies
        // 10k - 15 m right of the centre.
        const float perMetre = kHeight / (2.0f * 26.0f * std::tan(glm::radians(30.0f)));
        Mean m[4];
        for (int k = 0; k < 4; ++k)
            m[k] = meanOf(*shot.picture, static_cast<int>(kWidth / 2 + (10.0f * k - 15.0f) * perMetre) - 50,
                          kHeight / 2 - 150, 100, 300);
        const Mean &ground = m[0], &dug = m[1], &gravel = m[2], &grass = m[3];
        auto says = [](const Mean& x) {
            return std::to_string(int(x.r)) + "," + std::to_string(int(x.g)) + "," + std::to_string(int(x.b));
        };
        EXPECT_TRUE(ground.r > ground.g && ground.g > ground.b && ground.r > ground.b + 20) << says(ground);
        EXPECT_LT(dug.lum(), 0.8 * ground.lum()) << says(dug) << " against " << says(ground);
        EXPECT_GT(dug.r, dug.b + 10) << says(dug);
        const double hi = std::max({gravel.r, gravel.g, gravel.b}), lo = std::min({gravel.r, gravel.g, gravel.b});
        EXPECT_LT(hi - lo, 0.2 * hi) << "gravel is grey: " << says(gravel);
        EXPECT_GT(gravel.lum(), dug.lum()) << says(gravel);
        EXPECT_TRUE(grass.g > grass.r + 8 && grass.g > grass.b + 20) << says(grass);
        for (int k = 0; k < 4; ++k) EXPECT_GT(m[k].spread, 3.0) << "layer " << k << " shows its texture";
    }
}

TEST_F(Screenshot, AScriptInAWindowTakesScreenshotsAndHeadlessOnesCannot) {
    const fs::path script = dir_.path() / "shots.txt";
    const fs::path first = dir_.path() / "first.png", second = dir_.path() / "second.png";
    std::ofstream(script) << "scene 1\nframes 5\nscreenshot " << first.string()
                          << "\nscene 5\nframes 5\nscreenshot " << second.string() << "\n";
    const ProgramRun run = runInWindow({"--assets", DELVECRAFT_TEST_ASSETS, "--script", script.string()}, dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    auto a = readPng(first), b = readPng(second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->width, kWidth);
    EXPECT_NE(a->rgb, b->rgb) << "the menu and the level look alike";

    const ProgramRun headless = runProgram("screenshot " + first.string() + "\n", dir_.path() / "headless");
    EXPECT_EQ(headless.status, 2);
    EXPECT_NE(headless.err.find("screenshots need a window"), std::string::npos) << headless.err;
}

TEST(Program, WindowOptionsAreCheckedAndNoDisplaySaysHowToRunHeadless) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{"--headless", "--screenshot", "x.png"}, 2, "cannot run --headless"},
        {{"--screenshot", "x.png", "--frames", "0"}, 2, "--frames needs"},
        {{"--frames", "5"}, 2, "--frames goes with --screenshot"},
        {{"--size", "20x20"}, 2, "--size needs"},
        {{"--size", "wide"}, 2, "--size needs"},
        {{"--screenshot", "x.png", "--script", "s.txt"}, 2, "do not go together"},
        // No X server to reach: one clear message and the headless way.
        {{"--screenshot", "x.png"}, 1, "--headless"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {DELVECRAFT_BINARY, "--data-dir", (dir.path() / "data").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = runCommand(
            args, dir.path(), {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11", childAsanOptions()});
        EXPECT_EQ(run.status, c.status) << c.args[0] << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

TEST(Program, PlayWithoutADisplaySaysSoInOneLine) {
    TempDir dir;
    const ProgramRun run =
        runCommand({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", "bash",
                    std::string(DELVECRAFT_TEST_SOURCE_DIR) + "/../scripts/play.sh", DELVECRAFT_BINARY},
                   dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    EXPECT_NE(run.out.find("--headless"), std::string::npos) << run.out;
}

}  // namespace
