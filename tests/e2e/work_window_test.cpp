// The loading levels in a window: the autopilot plays them as on screen, and the screenshots show a stone
// in the excavator's raised bucket, the loaded truck, and its body raised at the dump site. What each
// probed pixel should show comes from the same frames run headless in-process: the camera's ray through
// the pixel (or the screen point of a thing with no collider) says what is there, and the pixel must be
// of its colour.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "app/session.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/camera_view.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/support/png.hpp"
#include "tests/support/window_run.hpp"

namespace fs = std::filesystem;
using engine::GameObject;
using namespace testing_support;

namespace {
constexpr int kWidth = 480, kHeight = 270;
const std::string kBody = "Vehicles/DumperTruck/Model/Tipper/DumperBack";

// The script, in parts: each part ends where a screenshot is taken.
const std::vector<std::string> kParts = {
    "network off\npref unlocklevelno 8\npref levelno 5\nscene 5\nframes 2\nautoplay 600 until skill \"carry stone\"\n",
    "pref levelno 6\nscene 5\nframes 2\npress ObjectiveOk\nframes 2\npress SwitchSteer(2)\nframes 30\n",
    "autoplay 600 until active " + kBody + "/DumpParticles\nautoplay 1.5\n",
};

struct Rgb {
    int r, g, b;
};
Rgb pixel(const Picture& p, int x, int y) {
    const std::uint8_t* px = p.at(x, y);
    return {px[0], px[1], px[2]};
}
/// The trucks' orange paint, lit or in shade.
bool orange(Rgb c) { return c.r >= 40 && c.r * 10 > c.g * 14 && c.g * 10 > c.b * 12 + 20; }
/// Stone or steel: a grey, not the paint, the sky's blue or the warm ground's sand colour.
bool grey(Rgb c) {
    const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    return hi - lo < 40 && c.b < c.r + 25 && !orange(c);
}

/// The in-process view of one screenshot: the camera, the picture's pixel for a world point, the ray
/// through a pixel.
struct View {
    glm::mat4 viewProj{1.0f}, toWorld{1.0f};
    explicit View(const engine::Camera& cam) {
        const engine::CameraView v = engine::cameraViewOf(cam, static_cast<float>(kWidth) / kHeight);
        viewProj = v.proj * v.view;
        toWorld = glm::inverse(viewProj);
    }
    /// The picture's column and row (top first) of a world point; false when it is off screen or behind.
    bool pixelOf(const glm::vec3& p, int& x, int& y) const {
        const glm::vec4 c = viewProj * glm::vec4(p, 1.0f);
        if (c.w <= 0.0f) return false;
        const glm::vec2 ndc = glm::vec2(c) / c.w;
        x = static_cast<int>((ndc.x * 0.5f + 0.5f) * kWidth);
        y = static_cast<int>((0.5f - ndc.y * 0.5f) * kHeight);
        return x >= 0 && y >= 0 && x < kWidth && y < kHeight;
    }
    /// What the ray through a pixel meets first.
    GameObject* hitAt(int x, int y) const {
        const glm::vec2 ndc = glm::vec2(x + 0.5f, kHeight - y - 0.5f) / glm::vec2(kWidth, kHeight) * 2.0f - 1.0f;
        const glm::vec4 n = toWorld * glm::vec4(ndc, -1, 1), f = toWorld * glm::vec4(ndc, 1, 1);
        const glm::vec3 from = glm::vec3(n) / n.w, to = glm::vec3(f) / f.w;
        engine::RaycastHit hit;
        return engine::Physics::raycast(from, to - from, hit, 500.0f) ? hit.gameObject() : nullptr;
    }
};

bool under(const GameObject* o, const std::string& path) {
    for (; o; o = o->parent())
        if (o->path() == path) return true;
    return false;
}

/// Probes the pixels round a screen point: of those whose ray meets something `wanted`, how many have
/// the colour `like`.
struct Tally {
    int met = 0, matching = 0;
};
Tally probe(const View& v, const Picture& pic, int cx, int cy, int reach, const std::function<bool(const GameObject*)>& wanted,
            const std::function<bool(Rgb)>& like) {
    Tally t;
    for (int y = std::max(0, cy - reach); y < std::min(kHeight, cy + reach); ++y)
        for (int x = std::max(0, cx - reach); x < std::min(kWidth, cx + reach); ++x) {
            if (!wanted(v.hitAt(x, y))) continue;
            ++t.met;
            t.matching += like(pixel(pic, x, y));
        }
    return t;
}
}  // namespace

TEST(WorkInAWindow, TheStoneInTheRaisedBucketTheLoadedTruckAndTheRaisedBody) {
    if (xvfbRun().empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps.sh installs it)";
    TempDir dir;
    const fs::path shots[] = {dir.path() / "bucket.png", dir.path() / "loaded.png", dir.path() / "raised.png"};
    const fs::path script = dir.path() / "work.txt";
    {
        std::ofstream out(script);
        for (size_t i = 0; i < kParts.size(); ++i) out << kParts[i] << "screenshot " << shots[i].string() << "\n";
    }
    const ProgramRun run = runInWindow({"--assets", DELVECRAFT_TEST_ASSETS, "--size", std::to_string(kWidth) + "x" +
                                        std::to_string(kHeight), "--script", script.string()},
                                       dir.path(), {}, kWidth, kHeight);
    ASSERT_EQ(run.status, 0) << run.err;

    // The same frames headless: a screenshot draws one frame more.
    app::Options o;
    o.headless = true;
    o.dataDir = dir.path() / "same";
    o.assetsDir = DELVECRAFT_TEST_ASSETS;
    app::Session session(o);
    session.start();
    engine::Canvas::setScreenSize({kWidth, kHeight});
    auto play = [&session](const std::string& lines) {
        std::istringstream in(lines + "frames 1\n");
        std::ostringstream err;
        ASSERT_EQ(session.script().run(in, err), 0) << err.str();
    };
    auto camera = [] {
        const engine::Camera* cam = engine::Camera::main();
        EXPECT_TRUE(cam);
        return View(*cam);
    };

    // 1. Over the truck, the bucket raised high with a stone in it, about to tip.
    play(kParts[0]);
    {
        const auto pic = readPng(shots[0]);
        ASSERT_TRUE(pic);
        const View v = camera();
        const GameObject* stone = nullptr;
        const float ground = session.engine().find("Vehicles/Excavator")->transform().position().y;
        for (int i = 1; i <= 10 && !stone; ++i) {
            const GameObject* s = session.engine().find("LevelManager/Level5/LoadStones/Stone" + std::to_string(i));
            if (s->transform().position().y > ground + 3.5f) stone = s;
        }
        ASSERT_TRUE(stone) << "a stone is up in the bucket";
        int x = 0, y = 0;
        ASSERT_TRUE(v.pixelOf(stone->transform().position(), x, y));
        const Tally t = probe(v, *pic, x, y, 25, [stone](const GameObject* o) { return o == stone; }, grey);
        EXPECT_GE(t.met, 4) << "the stone is in view";
        EXPECT_GE(t.matching, 0.75 * t.met) << t.matching << " of " << t.met << " pixels of the stone";
        const Tally bucket = probe(v, *pic, x, y, 25, [](const GameObject* o) {
            return under(o, "Vehicles/Excavator/Model/Turntable/Upper/BoomMount/BigArm/SmallArm/Bucket");
        }, grey);
        EXPECT_GE(bucket.met, 4) << "the bucket round it";
        EXPECT_GE(bucket.matching, 0.75 * bucket.met);
    }

    // 2. Level 6 starts with its truck loaded: seen from behind and above, stones in the orange body.
    play(kParts[1]);
    {
        const auto pic = readPng(shots[1]);
        ASSERT_TRUE(pic);
        const View v = camera();
        GameObject* load = session.engine().find(kBody + "/Stones");
        ASSERT_TRUE(load && load->activeInHierarchy());
        int stonesSeen = 0, stonesGrey = 0;
        for (GameObject* s : load->children()) {
            int x = 0, y = 0;
            // The top of the stone: a model without a collider, so by its screen point.
            if (!v.pixelOf(s->transform().transformPoint({0.0f, 0.5f, 0.0f}), x, y)) continue;
            ++stonesSeen;
            stonesGrey += grey(pixel(*pic, x, y));
        }
        EXPECT_GE(stonesSeen, 4);
        EXPECT_GE(stonesGrey, stonesSeen - 1) << stonesGrey << " of " << stonesSeen << " stones grey on screen";
        int bx = 0, by = 0;
        ASSERT_TRUE(v.pixelOf(session.engine().find(kBody + "/Floor")->transform().position(), bx, by));
        // The body's plates, orange, and the stones lying on its floor.
        const Tally body = probe(v, *pic, bx, by, 40, [](const GameObject* o) { return under(o, kBody); },
                                 [](Rgb c) { return orange(c) || grey(c); });
        EXPECT_GE(body.met, 40);
        EXPECT_GE(body.matching, 0.9 * body.met) << body.matching << " of " << body.met;
    }

    // 3. At the dump site the body stands raised: its floor faces the camera, orange, high up.
    play(kParts[2]);
    {
        const auto pic = readPng(shots[2]);
        ASSERT_TRUE(pic);
        const View v = camera();
        GameObject* body = session.engine().find(kBody);
        EXPECT_GE(body->transform().localEulerAngles().x, 40.0f) << "raised";
        int x = 0, y = 0;
        // The front end of the raised body, up in the air.
        ASSERT_TRUE(v.pixelOf(body->transform().transformPoint({0.0f, 0.3f, -4.0f}), x, y));
        const Tally t = probe(v, *pic, x, y, 30, [](const GameObject* o) { return under(o, kBody); },
                              [](Rgb c) { return orange(c) || grey(c); });
        const Tally paint = probe(v, *pic, x, y, 30, [](const GameObject* o) { return under(o, kBody); }, orange);
        EXPECT_GE(paint.matching, 0.4 * t.met) << "mostly its paint";
        EXPECT_GE(t.met, 40);
        EXPECT_GE(t.matching, 0.9 * t.met) << t.matching << " of " << t.met;
    }
    session.shutdown();
}
