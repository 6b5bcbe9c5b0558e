// The game drawn in a real window under a virtual X server (Mesa's software OpenGL), read back from the
// PNG the program writes, and compared with what the scene says should be on the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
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
    int sky = 0, skyMatching = 0, ground = 0, groundMatching = 0, car = 0, carMatching = 0;
};

// Past the dialogs, in free mode: the terrain fills the lower screen in its earth colours, the chosen car
// stands in front of the camera in its white paint, the sky above. Each pixel probed is judged by what
// the same scene, run in-process by the same frames, has along the camera's ray through it (the physics
// world's ray cast); pixels under the HUD are left out.
TEST_F(Screenshot, LevelShowsTheTerrainAndTheChosenVehicleWhereTheCameraSeesThem) {
    const fs::path script = dir_.path() / "level.txt", file = dir_.path() / "level.png";
    std::ofstream(script) << "pref levelno 31\npref vehicle 0\nscene 5\nframes 2\npress ObjectiveOk\nframes 2\n"
                          << "press SwitchSteer(2)\nframes 30\nscreenshot " << file.string() << "\n";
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
    env.frames(31);  // the screenshot draws one frame more
    const engine::Camera* cam = engine::Camera::main();
    ASSERT_TRUE(cam);
    const engine::CameraView view = engine::cameraViewOf(*cam, static_cast<float>(kWidth) / kHeight);
    const glm::mat4 toWorld = glm::inverse(view.proj * view.view);
    const engine::GameObject* car = env.find("Vehicles/EngineerCar");
    const engine::GameObject* terrain = env.find("Terrain");
    // The chassis box, 0.45 m to 1.05 m above the car's origin (a probe on its very edge may catch the ground).
    const float carBottom = car->transform().position().y + 0.45f, carTop = carBottom + 0.6f;

    std::vector<engine::Rect> hud;
    for (engine::RectTransform* rt : engine::UIEventSystem::drawOrder())
        if (auto* img = rt->gameObject().getComponent<engine::Image>(); img && img->isActiveAndEnabled())
            hud.push_back(rt->screenRect());
    const engine::Color sky = background();
    Probes p;
    for (int y = 4; y < kHeight; y += 8)
        for (int x = 4; x < kWidth; x += 8) {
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
                const bool match = std::abs(r - std::lround(sky.r * 255)) <= 3 &&
                                   std::abs(g - std::lround(sky.g * 255)) <= 3 &&
                                   std::abs(b - std::lround(sky.b * 255)) <= 3;
                p.skyMatching += match;
            } else if (hit.gameObject() == terrain && hit.distance < 150.0f) {
                ++p.ground;
                // earth, grass or gravel: warm, never the sky's blue
                p.groundMatching += r > b + 5 && g > b && r > 90;
            } else if (hit.gameObject() == car && hit.point.y < carTop - 0.05f && hit.point.y > carBottom + 0.05f) {
                ++p.car;
                p.carMatching += std::min({r, g, b}) > 140 && std::max({r, g, b}) - std::min({r, g, b}) < 45;
            }
        }
    EXPECT_GT(p.ground, 300);
    EXPECT_GE(p.groundMatching, 0.95 * p.ground) << p.groundMatching << " of " << p.ground << " ground probes";
    EXPECT_GT(p.sky, 100);
    EXPECT_GE(p.skyMatching, 0.95 * p.sky) << p.skyMatching << " of " << p.sky << " sky probes";
    EXPECT_GT(p.car, 15) << "the car is in front of the camera";
    EXPECT_GE(p.carMatching, 0.8 * p.car) << p.carMatching << " of " << p.car << " probes of the car";

    // The minimap in its corner: the ground seen from above, the car's arrow in the middle in its colour.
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

TEST_F(Screenshot, MainMenuShowsItsButtonsAndTheirLabels) {
    Shot shot = shootScene(dir_.path(), 1);
    ASSERT_EQ(shot.run.status, 0) << shot.run.err;
    ASSERT_TRUE(shot.picture) << "no PNG was written";
    const Picture& pic = *shot.picture;
    EXPECT_GT(distinctColours(pic), 8) << "the picture is (nearly) blank";

    TestEnv env;
    sameFrames(env, 1);
    UiScreenCheck check(pic, background(), true);
    EXPECT_TRUE(check.mismatches().empty()) << joined(check.mismatches());
    EXPECT_GT(check.edgeProbes(), 40);
    EXPECT_TRUE(check.edgeMismatches().empty()) << joined(check.edgeMismatches());
    int drawnImages = 0;
    for (const UiRegion& r : check.regions())
        if (!r.stack.empty() && r.samples >= 40) ++drawnImages;
    EXPECT_GE(drawnImages, 3) << "the menu's images should cover most of the screen";
    expectTextsDrawn(pic);
}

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
