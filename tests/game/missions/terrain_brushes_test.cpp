/*
 * Drives the digging and painting brushes and the scrolling water, then reads back the terrain
 * maps, the log and the material. placeBrush is checked alone, as plain arithmetic; the brush
 * components run in a small terrain scene where a test writes the static ExcavatorDiging::hitPoint
 * and isdigg, runs frames and compares samples. A stamp lands once per frame while isdigg is true,
 * so an expected value is the brush's strength times the number of frames. Both brushes read the
 * same flag and point, and the reference copy of a map has to be taken before the first stamp.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/data/scene_error.hpp"
#include "engine/render/material.hpp"
#include "engine/terrain/terrain.hpp"
#include "game/missions/digg.hpp"
#include "game/missions/excavator_diging.hpp"
#include "game/missions/terrain_brush.hpp"
#include "game/missions/texture_changer.hpp"
#include "game/missions/water_movement.hpp"
#include "tests/support/physics_fixture.hpp"
#include "tests/support/test_env.hpp"

using testing_support::TestEnv;

namespace {
// Converting a NaN to int is undefined in C++, so a NaN hit has to be settled before the cast; the
// case using this expects the block at (0, 0).
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Map and brush are square here: one res, one size and one brush width serve both axes, so x and z
// can differ through the hit alone.
struct PlaceCase {
    const char* name;
    int res;  // samples per side
    float size;
    int brush;
    float hitX, hitZ;
    BrushBlock expected;
};
class BrushPlacement : public ::testing::TestWithParam<PlaceCase> {};

/// A scene with a terrain (flat at `flat`) and one object carrying the brushes.
struct BrushScene {
    // Owns the engine and the scene. The two object pointers below are borrowed from that scene
    // and are good only as long as their objects live.
    TestEnv env;
    engine::GameObject* terrainObject = nullptr;
    std::shared_ptr<engine::TerrainData> data;  // kept: it outlives the scene in the quit tests
    engine::GameObject* brushes = nullptr;

    // Splices `components` as raw JSON into the Bucket's component array, so a caller may pass
    // several objects separated by commas. The terrain is 20 m high, which makes the default flat
    // height of 0.5 a surface at 10 m. The alphamap gets one sample fewer per side than the height
    // map: 65 heights go with 64 alpha samples.
    BrushScene(const std::string& components, int res = 65, float size = 64, float flat = 0.5f, int layers = 2) {
        env.loadSceneJson(R"({"name": "dig", "objects": [
            {"name": "Terrain", "tag": "terrain", "components": [
              {"type": "Terrain", "size": [)" +
                          std::to_string(size) + ", 20, " + std::to_string(size) +
                          R"(], "heightmapResolution": )" + std::to_string(res) +
                          R"(, "alphamapResolution": )" + std::to_string(res - 1) +
                          R"(, "alphamapLayers": )" + std::to_string(layers) + R"(, "flatHeight": )" +
                          std::to_string(flat) + R"(}, {"type": "TerrainCollider"}]},
            {"name": "Bucket", "components": [)" + components +
                          R"(]}]})");
        terrainObject = env.find("Terrain");
        data = terrainObject->getComponent<engine::Terrain>()->terrainData();
        brushes = env.find("Bucket");
        // One frame runs before a test looks at the brushes, because tests read what the
        // components have picked up (tData, xRes, layers) right after construction.
        env.frames(1);
    }
};

// Copies the whole map, so that comparing two copies with == finds a change in any sample, with no
// tolerance.
std::vector<float> heights(const engine::TerrainData& d) { return d.getHeights(0, 0, d.resolution(), d.resolution()); }
}  // namespace

TEST_P(BrushPlacement, CentresTheBlockAndKeepsItInTheMap) {
    const PlaceCase c = GetParam();
    // The hit's height (3) and the terrain's height (40) have no counterpart in the expected
    // block: placement is a matter of x and z.
    const BrushBlock b = placeBrush({c.hitX, 3.0f, c.hitZ}, {c.size, 40, c.size}, c.res, c.res, c.brush, c.brush);
    EXPECT_EQ(b.x, c.expected.x) << c.name;
    EXPECT_EQ(b.z, c.expected.z) << c.name;
    EXPECT_EQ(b.width, c.expected.width) << c.name;
    EXPECT_EQ(b.height, c.expected.height) << c.name;
    EXPECT_EQ(b.brushX, c.expected.brushX) << c.name;
    EXPECT_LE(b.x + b.width, c.res) << c.name;
    EXPECT_GE(b.x, 0) << c.name;
}

// The numbers follow from keeping the centre half a brush, in whole samples, from either edge. A
// brush of 16 on 513 samples can centre on 505 at most and so starts at 497. A brush of 5 has a
// half of 2: its centre stops at 511 and its start at 509, where 4 of its 5 samples still fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrushPlacement,
    ::testing::Values(
        // 512 height cells (513 samples) over 500 m: 0.5 x 513 truncates to 256, the block starts at 248.
        PlaceCase{"Middle", 513, 500, 16, 250, 250, {248, 248, 16, 16, 0, 0}},
        // The alphamap of the same terrain: 512 samples.
        PlaceCase{"MiddleOfTheAlphamap", 512, 500, 16, 250, 250, {248, 248, 16, 16, 0, 0}},
        PlaceCase{"AtTheCorner", 513, 500, 16, 0, 0, {0, 0, 16, 16, 0, 0}},
        PlaceCase{"BeyondTheFarEdge", 513, 500, 16, 900, 900, {497, 497, 16, 16, 0, 0}},
        PlaceCase{"BeforeTheNearEdge", 513, 500, 16, -40, -1, {0, 0, 16, 16, 0, 0}},
        // An odd brush at the far edge would reach one sample past the map: it is clipped there.
        PlaceCase{"OddAtTheFarEdge", 513, 500, 5, 500, 500, {509, 509, 4, 4, 0, 0}},
        PlaceCase{"OddAtTheNearEdge", 513, 500, 5, 0, 0, {0, 0, 5, 5, 0, 0}},
        PlaceCase{"OddInTheMiddle", 513, 500, 5, 250, 250, {254, 254, 5, 5, 0, 0}},
        // A brush wider than the map: the clamp puts its first pixel on sample 0, the rest is clipped.
        PlaceCase{"WiderThanTheMap", 9, 8, 12, 4, 4, {0, 0, 9, 9, 0, 0}},
        PlaceCase{"NotANumberIsTheCorner", 513, 500, 16, kNaN, kNaN, {0, 0, 16, 16, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each frame takes alpha x DepthofDigg off the samples under the brush. The brush is 4 x 4 on
// purpose: small enough to name its corners, (18, 28) and (21, 31), and the neighbours just
// outside it.
TEST(Digg, StampsTheBrushsAlphaTimesTheDepthEveryFrameTheBucketIsIn) {
    // 64 m, 65 samples: the dig point (20.5, 30.5) maps to sample (20, 30); a 4 x 4 brush starts at (18, 28).
    BrushScene s(R"({"type": "Digg", "DepthofDigg": 0.01, "DiggTexture": {"brush": "square", "width": 4, "height": 4}})");
    auto* digg = s.brushes->getComponent<Digg>();
    ASSERT_TRUE(digg->tData);
    EXPECT_EQ(digg->xRes, 65);
    EXPECT_TRUE(digg->saved.empty()) << "no copy of the map before the first stamp";
    // Pixel (column 1, row 2) of the brush has alpha 0: it lands on sample (19, 30).
    digg->DiggTexture->setPixel(1, 2, {1, 1, 1, 0});
    // craterData holds the pixels apart from the texture, so it is read again after setPixel to
    // bring the changed alpha into the stamp.
    digg->craterData = digg->DiggTexture->getPixels();

    const auto before = heights(*s.data);
    ExcavatorDiging::hitPoint = {20.5f, 9.0f, 30.5f};
    engine::Log::clear();
    s.env.frames(1);
    EXPECT_EQ(heights(*s.data), before);  // nothing yet: isdigg is false
    ExcavatorDiging::isdigg = true;
    // Three stamps of 0.01 take the flat 0.5 down to 0.47, and each writes one log line, hence the
    // count of 3 below.
    s.env.frames(3);
    // The first stamp saves the whole map, not just the block under the brush. That is what lets
    // the restore also undo the change made at (60, 60), far from the hole.
    EXPECT_EQ(digg->saved.size(), 65u * 65u);
    EXPECT_NEAR(s.data->height(18, 28), 0.47f, 1e-6f);
    EXPECT_NEAR(s.data->height(21, 31), 0.47f, 1e-6f);
    EXPECT_EQ(s.data->height(19, 30), 0.5f);  // alpha 0
    EXPECT_EQ(s.data->height(22, 28), 0.5f);  // outside the block
    EXPECT_EQ(s.data->height(18, 27), 0.5f);
    const auto& log = engine::Log::recent();
    EXPECT_EQ(std::count(log.begin(), log.end(), "isdig : True"), 3);

    // Deactivating puts back every sample, the dug ones and the others.
    s.data->setHeights(60, 60, 1, 1, std::vector<float>{0.9f});
    s.brushes->setActive(false);
    EXPECT_EQ(heights(*s.data), before);
    // Activated again it digs on from there, and restores the same copy.
    s.brushes->setActive(true);
    // isdigg is still true, so two more stamps land on the restored 0.5 and give 0.48. A restore
    // that had missed would show here as 0.45.
    s.env.frames(2);
    EXPECT_NEAR(s.data->height(18, 28), 0.48f, 1e-6f);
    s.brushes->setActive(false);
    EXPECT_EQ(heights(*s.data), before);
}

// Two scenes in one test: in the first, shutting the engine down must restore the map just as
// deactivating does; in the second there is no map at all.
TEST(Digg, QuittingRestoresAndWithoutATerrainItOnlySaysSo) {
    {
        // The inner block ends this scene and its engine before the second TestEnv is made.
        BrushScene s(R"({"type": "Digg", "DepthofDigg": 0.2, "DiggTexture": {"brush": "round", "width": 8, "height": 8}})");
        const auto before = heights(*s.data);
        ExcavatorDiging::isdigg = true;
        ExcavatorDiging::hitPoint = {32, 0, 32};
        s.env.frames(2);
        // Proves that something was dug; without it the comparison after shutdown would pass on an
        // untouched map.
        EXPECT_NE(heights(*s.data), before);
        s.env.engine().shutdown();
        // The read goes through the shared pointer in the fixture, which keeps the terrain data
        // alive whatever shutdown does to the scene.
        EXPECT_EQ(heights(*s.data), before);
    }
    TestEnv env;
    env.loadSceneJson(R"({"name": "no terrain", "objects": [{"name": "Bucket", "components": [
        {"type": "Digg", "DepthofDigg": 0.2, "DiggTexture": {"brush": "round", "width": 8, "height": 8}}]}]})");
    ExcavatorDiging::isdigg = true;
    env.frames(2);  // digs nothing, and does not fail
    engine::Log::clear();
    // Deactivating takes the restore path with no terrain to restore, and the log line is the
    // trace it leaves.
    env.find("Bucket")->setActive(false);
    const auto& log = engine::Log::recent();
    EXPECT_NE(std::find(log.begin(), log.end(), "ni set hua"), log.end());
}

// A level that never digs nor paints keeps no copy of the maps, and switching the brushes off or quitting
// writes nothing back.
TEST(Digg, BrushesThatNeverStampKeepNoCopyAndWriteNothingBack) {
    BrushScene s(R"({"type": "Digg", "DepthofDigg": 0.2, "DiggTexture": {"brush": "round", "width": 8, "height": 8}},
                    {"type": "TextureChanger", "tex": {"brush": "square", "width": 2, "height": 2, "alpha": 0.5}})");
    ExcavatorDiging::isdigg = false;
    s.env.frames(2);
    EXPECT_TRUE(s.brushes->getComponent<Digg>()->saved.empty());
    EXPECT_TRUE(s.brushes->getComponent<TextureChanger>()->saved.empty());
    // Versions are compared rather than samples, because writing identical values back would leave
    // the samples equal and go unnoticed. They are read after the first frames so that loading
    // does not count.
    const auto heightsVersion = s.data->heightsVersion(), alphaVersion = s.data->alphamapVersion();
    s.brushes->setActive(false);
    s.env.engine().shutdown();
    EXPECT_EQ(s.data->heightsVersion(), heightsVersion);
    EXPECT_EQ(s.data->alphamapVersion(), alphaVersion);
}

// Checks that digging reaches physics and not just the height data: the collider has to follow the
// hole and a resting body has to notice it.
TEST(Digg, ABoxRestingOnTheTerrainDropsIntoTheHoleUnderIt) {
    BrushScene s(R"({"type": "Digg", "DepthofDigg": 0.05, "DiggTexture": {"brush": "round", "width": 12, "height": 12, "hardness": 0.6}})");
    engine::GameObject* box = testing_support::makeBox(s.env.engine().activeScene(), "Box", {30, 10.6f, 30});
    engine::GameObject* aside = testing_support::makeBox(s.env.engine().activeScene(), "Aside", {50, 10.6f, 50});
    s.env.seconds(4.0);
    ASSERT_NEAR(box->transform().position().y, 10.5f, 0.02f);
    // The box must be asleep before the dig, since a body still awake would fall anyway and prove
    // nothing about waking it.
    ASSERT_TRUE(box->getComponent<engine::RigidBody>()->isSleeping());
    ExcavatorDiging::hitPoint = {30, 10, 30};
    ExcavatorDiging::isdigg = true;
    s.env.frames(4);  // 4 stamps: 0.2 of the 20 m height range in the middle, 4 m
    ExcavatorDiging::isdigg = false;
    s.env.seconds(2.0);
    // The surface drops from 10 m to about 6 m in the middle. The box rested with its centre 0.5
    // above the ground, so it should end near 6.5; the range leaves room for the slope of the
    // round hole.
    EXPECT_LT(box->transform().position().y, 8.0f);
    EXPECT_GT(box->transform().position().y, 6.0f);
    // The second box stands clear of the brush and must not move.
    EXPECT_NEAR(aside->transform().position().y, 10.5f, 0.02f);
}

// A painted sample gains the brush's alpha on layer 1 and loses as much on layer 0, so the two
// weights keep a sum of 1.
TEST(TextureChanger, PaintsLayerOneAndTakesFromTheOthers) {
    BrushScene s(R"({"type": "TextureChanger", "tex": {"brush": "square", "width": 2, "height": 2, "alpha": 0.5}})");
    auto* painter = s.brushes->getComponent<TextureChanger>();
    EXPECT_EQ(painter->xRes, 64);
    EXPECT_EQ(painter->yRes, 64);
    EXPECT_EQ(painter->layers, 2);
    painter->tex->setPixel(1, 1, {1, 1, 1, 0});
    // As with the digging brush, the edited pixel has to be read into craterData. Pixel (1, 1) of
    // a block starting at (9, 19) is sample (10, 20).
    painter->craterData = painter->tex->getPixels();
    const auto before = s.data->getAlphamaps(0, 0, 64, 64);
    // (10.5, 20.5) of 64 m over 64 samples: sample (10, 20); the 2 x 2 block starts at (9, 19).
    ExcavatorDiging::hitPoint = {10.5f, 0, 20.5f};
    ExcavatorDiging::isdigg = true;
    // At alpha 0.5 one frame moves the weights from {1, 0} to {0.5, 0.5} and the next to {0, 1}.
    s.env.frames(1);
    EXPECT_EQ(s.data->getAlphamaps(9, 19, 1, 1), (std::vector<float>{0.5f, 0.5f}));
    s.env.frames(1);
    EXPECT_EQ(s.data->getAlphamaps(9, 19, 1, 1), (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(s.data->getAlphamaps(10, 20, 1, 1), (std::vector<float>{1.0f, 0.0f}));  // alpha 0
    EXPECT_EQ(s.data->getAlphamaps(11, 19, 1, 1), (std::vector<float>{1.0f, 0.0f}));  // outside
    // Deactivating keeps the paint; quitting takes it away.
    ExcavatorDiging::isdigg = false;
    s.brushes->setActive(false);
    EXPECT_EQ(s.data->getAlphamaps(9, 19, 1, 1), (std::vector<float>{0.0f, 1.0f}));
    // Switched on again with isdigg false, so the shutdown that follows meets an active painter
    // with no new paint.
    s.brushes->setActive(true);
    s.env.engine().shutdown();
    EXPECT_EQ(s.data->getAlphamaps(0, 0, 64, 64), before);
}

// With a single layer there is no layer 1 to receive the paint: each stamp just subtracts alpha, 1
// - 0.25 = 0.75.
TEST(TextureChanger, WithOneLayerEveryPaintedSampleOnlyLoses) {
    BrushScene s(R"({"type": "TextureChanger", "tex": {"brush": "square", "width": 3, "height": 3, "alpha": 0.25}})",
                 65, 64, 0.5f, 1);
    ExcavatorDiging::hitPoint = {63.9f, 0, 63.9f};  // the far corner: a 3 x 3 block clipped to 2 x 2
    ExcavatorDiging::isdigg = true;
    s.env.frames(1);
    // The hit falls on sample 63 and the 3 x 3 block starts at 62, so samples 62 and 63 are
    // painted on each axis and 61 stays at 1.
    EXPECT_EQ(s.data->getAlphamaps(62, 62, 2, 2), (std::vector<float>(4, 0.75f)));
    EXPECT_EQ(s.data->getAlphamaps(61, 61, 1, 1), (std::vector<float>{1.0f}));
}

TEST(WaterMovement, ShiftsTheSharedMaterialAboutOneWidthInThreeSeconds) {
    TestEnv env;
    env.loadSceneJson(R"({"name": "water", "objects": [{"name": "River", "components": [
        {"type": "WaterMovement", "water": "water"}]}]})");
    auto water = engine::Materials::get("water");
    // A y other than zero shows that the scroll leaves that component alone instead of overwriting
    // the whole offset.
    water->mainTextureOffset = {0.0f, 0.25f};
    env.seconds(3.0);
    // The tolerance of 0.03 allows for a frame or so more or less in the 3 seconds.
    EXPECT_NEAR(water->mainTextureOffset.x, 1.0f, 0.03f);
    EXPECT_EQ(water->mainTextureOffset.y, 0.25f);
    // Paused, it stands still; deactivated, it stops.
    engine::Time::setTimeScale(0.0f);
    const float paused = water->mainTextureOffset.x;
    env.seconds(1.0);
    EXPECT_EQ(water->mainTextureOffset.x, paused);
    // Time runs again before the object is switched off, so the second standstill can come from
    // the deactivation alone. No frame passes in between, which is why the paused value still
    // holds.
    engine::Time::setTimeScale(1.0f);
    env.find("River")->setActive(false);
    env.seconds(1.0);
    EXPECT_EQ(water->mainTextureOffset.x, paused);
}

TEST(Brushes, SceneFilesDescribeThemAndBadOnesAreRefused) {
    TestEnv env;
    // Wraps a brush description in a minimal scene. DepthofDigg is left out, so the scene also
    // shows that a Digg loads without it.
    auto bucket = [](const std::string& tex) {
        return R"({"name": "b", "objects": [{"name": "Bucket", "components": [{"type": "Digg", "DiggTexture": )" +
               tex + "}]}]}";
    };
    // Unequal odd sides catch a swap of width and height and give the brush a true middle pixel,
    // (3, 2).
    env.loadSceneJson(bucket(R"({"brush": "round", "width": 7, "height": 5, "hardness": 0.5})"));
    const auto& tex = env.find("Bucket")->getComponent<Digg>()->DiggTexture;
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 7);
    EXPECT_EQ(tex->height(), 5);
    EXPECT_EQ(tex->getPixel(3, 2).a, 1.0f);  // the middle
    EXPECT_EQ(tex->getPixel(0, 0).a, 0.0f);  // a corner, outside the round
    // In turn: a string in place of an object, an unknown shape, a zero width, a missing height
    // and an unknown key. Each must throw while loading.
    for (const char* bad : {R"("round")", R"({"brush": "star", "width": 4, "height": 4})",
                            R"({"brush": "round", "width": 0, "height": 4})", R"({"brush": "round", "width": 4})",
                            R"({"brush": "square", "width": 4, "height": 4, "size": 2})"})
        EXPECT_THROW(env.loadSceneJson(bucket(bad)), engine::SceneError) << bad;
}
